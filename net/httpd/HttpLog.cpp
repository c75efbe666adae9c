// Formats one log line and hands it to the installed sink.
#include "HttpLog.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {
void DefaultSink(int priority, const char* line) {
#ifdef VANTOR_PANEL
  syslog(priority, "%s", line);
#else
  (void)priority;
  fprintf(stderr, "vhttpd: %s\n", line);
#endif
}

HTTPLOGSINK g_sink = DefaultSink;
}  // namespace

void httpd_set_log_sink(HTTPLOGSINK sink) { g_sink = sink ? sink : DefaultSink; }

void httpd_syslog(int priority, const char* fmt, ...) {
  int err = errno;
  // Expand %m into the errno text first; vsnprintf does not know it.
  std::string f;
  if (!strstr(fmt, "%m")) f = fmt;
  for (const char* p = f.empty() ? fmt : ""; *p; ++p) {
    if (p[0] == '%' && p[1] == '%') {
      f += "%%";
      ++p;
    } else if (p[0] == '%' && p[1] == 'm') {
      for (const char* e = strerror(err); *e; ++e) {
        if (*e == '%') f += '%';
        f += *e;
      }
      ++p;
    } else {
      f += *p;
    }
  }
  char line[2048];
  va_list ap;
  va_start(ap, fmt);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  vsnprintf(line, sizeof line, f.c_str(), ap);
#pragma GCC diagnostic pop
  va_end(ap);
  g_sink(priority, line);
  errno = err;
}
