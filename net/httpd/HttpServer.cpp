// The server core: start, the table of connections and its states, the
// poll pass, time-outs, lingering close and housekeeping. One pass accepts
// every waiting connection and serves each as far as it can go without
// waiting, so a single pass per turn of the GUI loop carries many requests.
#include "HTTPServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

#include "HttpCache.h"
#include "HttpCgi.h"
#include "HttpConn.h"
#include "HttpLog.h"
#include "HttpMime.h"
#include "HttpParse.h"
#include "HttpResponse.h"
#include "HttpStart.h"
#include "HttpTimers.h"
#include "HttpWatch.h"
#include "LHostLoop.h"
#include "LNetServices.h"

namespace {
// A waiting connection has its request read and waits, off the watch, for
// the application to make what it asked for (a packed archive).
enum {
  CNST_FREE = 0,
  CNST_READING = 1,
  CNST_SENDING = 2,
  CNST_PAUSING = 3,
  CNST_LINGERING = 4,
  CNST_WAITING = 5
};

const long kIdleMs = 5000;
const long kOccasionalMs = 120000;
const long kStatsMs = 3600000;
const i64 kReadTimeoutMs = 60000;
// The request line must be complete this long after the accept: a client
// that opens connections and sends nothing, or a byte now and then, holds
// its slots no longer.
const i64 kRequestLineTimeoutMs = 10000;
const i64 kSendTimeoutMs = 300000;
const long kLingerMs = 500;
// Descriptors kept free beside the connection table: CGI pipes, the files
// the cache reads, a listing's directory.
const int kSpareFds = 10;
const off_t kMaxSendPerCall = 1000000000;
// A pass stops taking new connections after this many, or after this long:
// clients that reconnect as soon as they are served would otherwise keep a
// single pass, and with it the GUI thread, busy.
const int kAcceptPerPass = 32;
const i64 kAcceptMsPerPass = 5;
// The pass serves ready connections for at most this long; the others stay
// ready in the kernel and are served by the next passes. This bounds what
// one pass of the GUI loop spends on HTTP, so a tap waits at most a pass.
const i64 kServeMsPerPass = 8;
// How many connections one peer address may hold at once: a peer that opens
// many slow connections cannot fill the table and shut out another.
const int kConnectsPerAddress = 32;
// How often a waiting request asks the application again.
const long kWaitRetryMs = 40;

struct connecttab {
  int state;
  int next_free;
  httpd_conn* request;
  i64 send_started;
  i64 last_active;
  i64 head_started;  // the request's first byte (the accept until one came)
  i64 accepted;
  TimerEntry* resume_timer;
  TimerEntry* drain_timer;
  long backoff_ms;
  off_t send_end;
  off_t send_pos;
};

httpd_server* hs = nullptr;
connecttab* connects = nullptr;
int max_connects, num_connects, first_free_connect, httpd_conn_count;
int bServerStarted = 0;
i64 start_time, stats_time;
long stats_connections, stats_simultaneous;
long long stats_bytes;

std::string g_bind_address;
int g_port = 80;
int g_max_connects_override = 0;
int g_send_buffer = 0;
// Connections held per peer address (IPv4, network order).
std::unordered_map<u32, int> g_per_address;

void handle_read(connecttab* c, i64 now);
void start_request(connecttab* c, i64 now);
void handle_send(connecttab* c, i64 now);
void clear_connection(connecttab* c, i64 now);
void really_clear_connection(connecttab* c, i64 now);

ClientData cd_of(connecttab* c) {
  ClientData d;
  d.p = c;
  return d;
}

// An allocation failed for this connection: it alone is dropped.
void drop_connection(connecttab* c, i64 now, const char* what) {
  httpd_syslog(LOG_CRIT, "out of memory %s - dropping the connection", what);
  really_clear_connection(c, now);
}

void watch_for(connecttab* c, int rw) {
  fdwatch_del_fd(c->request->sock);
  fdwatch_add_fd(c->request->sock, c, rw);
}

// Sends what is prepared (headers, an error page, file data) and then
// clears the connection; a full socket continues in later passes.
void finish_connection(connecttab* c, i64 now) {
  httpd_conn* hc = c->request;
  if (hc->oom) {
    drop_connection(c, now, "preparing a response");
    return;
  }
  if (hc->out_len == 0) {
    clear_connection(c, now);
    return;
  }
  c->send_pos = c->send_end = 0;
  c->state = CNST_SENDING;
  c->send_started = now;
  c->backoff_ms = 0;
  watch_for(c, FDW_WRITE);
  handle_send(c, now);
}

void handle_read(connecttab* c, i64 now) {
  httpd_conn* hc = c->request;
  if (hc->in_len >= hc->in_capacity) {
    if (hc->in_capacity > 5000) {
      httpd_send_err(hc, 400, httpd_err400title, "", httpd_err400form, "");
      finish_connection(c, now);
      return;
    }
    if (!httpd_realloc_str(&hc->in_buf, &hc->in_capacity, hc->in_capacity + 1000)) {
      drop_connection(c, now, "growing the request buffer");
      return;
    }
  }
  ssize_t sz = read(hc->sock, hc->in_buf + hc->in_len, hc->in_capacity - hc->in_len);
  if (sz == 0) {
    httpd_send_err(hc, 400, httpd_err400title, "", httpd_err400form, "");
    finish_connection(c, now);
    return;
  }
  if (sz < 0) {
    if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) return;
    httpd_send_err(hc, 400, httpd_err400title, "", httpd_err400form, "");
    finish_connection(c, now);
    return;
  }
  // The head must be complete within the read time-out of its first byte:
  // a client that trickles a byte now and then holds its slot no longer.
  if (hc->in_len == 0) c->head_started = now;
  hc->in_len += static_cast<size_t>(sz);
  hc->in_buf[hc->in_len] = '\0';
  c->last_active = now;

