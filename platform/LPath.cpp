/*
 * Derives the program's directories by cutting the executable's path as text, with an optional
 * home override that counts for mode 0 alone. The resource, user resource and configuration paths
 * build on mode 0 and so follow the override, while modes 1 to 3 stay with the executable. Both
 * overrides are globals without a lock, so they need setting before other threads ask for paths.
 */
#include "LPath.h"

#include <unistd.h>

#include <cstring>

namespace {
std::string g_strHomeOverride;
std::string g_strExeOverride;

std::string ExecutablePath() {
  if (!g_strExeOverride.empty()) return g_strExeOverride;
  static std::string s_exe;
  // A successful read is kept for the rest of the run; a failed one leaves s_exe empty, so the
  // next call tries again.
  if (s_exe.empty()) {
    std::string link = "/proc/" + std::to_string(static_cast<int>(::getpid())) + "/exe";
    if (!bReadLinkPath(link.c_str(), s_exe)) s_exe.clear();
  }
  return s_exe;
}

// Position of the last '.' of the file name (after the last '/'), or npos.
size_t ExtensionDot(const std::string& s) {
  size_t dot = s.find_last_of('.');
  if (dot == std::string::npos) return dot;
  size_t slash = s.find_last_of('/');
  // A dot before the last slash belongs to a directory: in "a.d/name" the dot is at 1 and the
  // slash at 3, so the name has no extension.
  if (slash != std::string::npos && slash > dot) return std::string::npos;
  return dot;
}
}  // namespace

bool bReadLinkPath(const char* link, std::string& target) {
  char buf[1024];
  ssize_t n = ::readlink(link, buf, sizeof(buf));
  // readlink adds no NUL and does not report a cut, so n gives the length and a result of exactly
  // 1024 bytes counts as failure.
  if (n <= 0 || static_cast<size_t>(n) >= sizeof(buf)) return false;
  target.assign(buf, static_cast<size_t>(n));
  return true;
}

std::string GetHomePath(int mode) {
  if (mode == 0 && !g_strHomeOverride.empty()) return g_strHomeOverride;
  std::string exe = ExecutablePath();
  if (exe.empty()) return std::string();
  size_t slash = exe.find_last_of('/');
  switch (mode) {
    case 0:
      return slash == std::string::npos ? std::string() : exe.substr(0, slash + 1);
    case 1:
      return exe;
    case 2: {
      size_t dot = exe.find_last_of('.');
      return dot == std::string::npos ? std::string() : exe.substr(0, dot);
    }
    case 3: {
      // An executable directly in "/" has "/" as home and as parent; returning here also keeps
      // slash - 1 below from wrapping.
      if (slash == std::string::npos || slash == 0) return slash == 0 ? "/" : std::string();
      // For "/opt/app/vantor" slash is 8, the search back from 7 finds the one at 4, and the
      // result is "/opt/".
      size_t up = exe.find_last_of('/', slash - 1);
      return up == std::string::npos ? std::string() : exe.substr(0, up + 1);
    }
    default:
      return std::string();
  }
}

std::string GetResourcePath() { return GetHomePath(0) + "resource/"; }
std::string GetUserResourcePath() { return GetHomePath(0) + "user_resource/"; }
std::string GetXmlConfigDataPath() { return GetHomePath(0); }
LString GetAppPermanentStoragePath() { return LString(GetHomePath(0)); }

bool SysAddResourcePath(char* name, size_t size) {
  if (!name || size == 0) return false;
  std::string s(name, strnlen(name, size));
  size_t dot = ExtensionDot(s);
  // Only an existing extension is replaced: "a.bmp" becomes "a.png", while "a" stays "a".
  if (dot != std::string::npos) s = s.substr(0, dot) + ".png";
  s = GetResourcePath() + s;
  if (s.size() + 1 > size) return false;
  std::memcpy(name, s.c_str(), s.size() + 1);
  return true;
}

bool SetFileExtension(LString* s, const u8* ext) {
  if (!s || !ext) return false;
  std::string str = s->getString();
  size_t dot = ExtensionDot(str);
  if (dot == std::string::npos) return false;
  *s = str.substr(0, dot) + reinterpret_cast<const char*>(ext);
  return true;
}

void vSetHomePath(const std::string& dir) {
  g_strHomeOverride = dir;
  // A relative home is taken from the current directory now, so that the
  // data files stay where they are if the directory changes later.
  if (!dir.empty() && dir[0] != '/') {
    char cwd[4096];
    // If getcwd fails, the home stays relative as given.
    if (::getcwd(cwd, sizeof(cwd))) g_strHomeOverride = std::string(cwd) + "/" + dir;
  }
  if (!g_strHomeOverride.empty() && g_strHomeOverride.back() != '/') g_strHomeOverride += '/';
}

void vSetExecutablePath(const std::string& path) { g_strExeOverride = path; }
