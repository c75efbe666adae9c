// A small program on the desktop's host seam, run by the reboot test. Its
// first run holds a descriptor open, asks for a reboot and then ends as the
// program's main does; the run that follows in the same process writes what
// it was started with to <folder>/report.
//   reboot_probe <folder> [more arguments]
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "LDevice.h"
#include "LHost.h"
#include "LHostLoop.h"

namespace {
std::string Read(const std::string& path) {
  std::ifstream f(path);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}
void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string dir = argv[1];
  HostSetRoot(dir + "root/");
  const int runs = std::atoi(Read(dir + "runs").c_str()) + 1;
  Write(dir + "runs", std::to_string(runs));
  if (runs == 1) {
    // Opened without close-on-exec, as a careless library might.
    const int fd = ::open((dir + "held").c_str(), O_WRONLY | O_CREAT, 0600);
    Write(dir + "fd", std::to_string(fd));
    vHostLoopReset();
    SysReboot();
    if (g_bAppRunning) return 3;  // the loop did not end
    HostRestartIfRebooted(argv);
    return 4;  // not started anew
  }
  std::string report = "runs " + std::to_string(runs) + "\n";
  for (int i = 0; i < argc; ++i) report += std::string("arg ") + argv[i] + "\n";
  const int fd = std::atoi(Read(dir + "fd").c_str());
  report += fd >= 3 && ::fcntl(fd, F_GETFD) == -1 ? "descriptor of the first run closed\n"
                                                  : "descriptor of the first run open\n";
  report += HostRebootPending() ? "reboot pending\n" : "no reboot pending\n";
  Write(dir + "report", report);
  return 0;
}
