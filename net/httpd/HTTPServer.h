// The panel's built-in HTTP server: files of one document directory,
// directory listings, CGI programs, and files the application answers for
// through its hook. It runs on the GUI thread: the system loop calls its
// poll once per pass, and a pass never waits.
#pragma once
#include <sys/stat.h>

#include <cstddef>

#include "LTypes.h"

struct pollfd;

// The application's hook, asked one of four questions (its kind).
// HTTP_HOOK_IS_ACTION: is the request's query (text) an action? 1 one it
// carries out, -1 a bad or unknown action (answered 400), 0 no action; an
// action from a page of another host (Origin or Referer) is refused with
// 403. HTTP_HOOK_ACTION: carry the action out, text is the query; called
// only for a GET with headers whose answer is the document (never an error,
// HEAD, POST or HTTP/0.9). HTTP_HOOK_STAT: is name a file the application
// supplies? If so fill sb (regular file, world-readable, st_ino = st_dev =
// 0, size) and return > 0, or return -1 while it is still being made (the
// request waits and asks again), or HTTP_HOOK_NOT_MADE when it could not be
// made (answered 500, never as an empty file). HTTP_HOOK_CONTENT: content
// of name, *data and the length as result (0: the server reads the file
// itself from fd). Content handed out for HTTP_HOOK_CONTENT stays the
// application's: the server copies it, unless it was obtained from
// httpd_alloc_content, which hands it to the server to free.
enum : unsigned {
  HTTP_HOOK_CONTENT = 1,
  HTTP_HOOK_STAT = 2,
  HTTP_HOOK_ACTION = 3,
  HTTP_HOOK_IS_ACTION = 4,
};
enum { HTTP_HOOK_NOT_MADE = -2 };
typedef int (*HTTPCALLBACK)(int fd, char* name, char* text, struct stat* sb, void** data, unsigned kind);

// Where the server listens (before the start): bind address in dotted form
// (null or "" for all addresses) and port (default 80; 0 picks a free one).
void HTTPServerConfigure(const char* bindAddress, int port);
// 1 when the server listens, 0 on failure (logged).
int StartHTTPServer(const char* dir, HTTPCALLBACK hook);
void StopHTTPServer();
// One non-blocking pass: accept, read, answer, send, close, timers. A
// successful start installs it as the platform's TCPIPDoPoll hook.
void httpd_poll_once();
// What the server waits for until its next poll has work: at most max of its
// descriptors (as for poll) copied to fds, their number returned; *timerMs :=
// the ms until its next timer (at most the host's pass interval while CGI
// children are to be reaped), -1 when none. 0 and -1 while it is stopped.
int httpd_wait_set(struct pollfd* fds, int max, i32* timerMs);
// The port actually bound, 0 before a start.
int HTTPServerPort();
// Memory for hook content that the server takes over (freed when the last
// connection sending it ends).
void* httpd_alloc_content(size_t size);
// Tests: a smaller connection table than the descriptor limit gives, and a
// small send buffer for accepted connections (0: the system's), so that a
// download takes many partial writes.
void httpd_set_max_connects(int n);
void httpd_set_send_buffer(int bytes);
