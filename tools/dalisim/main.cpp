// dalisim: the DALI interface stand-in as a program. Prints the pseudo-
// terminal to give the panel (--serial), then the bus log, until stopped.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "DaliSim.h"

namespace {
// The type a signal handler may write; volatile makes the loops in main read it afresh each time.
volatile sig_atomic_t g_bQuit = 0;
void vOnSignal(int) { g_bQuit = 1; }

// The boot options' text goes in through %s, so a percent sign in it is not taken as a format.
void vUsage() {
  fprintf(stderr,
          "usage: dalisim [--install FILE] [--link PATH] [--zero-timing] [--firmware X.Y.Z] [--quiet]\n"
          "  --install FILE  installation (gear on both buses), see README.md\n"
          "  --link PATH     also make PATH a symbolic link to the pseudo-terminal\n"
          "  --zero-timing   answer at once instead of after realistic bus times\n"
          "  --quiet         do not print the bus log\n"
          "  --hang-up-after MS  hang up the pseudo-terminal MS ms after the start (the link goes too)\n"
          "  --silent-after MS   answer nothing from MS ms after the start\n"
          "  --back-after MS     come back (new pseudo-terminal, same link; answering again) MS ms\n"
          "                      after the hang-up or the silence\n"
          "  --absent-for MS     not plugged in for MS ms after the start: the link is made then\n"
          "  --invalid-every N   every N-th answer with a backward frame reports it invalid (1: every one)\n"
          "  --lose-every N      every N-th answer is lost after its frame went out (1: every one)\n"
          "%s",
          kBootOptionsUsage);
}
}  // namespace

