/*
 * Prepares the request record of a connection for each new socket and decides from the bytes read
 * so far whether a whole request header has come in. httpd_get_conn accepts a socket and passes it
 * to httpd_init_conn; as in_buf fills and in_len rises, httpd_got_request scans on from where it
 * stopped. The growable strings outlive a request: httpd_realloc_str enlarges them, the next
 * accept empties but keeps them, and httpd_destroy_conn frees them. A record must be zeroed before
 * its first use, because zero capacities and a zero buffers_ready mark strings not yet allocated.
 */
#include "HttpConn.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "HttpLog.h"

namespace {
// Totals over the strings of all records, raised when httpd_realloc_str succeeds and lowered when
// httpd_destroy_conn frees. The size adds up capacities, without the terminator byte of each
// block.
int str_alloc_count = 0;
long str_alloc_size = 0;
}  // namespace

// The capacity leaves out the terminator, so a block is one byte larger and a size equal to the
// capacity needs no growth. On failure the string and its capacity stay as they were.
int httpd_realloc_str(char** strP, size_t* maxsizeP, size_t size) {
  if (*maxsizeP == 0) {
    // A zero capacity means there is no block yet, whatever the pointer holds. A request for 500
    // gives 600, a request for 1 gives 200.
    size_t n = size + 100 > 200 ? size + 100 : 200;
    char* s = static_cast<char*>(malloc(n + 1));
    if (!s) {
      httpd_syslog(LOG_CRIT, "out of memory reallocating a string to %zu bytes", n);
      return 0;
    }
    *strP = s;
    *maxsizeP = n;
    ++str_alloc_count;
    str_alloc_size += static_cast<long>(n);
  } else if (size > *maxsizeP) {
    // Doubling keeps repeated small extensions cheap, and the quarter of slack covers a big jump:
    // from 200, a size of 201 gives 400, a size of 1000 gives 1250.
    size_t n = *maxsizeP * 2;
    if (size * 5 / 4 > n) n = size * 5 / 4;
    char* s = static_cast<char*>(realloc(*strP, n + 1));
    if (!s) {
      httpd_syslog(LOG_CRIT, "out of memory reallocating a string to %zu bytes", n);
      return 0;
    }
    str_alloc_size += static_cast<long>(n - *maxsizeP);
    *strP = s;
    *maxsizeP = n;
  }
  return 1;
}

namespace {
// May be repeated after a failure: strings that already have a capacity of at least their room are
// left alone, and the rest are tried again.
bool alloc_strings(httpd_conn* hc) {
  struct {
    char** s;
    size_t* cap;
    size_t room;
  } strs[] = {
      {&hc->in_buf, &hc->in_capacity, 500},
      {&hc->url_path, &hc->url_path_cap, 1},
      {&hc->req_name, &hc->req_name_cap, 1},
      {&hc->file_name, &hc->file_name_cap, 0},
      {&hc->content_encodings, &hc->content_encodings_cap, 0},
      {&hc->path_info, &hc->path_info_cap, 0},
      {&hc->query, &hc->query_cap, 0},
      {&hc->accept_hdr, &hc->accept_hdr_cap, 0},
      {&hc->accept_encoding_hdr, &hc->accept_encoding_hdr_cap, 0},
      {&hc->url_host, &hc->url_host_cap, 0},
      {&hc->out_buf, &hc->out_buf_cap, 0},
  };
  for (auto& s : strs)
    if (!httpd_realloc_str(s.s, s.cap, s.room)) return false;
  return true;
}
}  // namespace

