#include "HttpCgi.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "HttpLog.h"
#include "HttpParse.h"
#include "HttpResponse.h"
#include "HttpTimers.h"
#include "LHost.h"

namespace {
const int kCgiNice = 10;

struct Child {
  pid_t pid;
  TimerEntry* kill_timer;
  bool group;        // leads a process group of its own: signals go to the group
  bool leader_gone;  // collected, while others of its group still run
  bool hard_killed;  // the last signal went out: nothing is left to wait for
  int hard_signal;   // the last signal: SIGKILL, SIGTERM for a program's runner
};

std::vector<Child*>& children() {
  static std::vector<Child*> c;
  return c;
}

// Signals a child, or the whole group it leads, so nothing a program
// started outlives its kill.
bool signal_child(const Child* ch, int sig) {
  if (ch->group && kill(-ch->pid, sig) == 0) return true;
  return !ch->leader_gone && kill(ch->pid, sig) == 0;
}

void cgi_kill2(ClientData cd, i64 now);

void cgi_kill(ClientData cd, i64 now) {
  Child* ch = static_cast<Child*>(cd.p);
  ch->kill_timer = nullptr;
  if (signal_child(ch, SIGINT)) {
    httpd_syslog(LOG_ERR, "killed CGI process %d", static_cast<int>(ch->pid));
    ClientData d;
    d.p = ch;
    ch->kill_timer = tmr_create(now, cgi_kill2, d, 5000L, 0);
    if (!ch->kill_timer) httpd_syslog(LOG_CRIT, "tmr_create(cgi_kill2) failed");
  }
}

void cgi_kill2(ClientData cd, i64 now) {
  (void)now;
  Child* ch = static_cast<Child*>(cd.p);
  ch->kill_timer = nullptr;
  ch->hard_killed = true;
  if (signal_child(ch, ch->hard_signal))
    httpd_syslog(LOG_ERR, "hard-killed CGI process %d", static_cast<int>(ch->pid));
}

// The program's runner: a process of the server between it and the program
// that adopts whatever the program leaves behind (a subreaper), so that
// what leaves the program's process group, or its session, still ends with
// the program's kill. It passes a SIGINT on to everything below it, and on
// SIGTERM kills everything below it, collects it and ends; otherwise it
// ends when the last process below it has ended.
volatile sig_atomic_t g_runner_interrupt = 0;
volatile sig_atomic_t g_runner_end = 0;

void on_runner_signal(int sig) {
  if (sig == SIGINT) g_runner_interrupt = 1;
  if (sig == SIGTERM) g_runner_end = 1;
}

// Whether the runner adopts what the program leaves behind. A host that
// cannot make a subreaper (an emulator) leaves the runner only its process
// group to follow: what stays in it still ends with the program's kill.
bool g_runner_adopts = false;

// The processes below root that still run, from the parent links in /proc,
// and the other members of root's process group.
std::vector<pid_t> runner_descendants(pid_t root) {
  std::multimap<pid_t, pid_t> below;
  std::map<pid_t, bool> zombie;
  std::vector<pid_t> group;
  if (DIR* d = opendir("/proc")) {
    while (struct dirent* e = readdir(d)) {
      char* end = nullptr;
      const long pid = strtol(e->d_name, &end, 10);
      if (end == e->d_name || *end != '\0' || pid <= 0) continue;
      char path[64], buf[512];
      snprintf(path, sizeof path, "/proc/%ld/stat", pid);
      const int fd = open(path, O_RDONLY | O_CLOEXEC);
      if (fd < 0) continue;
      const ssize_t n = read(fd, buf, sizeof buf - 1);
      close(fd);
      if (n <= 0) continue;
      buf[n] = '\0';
      const char* close_paren = strrchr(buf, ')');
      if (!close_paren || close_paren[1] != ' ' || close_paren[2] == '\0') continue;
      const char state = close_paren[2];
      char* after = nullptr;
      const long ppid = strtol(close_paren + 3, &after, 10);
      const long pgrp = after ? strtol(after, nullptr, 10) : 0;
      below.emplace(static_cast<pid_t>(ppid), static_cast<pid_t>(pid));
      zombie[static_cast<pid_t>(pid)] = state == 'Z';
      if (pgrp == root && pid != root && state != 'Z') group.push_back(static_cast<pid_t>(pid));
    }
    closedir(d);
  }
  std::vector<pid_t> out, todo = {root};
  while (!todo.empty()) {
    const pid_t p = todo.back();
    todo.pop_back();
    const auto range = below.equal_range(p);
    for (auto it = range.first; it != range.second; ++it) {
      todo.push_back(it->second);
      if (!zombie[it->second]) out.push_back(it->second);
    }
  }
  for (pid_t p : group)
    if (std::find(out.begin(), out.end(), p) == out.end()) out.push_back(p);
  return out;
}

[[noreturn]] void run_runner() {
  sigset_t wake, old;
  sigemptyset(&wake);
  for (int sig : {SIGINT, SIGTERM, SIGCHLD}) sigaddset(&wake, sig);
  sigprocmask(SIG_BLOCK, &wake, &old);
  for (;;) {
    if (g_runner_end) {
      // Killed processes hand their children to the runner: kill what is
      // left until nothing is (a bounded number of rounds).
      for (int round = 0; round < 300; ++round) {
        const std::vector<pid_t> left = runner_descendants(getpid());
        if (left.empty()) break;
        for (pid_t p : left) kill(p, SIGKILL);
        while (waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        usleep(10000);
      }
      while (waitpid(-1, nullptr, WNOHANG) > 0) {
      }
      _exit(0);
    }
    if (g_runner_interrupt) {
      g_runner_interrupt = 0;
      for (pid_t p : runner_descendants(getpid())) kill(p, SIGINT);
    }
    pid_t w;
    while ((w = waitpid(-1, nullptr, WNOHANG)) > 0) {
    }
    if (w < 0 && errno == ECHILD) {
      if (g_runner_adopts || runner_descendants(getpid()).empty()) _exit(0);
      // What is left of the group is not the runner's child: no signal
      // tells of its end, so the runner looks again now and then.
      const struct timespec again = {0, 100 * 1000 * 1000};
      pselect(0, nullptr, nullptr, nullptr, &again, &old);
      continue;
    }
    sigsuspend(&old);
  }
}

// Starts the program below its runner (above), in the runner's process
// group. The runner's number, -1 when no process could be made, -2 (errno
// set) when the program could not be started.
int spawn_below_runner(const std::vector<std::string>& argv, const std::vector<std::string>& envp, int in_fd,
                       int out_fd, const char* dir, int nice_increment) {
  int report[2];
  if (pipe2(report, O_CLOEXEC) < 0) return -1;
  const pid_t runner = fork();
  if (runner < 0) {
    close(report[0]);
    close(report[1]);
    return -1;
  }
  if (runner == 0) {
    setpgid(0, 0);
    int keep[3] = {in_fd, out_fd, report[1]};
    httpd_child_keep_fds(keep, 3);
    g_runner_adopts = prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = on_runner_signal;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGCHLD}) sigaction(sig, &sa, nullptr);
    // None of the server's own handlers runs in the runner.
    for (int sig : {SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM}) signal(sig, SIG_DFL);
    const int pid = HostSpawnChild(argv, envp, keep[0], keep[1], keep[1], dir, nice_increment, false);
    const int told[2] = {pid, errno};
    (void)!write(keep[2], told, sizeof told);
    for (int fd : keep) close(fd);
    if (pid < 0) _exit(127);
    run_runner();
  }
  setpgid(runner, runner);
  close(report[1]);
  int told[2] = {-1, 0};
  ssize_t n;
  while ((n = read(report[0], told, sizeof told)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  if (n != static_cast<ssize_t>(sizeof told) || told[0] < 0) {
    while (waitpid(runner, nullptr, 0) < 0 && errno == EINTR) {
    }
    errno = told[1];
    return n == static_cast<ssize_t>(sizeof told) ? told[0] : -1;
  }
  return runner;
}

int set_blocking(int fd, bool blocking) {
  int flags = fcntl(fd, F_GETFL, 0);
  if (flags == -1) return -1;
  return fcntl(fd, F_SETFL, blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK));
}

// Keeps a descriptor clear of 0-2, so handing it to a child as a standard
// descriptor cannot clobber another.
int above_std(int fd) {
  if (fd >= 3 || fd < 0) return fd;
  int n = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  close(fd);
  return n;
}

bool write_all(int fd, const char* p, size_t len) {
  while (len > 0) {
    ssize_t r = send(fd, p, len, MSG_NOSIGNAL);
    if (r < 0 && errno == ENOTSOCK) r = write(fd, p, len);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    len -= static_cast<size_t>(r);
  }
  return true;
}

std::string build_env(const char* fmt, const char* arg) {
  char buf[8192];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  snprintf(buf, sizeof buf, fmt, arg);
#pragma GCC diagnostic pop
  return buf;
}
}  // namespace

