/*
 * Builds what goes back ahead of file content, and ends a connection. Status line, headers and
 * error pages are appended to the connection's out_buf, with out_len counting the bytes; the poll
 * loop sends them, or httpd_write_response does in a child process. An error goes through
 * httpd_send_err, which tries a file from the document tree and falls back to a built-in page;
 * both routes start with send_mime. A failed allocation sets hc->oom, which callers check later
 * instead of testing each append. httpd_close_conn comes last: it logs the request, then gives up
 * the body mapping and the socket.
 */
#include "HttpResponse.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "HttpCache.h"
#include "HttpDate.h"
#include "HttpLog.h"
#include "HttpMatch.h"
#include "HttpParse.h"
#include "LHost.h"

// The forms are printf formats for send_response, which passes one string argument; a form without
// a conversion simply ignores it. The precision in '%.80s' caps the quoted text at 80 bytes.
const char* ok200title = "OK";
const char* ok206title = "Partial Content";
const char* err302title = "Found";
const char* err302form = "The actual URL is '%.80s'.\n";
const char* err304title = "Not Modified";
const char* httpd_err400title = "Bad Request";
const char* httpd_err400form = "Your request has bad syntax or is inherently impossible to satisfy.\n";
const char* err403title = "Forbidden";
const char* err404title = "Not Found";
const char* err404form = "The requested URL '%.80s' was not found on this server.\n";
const char* httpd_err408title = "Request Timeout";
const char* httpd_err408form = "No request appeared within a reasonable time period.\n";
const char* err500title = "Internal Error";
const char* err500form = "There was an unusual problem serving the requested URL '%.80s'.\n";
const char* err501title = "Not Implemented";
const char* err501form = "The requested method '%.80s' is not implemented by this server.\n";
const char* httpd_err503title = "Service Temporarily Overloaded";
const char* httpd_err503form =
    "The requested URL '%.80s' is temporarily overloaded.  Please try again later.\n";

namespace {
const char* const kServerSoftware = "vhttpd";
const char* const kServerAddress = "/";

// The Date text is formatted once per second.
const char* date_now() {
  // Starting at -1 makes the first call format the date. The buffer is shared, so the returned
  // text holds only until a call in a later second rewrites it.
  static time_t last = -1;
  static char buf[64];
  time_t now = httpd_wall_now();
  if (now != last) {
    httpd_format_date(now, buf, sizeof buf);
    last = now;
  }
  return buf;
}

void add_str(httpd_conn* hc, const char* s) { add_response(hc, s, strlen(s)); }

void send_response_tail(httpd_conn* hc) {
  char buf[1000];
  if (match("**MSIE**", hc->agent_hdr)) {
    add_str(hc, "<!--\n");
    // Six padding lines inside an HTML comment make the page longer without showing, because this
    // browser replaces short error pages with its own.
    for (int n = 0; n < 6; ++n)
      add_str(hc, "Padding so that MSIE deigns to show this error instead of its own canned one.\n");
    add_str(hc, "-->\n");
  }
  snprintf(buf, sizeof buf, "<HR>\n<ADDRESS><A HREF=\"%s\">%s</A></ADDRESS>\n</BODY>\n</HTML>\n",
           kServerAddress, kServerSoftware);
  add_str(hc, buf);
}
}  // namespace

time_t httpd_wall_now() { return HostWallNow(); }

const char* httpd_status_protocol(const httpd_conn* hc) {
  return strcasecmp(hc->protocol, "HTTP/1.1") == 0 ? "HTTP/1.1" : "HTTP/1.0";
}

int add_response(httpd_conn* hc, const char* str, size_t len) {
  // The oom flag is sticky: after one failed append nothing more is added, so a response with a
  // hole in the middle is not built up further.
  if (hc->oom) return 0;
  if (!httpd_realloc_str(&hc->out_buf, &hc->out_buf_cap, hc->out_len + len)) {
    hc->oom = 1;
    return 0;
  }
  memcpy(hc->out_buf + hc->out_len, str, len);
  hc->out_len += len;
  // The terminator lies past the counted bytes, and the next append overwrites it.
  hc->out_buf[hc->out_len] = '\0';
  return 1;
}

