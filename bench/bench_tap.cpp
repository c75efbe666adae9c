// The panel's road from a touch to the bus, and its start: the time from
// the pen release on a home-screen scene key (through the host's pen handler
// and the framework's messages, as a GTK event would post them) to the first
// frame at the DALI interface simulator, median and 99th percentile over 200
// taps; the start of the real program (exec to its start line, and to its
// exit after the first pass, which draws the home screen) and its peak RSS
// after a few seconds at rest. The simulator runs with realistic bus times.
// With --circadian it measures instead how soon a tap on the home page's next
// key shows while circadian control drives all groups and the only colour
// gear is on bus B: tapped 200 ms into a full minute (when the control sends)
// beside 200 ms into a half minute, and in the control's test run (it sends
// every second); the time from the tap to the end of the pass that changed
// the page, and the frames the minute's update put on each bus. Then the same
// with the device table holding colour gear in every group of bus B.
// usage: bench_tap [path/to/vantor ...]   (each program's start is measured)
//        bench_tap --circadian
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CRS232.h"
#include "DaliSim.h"
#include "HomeLayouts.h"
#include "LApplication.h"
#include "LDevice.h"
#include "LDisplay.h"
#include "LFlashFile.h"
#include "LHost.h"
#include "LHostInput.h"
#include "LHostLoop.h"
#include "LNetServices.h"
#include "LPath.h"
#include "LTime.h"
#include "MSystemMgr.h"
#include "MdimoraApp.h"
#include "MdimoraWnd.h"