void httpd_child_keep_fds(int* fds, int n) {
  int tmp[8];
  for (int i = 0; i < n; ++i) tmp[i] = fcntl(fds[i], F_DUPFD_CLOEXEC, 3 + n);
  for (int i = 0; i < n; ++i) {
    dup2(tmp[i], 3 + i);
    fds[i] = 3 + i;
  }
  close_range(static_cast<unsigned>(3 + n), ~0U, 0);
}

void httpd_watch_child(pid_t pid, long first_ms, bool group, bool runner) {
  Child* ch = new (std::nothrow) Child;
  if (!ch) {
    httpd_syslog(LOG_CRIT, "out of memory watching child %d", static_cast<int>(pid));
    return;
  }
  ch->pid = pid;
  ch->group = group;
  ch->leader_gone = false;
  ch->hard_killed = false;
  ch->hard_signal = runner ? SIGTERM : SIGKILL;
  ClientData d;
  d.p = ch;
  ch->kill_timer = tmr_create(-1, cgi_kill, d, first_ms, 0);
  if (!ch->kill_timer) httpd_syslog(LOG_CRIT, "tmr_create(cgi_kill child) failed");
  children().push_back(ch);
}

void httpd_reap_children() {
  std::vector<Child*>& c = children();
  for (size_t i = 0; i < c.size();) {
    Child* ch = c[i];
    if (!ch->leader_gone) {
      int status;
      pid_t r = waitpid(ch->pid, &status, WNOHANG);
      if (r == ch->pid || (r < 0 && errno == ECHILD)) ch->leader_gone = true;
    }
    // A group stays watched, its kill timers running, while anything it
    // started is still there (until its SIGKILL: an orphan that nobody
    // collects stays there as a zombie).
    const bool ended = ch->leader_gone && (!ch->group || ch->hard_killed || kill(-ch->pid, 0) != 0);
    if (ended) {
      if (ch->kill_timer) tmr_cancel(ch->kill_timer);
      delete ch;
      c[i] = c.back();
      c.pop_back();
    } else {
      ++i;
    }
  }
}

