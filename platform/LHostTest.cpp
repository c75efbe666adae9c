// Host seam of the unit tests: a fake clock that tests move, sleeps that move
// it, a journal of every command instead of running any, a reboot that is
// recorded and ends the loop, and a fresh temporary host root for the whole
// test binary, so no test writes the machine's own host files.
#include "LHostTest.h"

#include <errno.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

#include "LFlashFile.h"
#include "LHostLoop.h"

namespace {
const time_t kDefaultWall = 1704067200;  // 2024-01-01 00:00:00 UTC

struct State {
  u32 tick = 0;
  u64 wallMs = static_cast<u64>(kDefaultWall) * 1000u;
  bool realTime = false;
  int result = 0;
  std::vector<std::pair<std::string, int>> resultOf;
  bool refuseClock = false;
  std::string output;
  std::vector<std::vector<std::string>> journal;
  bool reboot = false;
  struct Iface {
    std::string name;
    bool up;
    u8 addr[4];
    u8 mask[4];
    int index;
  };
  std::vector<Iface> ifaces;
  std::vector<std::string> nlReplies;
  std::vector<std::string> nlRequests;
  bool hasMac = false;
  u8 mac[6] = {0};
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

}  // namespace

namespace {
int ResultOf(const std::vector<std::string>& argv) {
  for (const auto& r : S().resultOf)
    if (!argv.empty() && argv[0] == r.first) return r.second;
  return S().result;
}
}  // namespace

int HostRunCommand(const std::vector<std::string>& argv) {
  S().journal.push_back(argv);
  return ResultOf(argv);
}

int HostRunCommandOutput(const std::vector<std::string>& argv, std::string& out) {
  S().journal.push_back(argv);
  out = S().output;
  return ResultOf(argv);
}

u32 HostMonotonicMs() { return S().realTime ? HostRealMonotonicMs() : S().tick; }

void HostSleepMs(u32 ms) {
  if (S().realTime) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return;
  }
  hosttest::AdvanceMs(ms);
}

time_t HostWallNow() { return static_cast<time_t>(S().wallMs / 1000u); }

u32 HostWallMsToNextSecond() { return 1000u - static_cast<u32>(S().wallMs % 1000u); }

bool HostSetWallClock(time_t t) {
  if (S().refuseClock) return false;
  S().wallMs = static_cast<u64>(t) * 1000u;
  return true;
}

bool HostNeedsRoot() { return true; }

int HostInterfaceAddress(const char* ifName, u8 addr[4], u8 mask[4]) {
  if (!ifName) return -1;
  for (const State::Iface& i : S().ifaces) {
    if (i.name != ifName) continue;
    if (!i.up) return -2;
    if (addr) std::memcpy(addr, i.addr, 4);
    if (mask) std::memcpy(mask, i.mask, 4);
    return 0;
  }
  return -1;
}

int HostNetlinkRoute(const std::string& request, const std::function<int(const u8*, size_t)>& onReply) {
  S().nlRequests.push_back(request);
  for (const std::string& d : S().nlReplies) {
    int r = onReply(reinterpret_cast<const u8*>(d.data()), d.size());
    if (r != 1) return r;
  }
  errno = EAGAIN;
  return -3;
}

std::string HostInterfaceName(int index) {
  for (const State::Iface& i : S().ifaces)
    if (i.index == index && index > 0) return i.name;
  return std::string();
}

int HostHardwareAddress(u8 out[6]) {
  if (!out || !S().hasMac) return -1;
  std::memcpy(out, S().mac, 6);
  return 0;
}

void HostReboot() {
  S().journal.push_back({"shutdown", "-r", "now"});
  S().reboot = true;
  vHostDestroy();
}

bool HostRebootPending() { return S().reboot; }

void HostRestartIfRebooted(char**) {}

namespace hosttest {
void Reset() {
  S() = State();
  FlashFile_HoldForRestart(false);  // a fresh machine, as after a restart
}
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
void SetCommandResultOf(const std::string& program, int code) {
  for (auto& r : S().resultOf)
    if (r.first == program) {
      r.second = code;
      return;
    }
  S().resultOf.emplace_back(program, code);
}
void RefuseClockSet(bool on) { S().refuseClock = on; }
void SetCommandOutput(const std::string& out) { S().output = out; }
bool RebootRequested() { return S().reboot; }
void SetInterface(const std::string& name, bool up, const u8 addr[4], const u8 mask[4], int index) {
  State::Iface i{name, up, {0, 0, 0, 0}, {0, 0, 0, 0}, index};
  if (addr) std::memcpy(i.addr, addr, 4);
  if (mask) std::memcpy(i.mask, mask, 4);
  for (State::Iface& old : S().ifaces)
    if (old.name == name) {
      old = i;
      return;
    }
  S().ifaces.push_back(i);
}
void SetNetlinkReplies(const std::vector<std::string>& datagrams) { S().nlReplies = datagrams; }
const std::vector<std::string>& NetlinkRequests() { return S().nlRequests; }
void SetHardwareAddress(const u8 mac[6]) {
  S().hasMac = mac != nullptr;
  if (mac) std::memcpy(S().mac, mac, 6);
}
const std::string& DefaultRoot() { return RootDir().Path(); }
}  // namespace hosttest