  switch (httpd_got_request(hc)) {
    case GR_NO_REQUEST:
      return;
    case GR_BAD_REQUEST:
      httpd_send_err(hc, 400, httpd_err400title, "", httpd_err400form, "");
      finish_connection(c, now);
      return;
    default:
      break;
  }
  if (httpd_parse_request(hc) < 0) {
    finish_connection(c, now);
    return;
  }
  start_request(c, now);
}

void retry_request(ClientData client_data, i64 now) {
  connecttab* c = static_cast<connecttab*>(client_data.p);
  c->resume_timer = nullptr;
  if (c->state == CNST_WAITING) start_request(c, now);
}

// Starts the response to a parsed request. When the application is still
// making what the request names, the connection waits off the watch and
// asks again a little later.
void start_request(connecttab* c, i64 now) {
  httpd_conn* hc = c->request;
  const int started = httpd_start_request(hc, static_cast<time_t>(now / 1000));
  if (started == START_LATER && !hc->oom) {
    if (c->state != CNST_WAITING) fdwatch_del_fd(hc->sock);
    c->state = CNST_WAITING;
    c->resume_timer = tmr_create(now, retry_request, cd_of(c), kWaitRetryMs, 0);
    if (!c->resume_timer) {
      httpd_syslog(LOG_CRIT, "tmr_create(retry_request) failed");
      really_clear_connection(c, now);
    }
    return;
  }
  if (c->state == CNST_WAITING) {
    c->state = CNST_READING;
    fdwatch_add_fd(hc->sock, c, FDW_READ);
  }
  if (started < 0) {
    finish_connection(c, now);
    return;
  }
  if (hc->oom) {
    drop_connection(c, now, "preparing a response");
    return;
  }
  if (hc->has_range) {
    c->send_pos = hc->range_first;
    c->send_end = hc->range_last + 1;
  } else {
    c->send_pos = 0;
    c->send_end = hc->body_length < 0 ? 0 : hc->body_length;
  }
  if (!hc->body_addr) {
    // Headers only, or a child process answers.
    finish_connection(c, now);
    return;
  }
  if (c->send_pos >= c->send_end && hc->out_len == 0) {
    clear_connection(c, now);
    return;
  }
  c->state = CNST_SENDING;
  c->send_started = now;
  c->backoff_ms = 0;
  watch_for(c, FDW_WRITE);
  handle_send(c, now);
}