int httpd_child_count() { return static_cast<int>(children().size()); }

void httpd_forget_children() {
  for (Child* ch : children()) {
    if (ch->kill_timer) tmr_cancel(ch->kill_timer);
    delete ch;
  }
  children().clear();
}

std::vector<std::string> make_envp(httpd_conn* hc) {
  httpd_server* hs = hc->server;
  std::vector<std::string> e;
  char buf[32];
  e.push_back(build_env("PATH=%s", "/usr/local/bin:/usr/ucb:/bin:/usr/bin"));
  e.push_back(build_env("SERVER_SOFTWARE=%s", "vhttpd/1.0"));
  if (hs->server_hostname) e.push_back(build_env("SERVER_NAME=%s", hs->server_hostname));
  e.push_back("GATEWAY_INTERFACE=CGI/1.1");
  e.push_back(build_env("SERVER_PROTOCOL=%s", hc->protocol));
  snprintf(buf, sizeof buf, "%d", static_cast<int>(hs->port));
  e.push_back(build_env("SERVER_PORT=%s", buf));
  e.push_back(build_env("REQUEST_METHOD=%s", httpd_method_str(hc->method)));
  if (hc->path_info[0] != '\0') {
    e.push_back(build_env("PATH_INFO=/%s", hc->path_info));
    e.push_back(std::string("PATH_TRANSLATED=") + hs->cwd + hc->path_info);
  }
  e.push_back(build_env("SCRIPT_NAME=/%s", strcmp(hc->req_name, ".") == 0 ? "" : hc->req_name));
  if (hc->query[0] != '\0') e.push_back(build_env("QUERY_STRING=%s", hc->query));
  e.push_back(build_env("REMOTE_ADDR=%s", hc->client_addr));
  if (hc->referer_hdr[0] != '\0') e.push_back(build_env("HTTP_REFERER=%s", hc->referer_hdr));
  if (hc->agent_hdr[0] != '\0') e.push_back(build_env("HTTP_USER_AGENT=%s", hc->agent_hdr));
  if (hc->accept_hdr[0] != '\0') e.push_back(build_env("HTTP_ACCEPT=%s", hc->accept_hdr));
  if (hc->accept_encoding_hdr[0] != '\0')
    e.push_back(build_env("HTTP_ACCEPT_ENCODING=%s", hc->accept_encoding_hdr));
  if (hc->accept_language_hdr[0] != '\0')
    e.push_back(build_env("HTTP_ACCEPT_LANGUAGE=%s", hc->accept_language_hdr));
  if (hc->cookie_hdr[0] != '\0') e.push_back(build_env("HTTP_COOKIE=%s", hc->cookie_hdr));
  if (hc->content_type_hdr[0] != '\0') e.push_back(build_env("CONTENT_TYPE=%s", hc->content_type_hdr));
  if (hc->host_hdr[0] != '\0') e.push_back(build_env("HTTP_HOST=%s", hc->host_hdr));
  if (hc->content_length_hdr != -1) {
    snprintf(buf, sizeof buf, "%lu", static_cast<unsigned long>(hc->content_length_hdr));
    e.push_back(build_env("CONTENT_LENGTH=%s", buf));
  }
  if (hc->authorization_hdr[0] != '\0') e.push_back("AUTH_TYPE=Basic");
  const char* tz = getenv("TZ");
  if (tz) e.push_back(build_env("TZ=%s", tz));
  e.push_back(build_env("CGI_PATTERN=%s", hs->cgi_pattern ? hs->cgi_pattern : ""));
  return e;
}