size_t httpd_html_escape(const char* in, char* out, size_t max) {
  size_t o = 0;
  for (; *in; ++in) {
    const char* rep = nullptr;
    switch (*in) {
      case '<':
        rep = "&lt;";
        break;
      case '>':
        rep = "&gt;";
        break;
      case '&':
        rep = "&amp;";
        break;
      case '"':
        rep = "&quot;";
        break;
      default:
        break;
    }
    size_t n = rep ? strlen(rep) : 1;
    // Stops before a replacement that would not fit whole with the terminator, so no entity is
    // cut. With max 5, "a<b" gives "a", since 1 + 4 + 1 exceeds 5; with max 6 it gives "a&lt;".
    if (o + n + 1 > max) break;
    if (rep) {
      memcpy(out + o, rep, n);
    } else {
      out[o] = *in;
    }
    o += n;
  }
  if (max) out[o] = '\0';
  return o;
}

void send_mime(httpd_conn* hc, int status, const char* title, const char* encodings, const char* extraheads,
               const char* type, off_t length, time_t mod) {
  hc->status = status;
  hc->body_length = length;
  // Status and length are recorded even when no headers are wanted, as the log line and the send
  // loop read them from the connection.
  if (!hc->with_headers) return;
  bool partial = false;
  // A 206 needs a range that is not the whole file and, if range_if_time is set (not -1), a file
  // time equal to it. For a length of 1000, 0-99 is partial, while 0-999 stays a plain 200.
  if (hc->status == 200 && hc->has_range && hc->range_last >= hc->range_first &&
      (hc->range_last != length - 1 || hc->range_first != 0) &&
      (hc->range_if_time == static_cast<time_t>(-1) || hc->range_if_time == hc->stat_buf.st_mtime)) {
    partial = true;
    hc->status = status = 206;
    title = ok206title;
  } else {
    // start_request picks the bytes to send by this flag, so it must be cleared when the headers
    // announce the full body.
    hc->has_range = 0;
  }
  char fixed_type[500];
  // The type is itself a format: "text/html; charset=%s" takes the charset, and a type without a
  // conversion ignores it.
  snprintf(fixed_type, sizeof fixed_type, type, hc->server ? hc->server->charset : "iso-8859-1");
  char buf[1000];
  int n;
  const char* proto = httpd_status_protocol(hc);
  if (mod != 0) {
    char modbuf[64];
    httpd_format_date(mod, modbuf, sizeof modbuf);
    n = snprintf(buf, sizeof buf,
                 "%.20s %d %s\r\nServer: %s\r\nContent-Type: %s\r\nDate: %s\r\nLast-Modified: %s\r\n"
                 "Accept-Ranges: bytes\r\nConnection: close\r\n",
                 proto, status, title, kServerSoftware, fixed_type, date_now(), modbuf);
  } else {
    n = snprintf(buf, sizeof buf,
                 "%.20s %d %s\r\nServer: %s\r\nContent-Type: %s\r\nDate: %s\r\n"
                 "Accept-Ranges: bytes\r\nConnection: close\r\n",
                 proto, status, title, kServerSoftware, fixed_type, date_now());
  }
  // snprintf returns the length it wanted, not what it wrote, so a cut header block is counted as
  // 999 bytes.
  add_response(hc, buf, n < static_cast<int>(sizeof buf) ? static_cast<size_t>(n) : sizeof buf - 1);
  if (status / 100 != 2 && status / 100 != 3) add_str(hc, "Cache-Control: no-cache,no-store\r\n");
  if (encodings[0] != '\0') {
    snprintf(buf, sizeof buf, "Content-Encoding: %s\r\n", encodings);
    add_str(hc, buf);
  }
  // Both ends of a range are inclusive, hence the + 1: 0-99 of 1000 gives "bytes 0-99/1000" and a
  // length of 100. A negative length means unknown; no Content-Length is sent, and closing the
  // connection ends the body.
  if (partial) {
    snprintf(buf, sizeof buf, "Content-Range: bytes %lld-%lld/%lld\r\nContent-Length: %lld\r\n",
             static_cast<long long>(hc->range_first), static_cast<long long>(hc->range_last),
             static_cast<long long>(length), static_cast<long long>(hc->range_last - hc->range_first + 1));
    add_str(hc, buf);
  } else if (length >= 0) {
    snprintf(buf, sizeof buf, "Content-Length: %lld\r\n", static_cast<long long>(length));
    add_str(hc, buf);
  }
  // The extra headers must be complete lines ending in CRLF, because the blank line that ends the
  // head follows directly.
  if (extraheads[0] != '\0') add_str(hc, extraheads);
  add_str(hc, "\r\n");
}