void wakeup_connection(ClientData client_data, i64 now) {
  (void)now;
  connecttab* c = static_cast<connecttab*>(client_data.p);
  c->resume_timer = nullptr;
  if (c->state == CNST_PAUSING) {
    c->state = CNST_SENDING;
    fdwatch_add_fd(c->request->sock, c, FDW_WRITE);
  }
}

void handle_send(connecttab* c, i64 now) {
  httpd_conn* hc = c->request;
  off_t left = c->send_end - c->send_pos;
  if (left < 0) left = 0;
  if (left > kMaxSendPerCall) left = kMaxSendPerCall;
  const char* body = static_cast<const char*>(hc->body_addr);
  ssize_t sz;
  if (hc->out_len > 0) {
    struct iovec iv[2];
    iv[0].iov_base = hc->out_buf;
    iv[0].iov_len = hc->out_len;
    iv[1].iov_base = const_cast<char*>(body ? body + c->send_pos : "");
    iv[1].iov_len = body ? static_cast<size_t>(left) : 0;
    struct msghdr msg;
    memset(&msg, 0, sizeof msg);
    msg.msg_iov = iv;
    msg.msg_iovlen = 2;
    sz = sendmsg(hc->sock, &msg, MSG_NOSIGNAL);
  } else if (body && left > 0) {
    sz = send(hc->sock, body + c->send_pos, static_cast<size_t>(left), MSG_NOSIGNAL);
  } else {
    clear_connection(c, now);
    return;
  }
  if (sz < 0 && errno == EINTR) return;
  if (sz == 0 || (sz < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))) {
    // The socket is full: pause, and come back less often the longer it
    // stays full.
    c->backoff_ms += 100;
    c->state = CNST_PAUSING;
    fdwatch_del_fd(hc->sock);
    if (c->resume_timer) httpd_syslog(LOG_ERR, "replacing non-null wakeup_timer!");
    c->resume_timer = tmr_create(now, wakeup_connection, cd_of(c), c->backoff_ms, 0);
    if (!c->resume_timer) {
      httpd_syslog(LOG_CRIT, "tmr_create(wakeup_connection) failed");
      really_clear_connection(c, now);
    }
    return;
  }
  if (sz < 0) {
    if (errno != EPIPE && errno != EINVAL && errno != ECONNRESET)
      httpd_syslog(LOG_ERR, "write - %m sending %.80s", hc->raw_url);
    really_clear_connection(c, now);
    return;
  }
  c->last_active = now;
  size_t n = static_cast<size_t>(sz);
  if (hc->out_len > 0) {
    if (n < hc->out_len) {
      memmove(hc->out_buf, hc->out_buf + n, hc->out_len - n);
      hc->out_len -= n;
      n = 0;
    } else {
      n -= hc->out_len;
      hc->out_len = 0;
    }
  }
  c->send_pos += static_cast<off_t>(n);
  hc->body_sent += static_cast<off_t>(n);
  if (c->send_pos >= c->send_end && hc->out_len == 0) {
    clear_connection(c, now);
    return;
  }
  if (c->backoff_ms > 100) c->backoff_ms -= 100;
}

