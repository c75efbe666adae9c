// The panel's cost per DALI frame over the pseudo-terminal: commands per
// second with zero simulated bus time, and the time the panel adds to the
// simulated bus time with realistic timing (goal: under 0.2 ms per frame, the
// answer being taken as soon as it arrives).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "DaliSim.h"
#include "LDALI.h"
#include "MARMDALIBus.h"

namespace {
struct Link {
  CDaliSim sim;
  MARMDALIBus bus;
  explicit Link(const tagSimTiming& t) {
    std::string err;
    sim.bLoadInstallation("gear A short=0 type=6\n", &err);
    sim.vSetTiming(t);
    sim.bStart(&err);
    CRS232::vSetDevicePath(sim.tSlavePath());
    bus.bDaliBusOpen(0);
  }
  ~Link() {
    bus.bDALIBusClose();
    sim.vStop();
  }
};

void BM_QueryZeroBusTime(benchmark::State& state) {
  Link link(tagSimTiming::tZero());
  for (auto _ : state) benchmark::DoNotOptimize(link.bus.i32SendDALICommand(160, 0, 3, 0, 255, 4));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_QueryZeroBusTime)->UseRealTime();

void AddedLatency(benchmark::State& state, u32 command, bool answered) {
  tagSimTiming t;
  Link link(t);
  const double busMs = (t.u32Forward16Us + (answered ? t.u32SettleUs + t.u32BackwardUs : 0)) / 1000.0;
  double totalMs = 0;
  std::vector<double> each;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(link.bus.i32SendDALICommand(command, 0, 3, 0, 255, 4));
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    totalMs += ms;
    each.push_back(ms);
  }
  state.counters["added_ms_per_frame"] = totalMs / state.iterations() - busMs;
  // The median beside the mean: on a busy machine a few late wake-ups of any
  // thread (the simulator's included) move the mean.
  std::sort(each.begin(), each.end());
  if (!each.empty()) state.counters["added_ms_median"] = each[each.size() / 2] - busMs;
}
void BM_AddedLatencyQuery(benchmark::State& state) { AddedLatency(state, 160, true); }
void BM_AddedLatencyCommand(benchmark::State& state) { AddedLatency(state, 5, false); }
BENCHMARK(BM_AddedLatencyQuery)->UseRealTime()->Iterations(100);
BENCHMARK(BM_AddedLatencyCommand)->UseRealTime()->Iterations(100);
}  // namespace

BENCHMARK_MAIN();
