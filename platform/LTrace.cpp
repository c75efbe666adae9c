/*
 * Both writers share one file handle, which HostTraceOpen closes before opening another; with
 * tracing off or after a failed open it is null and they return without writing.
 */
#include "LTrace.h"

#include <cinttypes>
#include <cstdio>

namespace {
FILE*& TraceFile() {
  static FILE* s_file = nullptr;
  return s_file;
}
}  // namespace

void debugmsg(const char*, ...) {}

bool HostTraceOpen(const std::string& path) {
  FILE*& f = TraceFile();
  if (f) {
    std::fclose(f);
    f = nullptr;
  }
  if (path.empty()) return true;
  // The e closes the descriptor on exec, so started programs do not inherit it.
  f = std::fopen(path.c_str(), "we");
  return f != nullptr;
}

void HostTraceMessage(u16 code, u16 wParam, i64 lParam) {
  FILE* f = TraceFile();
  if (!f) return;
  std::fprintf(f, "msg %u %u %" PRId64 "\n", static_cast<unsigned>(code), static_cast<unsigned>(wParam),
               lParam);
  std::fflush(f);
}

void HostTraceText(const std::string& line) {
  FILE* f = TraceFile();
  if (!f) return;
  std::fprintf(f, "%s\n", line.c_str());
  std::fflush(f);
}