// Reads and drops what the client still sends; true at its end of file or
// an error, false while it may send more.
bool drain(int sock, int rounds) {
  char buf[4096];
  for (int i = 0; i < rounds; ++i) {
    ssize_t r = read(sock, buf, sizeof buf);
    if (r < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return false;
    if (r <= 0) return true;
  }
  return false;
}

void handle_linger(connecttab* c, i64 now) {
  if (drain(c->request->sock, 16)) really_clear_connection(c, now);
}

void linger_clear_connection(ClientData client_data, i64 now) {
  connecttab* c = static_cast<connecttab*>(client_data.p);
  c->drain_timer = nullptr;
  // What arrived since the last pass is dropped too: a close over unread
  // bytes would reset the connection and lose the response's tail.
  drain(c->request->sock, 16);
  really_clear_connection(c, now);
}

// Whether the client sent, or announced, bytes that were never read (a
// request body, the rest of an oversized head). Closing over them makes the
// kernel reset the connection, and the client loses what it has not read
// yet of the response.
bool has_unread_bytes(const httpd_conn* hc) {
  int pending = 0;
  if (ioctl(hc->sock, FIONREAD, &pending) == 0 && pending > 0) return true;
  size_t have = hc->in_len > hc->scan_pos ? hc->in_len - hc->scan_pos : 0;
  return hc->content_length_hdr > 0 && static_cast<unsigned long>(hc->content_length_hdr) > have;
}

void clear_connection(connecttab* c, i64 now) {
  httpd_conn* hc = c->request;
  if (c->resume_timer) {
    tmr_cancel(c->resume_timer);
    c->resume_timer = nullptr;
  }
  if (c->state == CNST_LINGERING) {
    if (c->drain_timer) {
      tmr_cancel(c->drain_timer);
      c->drain_timer = nullptr;
    }
    really_clear_connection(c, now);
    return;
  }
  // A child process that answers owns the socket and any body; the
  // server's copy is closed at once.
  if (!hc->child_owns && (hc->linger_on_close || has_unread_bytes(hc))) {
    // The client asked to keep the connection, or sent more than was
    // read: half-close, and drain what it still sends for a moment, so it
    // reads the whole response.
    if (c->state != CNST_PAUSING) fdwatch_del_fd(hc->sock);
    c->state = CNST_LINGERING;
    shutdown(hc->sock, SHUT_WR);
    fdwatch_add_fd(hc->sock, c, FDW_READ);
    if (c->drain_timer) httpd_syslog(LOG_ERR, "replacing non-null linger_timer!");
    c->drain_timer = tmr_create(now, linger_clear_connection, cd_of(c), kLingerMs, 0);
    if (!c->drain_timer) {
      httpd_syslog(LOG_CRIT, "tmr_create(linger_clear_connection) failed");
      really_clear_connection(c, now);
    }
    return;
  }
  really_clear_connection(c, now);
}

void really_clear_connection(connecttab* c, i64 now) {
  (void)now;
  httpd_conn* hc = c->request;
  stats_bytes += hc->body_sent;
  if (c->state != CNST_PAUSING && c->state != CNST_WAITING && hc->sock >= 0) fdwatch_del_fd(hc->sock);
  const auto peer = g_per_address.find(hc->peer_addr.sin_addr.s_addr);
  if (peer != g_per_address.end() && --peer->second <= 0) g_per_address.erase(peer);
  httpd_close_conn(hc);
  if (c->drain_timer) {
    tmr_cancel(c->drain_timer);
    c->drain_timer = nullptr;
  }
  if (c->resume_timer) {
    tmr_cancel(c->resume_timer);
    c->resume_timer = nullptr;
  }
  c->state = CNST_FREE;
  c->next_free = first_free_connect;
  first_free_connect = static_cast<int>(c - connects);
  --num_connects;
}

void rebuild_free_list() {
  first_free_connect = -1;
  for (int i = max_connects - 1; i >= 0; --i) {
    if (connects[i].state == CNST_FREE) {
      connects[i].next_free = first_free_connect;
      first_free_connect = i;
    }
  }
}

void handle_newconnect(i64 now) {
  for (int n = 0;; ++n) {
    if (n >= kAcceptPerPass || (n > 0 && tmr_now_ms() - now >= kAcceptMsPerPass)) return;
    if (num_connects >= max_connects) {
      // The rest wait in the listen backlog for a free slot.
      httpd_syslog(LOG_WARNING, "too many connections!");
      return;
    }
    if (first_free_connect == -1 || connects[first_free_connect].state != CNST_FREE) {
      httpd_syslog(LOG_CRIT, "the connects free list is messed up");
      rebuild_free_list();
      if (first_free_connect == -1) return;
    }
    connecttab* c = &connects[first_free_connect];
    if (!c->request) {
      c->request = static_cast<httpd_conn*>(calloc(1, sizeof(httpd_conn)));
      if (!c->request) {
        httpd_syslog(LOG_CRIT, "out of memory allocating an httpd_conn");
        return;
      }
      ++httpd_conn_count;
    }
    int r = httpd_get_conn(hs, hs->listen4_fd, c->request);
    if (r != GC_OK) return;
    httpd_conn* hc = c->request;
    if (hc->sock >= fdwatch_nfiles()) {
      httpd_syslog(LOG_ERR, "descriptor %d beyond the watch - connection closed", hc->sock);
      close(hc->sock);
      hc->sock = -1;
      continue;
    }
    int& held = g_per_address[hc->peer_addr.sin_addr.s_addr];
    if (held >= kConnectsPerAddress) {
      // Told in one write that never waits; the slot stays free.
      static const char kBusy[] =
          "HTTP/1.0 503 Service Temporarily Overloaded\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
      (void)!send(hc->sock, kBusy, sizeof kBusy - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
      httpd_syslog(LOG_WARNING, "too many connections from %.80s", hc->client_addr);
      close(hc->sock);
      hc->sock = -1;
      continue;
    }
    ++held;
    if (g_send_buffer > 0) setsockopt(hc->sock, SOL_SOCKET, SO_SNDBUF, &g_send_buffer, sizeof g_send_buffer);
    c->state = CNST_READING;
    c->last_active = c->head_started = c->accepted = now;
    c->resume_timer = c->drain_timer = nullptr;
    c->send_pos = c->send_end = 0;
    c->backoff_ms = 0;
    first_free_connect = c->next_free;
    c->next_free = -1;
    ++num_connects;
    fdwatch_add_fd(hc->sock, c, FDW_READ);
    ++stats_connections;
    if (num_connects > stats_simultaneous) stats_simultaneous = num_connects;
    // The request usually came with the connection.
    handle_read(c, now);
  }
}

bool request_line_complete(const httpd_conn* hc) {
  return hc->in_len > 0 && memchr(hc->in_buf, '\n', hc->in_len) != nullptr;
}

void idle(ClientData client_data, i64 now) {
  (void)client_data;
  for (int i = 0; i < max_connects; ++i) {
    connecttab* c = &connects[i];
    switch (c->state) {
      case CNST_READING:
        if (now - c->head_started >= kReadTimeoutMs ||
            (now - c->accepted >= kRequestLineTimeoutMs && !request_line_complete(c->request))) {
          httpd_syslog(LOG_INFO, "%.80s connection timed out reading", c->request->client_addr);
          httpd_send_err(c->request, 408, httpd_err408title, "", httpd_err408form, "");
          finish_connection(c, now);
        }
        break;
      case CNST_SENDING:
      case CNST_PAUSING:
        if (now - c->last_active >= kSendTimeoutMs) {
          httpd_syslog(LOG_INFO, "%.80s connection timed out sending", c->request->client_addr);
          really_clear_connection(c, now);
        }
        break;
      default:
        break;
    }
  }
}

void occasional(ClientData client_data, i64 now) {
  (void)client_data;
  mmc_cleanup(static_cast<time_t>(now / 1000));
  tmr_cleanup();
}

void logstats(i64 now) {
  long up_secs = static_cast<long>((now - start_time) / 1000);
  long stats_secs = static_cast<long>((now - stats_time) / 1000);
  if (stats_secs == 0) stats_secs = 1;
  stats_time = now;
  httpd_syslog(LOG_INFO, "up %ld seconds, stats for %ld seconds:", up_secs, stats_secs);
  if (stats_secs > 0) {
    httpd_syslog(
        LOG_INFO,
        "  vhttpd - %ld connections (%g/sec), %d max simultaneous, %lld bytes (%g/sec), %d httpd_conns "
        "allocated",
        stats_connections, static_cast<double>(stats_connections) / static_cast<double>(stats_secs),
        static_cast<int>(stats_simultaneous), stats_bytes,
        static_cast<double>(stats_bytes) / static_cast<double>(stats_secs), httpd_conn_count);
  }
  stats_connections = 0;
  stats_bytes = 0;
  stats_simultaneous = 0;
  httpd_logstats(stats_secs);
  mmc_logstats(stats_secs);
  fdwatch_logstats(stats_secs);
  tmr_logstats(stats_secs);
}

void show_stats(ClientData client_data, i64 now) {
  (void)client_data;
  logstats(now);
}

int open_listener(const char* address, int port) {
  struct sockaddr_in sa;
  memset(&sa, 0, sizeof sa);
  sa.sin_family = AF_INET;
  sa.sin_port = htons(static_cast<u16>(port));
  sa.sin_addr.s_addr = htonl(INADDR_ANY);
  if (address && *address && inet_pton(AF_INET, address, &sa.sin_addr) != 1) {
    httpd_syslog(LOG_CRIT, "bad bind address %.80s", address);
    return -1;
  }
  char dotted[INET_ADDRSTRLEN];
  inet_ntop(AF_INET, &sa.sin_addr, dotted, sizeof dotted);
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    httpd_syslog(LOG_CRIT, "socket %.80s - %m", dotted);
    return -1;
  }
  int on = 1;
  if (setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) < 0)
    httpd_syslog(LOG_CRIT, "setsockopt SO_REUSEADDR - %m");
  if (bind(fd, reinterpret_cast<struct sockaddr*>(&sa), sizeof sa) < 0) {
    int e = errno;
    httpd_syslog(LOG_CRIT, "bind %.80s - %m", dotted);
    printf("ERROR: bind %.80s - %s\n", dotted, strerror(e));
    fflush(stdout);
    close(fd);
    return -1;
  }
  int flags = fcntl(fd, F_GETFL, 0);
  if (flags == -1) {
    httpd_syslog(LOG_CRIT, "fcntl F_GETFL - %m");
    close(fd);
    return -1;
  }
  if (fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) {
    httpd_syslog(LOG_CRIT, "fcntl O_NDELAY - %m");
    close(fd);
    return -1;
  }
  if (listen(fd, 1024) < 0) {
    httpd_syslog(LOG_CRIT, "listen - %m");
    close(fd);
    return -1;
  }
  return fd;
}

