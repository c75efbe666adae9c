// dalisim: the DALI interface stand-in as a program. Prints the pseudo-
// terminal to give the panel (--serial), then the bus log, until stopped.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "DaliSim.h"

namespace {
volatile sig_atomic_t g_bQuit = 0;
void vOnSignal(int) { g_bQuit = 1; }

void vUsage() {
  fprintf(stderr,
          "usage: dalisim [--install FILE] [--link PATH] [--zero-timing] [--firmware X.Y.Z] [--quiet]\n"
          "  --install FILE  installation (gear on both buses), see README.md\n"
          "  --link PATH     also make PATH a symbolic link to the pseudo-terminal\n"
          "  --zero-timing   answer at once instead of after realistic bus times\n"
          "  --quiet         do not print the bus log\n"
          "%s",
          kBootOptionsUsage);
}
}  // namespace

int main(int argc, char** argv) {
  std::string install, link, firmware;
  bool zero = false, quiet = false;
  tagSimBootConfig boot;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--install" && i + 1 < argc)
      install = argv[++i];
    else if (a == "--link" && i + 1 < argc)
      link = argv[++i];
    else if (a == "--firmware" && i + 1 < argc)
      firmware = argv[++i];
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
  if (!firmware.empty() && !sim.bLoadInstallation("firmware " + firmware, &err)) {
    fprintf(stderr, "dalisim: --firmware: %s\n", err.c_str());
    return 1;
  }
  boot.u32FactoryVersion = sim.tBootLoader().tConfig().u32FactoryVersion;
  sim.tBootLoader().vConfigure(boot);
  if (zero) sim.vSetTiming(tagSimTiming::tZero());
  if (!quiet)
    sim.vSetLogSink([](const std::string& line) {
      printf("%s\n", line.c_str());
      fflush(stdout);
    });
  if (!sim.bStart(&err)) {
    fprintf(stderr, "dalisim: %s\n", err.c_str());
    return 1;
  }
  if (!link.empty()) {
    unlink(link.c_str());
    if (symlink(sim.tSlavePath().c_str(), link.c_str()) != 0) {
      fprintf(stderr, "dalisim: cannot link %s: %s\n", link.c_str(), strerror(errno));
      return 1;
    }
  }
  printf("dalisim: serial device %s\n", sim.tSlavePath().c_str());
  fflush(stdout);
  signal(SIGINT, vOnSignal);
  signal(SIGTERM, vOnSignal);
  while (!g_bQuit) pause();
  sim.vStop();
  if (!link.empty()) unlink(link.c_str());
  return 0;
}
