// The panel's cost per DALI frame over the pseudo-terminal: commands per
// second with zero simulated bus time, and the time the panel adds to the
// simulated bus time with realistic timing (goal: under 0.2 ms per frame, the
// answer being taken as soon as it arrives).
// The added time is given as the mean and the median over the frames, and in
// its two legs: from the call to the simulator taking the request (the
// panel's write, the pseudo-terminal and the simulator's own wake-up, which a
// co-processor on a real serial line does not have), and from the simulator
// writing the answer to the call returning (the pseudo-terminal and the
// panel's reception: the panel's side of the answer). On a busy machine the
// means carry the frames whose threads waited for a processor; the medians
// give the link's own cost.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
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

using Clock = std::chrono::steady_clock;
double MsBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}
double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void AddedLatency(benchmark::State& state, u32 command, bool answered) {
  tagSimTiming t;
  Link link(t);
  // When the simulator took the request from the line (it logs every frame
  // then) and when it began to write the answer.
  static std::atomic<Clock::rep> s_taken{0}, s_sent{0};
  link.sim.vSetLogSink([](const std::string&) { s_taken = Clock::now().time_since_epoch().count(); });
  link.sim.vSetSentSink([] { s_sent = Clock::now().time_since_epoch().count(); });
  const double busMs = (t.u32Forward16Us + (answered ? t.u32SettleUs + t.u32BackwardUs : 0)) / 1000.0;
  double totalMs = 0, fromTotalMs = 0;
  std::vector<double> added, out, from;
  for (auto _ : state) {
    s_taken = s_sent = 0;
    const Clock::time_point t0 = Clock::now();
    benchmark::DoNotOptimize(link.bus.i32SendDALICommand(command, 0, 3, 0, 255, 4));
    const Clock::time_point t1 = Clock::now();
    const double ms = MsBetween(t0, t1);
    totalMs += ms;
    added.push_back(ms - busMs);
    if (s_taken.load()) out.push_back(MsBetween(t0, Clock::time_point{Clock::duration{s_taken.load()}}));
    if (s_sent.load()) {
      from.push_back(MsBetween(Clock::time_point{Clock::duration{s_sent.load()}}, t1));
      fromTotalMs += from.back();
    }
  }
  link.sim.vSetLogSink(nullptr);
  link.sim.vSetSentSink(nullptr);
  state.counters["added_ms_per_frame"] = totalMs / state.iterations() - busMs;
  // The median beside the mean: on a busy machine a few late wake-ups of any
  // thread (the simulator's and the kernel's included) move the mean.
  state.counters["added_ms_median"] = Median(added);
  state.counters["to_sim_ms_median"] = Median(out);
  state.counters["from_sim_ms_median"] = Median(from);
  state.counters["from_sim_ms_mean"] = from.empty() ? 0 : fromTotalMs / from.size();
}
void BM_AddedLatencyQuery(benchmark::State& state) { AddedLatency(state, 160, true); }
void BM_AddedLatencyCommand(benchmark::State& state) { AddedLatency(state, 5, false); }
BENCHMARK(BM_AddedLatencyQuery)->UseRealTime()->Iterations(300);
BENCHMARK(BM_AddedLatencyCommand)->UseRealTime()->Iterations(300);
}  // namespace

BENCHMARK_MAIN();