// Returns 2 for a wrong command line, 1 when a step fails and 0 after a stop by signal.
int main(int argc, char** argv) {
  std::string install, link, firmware;
  bool zero = false, quiet = false;
  // Times in ms; a negative one means the option was not given, so 0 is a real value that acts at
  // once.
  long hangUpAfter = -1, silentAfter = -1, backAfter = -1, absentFor = -1;
  tagSimFaults faults;
  tagSimBootConfig boot;
  // An option that needs a value does not match when it stands last. It then falls through to
  // bParseBootOption and, if that refuses it, to the usage text.
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--install" && i + 1 < argc)
      install = argv[++i];
    else if (a == "--link" && i + 1 < argc)
      link = argv[++i];
    else if (a == "--firmware" && i + 1 < argc)
      firmware = argv[++i];
    else if (a == "--hang-up-after" && i + 1 < argc)
      hangUpAfter = atol(argv[++i]);
    else if (a == "--silent-after" && i + 1 < argc)
      silentAfter = atol(argv[++i]);
    else if (a == "--back-after" && i + 1 < argc)
      backAfter = atol(argv[++i]);
    else if (a == "--absent-for" && i + 1 < argc)
      absentFor = atol(argv[++i]);
    else if (a == "--invalid-every" && i + 1 < argc)
      faults.u32InvalidBackwardEvery = static_cast<u32>(atol(argv[++i]));
    else if (a == "--lose-every" && i + 1 < argc)
      faults.u32LoseAnswerEvery = static_cast<u32>(atol(argv[++i]));
    else if (a == "--zero-timing")
      zero = true;
    else if (a == "--quiet")
      quiet = true;
    else if (bParseBootOption(i, argc, argv, boot))
      continue;
    else {
      vUsage();
      return 2;
    }
  }
  CDaliSim sim;
  std::string err;
  if (!install.empty() && !sim.bLoadInstallationFile(install, &err)) {
    fprintf(stderr, "dalisim: %s: %s\n", install.c_str(), err.c_str());
    return 1;
  }
  // The option goes through the installation parser as a line of its own, after the file: 1.2.3 is
  // loaded as "firmware 1.2.3".
  if (!firmware.empty() && !sim.bLoadInstallation("firmware " + firmware, &err)) {
    fprintf(stderr, "dalisim: --firmware: %s\n", err.c_str());
    return 1;
  }
  // boot is handed over whole, so the factory version the simulator holds after both loads is
  // copied into it first.
  boot.u32FactoryVersion = sim.tBootLoader().tConfig().u32FactoryVersion;
  sim.tBootLoader().vConfigure(boot);
  if (zero) sim.vSetTiming(tagSimTiming::tZero());
  sim.vSetFaults(faults);
  // Plugging in shows as the link being made, so without a link path there is nothing to delay.
  if (absentFor >= 0 && link.empty()) {
    fprintf(stderr, "dalisim: --absent-for needs --link\n");
    return 2;
  }
  // Must come before bLink, which then only notes the path and leaves the link to
  // vSetAbsent(false).
  if (absentFor >= 0) sim.vSetAbsent(true);
  if (!quiet)
    sim.vSetLogSink([](const std::string& line) {
      printf("%s\n", line.c_str());
      // Through a pipe stdout is buffered in blocks; the flush lets a reader see each line as it
      // happens.
      fflush(stdout);
    });
  if (!sim.bStart(&err)) {
    fprintf(stderr, "dalisim: %s\n", err.c_str());
    return 1;
  }
  if (!link.empty() && !sim.bLink(link, &err)) {
    fprintf(stderr, "dalisim: %s\n", err.c_str());
    return 1;
  }
  printf("dalisim: serial device %s\n", sim.tSlavePath().c_str());
  fflush(stdout);
  signal(SIGINT, vOnSignal);
  signal(SIGTERM, vOnSignal);
  // The scheduled link faults, then nothing but the signals.
  const auto t0 = std::chrono::steady_clock::now();
  // The steady clock keeps the schedule right when the system time is changed.
  auto msSince = [](std::chrono::steady_clock::time_point t) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t).count());
  };
  auto faultAt = t0;
  // With neither fault asked for, the schedule is done from the start and --back-after has no
  // effect.
  bool hungUp = false, silent = false, faultsDone = hangUpAfter < 0 && silentAfter < 0;
  bool plugged = absentFor < 0;
  while (!g_bQuit && (!faultsDone || !plugged)) {
    if (!plugged && msSince(t0) >= absentFor) {
      sim.vSetAbsent(false);
      plugged = true;
      printf("dalisim: plugged in\n");
      fflush(stdout);
    }
    // The flag makes this happen once, as the time test stays true on every later pass.
    if (hangUpAfter >= 0 && !hungUp && msSince(t0) >= hangUpAfter) {
      sim.vHangUp();
      hungUp = true;
      faultAt = std::chrono::steady_clock::now();
      printf("dalisim: hung up\n");
      fflush(stdout);
    }
    if (silentAfter >= 0 && !silent && msSince(t0) >= silentAfter) {
      // Unlike the hang-up, this leaves the pseudo-terminal and its link in place.
      sim.vSetSilent(true);
      silent = true;
      faultAt = std::chrono::steady_clock::now();
      printf("dalisim: silent\n");
      fflush(stdout);
    }
    // A fault not asked for counts as having happened. The return is timed from the later fault:
    // with a hang-up at 1000, silence at 3000 and --back-after 500, faultAt ends at 3000 and both
    // are undone at about 3500.
    const bool faulted = (hangUpAfter < 0 || hungUp) && (silentAfter < 0 || silent);
    if (faulted && backAfter < 0) faultsDone = true;
    if (faulted && backAfter >= 0 && msSince(faultAt) >= backAfter) {
      // Only a hang-up needs the restart, which also makes the link again; silence alone is ended
      // by the flag below.
      if (hungUp && !sim.bComeBack(&err)) {
        fprintf(stderr, "dalisim: %s\n", err.c_str());
        return 1;
      }
      sim.vSetSilent(false);
      printf("dalisim: back, serial device %s\n", sim.tSlavePath().c_str());
      fflush(stdout);
      faultsDone = true;
    }
    // Looks at the clock about every 10 ms, so an event can come that much late. Once nothing is
    // left to schedule, the loop ends and pause waits without polling.
    usleep(10000);
  }
  while (!g_bQuit) pause();
  sim.vStop();
  // After a hang-up with no return the link is already gone; unlink then fails and its result is
  // ignored.
  if (!link.empty()) unlink(link.c_str());
  return 0;
}
