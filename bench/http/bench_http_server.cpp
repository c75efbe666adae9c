// The HTTP server driven as on the panel, for the benchmark: a GLib main
// loop with the panel's 20 ms timeout, each turn one pass of the host loop
// (HWOnIdle, which polls the server once); or, with "wake", as the
// program's own loop waits: until one of the server's descriptors is ready,
// its next timer or 20 ms, then one pass. Serves the directory given on
// 127.0.0.1:<port> until SIGTERM or SIGINT.
//   bench_http_server <dir> <port> [turn_ms | wake]
#include <glib.h>
#include <poll.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "HTTPServer.h"
#include "HttpLog.h"
#include "LHostLoop.h"
#include "LNetServices.h"

namespace {
GMainLoop* g_loop;
volatile sig_atomic_t g_stop = 0;

void Discard(int, const char*) {}

gboolean OnTurn(gpointer) {
  if (g_stop) {
    g_main_loop_quit(g_loop);
    return FALSE;
  }
  HWOnIdle();
  return TRUE;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: %s <dir> <port> [turn_ms]\n", argv[0]);
    return 2;
  }
  const bool wake = argc > 3 && strcmp(argv[3], "wake") == 0;
  unsigned turn = argc > 3 && !wake ? static_cast<unsigned>(atoi(argv[3])) : 20;
  std::signal(SIGTERM, [](int) { g_stop = 1; });
  std::signal(SIGINT, [](int) { g_stop = 1; });
  // The request log would measure the log, not the server (nginx runs
  // without an access log too).
  httpd_set_log_sink(Discard);
  HTTPServerConfigure("127.0.0.1", atoi(argv[2]));
  if (!StartHTTPServer(argv[1], nullptr)) {
    fprintf(stderr, "server did not start\n");
    return 1;
  }
  printf("serving %s on 127.0.0.1:%d, %s\n", argv[1], HTTPServerPort(),
         wake ? "a pass when the server has work" : "one pass per turn");
  fflush(stdout);
  if (wake) {
    struct pollfd fds[1024];
    while (!g_stop) {
      i32 timer = -1;
      int n = TCPIPGetWaitSet(fds, 1024, &timer);
      if (n > 1024) n = 1024;
      const int ms = timer >= 0 && timer < static_cast<i32>(turn) ? timer : static_cast<int>(turn);
      poll(fds, static_cast<nfds_t>(n), ms);
      HWOnIdle();
    }
    StopHTTPServer();
    return 0;
  }
  g_loop = g_main_loop_new(nullptr, FALSE);
  g_timeout_add(turn, OnTurn, nullptr);
  g_main_loop_run(g_loop);
  StopHTTPServer();
  return 0;
}