namespace {
using Clock = std::chrono::steady_clock;
double MsBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

std::string TempDir() {
  char t[] = "/tmp/bench_tap.XXXXXX";
  const char* d = mkdtemp(t);
  return d ? std::string(d) + "/" : std::string();
}

void LinkResources(const std::string& home) {
  const std::string res = std::string(VANTOR_BINARY_DIR) + "/resource";
  if (symlink(res.c_str(), (home + "resource").c_str()) != 0) std::perror("resource link");
}

bool StartSim(CDaliSim& sim, const std::string& link) {
  std::string err;
  if (!sim.bLoadInstallationFile(std::string(VANTOR_SOURCE_DIR) + "/tools/dalisim/demo.install", &err) ||
      !sim.bStart(&err)) {
    std::fprintf(stderr, "simulator: %s\n", err.c_str());
    return false;
  }
  unlink(link.c_str());
  return symlink(sim.tSlavePath().c_str(), link.c_str()) == 0;
}

struct tagSTART {
  double dToLineMs = -1;  // exec to the start line on standard output
  double dToExitMs = -1;  // exec to the end of the first pass (--exit-after 0)
  long lPeakRssKb = -1;   // after a few seconds at rest
};

// Runs the program once; returns its peak RSS in KiB and the two times.
tagSTART RunProgram(const std::string& vantor, const std::string& link, int exitAfterMs) {
  tagSTART r;
  const std::string home = TempDir();
  LinkResources(home);
  int out[2];
  if (pipe(out) != 0) return r;
  const std::vector<std::string> argv = {
      vantor,        "--headless", "--home",      home, "--serial",     link,
      "--http-bind", "127.0.0.1",  "--http-port", "0",  "--exit-after", std::to_string(exitAfterMs)};
  // What the window needs to reach the display.
  std::vector<std::string> env;
  for (const char* name : {"DISPLAY", "XAUTHORITY", "HOME", "PATH"})
    if (const char* v = getenv(name)) env.push_back(std::string(name) + "=" + v);
  const Clock::time_point t0 = Clock::now();
  const int pid = HostSpawnChild(argv, env, -1, out[1], -1, nullptr);
  close(out[1]);
  if (pid < 0) {
    close(out[0]);
    return r;
  }
  std::string text;
  char buf[512];
  ssize_t n;
  while ((n = read(out[0], buf, sizeof buf)) > 0) {
    text.append(buf, static_cast<size_t>(n));
    if (r.dToLineMs < 0 && text.find("DALI bus A") != std::string::npos)
      r.dToLineMs = MsBetween(t0, Clock::now());
  }
  close(out[0]);
  int status = 0;
  struct rusage ru {};
  wait4(pid, &status, 0, &ru);
  r.dToExitMs = MsBetween(t0, Clock::now());
  r.lPeakRssKb = ru.ru_maxrss;
  std::error_code ec;
  std::filesystem::remove_all(home, ec);
  return r;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? -1 : v[v.size() / 2];
}

// The program's start, five runs each (median), and its peak RSS.
void MeasureStart(const std::string& vantor) {
  CDaliSim sim;
  const std::string dir = TempDir();
  const std::string link = dir + "dali-interface";
  if (!StartSim(sim, link)) return;
  std::vector<double> line, exit;
  for (int i = 0; i < 5; ++i) {
    tagSTART s = RunProgram(vantor, link, 0);
    line.push_back(s.dToLineMs);
    exit.push_back(s.dToExitMs);
  }
  tagSTART rest = RunProgram(vantor, link, 3000);
  std::printf(
      "start of %s:\n  exec to start line %.1f ms, to the first pass drawn and exit %.1f ms (median of 5)\n"
      "  peak RSS after 3 s at rest: %.1f MB\n",
      vantor.c_str(), Median(line), Median(exit), rest.lPeakRssKb / 1024.0);
  sim.vStop();
  unlink(link.c_str());
  rmdir(dir.c_str());
}

// ---- the tap, in this process ------------------------------------------------------
std::mutex g_mtx;
std::vector<Clock::time_point> g_frames;  // arrival of each panel frame at the simulator

void RunPassesFor(double ms) {
  const Clock::time_point end = Clock::now() + std::chrono::microseconds(static_cast<long>(ms * 1000));
  while (Clock::now() < end) {
    MfwFrameworkStepRun();
    const double left = MsBetween(Clock::now(), end);
    u32 wait = MfwFrameworkNextPassMs(left <= 0 ? 0 : static_cast<u32>(left));
    if (wait > 0) std::this_thread::sleep_for(std::chrono::milliseconds(wait));
  }
}

void MeasureTaps() {
  CDaliSim sim;
  const std::string home = TempDir();
  LinkResources(home);
  const std::string link = home + "dali-interface";
  if (!StartSim(sim, link)) return;
  sim.vSetLogSink([](const std::string& line) {
    if (line.find(" panel ") == std::string::npos) return;  // clicks and frame light
    std::lock_guard<std::mutex> lk(g_mtx);
    g_frames.push_back(Clock::now());
  });
  vSetHomePath(home);
  HostSetRoot(home + "sim-root/");
  HWSystemInit();
  CRS232::vSetDevicePath(link);
  vSetHeadless(true);
  vSetHTTPListenSettings("127.0.0.1", 0);
  vHostReset();
  vHostLoopReset();
  LApplication* app = LGetApplication();
  app->OnAppInit();
  bPlatformCreateBackBuffer(800, 480);
  app->OnAppStart();
  RunPassesFor(1500);  // the first screen and the power-up ticks

  MdimoraWnd& wnd = GetApp()->m_tMainWnd;
  MRect r{-1, -1, -1, -1};
  wnd.GetControlRect(5002, &r);  // the first scene key
  if (r.left < 0) {
    std::fprintf(stderr, "no scene key on the home screen\n");
    return;
  }
  const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
  std::vector<double> lat;
  for (int i = 0; i < 200; ++i) {
    vHostPenPress(x, y, LTime::getTickCount());
    RunPassesFor(30);
    size_t before;
    {
      std::lock_guard<std::mutex> lk(g_mtx);
      before = g_frames.size();
    }
    const Clock::time_point t0 = Clock::now();
    vHostPenRelease(x, y);
    // The host runs passes back to back while messages wait.
    for (int pass = 0; pass < 50; ++pass) {
      MfwFrameworkStepRun();
      std::lock_guard<std::mutex> lk(g_mtx);
      if (g_frames.size() > before) break;
    }
    {
      std::lock_guard<std::mutex> lk(g_mtx);
      if (g_frames.size() > before) lat.push_back(MsBetween(t0, g_frames[before]));
    }
    RunPassesFor(170);  // past the host's 150 ms between two accepted presses
  }
  std::sort(lat.begin(), lat.end());
  if (lat.empty()) {
    std::printf("tap on a scene key: no frame reached the simulator\n");
  } else {
    std::printf(
        "tap on a scene key to the first frame at the simulator (%zu taps): median %.3f ms, p99 %.3f ms\n",
        lat.size(), lat[lat.size() / 2], lat[std::min(lat.size() - 1, lat.size() * 99 / 100)]);
  }
  vAppCleanUpAtExit();
  sim.vStop();
}

// ---- a tap while circadian control drives groups ------------------------------------
// Bus A: LED gear in groups 0 and 1; bus B: the installation's only colour
// gear (colour temperature), in group 0.
const char* kCircadianInstallation = R"(
gear A short=0 type=6 groups=0
gear A short=1 type=6 groups=0
gear A short=2 type=6 groups=1
gear A short=3 type=6 groups=1
gear B short=0 type=8 colour=tc groups=0
gear B short=1 type=8 colour=tc groups=0
)";