void send_response(httpd_conn* hc, int status, const char* title, const char* extraheads, const char* form,
                   const char* arg) {
  char defanged[1000];
  char buf[2000];
  send_mime(hc, status, title, "", extraheads, "text/html; charset=%s", static_cast<off_t>(-1), 0);
  snprintf(buf, sizeof buf,
           "<HTML>\n<HEAD><TITLE>%d %s</TITLE></HEAD>\n<BODY BGCOLOR=\"#cc9999\" TEXT=\"#000000\" "
           "LINK=\"#2020ff\" VLINK=\"#4040cc\">\n<H2>%d %s</H2>\n",
           status, title, status, title);
  add_str(hc, buf);
  // The argument lands inside HTML, so its markup characters are escaped before the form is filled
  // in.
  httpd_html_escape(arg, defanged, 996);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  snprintf(buf, sizeof buf, form, defanged);
#pragma GCC diagnostic pop
  add_str(hc, buf);
  send_response_tail(hc);
}

int send_err_file(httpd_conn* hc, int status, const char* title, const char* extraheads,
                  const char* filename) {
  int fd = httpd_open_in_tree(hc->server, filename);
  // Nothing has been appended yet, so on 0 the caller can still build another page.
  if (fd < 0) return 0;
  send_mime(hc, status, title, "", extraheads, "text/html; charset=%s", static_cast<off_t>(-1), 0);
  char buf[1000];
  for (;;) {
    // One byte stays free for the terminator, which add_str needs to measure the chunk.
    ssize_t r = read(fd, buf, sizeof buf - 1);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    buf[r] = '\0';
    add_str(hc, buf);
  }
  close(fd);
  send_response_tail(hc);
  return 1;
}

void httpd_send_err(httpd_conn* hc, int status, const char* title, const char* extraheads, const char* form,
                    const char* arg) {
  char filename[64];
  // Status 404, for example, looks for "errors/err404.html" below the document directory.
  snprintf(filename, sizeof filename, "%s/err%d.html", "errors", status);
  if (hc->server && send_err_file(hc, status, title, extraheads, filename)) return;
  send_response(hc, status, title, extraheads, form, arg);
}

void httpd_write_response(httpd_conn* hc) {
  int flags = fcntl(hc->sock, F_GETFL, 0);
  // On a non-blocking socket a full send buffer would make send fail with EAGAIN, and the loop
  // below would drop the rest.
  if (flags != -1) fcntl(hc->sock, F_SETFL, flags & ~O_NONBLOCK);
  size_t off = 0;
  while (off < hc->out_len) {
    ssize_t r = send(hc->sock, hc->out_buf + off, hc->out_len - off, MSG_NOSIGNAL);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    off += static_cast<size_t>(r);
  }
  // Cleared after a failed send too, so the remainder is given up and not sent again.
  hc->out_len = 0;
}

namespace {
// Control bytes from the client are not copied into the log as they are.
void log_safe(const char* in, char* out, size_t max) {
  size_t o = 0;
  for (; *in && o + 1 < max; ++in) {
    // With a signed char, bytes from 0x80 up would be negative and count as control bytes; as
    // unsigned they pass through unchanged.
    unsigned char c = static_cast<unsigned char>(*in);
    out[o++] = (c < 0x20 || c == 0x7f) ? '?' : static_cast<char>(c);
  }
  out[o] = '\0';
}
}  // namespace

void make_log_entry(httpd_conn* hc) {
  if (hc->server && hc->server->no_log) return;
  // Each size is the matching precision in the log format plus a terminator.
  char url[201], referer[201], agent[201], proto[81];
  log_safe(hc->raw_url, url, sizeof url);
  log_safe(hc->referer_hdr, referer, sizeof referer);
  log_safe(hc->agent_hdr, agent, sizeof agent);
  log_safe(hc->protocol, proto, sizeof proto);
  char bytes[40];
  // A negative count is logged as "-" in place of a number.
  if (hc->body_sent >= 0)
    snprintf(bytes, sizeof bytes, "%lld", static_cast<long long>(hc->body_sent));
  else
    strcpy(bytes, "-");
  httpd_syslog(LOG_INFO, "%.80s - %.80s \"%.80s %.200s %.80s\" %d %s \"%.200s\" \"%.200s\"", hc->client_addr,
               "-", httpd_method_str(hc->method), url, proto, hc->status, bytes, referer, agent);
}

void httpd_close_conn(httpd_conn* hc) {
  // Logged while the connection still holds its request data and counters.
  make_log_entry(hc);
  // The mapping is returned to the cache through its handle, not unmapped here. Clearing the
  // pointers, and setting the socket to -1 below, keeps a repeated call from releasing either
  // twice.
  if (hc->body_addr) {
    mmc_unmap(hc->map_handle, mmc_now());
    hc->body_addr = nullptr;
    hc->map_handle = nullptr;
  }
  if (hc->sock >= 0) {
    close(hc->sock);
    hc->sock = -1;
  }
}
