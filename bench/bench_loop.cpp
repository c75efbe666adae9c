// CPU of one pass of the system loop at rest: the host's pass (no window
// events, no HTTP server) followed by the framework's time check, timers,
// an empty queue and the idle call, with the timers a resting panel keeps.
#include <benchmark/benchmark.h>

#include "LHostLoop.h"
#include "MApplication.h"
#include "MSystemMgr.h"

namespace {
class RestingApp : public MApplication {};

void BM_SystemLoopPassAtRest(benchmark::State& state) {
  static RestingApp app;
  vHostLoopReset();
  vSetHWOnIdleHook(ZEPHRunSystemLoop);
  theSystem.m_bRunning = true;
  theSystem.m_pApp = &app;
  // The main window's bus-monitor poll and a one-second clock timer.
  app.bSetTimer(1235, 50);
  app.bSetTimer(1, 1000);
  theSystem.SetIdleTimeOut(120000);
  for (auto _ : state) benchmark::DoNotOptimize(theSystem.DoSystemLoop());
  app.bKillTimer(1235);
  app.bKillTimer(1);
  theSystem.m_pApp = nullptr;
}
// The host sleeps 10 ms in every 51st pass; the CPU column is the cost.
BENCHMARK(BM_SystemLoopPassAtRest)->MeasureProcessCPUTime();

void BM_HostPassAlone(benchmark::State& state) {
  vHostLoopReset();
  for (auto _ : state) benchmark::DoNotOptimize(ZEPHRunSystemLoop());
}
BENCHMARK(BM_HostPassAlone)->MeasureProcessCPUTime();
}  // namespace

BENCHMARK_MAIN();