// Passes as the host runs them until the real clock reaches 'until'; a tap
// due meanwhile (tapAt) is posted after the pass in which it fell due, as the
// window system queues it while a pass runs. Returns the time from the tap's
// due time to the end of the pass in which the page changed (-1: none).
double RunAndTap(Clock::time_point until, Clock::time_point tapAt, MdimoraWnd& wnd, int x, int y) {
  bool tapped = false;
  u32 layout = wnd.u32GetCurLayout();
  double shown = -1;
  while (Clock::now() < until) {
    if (!tapped && Clock::now() >= tapAt) {
      tapped = true;
      layout = wnd.u32GetCurLayout();
      vHostPenPress(x, y, LTime::getTickCount());
      vHostPenRelease(x, y);
    }
    MfwFrameworkStepRun();
    if (tapped && shown < 0 && wnd.u32GetCurLayout() != layout) shown = MsBetween(tapAt, Clock::now());
    const double left = MsBetween(Clock::now(), tapped ? until : std::min(until, tapAt));
    u32 wait = MfwFrameworkNextPassMs(left <= 0 ? 0 : static_cast<u32>(left));
    if (wait > 0) std::this_thread::sleep_for(std::chrono::milliseconds(wait));
  }
  return shown;
}

// The wall clock set so that the panel's local second is 'second' until the
// real clock's next full second, which *next is set to; false when the clock
// was not taken.
bool SetPanelSecond(int second, Clock::time_point* next) {
  const auto sys = std::chrono::system_clock::now();
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(sys.time_since_epoch()).count() % 1000;
  const time_t real = std::chrono::system_clock::to_time_t(sys);
  struct tm tm {};
  localtime_r(&real, &tm);
  *next = Clock::now() + std::chrono::milliseconds(1000 - ms);
  return HostSetWallClock(real + ((second - tm.tm_sec) % 60 + 60) % 60);
}

struct tagFRAMES {
  size_t nA = 0, nB = 0;
  double dSpanMs = 0;
};
tagFRAMES CountFrames(const CDaliSim& sim) {
  tagFRAMES f;
  u64 first = 0, last = 0;
  for (const tagSimLogEntry& e : sim.tBusLog()) {
    if (e.bInjected) continue;
    if (!f.nA && !f.nB) first = e.u64Ms;
    last = e.u64Ms;
    (e.iBus ? f.nB : f.nA)++;
  }
  f.dSpanMs = static_cast<double>(last - first);
  return f;
}

std::string Summary(std::vector<double> v) {
  char b[96];
  if (v.empty()) return "no change shown";
  std::sort(v.begin(), v.end());
  std::snprintf(b, sizeof b, "median %.0f ms, slowest %.0f ms (%zu taps)", v[v.size() / 2], v.back(),
                v.size());
  return b;
}

