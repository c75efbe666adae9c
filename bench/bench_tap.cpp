// The panel's road from a touch to the bus, and its start: the time from
// the pen release on a home-screen scene key (through the host's pen handler
// and the framework's messages, as a GTK event would post them) to the first
// frame at the DALI interface simulator, median and 99th percentile over 200
// taps; the start of the real program (exec to its start line, and to its
// exit after the first pass, which draws the home screen) and its peak RSS
// after a few seconds at rest. The simulator runs with realistic bus times.
// usage: bench_tap [path/to/vantor ...]   (each program's start is measured)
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
}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) MeasureStart(argv[i]);
  MeasureTaps();
  std::fflush(stdout);
  // The application's static objects hold the framework's state: leave as the
  // program does, without running their destructors.
  _exit(0);
}