std::vector<std::string> make_argv(httpd_conn* hc) {
  std::vector<std::string> a;
  const char* slash = strrchr(hc->file_name, '/');
  a.push_back(slash ? slash + 1 : hc->file_name);
  // An index-style query (no "=") gives the program its words as arguments.
  if (hc->query[0] != '\0' && !strchr(hc->query, '=')) {
    std::string q = hc->query;
    size_t start = 0;
    for (;;) {
      size_t plus = q.find('+', start);
      std::string word = q.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
      std::vector<char> dec(word.size() + 1);
      strdecode(dec.data(), word.c_str(), nullptr);
      a.push_back(dec.data());
      if (plus == std::string::npos) break;
      start = plus + 1;
    }
  }
  return a;
}

void cgi_interpose_input(httpd_conn* hc, int wfd) {
  size_t have = hc->in_len - hc->scan_pos;
  size_t want = hc->content_length_hdr > 0 ? static_cast<size_t>(hc->content_length_hdr) : 0;
  if (have > want) have = want;
  if (have > 0 && !write_all(wfd, hc->in_buf + hc->scan_pos, have)) return;
  size_t passed = have;
  char buf[1024];
  while (passed < want) {
    size_t n = want - passed < sizeof buf ? want - passed : sizeof buf;
    ssize_t r = read(hc->sock, buf, n);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    if (!write_all(wfd, buf, static_cast<size_t>(r))) break;
    passed += static_cast<size_t>(r);
  }
  // Some clients send a line end after the body.
  set_blocking(hc->sock, false);
  (void)!read(hc->sock, buf, 2);
}

int cgi_output_status(const char* headers, size_t len) {
  std::string h(headers, len);
  int status = 200;
  if (h.compare(0, 5, "HTTP/") == 0) {
    size_t sp = h.find_first_of(" \t");
    if (sp != std::string::npos) status = atoi(h.c_str() + sp);
  }
  size_t end = h.find("\r\n\r\n");
  size_t end2 = h.find("\n\n");
  if (end2 < end) end = end2;
  for (size_t pos = 0; pos < h.size() && pos < end;) {
    const char* line = h.c_str() + pos;
    if (strncasecmp(line, "Status:", 7) == 0) {
      status = atoi(line + 7);
    } else if (strncasecmp(line, "Location:", 9) == 0) {
      status = 302;
    }
    size_t nl = h.find('\n', pos);
    if (nl == std::string::npos) break;
    pos = nl + 1;
  }
  return status;
}

const char* cgi_status_title(int status) {
  switch (status) {
    case 200:
      return ok200title;
    case 302:
      return err302title;
    case 304:
      return err304title;
    case 400:
      return httpd_err400title;
    case 403:
      return err403title;
    case 404:
      return err404title;
    case 408:
      return httpd_err408title;
    case 500:
      return err500title;
    case 501:
      return err501title;
    case 503:
      return httpd_err503title;
    default:
      return "Something";
  }
}

void cgi_interpose_output(httpd_conn* hc, int rfd) {
  set_blocking(hc->sock, true);
  std::string head;
  char buf[1024];
  for (;;) {
    ssize_t r = read(rfd, buf, sizeof buf);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    head.append(buf, static_cast<size_t>(r));
    if (head.find("\r\n\r\n") != std::string::npos || head.find("\n\n") != std::string::npos) break;
  }
  if (head.empty()) return;
  int status = cgi_output_status(head.data(), head.size());
  char line[100];
  int n = snprintf(line, sizeof line, "HTTP/1.0 %d %s\r\n", status, cgi_status_title(status));
  if (!write_all(hc->sock, line, static_cast<size_t>(n))) return;
  if (!write_all(hc->sock, head.data(), head.size())) return;
  for (;;) {
    ssize_t r = read(rfd, buf, sizeof buf);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    if (!write_all(hc->sock, buf, static_cast<size_t>(r))) break;
  }
  shutdown(hc->sock, SHUT_WR);
}

