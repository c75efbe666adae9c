#include "LNetServices.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "LDevice.h"
#include "LHost.h"

namespace {
void (*g_pfnTCPIPPoll)() = nullptr;
int (*g_pfnTCPIPWait)(struct pollfd*, int, i32*) = nullptr;
std::string g_strHTTPBind;
int g_iHTTPPort = 80;
// The host name this run gave the host last; the kernel's may still be the
// one the panel started with until it restarts.
std::mutex g_mtxGivenHostName;
std::string g_strGivenHostName;
// The name the host last took from this run (empty: none yet); a name held
// while typed falls back to it when the host refuses the name.
std::string g_strTakenHostName;
}  // namespace

std::string strGivenHostName() {
  std::lock_guard<std::mutex> lock(g_mtxGivenHostName);
  return g_strGivenHostName;
}

void vForgetGivenHostName() {
  std::lock_guard<std::mutex> lock(g_mtxGivenHostName);
  g_strGivenHostName.clear();
  g_strTakenHostName.clear();
}

void vHoldHostName(const char* name) {
  std::lock_guard<std::mutex> lock(g_mtxGivenHostName);
  g_strGivenHostName = bIsValidHostName(name) ? name : "";
}

void vSetHTTPListenSettings(const std::string& bindAddress, int port) {
  g_strHTTPBind = bindAddress;
  g_iHTTPPort = port;
}
const std::string& strHTTPBindSetting() { return g_strHTTPBind; }
int i32HTTPPortSetting() { return g_iHTTPPort; }

void TCPIPDoPoll() {
  if (g_pfnTCPIPPoll) g_pfnTCPIPPoll();
}

void vSetTCPIPPollHook(void (*pfn)()) { g_pfnTCPIPPoll = pfn; }
bool bTCPIPPollActive() { return g_pfnTCPIPPoll != nullptr; }

int TCPIPGetWaitSet(struct pollfd* fds, int max, i32* pi32TimerMs) {
  *pi32TimerMs = -1;
  return g_pfnTCPIPWait ? g_pfnTCPIPWait(fds, max, pi32TimerMs) : 0;
}
void vSetTCPIPWaitHook(int (*pfn)(struct pollfd*, int, i32*)) { g_pfnTCPIPWait = pfn; }
bool bTCPIPWaitActive() { return g_pfnTCPIPWait != nullptr; }

bool bIsValidHostName(const char* name) {
  if (!name) return false;
  size_t n = std::strlen(name);
  if (n < 1 || n > 63 || name[0] == '-' || name[n - 1] == '-') return false;
  for (size_t i = 0; i < n; ++i) {
    char c = name[i];
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    if (!ok) return false;
  }
  return true;
}

bool SetHostName(u8* name) {
  const char* s = reinterpret_cast<const char*>(name);
  // The name comes from a user setting and ends up in a host file; anything
  // that is not a plain host name is refused before it touches the host.
  if (!bIsValidHostName(s)) {
    if (s) std::fprintf(stderr, "[net] host name refused (letters, digits and '-', at most 63): %.63s\n", s);
    return false;
  }
  if (!HostWriteHostFile("/etc/hostname", s, std::strlen(s))) {
    std::fprintf(stderr, "[net] /etc/hostname could not be written: the host keeps its name\n");
    // The panel answers to the name the host has, not to the refused one
    // held while it was typed.
    std::lock_guard<std::mutex> lock(g_mtxGivenHostName);
    if (g_strGivenHostName == s) g_strGivenHostName = g_strTakenHostName;
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(g_mtxGivenHostName);
    g_strGivenHostName = s;
    g_strTakenHostName = s;
  }
  // The name is the host's from here; a restart that fails leaves it for
  // the next start of the network.
  vSystemReturnHandling(HostRunCommand({"ifdown", "-a"}));
  const int status = HostRunCommand({"ifup", "-a"});
  vSystemReturnHandling(status);
  if (status != 0) std::fprintf(stderr, "[net] host name written, but \"ifup -a\" failed (%d)\n", status);
  return true;
}