// How many descriptors below nfiles are not open.
int free_descriptors(int nfiles) {
  int n = 0;
  for (int fd = 0; fd < nfiles; ++fd)
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) ++n;
  return n;
}

void free_server(httpd_server* s) {
  if (!s) return;
  if (s->listen4_fd >= 0) close(s->listen4_fd);
  if (s->cwd_fd >= 0) close(s->cwd_fd);
  free(s->server_hostname);
  free(s->cgi_pattern);
  free(s->cwd);
  free(s);
}

// A failed start leaves nothing behind.
int fail_start() {
  tmr_destroy();
  fdwatch_destroy();
  free_server(hs);
  hs = nullptr;
  free(connects);
  connects = nullptr;
  return 0;
}
}  // namespace

void HTTPServerConfigure(const char* bindAddress, int port) {
  g_bind_address = bindAddress ? bindAddress : "";
  g_port = port;
}

void httpd_set_max_connects(int n) { g_max_connects_override = n; }
void httpd_set_send_buffer(int bytes) { g_send_buffer = bytes; }

int HTTPServerPort() {
  if (!bServerStarted || !hs || hs->listen4_fd < 0) return 0;
  struct sockaddr_in sa;
  socklen_t len = sizeof sa;
  if (getsockname(hs->listen4_fd, reinterpret_cast<struct sockaddr*>(&sa), &len) != 0) return 0;
  return ntohs(sa.sin_port);
}