int cgi(httpd_conn* hc) {
  httpd_server* hs = hc->server;
  if (hc->method != METHOD_GET && hc->method != METHOD_POST) {
    httpd_send_err(hc, 501, err501title, "", err501form, httpd_method_str(hc->method));
    return -1;
  }
  if (hs->cgi_limit != 0 && hs->cgi_count >= hs->cgi_limit) {
    httpd_send_err(hc, 503, httpd_err503title, "", httpd_err503form, hc->raw_url);
    return -1;
  }
  ++hs->cgi_count;

  std::vector<std::string> argv = make_argv(hc);
  std::vector<std::string> envp = make_envp(hc);
  std::string dir = hs->cwd;
  const char* slash = strrchr(hc->file_name, '/');
  if (slash) dir.append(hc->file_name, static_cast<size_t>(slash - hc->file_name));

  bool feed_input = hc->method == METHOD_POST && hc->scan_pos < hc->in_len;
  const char* base = argv[0].c_str();
  bool relay_output = strncmp(base, "nph-", 4) != 0 && hc->with_headers;

  int in_pipe[2] = {-1, -1}, out_pipe[2] = {-1, -1};
  if (feed_input && pipe2(in_pipe, O_CLOEXEC) < 0) {
    httpd_syslog(LOG_ERR, "pipe - %m");
    httpd_send_err(hc, 500, err500title, "", err500form, hc->raw_url);
    return -1;
  }
  if (relay_output && pipe2(out_pipe, O_CLOEXEC) < 0) {
    httpd_syslog(LOG_ERR, "pipe - %m");
    if (feed_input) {
      close(in_pipe[0]);
      close(in_pipe[1]);
    }
    httpd_send_err(hc, 500, err500title, "", err500form, hc->raw_url);
    return -1;
  }
  for (int* p : {in_pipe, out_pipe}) {
    p[0] = above_std(p[0]);
    p[1] = above_std(p[1]);
  }
  // The socket stays where the watch knows it; the program gets a copy
  // clear of the standard descriptors when it has to.
  int sock = hc->sock < 3 ? fcntl(hc->sock, F_DUPFD_CLOEXEC, 3) : hc->sock;
  // The program reads and writes a blocking socket.
  set_blocking(hc->sock, true);
  int in_fd = feed_input ? in_pipe[0] : sock;
  int out_fd = relay_output ? out_pipe[1] : sock;
  // The program runs at a lower priority than the panel.
  int pid = spawn_below_runner(argv, envp, in_fd, out_fd, dir.c_str(), kCgiNice);
  int spawn_errno = errno;
  if (sock != hc->sock && sock >= 0) close(sock);
  if (feed_input) close(in_pipe[0]);
  if (relay_output) close(out_pipe[1]);
  if (pid < 0) {
    errno = spawn_errno;
    // A program that cannot be started (a missing interpreter, a file that
    // is no program) is answered here, as no relay will say anything.
    if (pid == -2)
      httpd_syslog(LOG_ERR, "execve %.80s - %m", hc->file_name);
    else
      httpd_syslog(LOG_ERR, "fork - %m");
    if (feed_input) close(in_pipe[1]);
    if (relay_output) close(out_pipe[0]);
    set_blocking(hc->sock, false);
    httpd_send_err(hc, 500, err500title, "", err500form, hc->raw_url);
    return -1;
  }
  httpd_syslog(LOG_INFO, "spawned CGI process %d for file '%.200s'", pid, hc->file_name);
  httpd_watch_child(pid, 10000L, false, true);

  struct Relay {
    bool on;
    int fd;
    bool input;
  } relays[] = {{feed_input, in_pipe[1], true}, {relay_output, out_pipe[0], false}};
  for (const Relay& r : relays) {
    if (!r.on) continue;
    pid_t rp = fork();
    if (rp == 0) {
      int keep[2] = {hc->sock, r.fd};
      httpd_child_keep_fds(keep, 2);
      hc->sock = keep[0];
      if (r.input)
        cgi_interpose_input(hc, keep[1]);
      else
        cgi_interpose_output(hc, keep[1]);
      _exit(0);
    }
    // A relay ends with the program's output or the body; it is only
    // stopped when it outlives the program's own kill.
    if (rp < 0)
      httpd_syslog(LOG_ERR, "fork - %m");
    else
      httpd_watch_child(rp, 15000L);
    close(r.fd);
  }
  hc->status = 200;
  hc->body_sent = 25000;
  hc->linger_on_close = 0;
  hc->child_owns = 1;
  return 0;
}