// Taps 200 ms into full and half minutes, and in the test run; prints the
// delays and the frames of the first full minute's update.
void MeasureCircadianRound(CDaliSim& sim, MdimoraAppData& data, MdimoraWnd& wnd, int x, int y,
                           const char* what) {
  const int kSamples = 5;
  std::vector<double> full, half, test;
  tagFRAMES minute;
  for (int i = 0; i < 2 * kSamples; ++i) {
    const bool atFull = i % 2 == 0;
    // The clock set to five seconds before: the update its jump brings is
    // over by then.
    Clock::time_point boundary;
    if (!SetPanelSecond(atFull ? 54 : 24, &boundary)) {
      std::fprintf(stderr, "the panel's clock could not be set: no tap is timed\n");
      return;
    }
    boundary += std::chrono::seconds(5);
    RunPassesFor(MsBetween(Clock::now(), boundary) - 300);
    sim.vClearLog();
    const Clock::time_point tapAt = boundary + std::chrono::milliseconds(200);
    const double d = RunAndTap(boundary + std::chrono::milliseconds(4500), tapAt, wnd, x, y);
    if (d >= 0) (atFull ? full : half).push_back(d);
    if (atFull && i == 0) minute = CountFrames(sim);
  }
  data.m_bDaylightSimulation = 1;
  RunPassesFor(3000);
  for (int i = 0; i < kSamples; ++i) {
    const Clock::time_point tapAt = Clock::now() + std::chrono::milliseconds(700 + 130 * i);
    const double d = RunAndTap(tapAt + std::chrono::milliseconds(6000), tapAt, wnd, x, y);
    if (d >= 0) test.push_back(d);
  }
  data.m_bDaylightSimulation = 0;
  RunPassesFor(6000);
  std::printf(
      "%s:\n"
      "  the full minute's update: %zu frames on bus A, %zu on bus B, over %.0f ms\n"
      "  tap on the next-page key at hh:mm:00.2 to the page shown: %s\n"
      "  the same at hh:mm:30.2: %s\n"
      "  the same in the test run (an update every second): %s\n",
      what, minute.nA, minute.nB, minute.dSpanMs, Summary(full).c_str(), Summary(half).c_str(),
      Summary(test).c_str());
  std::fflush(stdout);
}

void MeasureCircadianTaps() {
  CDaliSim sim;
  const std::string home = TempDir();
  LinkResources(home);
  const std::string link = home + "dali-interface";
  std::string err;
  if (!sim.bLoadInstallation(kCircadianInstallation, &err) || !sim.bStart(&err)) {
    std::fprintf(stderr, "simulator: %s\n", err.c_str());
    return;
  }
  unlink(link.c_str());
  if (symlink(sim.tSlavePath().c_str(), link.c_str()) != 0) return;
  vSetHomePath(home);
  HostSetRoot(home + "sim-root/");
  HWSystemInit();
  CRS232::vSetDevicePath(link);
  vSetHeadless(true);
  vSetHTTPListenSettings("127.0.0.1", 0);
  vHostReset();
  vHostLoopReset();
  LApplication* app = LGetApplication();
  app->OnAppInit();
  bPlatformCreateBackBuffer(800, 480);
  app->OnAppStart();
  RunPassesFor(1500);

  // The device tables as a search of this installation leaves them, and
  // circadian control on for every group.
  MdimoraAppData& data = GetApp()->m_tAppData;
  for (int bus = 0; bus < 2; ++bus)
    for (size_t i = 0; i < sim.nGear(bus); ++i) {
      const tagSimGear g = sim.tGear(bus, i);
      MDALIBusEx& b = bus ? data.m_tDALIBusB : data.m_tDALIBusA;
      if (DALIBallast* d = b.AddDevice(255, g.u8Short, g.u8DeviceType, g.u8ColourFeatures))
        d->m_u16GroupMask = g.u16Groups;
    }
  data.vTakeGroupsFromDevices();
  data.m_Daylight_controlled_Group = 0x7FFFFFFF;
  data.m_bDaylightOn = 1;

  MdimoraWnd& wnd = GetApp()->m_tMainWnd;
  MRect r{-1, -1, -1, -1};
  wnd.GetControlRect(homelayout::ID_NEXT, &r);
  if (r.left < 0) {
    std::fprintf(stderr, "no next-page key on the home screen\n");
    return;
  }
  const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
  MeasureCircadianRound(sim, data, wnd, x, y, "circadian control on all groups, colour gear only on bus B");
  // The worst case: the device table holds colour gear in every group of
  // bus B, so the update is as long as it can be on one bus.
  for (u32 a = 0; a < 64; ++a)
    if (DALIBallast* d = data.m_tDALIBusB.ptGetDeviceAt(a, 3, 255)) d->m_u16GroupMask = 0xFFFF;
  data.vTakeGroupsFromDevices();
  MeasureCircadianRound(sim, data, wnd, x, y, "the same with colour gear in every group of bus B");
  vAppCleanUpAtExit();
  sim.vStop();
}
}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--circadian") {
    MeasureCircadianTaps();
    std::fflush(stdout);
    _exit(0);
  }
  for (int i = 1; i < argc; ++i) MeasureStart(argv[i]);
  MeasureTaps();
  std::fflush(stdout);
  // The application's static objects hold the framework's state: leave as the
  // program does, without running their destructors.
  _exit(0);
}