int httpd_init_conn(httpd_server* hs, httpd_conn* hc, int fd) {
  if (!hc->buffers_ready) {
    if (!alloc_strings(hc)) return 0;
    hc->buffers_ready = 1;
  }
  hc->server = hs;
  hc->sock = fd;
  // Only the strings' contents are dropped here. A socket or mapped body still held by the record
  // is overwritten, not released, so the previous request must have given them up before.
  hc->in_len = hc->scan_pos = 0;
  hc->scan_state = 0;
  hc->method = METHOD_UNKNOWN;
  hc->status = 0;
  hc->body_length = hc->body_sent = 0;
  // This and the header pointers below refer to literals, so they read as empty strings without a
  // null check, but must not be written through or freed.
  hc->raw_url = const_cast<char*>("");
  hc->protocol = "UNKNOWN";
  hc->in_buf[0] = hc->url_path[0] = hc->req_name[0] = hc->file_name[0] = '\0';
  hc->content_encodings[0] = hc->path_info[0] = hc->query[0] = '\0';
  hc->accept_hdr[0] = hc->accept_encoding_hdr[0] = hc->url_host[0] = hc->out_buf[0] = '\0';
  hc->referer_hdr = hc->origin_hdr = hc->agent_hdr = hc->accept_language_hdr = hc->sec_fetch_site_hdr = "";
  hc->cookie_hdr = hc->content_type_hdr = hc->host_hdr = hc->authorization_hdr = "";
  hc->out_len = 0;
  // -1 stands for no date, the same value tdate_parse returns for text it can't read.
  hc->ims_time = hc->range_if_time = static_cast<time_t>(-1);
  hc->content_length_hdr = -1;
  hc->mime_type = "";
  hc->with_headers = 1;
  hc->http11 = 0;
  hc->has_range = 0;
  hc->range_first = 0;
  hc->range_last = -1;
  hc->wants_keep_alive = hc->linger_on_close = hc->child_owns = 0;
  memset(&hc->stat_buf, 0, sizeof hc->stat_buf);
  hc->key_ctime.tv_sec = hc->key_ctime.tv_nsec = 0;
  hc->is_virtual = 0;
  hc->body_addr = nullptr;
  hc->map_handle = nullptr;
  hc->oom = 0;
  return 1;
}

int httpd_get_conn(httpd_server* hs, int listen_fd, httpd_conn* hc) {
  if (!hc->buffers_ready) {
    // Done before the accept, so that when memory is short the connection stays in the listen
    // queue instead of being accepted and lost.
    if (!alloc_strings(hc)) return GC_FAIL;
    hc->buffers_ready = 1;
  }
  struct sockaddr_storage sa;
  socklen_t sz = sizeof sa;
  // Close-on-exec is set in the same call, leaving no moment in which a program started by the
  // server could inherit the socket.
  int fd = accept4(listen_fd, reinterpret_cast<struct sockaddr*>(&sa), &sz, SOCK_CLOEXEC | SOCK_NONBLOCK);
  if (fd < 0) {
    if (errno == EWOULDBLOCK || errno == EAGAIN) return GC_NO_MORE;
    // A connection that went away before it was accepted is no failure.
    if (errno == ECONNABORTED || errno == EINTR) return GC_NO_MORE;
    httpd_syslog(LOG_ERR, "accept - %m");
    return GC_FAIL;
  }
  if (sa.ss_family != AF_INET) {
    httpd_syslog(LOG_ERR, "unknown sockaddr family");
    // The record has not taken the descriptor over yet, so it has to be closed here.
    close(fd);
    return GC_FAIL;
  }
  // Can't fail here, as the buffers are ready. It leaves the peer's address alone, which is filled
  // in afterwards.
  httpd_init_conn(hs, hc, fd);
  memcpy(&hc->peer_addr, &sa, sizeof hc->peer_addr);
  inet_ntop(AF_INET, &hc->peer_addr.sin_addr, hc->client_addr, sizeof hc->client_addr);
  return GC_OK;
}

