// Host seam of the unit tests: a fake clock that tests move, sleeps that move
// it, a journal of every command instead of running any, a reboot that is
// recorded and ends the loop, and a fresh temporary host root for the whole
// test binary, so no test writes the machine's own host files.
#include "LHostTest.h"

#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "LHostLoop.h"

namespace {
const time_t kDefaultWall = 1704067200;  // 2024-01-01 00:00:00 UTC

struct State {
  u32 tick = 0;
  u64 wallMs = static_cast<u64>(kDefaultWall) * 1000u;
  bool realTime = false;
  int result = 0;
  std::string output;
  std::vector<std::vector<std::string>> journal;
  bool reboot = false;
};

State& S() {
  static State s;
  return s;
}

// The binary's own host root: made before main runs, so even a test that
// never sets a root writes below it; removed when the binary ends (by the
// process that made it, not by a child that exits).
class DefaultRootDir {
 public:
  DefaultRootDir() {
    std::error_code ec;
    std::string tmpl = (std::filesystem::temp_directory_path(ec) / "vantor-host-XXXXXX").string();
    if (ec) tmpl = "/tmp/vantor-host-XXXXXX";
    if (::mkdtemp(tmpl.data())) {
      m_path = tmpl + "/";
      m_owner = ::getpid();
      HostSetRoot(m_path);
    } else {
      std::fprintf(stderr, "[host] no temporary host root could be made: host files are not written\n");
    }
  }
  ~DefaultRootDir() {
    if (m_path.empty() || ::getpid() != m_owner) return;
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
  }
  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
  pid_t m_owner = 0;
};

DefaultRootDir& RootDir() {
  static DefaultRootDir s_root;
  return s_root;
}
// Made at start-up rather than at first use, so that the root is set before
// any test runs.
[[maybe_unused]] const bool s_bRootMade = !RootDir().Path().empty();

u32 RealMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<u32>(static_cast<u64>(ts.tv_sec) * 1000u + static_cast<u64>(ts.tv_nsec) / 1000000u);
}
}  // namespace

int HostRunCommand(const std::vector<std::string>& argv) {
  S().journal.push_back(argv);
  return S().result;
}

int HostRunCommandOutput(const std::vector<std::string>& argv, std::string& out) {
  S().journal.push_back(argv);
  out = S().output;
  return S().result;
}

u32 HostMonotonicMs() { return S().realTime ? RealMs() : S().tick; }

void HostSleepMs(u32 ms) {
  if (S().realTime) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return;
  }
  hosttest::AdvanceMs(ms);
}

time_t HostWallNow() { return static_cast<time_t>(S().wallMs / 1000u); }

bool HostSetWallClock(time_t t) {
  S().wallMs = static_cast<u64>(t) * 1000u;
  return true;
}

bool HostNeedsRoot() { return true; }

void HostReboot() {
  S().journal.push_back({"shutdown", "-r", "now"});
  S().reboot = true;
  vHostDestroy();
}

bool HostRebootPending() { return S().reboot; }

void HostRestartIfRebooted(char**) {}

namespace hosttest {
void Reset() { S() = State(); }
void AdvanceMs(u32 ms) {
  S().tick += ms;
  S().wallMs += ms;
}
void SetTickMs(u32 ms) { S().tick = ms; }
void SetWallClock(time_t t) { S().wallMs = static_cast<u64>(t) * 1000u; }
void UseRealTime(bool on) { S().realTime = on; }
const std::vector<std::vector<std::string>>& Journal() { return S().journal; }
std::vector<std::string> JournalLines() {
  std::vector<std::string> lines;
  for (const auto& argv : S().journal) {
    std::string s;
    for (const std::string& a : argv) {
      if (!s.empty()) s += ' ';
      s += a;
    }
    lines.push_back(s);
  }
  return lines;
}
void ClearJournal() { S().journal.clear(); }
void SetCommandResult(int code) { S().result = code; }
void SetCommandOutput(const std::string& out) { S().output = out; }
bool RebootRequested() { return S().reboot; }
const std::string& DefaultRoot() { return RootDir().Path(); }
}  // namespace hosttest
