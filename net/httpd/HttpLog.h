// The HTTP server's log: syslog-style priorities and printf formats (with %m
// for the current errno text). Where the lines go is a sink: syslog on the
// panel, standard error in the desktop build, a capture in tests.
#pragma once
#include <syslog.h>

typedef void (*HTTPLOGSINK)(int priority, const char* line);

// Installs the sink; null restores the build's default.
void httpd_set_log_sink(HTTPLOGSINK sink);
void httpd_syslog(int priority, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