int StartHTTPServer(const char* dir, HTTPCALLBACK hook) {
  if (bServerStarted) return 1;
  // A client that goes away while data are written to it must not end the
  // panel; the server's own writes also say so per call.
  signal(SIGPIPE, SIG_IGN);

  std::string cwd;
  char buf[PATH_MAX];
  if (dir && *dir) {
    cwd.assign(dir, strnlen(dir, 4095));
    if (cwd[0] != '/') {
      if (!getcwd(buf, sizeof buf)) {
        httpd_syslog(LOG_CRIT, "getcwd - %m");
        return 0;
      }
      std::string base = buf;
      if (base.back() != '/') base += '/';
      cwd = base + cwd;
    }
  } else {
    if (!getcwd(buf, sizeof buf)) {
      httpd_syslog(LOG_CRIT, "getcwd - %m");
      return 0;
    }
    cwd = buf;
  }
  if (cwd.back() != '/') cwd += '/';
  // Every name is resolved below this descriptor; the process's working
  // directory stays as it is.
  int cwd_fd = open(cwd.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (cwd_fd < 0) {
    httpd_syslog(LOG_CRIT, "cannot enter the document directory %.200s - %m", cwd.c_str());
    return 0;
  }

  int nfiles = fdwatch_get_nfiles();
  if (nfiles < 0) {
    close(cwd_fd);
    httpd_syslog(LOG_CRIT, "fdwatch initialization failure");
    return 0;
  }
  tmr_init();

  hs = static_cast<httpd_server*>(calloc(1, sizeof(httpd_server)));
  if (!hs) {
    close(cwd_fd);
    httpd_syslog(LOG_CRIT, "out of memory allocating an httpd_server");
    return fail_start();
  }
  hs->listen4_fd = hs->listen6_fd = -1;
  hs->cwd_fd = cwd_fd;
  hs->hook = hook;
  hs->port = static_cast<u16>(g_port);
  hs->cgi_limit = 0;
  hs->charset = "iso-8859-1";
  hs->p3p = "";
  hs->max_age = -1;
  char host[256];
  if (gethostname(host, sizeof host) == 0) {
    host[sizeof host - 1] = '\0';
    if (host[0] != '\0') {
      hs->server_hostname = strdup(host);
      if (!hs->server_hostname) {
        httpd_syslog(LOG_CRIT, "out of memory copying hostname");
        return fail_start();
      }
    }
  }
  // The CGI pattern names files relative to the document directory.
  std::string pat = "*.cgi";
  if (!pat.empty() && pat[0] == '/') pat.erase(0, 1);
  for (size_t p; (p = pat.find("|/")) != std::string::npos;) pat.erase(p + 1, 1);
  hs->cgi_pattern = strdup(pat.c_str());
  if (!hs->cgi_pattern) {
    httpd_syslog(LOG_CRIT, "out of memory copying cgi_pattern");
    return fail_start();
  }
  hs->cwd = strdup(cwd.c_str());
  if (!hs->cwd) {
    httpd_syslog(LOG_CRIT, "out of memory copying cwd");
    return fail_start();
  }
  hs->cwd_len = cwd.size();
  hs->listen4_fd = open_listener(g_bind_address.c_str(), g_port);
  if (hs->listen4_fd < 0) return fail_start();
  init_mime();
  struct sockaddr_in bound;
  socklen_t bound_len = sizeof bound;
  int port = g_port;
  if (getsockname(hs->listen4_fd, reinterpret_cast<struct sockaddr*>(&bound), &bound_len) == 0)
    port = ntohs(bound.sin_port);
  hs->port = static_cast<u16>(port);
  if (g_bind_address.empty())
    httpd_syslog(LOG_NOTICE, "%.80s starting on port %d", "vhttpd/1.0", port);
  else
    httpd_syslog(LOG_NOTICE, "%.80s starting on %.80s, port %d", "vhttpd/1.0", g_bind_address.c_str(), port);

  ClientData none;
  none.p = nullptr;
  if (!tmr_create(-1, occasional, none, kOccasionalMs, 1)) {
    httpd_syslog(LOG_CRIT, "tmr_create(occasional) failed");
    return fail_start();
  }
  if (!tmr_create(-1, idle, none, kIdleMs, 1)) {
    httpd_syslog(LOG_CRIT, "tmr_create(idle) failed");
    return fail_start();
  }
  if (!tmr_create(-1, show_stats, none, kStatsMs, 1)) {
    httpd_syslog(LOG_CRIT, "tmr_create(show_stats) failed");
    return fail_start();
  }
  start_time = stats_time = tmr_now_ms();
  stats_connections = stats_simultaneous = 0;
  stats_bytes = 0;

  // The table holds as many connections as there are descriptors free below
  // the watch's capacity, less a few spare: the panel already holds
  // descriptors of its own (the display, the serial port, files), and a
  // connection accepted beyond the capacity could not be served.
  max_connects = free_descriptors(nfiles) - kSpareFds;
  if (g_max_connects_override > 0 && g_max_connects_override < max_connects)
    max_connects = g_max_connects_override;
  if (max_connects < 1) max_connects = 1;
  connects = static_cast<connecttab*>(calloc(static_cast<size_t>(max_connects), sizeof(connecttab)));
  if (!connects) {
    httpd_syslog(LOG_CRIT, "out of memory allocating a connecttab");
    return fail_start();
  }
  for (int i = 0; i < max_connects; ++i) {
    connects[i].state = CNST_FREE;
    connects[i].next_free = i + 1;
    connects[i].request = nullptr;
  }
  connects[max_connects - 1].next_free = -1;
  first_free_connect = 0;
  num_connects = 0;
  httpd_conn_count = 0;
  fdwatch_add_fd(hs->listen4_fd, nullptr, FDW_READ);
  bServerStarted = 1;
  // From now on every pass of the system loop polls the server.
  vSetTCPIPPollHook(httpd_poll_once);
  vSetTCPIPWaitHook(httpd_wait_set);
  return 1;
}

void httpd_poll_once() {
  if (!bServerStarted) return;
  if (httpd_child_count() > 0) httpd_reap_children();
  int r = fdwatch(0);
  if (r < 0) {
    if (errno == EINTR || errno == EAGAIN) return;
    httpd_syslog(LOG_ERR, "fdwatch - %m");
  }
  i64 now = tmr_now_ms();
  if (r <= 0) {
    tmr_run(now);
    return;
  }
  if (fdwatch_check_fd(hs->listen4_fd)) handle_newconnect(now);
  for (int served = 0;; ++served) {
    if (served > 0 && tmr_now_ms() - now >= kServeMsPerPass) break;
    void* d = fdwatch_get_next_client_data();
    if (d == FDW_NO_MORE) break;
    if (!d) continue;
    connecttab* c = static_cast<connecttab*>(d);
    httpd_conn* hc = c->request;
    if (!fdwatch_check_fd(hc->sock)) {
      really_clear_connection(c, now);
      continue;
    }
    switch (c->state) {
      case CNST_READING:
        handle_read(c, now);
        break;
      case CNST_SENDING:
        handle_send(c, now);
        break;
      case CNST_LINGERING:
        handle_linger(c, now);
        break;
      default:
        break;
    }
  }
  tmr_run(now);
}

int httpd_wait_set(struct pollfd* fds, int max, i32* timerMs) {
  *timerMs = -1;
  if (!bServerStarted) return 0;
  const i64 due = tmr_next_due();
  if (due >= 0) {
    const i64 left = due - tmr_now_ms();
    *timerMs = left <= 0 ? 0 : left < INT_MAX ? static_cast<i32>(left) : INT_MAX;
  }
  // CGI children are reaped by the polls: while one runs the server is
  // polled at the host's pass interval (a wait of 0 would spin the loop).
  if (httpd_child_count() > 0 && (*timerMs < 0 || *timerMs > static_cast<i32>(kHostPassMs)))
    *timerMs = static_cast<i32>(kHostPassMs);
  return fdwatch_copy_pollfds(fds, max);
}

void StopHTTPServer() {
  if (!bServerStarted) return;
  vSetTCPIPPollHook(nullptr);
  vSetTCPIPWaitHook(nullptr);
  i64 now = tmr_now_ms();
  for (int i = 0; i < max_connects; ++i) {
    connecttab* c = &connects[i];
    if (c->state != CNST_FREE) really_clear_connection(c, now);
    if (c->request) {
      httpd_destroy_conn(c->request);
      free(c->request);
      c->request = nullptr;
    }
  }
  logstats(now);
  fdwatch_del_fd(hs->listen4_fd);
  free_server(hs);
  hs = nullptr;
  free(connects);
  connects = nullptr;
  mmc_destroy();
  httpd_forget_children();
  g_per_address.clear();
  tmr_destroy();
  fdwatch_destroy();
  bServerStarted = 0;
  httpd_syslog(LOG_NOTICE, "exiting");
}
