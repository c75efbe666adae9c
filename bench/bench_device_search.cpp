// The device search against simulated buses of 1, 8, 32 and 64 new gear: the
// bus frames per device found (goal: no more than the algorithm needs, about
// 55-65 per plain gear) and the bus time the search would take on a real bus
// at IEC 62386-101 timing (forward frame 15.8 ms, settling 4.2 ms, backward
// frame 9.2 ms). The figures are counters of each run; the CPU time is the
// panel's own cost with the bus time left out.
#include <benchmark/benchmark.h>

#include "MDeviceSearch.h"
#include "SimCommission.h"

namespace {
void BM_DeviceSearch(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  double frames = 0, busSeconds = 0, searchFrames = 0;
  for (auto _ : state) {
    CSimBus simA, simB;
    vSimAddSearchGear(simA, n, 12345);
    CSimDirectBus busA(&simA, 0), busB(&simB, 1);
    busA.m_bKeepLog = busB.m_bKeepLog = true;
    MDeviceSearchHost host;
    MDeviceSearch search(&busA, &busB, &host);
    search.vStart(SEARCHMETHOD_EXTEND);
    size_t before = 0;
    for (int i = 0; i < 400 && search.m_bRunning; ++i) {
      // Frames of the addressing tick alone (state 6 on bus A).
      const bool addressing = search.m_u8State == SEARCHSTATE_SEARCH && search.m_pBus == &busA;
      if (addressing) before = busA.m_atLog.size();
      search.vTick();
      if (addressing) searchFrames = static_cast<double>(busA.m_atLog.size() - before);
    }
    frames = static_cast<double>(busA.m_atLog.size());
    busSeconds = static_cast<double>(busA.m_u64BusUs) / 1e6;
    if (search.m_i32AddedA != static_cast<i32>(n)) state.SkipWithError("not every gear was addressed");
  }
  state.counters["gear"] = static_cast<double>(n);
  state.counters["frames_bus_A"] = frames;
  state.counters["frames_per_device"] = frames / static_cast<double>(n);
  // Without the fixed 44 frames of the eleven empty searches at the end.
  state.counters["addressing_frames_per_device"] = (searchFrames - 44) / static_cast<double>(n);
  state.counters["bus_seconds_A"] = busSeconds;
}
BENCHMARK(BM_DeviceSearch)->Arg(1)->Arg(8)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
