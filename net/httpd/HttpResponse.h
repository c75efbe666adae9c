// The bytes that go back before any file content: status line and headers,
// the built-in error pages and error files, and the log line of a request.
#pragma once
#include <ctime>

#include "HttpConn.h"

extern const char* ok200title;
extern const char* ok206title;
extern const char* err302title;
extern const char* err302form;
extern const char* err304title;
extern const char* httpd_err400title;
extern const char* httpd_err400form;
extern const char* err403title;
extern const char* err404title;
extern const char* err404form;
extern const char* httpd_err408title;
extern const char* httpd_err408form;
extern const char* err500title;
extern const char* err500form;
extern const char* err501title;
extern const char* err501form;
extern const char* httpd_err503title;
extern const char* httpd_err503form;

// Appends raw bytes to the pending output (0 when memory is missing).
int add_response(httpd_conn* hc, const char* str, size_t len);
void send_mime(httpd_conn* hc, int status, const char* title, const char* encodings, const char* extraheads,
               const char* type, off_t length, time_t mod);
void send_response(httpd_conn* hc, int status, const char* title, const char* extraheads, const char* form,
                   const char* arg);
void httpd_send_err(httpd_conn* hc, int status, const char* title, const char* extraheads, const char* form,
                    const char* arg);
int send_err_file(httpd_conn* hc, int status, const char* title, const char* extraheads,
                  const char* filename);
// Writes the pending output with blocking writes (child processes only).
void httpd_write_response(httpd_conn* hc);
void make_log_entry(httpd_conn* hc);
void httpd_close_conn(httpd_conn* hc);
// "HTTP/1.1" for an HTTP/1.1 request, else "HTTP/1.0".
const char* httpd_status_protocol(const httpd_conn* hc);
// Escapes &, <, >, " for HTML, stopping before max bytes of output.
size_t httpd_html_escape(const char* in, char* out, size_t max);
// The server's wall clock (the Date header).
time_t httpd_wall_now();
