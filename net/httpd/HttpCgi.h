// CGI programs, and the server's own child processes: their kill timers and
// their collection once they end.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

#include "HttpConn.h"

// 0 when the program was started, -1 with an error answer prepared.
int cgi(httpd_conn* hc);
std::vector<std::string> make_envp(httpd_conn* hc);
std::vector<std::string> make_argv(httpd_conn* hc);
// The relays' work, in child processes: feed the POST body to the program;
// turn the program's header into a status line.
void cgi_interpose_input(httpd_conn* hc, int wfd);
void cgi_interpose_output(httpd_conn* hc, int rfd);
// The status and title a relay puts before a program's header block.
int cgi_output_status(const char* headers, size_t len);
const char* cgi_status_title(int status);

// A child of the server: SIGINT after first_ms (10 s for programs and
// listings), SIGKILL 5 s later, unless it has ended and been collected
// before. A child that leads its own process group (group) is signalled as
// a group and watched until the last process of the group has ended. A
// program's runner (runner) gets SIGTERM in SIGKILL's place: it kills
// everything below it, whatever group or session it has moved to, and ends.
void httpd_watch_child(pid_t pid, long first_ms = 10000L, bool group = false, bool runner = false);
// Collects ended children and cancels their kill timers (every pass).
void httpd_reap_children();
int httpd_child_count();
void httpd_forget_children();
// In a child process: moves the given descriptors to 3, 4, ... (updating
// the array) and closes every other descriptor above 2.
void httpd_child_keep_fds(int* fds, int n);