// A state machine over four byte classes: blank, LF, CR and other. Position and state live in the
// record, so a header arriving in pieces is scanned once. For "GET / HTTP/1.1" followed by CR LF
// CR LF, the last four bytes lead through CHST_CR, CHST_CRLF and CHST_CRLFCR to GR_GOT_REQUEST
// with scan_pos at 18, just past the header, where a body would begin.
int httpd_got_request(httpd_conn* hc) {
  enum {
    CHST_FIRSTWORD,
    CHST_FIRSTWS,
    CHST_SECONDWORD,
    CHST_SECONDWS,
    CHST_THIRDWORD,
    CHST_THIRDWS,
    CHST_LINE,
    CHST_LF,
    CHST_CR,
    CHST_CRLF,
    CHST_CRLFCR,
    CHST_BOGUS
  };
  for (; hc->scan_pos < hc->in_len; ++hc->scan_pos) {
    char c = hc->in_buf[hc->scan_pos];
    int cls = (c == ' ' || c == '\t') ? 0 : c == '\n' ? 1 : c == '\r' ? 2 : 3;
    int& st = hc->scan_state;
    switch (st) {
      case CHST_FIRSTWORD:
        if (cls == 0)
          st = CHST_FIRSTWS;
        else if (cls != 3) {
          // The state is kept and scan_pos stays on the offending byte, so a further call answers
          // GR_BAD_REQUEST again.
          st = CHST_BOGUS;
          return GR_BAD_REQUEST;
        }
        break;
      case CHST_FIRSTWS:
        if (cls == 3)
          st = CHST_SECONDWORD;
        else if (cls != 0) {
          st = CHST_BOGUS;
          return GR_BAD_REQUEST;
        }
        break;
      case CHST_SECONDWORD:
        if (cls == 0)
          st = CHST_SECONDWS;
        else if (cls != 3) {
          // A line end right after the second word means there is no protocol and no header block
          // to wait for. The return skips the loop's increment, so the position is advanced by
          // hand.
          ++hc->scan_pos;
          return GR_GOT_REQUEST;
        }  // HTTP/0.9
        break;
      case CHST_SECONDWS:
        if (cls == 3)
          st = CHST_THIRDWORD;
        else if (cls != 0) {
          st = CHST_BOGUS;
          return GR_BAD_REQUEST;
        }
        break;
      case CHST_THIRDWORD:
        if (cls == 0)
          st = CHST_THIRDWS;
        else if (cls == 1)
          st = CHST_LF;
        else if (cls == 2)
          st = CHST_CR;
        break;
      case CHST_THIRDWS:
        if (cls == 1)
          st = CHST_LF;
        else if (cls == 2)
          st = CHST_CR;
        else if (cls == 3) {
          // Blanks may trail the protocol, but a fourth word makes the request line bad.
          st = CHST_BOGUS;
          return GR_BAD_REQUEST;
        }
        break;
      case CHST_LINE:
        if (cls == 1)
          st = CHST_LF;
        else if (cls == 2)
          st = CHST_CR;
        break;
      case CHST_LF:
        // The line before ended in LF, so a second LF is the empty line that closes the header.
        // Bare LF, bare CR and CR LF all count as line ends.
        if (cls == 1) {
          ++hc->scan_pos;
          return GR_GOT_REQUEST;
        }
        st = cls == 2 ? CHST_CR : CHST_LINE;
        break;
      case CHST_CR:
        if (cls == 1)
          st = CHST_CRLF;
        else if (cls == 2) {
          ++hc->scan_pos;
          return GR_GOT_REQUEST;
        } else
          st = CHST_LINE;
        break;
      case CHST_CRLF:
        if (cls == 1) {
          ++hc->scan_pos;
          return GR_GOT_REQUEST;
        }
        st = cls == 2 ? CHST_CRLFCR : CHST_LINE;
        break;
      case CHST_CRLFCR:
        if (cls == 1 || cls == 2) {
          ++hc->scan_pos;
          return GR_GOT_REQUEST;
        }
        st = CHST_LINE;
        break;
      default:
        return GR_BAD_REQUEST;
    }
  }
  return GR_NO_REQUEST;
}

const char* httpd_method_str(int method) {
  switch (method) {
    case METHOD_GET:
      return "GET";
    case METHOD_HEAD:
      return "HEAD";
    case METHOD_POST:
      return "POST";
    default:
      return "UNKNOWN";
  }
}

void httpd_destroy_conn(httpd_conn* hc) {
  if (!hc->buffers_ready) return;
  // The two arrays run in parallel and must keep the same order. Pointers that own no block, such
  // as raw_url and the plain header pointers, are left out.
  char* strs[] = {hc->in_buf,    hc->url_path, hc->req_name,   hc->file_name,           hc->content_encodings,
                  hc->path_info, hc->query,    hc->accept_hdr, hc->accept_encoding_hdr, hc->url_host,
                  hc->out_buf};
  size_t caps[] = {hc->in_capacity,
                   hc->url_path_cap,
                   hc->req_name_cap,
                   hc->file_name_cap,
                   hc->content_encodings_cap,
                   hc->path_info_cap,
                   hc->query_cap,
                   hc->accept_hdr_cap,
                   hc->accept_encoding_hdr_cap,
                   hc->url_host_cap,
                   hc->out_buf_cap};
  for (size_t i = 0; i < sizeof strs / sizeof strs[0]; ++i) {
    if (!caps[i]) continue;
    free(strs[i]);
    --str_alloc_count;
    str_alloc_size -= static_cast<long>(caps[i]);
  }
  // Clears buffers_ready and the capacities, so a second call does nothing and the record can be
  // set up again.
  memset(hc, 0, sizeof *hc);
}

void httpd_logstats(long secs) {
  (void)secs;
  // The check also keeps the average from dividing by zero.
  if (str_alloc_count > 0)
    httpd_syslog(LOG_INFO, "  libhttpd - %d strings allocated, %lu bytes (%g bytes/str)", str_alloc_count,
                 static_cast<unsigned long>(str_alloc_size),
                 static_cast<double>(str_alloc_size) / static_cast<double>(str_alloc_count));
}

int httpd_str_alloc_count() { return str_alloc_count; }
long httpd_str_alloc_size() { return str_alloc_size; }
