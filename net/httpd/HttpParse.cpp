#include "HttpParse.h"

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "HttpDate.h"
#include "HttpLog.h"
#include "HttpResponse.h"

namespace {
const char* const kErr403Outside =
    "The requested URL '%.80s' resolves to a file outside the permitted web server directory tree.\n";

// The next line of the request, its terminator replaced by NUL (a CR
// followed by LF takes both); null when no terminator is left. *len is the
// line's length up to its terminator.
char* bufgets(httpd_conn* hc, size_t* len = nullptr) {
  for (size_t i = hc->scan_pos; i < hc->in_len; ++i) {
    char c = hc->in_buf[i];
    if (c == '\r' || c == '\n') {
      char* line = hc->in_buf + hc->scan_pos;
      if (len) *len = i - hc->scan_pos;
      hc->in_buf[i] = '\0';
      if (c == '\r' && i + 1 < hc->in_len && hc->in_buf[i + 1] == '\n') {
        hc->in_buf[i + 1] = '\0';
        ++i;
      }
      hc->scan_pos = i + 1;
      return line;
    }
  }
  return nullptr;
}

int hexit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

bool set_str(char** s, size_t* cap, const char* v, size_t len, httpd_conn* hc) {
  if (!httpd_realloc_str(s, cap, len)) {
    hc->oom = 1;
    return false;
  }
  memcpy(*s, v, len);
  (*s)[len] = '\0';
  return true;
}

int bad_request(httpd_conn* hc) {
  httpd_send_err(hc, 400, httpd_err400title, "", httpd_err400form, "");
  return -1;
}

const char* skip_ws(const char* cp) {
  while (*cp == ' ' || *cp == '\t') ++cp;
  return cp;
}

bool header_is(const char* line, const char* name, const char** value) {
  size_t n = strlen(name);
  if (strncasecmp(line, name, n) != 0) return false;
  *value = skip_ws(line + n);
  return true;
}

// Appends a header value to a joined one, unless it has grown too long.
void join_header(httpd_conn* hc, char** s, size_t* cap, const char* v, const char* what) {
  size_t have = strlen(*s);
  if (have > 5000) {
    httpd_syslog(LOG_ERR, "%.80s way too much %s data", hc->client_addr, what);
    return;
  }
  size_t add = strlen(v) + (have ? 2 : 0);
  if (!httpd_realloc_str(s, cap, have + add)) {
    hc->oom = 1;
    return;
  }
  if (have) strcpy(*s + have, ", ");
  strcpy(*s + have + (have ? 2 : 0), v);
}

// A Content-Length value: decimal digits, white space after them allowed;
// -1 for anything else (a sign, another character, a number too large).
long parse_content_length(const char* v) {
  long n = 0;
  const char* p = v;
  for (; isdigit(static_cast<unsigned char>(*p)); ++p) {
    if (n > (LONG_MAX - 9) / 10) return -1;
    n = n * 10 + (*p - '0');
  }
  if (p == v) return -1;
  for (; *p; ++p)
    if (*p != ' ' && *p != '\t') return -1;
  return n;
}

long long parse_ll(const char* s) {
  errno = 0;
  long long v = strtoll(s, nullptr, 10);
  return v;
}
}  // namespace

size_t strdecode(char* to, const char* from, bool* had_nul) {
  char* start = to;
  for (; *from; ++to, ++from) {
    if (from[0] == '%' && isxdigit(static_cast<unsigned char>(from[1])) &&
        isxdigit(static_cast<unsigned char>(from[2]))) {
      *to = static_cast<char>(hexit(from[1]) * 16 + hexit(from[2]));
      if (*to == '\0' && had_nul) *had_nul = true;
      from += 2;
    } else {
      *to = *from;
    }
  }
  *to = '\0';
  return static_cast<size_t>(to - start);
}

std::string httpd_url_encode(const std::string& s) {
  static const char hex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : s) {
    if (isalnum(c) || (c != '\0' && strchr("/_.-~", c))) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

void de_dotdot(char* file) {
  char* cp;
  // Runs of "/" become one.
  while ((cp = strstr(file, "//")) != nullptr) {
    char* cp2 = cp + 2;
    while (*cp2 == '/') ++cp2;
    memmove(cp + 1, cp2, strlen(cp2) + 1);
  }
  while (strncmp(file, "./", 2) == 0) memmove(file, file + 2, strlen(file) - 1);
  while ((cp = strstr(file, "/./")) != nullptr) memmove(cp, cp + 2, strlen(cp) - 1);
  for (;;) {
    while (strncmp(file, "../", 3) == 0) memmove(file, file + 3, strlen(file) - 2);
    cp = strstr(file, "/../");
    if (!cp) break;
    char* cp2 = cp - 1;
    while (cp2 >= file && *cp2 != '/') --cp2;
    memmove(cp2 + 1, cp + 4, strlen(cp + 4) + 1);
  }
  size_t l;
  while ((l = strlen(file)) > 3 && strcmp(file + l - 3, "/..") == 0) {
    char* end = file + l - 3;
    char* cp2 = end - 1;
    while (cp2 >= file && *cp2 != '/') --cp2;
    if (cp2 < file) break;
    *cp2 = '\0';
  }
}

bool expand_symlinks(int dir_fd, const char* path, std::string& checked, std::string& rest) {
  std::string todo = path;
  while (todo.size() > 1 && todo.back() == '/') todo.pop_back();
  size_t lead = 0;
  while (lead < todo.size() && todo[lead] == '/') ++lead;
  // A leading "/" stands for the root only inside link texts; a request's
  // name is always relative.
  todo.erase(0, lead);
  checked.clear();
  rest.clear();
  if (todo.empty()) {
    checked = ".";
    return true;
  }
  int nlinks = 0;
  char link[5000];
  while (!todo.empty()) {
    size_t slash = todo.find('/');
    std::string comp = todo.substr(0, slash);
    std::string after = slash == std::string::npos ? std::string() : todo.substr(slash + 1);
    std::string prev = checked;
    if (comp == "..") {
      size_t s = checked.rfind('/');
      if (s == std::string::npos)
        checked.clear();
      else if (s == 0)
        checked = "/";
      else
        checked.erase(s);
      todo = after;
      continue;
    }
    if (comp.empty()) {
      checked = "/";
      todo = after;
      continue;
    }
    if (comp == ".") {
      todo = after;
      continue;
    }
    if (!checked.empty() && checked.back() != '/') checked += '/';
    checked += comp;
    ssize_t n = readlinkat(dir_fd, checked.c_str(), link, sizeof link - 1);
    if (n < 0) {
      if (errno == EINVAL) {
        todo = after;
        continue;
      }
      if (errno == EACCES || errno == ENOENT || errno == ENOTDIR) {
        checked = prev.empty() ? std::string(".") : prev;
        rest = todo;
        return true;
      }
      httpd_syslog(LOG_ERR, "readlink %.80s - %m", checked.c_str());
      return false;
    }
    if (++nlinks > 32) {
      httpd_syslog(LOG_ERR, "too many symlinks in %.80s", path);
      return false;
    }
    link[n] = '\0';
    std::string text(link, static_cast<size_t>(n));
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    todo = after.empty() ? text : text + "/" + after;
    // An absolute text restarts at the root through its empty first
    // component; a relative one goes on from the link's directory.
    checked = prev;
  }
  if (checked.empty()) checked = ".";
  return true;
}

bool httpd_in_tree(const httpd_server* hs, std::string& name) {
  if (name.empty() || name[0] != '/') return true;
  if (name.compare(0, hs->cwd_len, hs->cwd) == 0) {
    name.erase(0, hs->cwd_len);
    if (name.empty()) name = ".";
    return true;
  }
  // The document directory itself, named without its final "/".
  if (name.size() + 1 == hs->cwd_len && hs->cwd_len > 1 &&
      name.compare(0, name.size(), hs->cwd, name.size()) == 0) {
    name = ".";
    return true;
  }
  return false;
}

int httpd_open_in_tree(const httpd_server* hs, const char* name) {
  std::string checked, rest;
  if (!expand_symlinks(hs->cwd_fd, name, checked, rest) || !rest.empty() || !httpd_in_tree(hs, checked))
    return -1;
  return openat(hs->cwd_fd, checked.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
}

namespace {
// The request line "METHOD URL [PROTOCOL]": cut into its words in place;
// without a protocol it is an HTTP/0.9 request, which has no headers. An
// absolute URL's host is kept and *url left at its path. 0, or -1 with an
// error response prepared.
int parse_request_line(httpd_conn* hc, char** method, char** url) {
  size_t line_len = 0;
  char* buf = bufgets(hc, &line_len);
  if (!buf) return bad_request(hc);
  // A NUL byte inside the request line would cut it short, and what
  // follows it would be taken for an HTTP/0.9 request without headers.
  if (memchr(buf, '\0', line_len)) return bad_request(hc);

  *method = buf;
  char* u = strpbrk(buf, " \t\n\r");
  if (!u) return bad_request(hc);
  *u++ = '\0';
  u += strspn(u, " \t\n\r");
  char* protocol = strpbrk(u, " \t\n\r");
  if (!protocol) {
    hc->protocol = "HTTP/0.9";
    hc->with_headers = 0;
  } else {
    *protocol++ = '\0';
    protocol += strspn(protocol, " \t\n\r");
    if (*protocol != '\0') {
      char* eol = strpbrk(protocol, " \t\n\r");
      if (eol) *eol = '\0';
    }
    hc->protocol = protocol;
    if (strcasecmp(protocol, "HTTP/1.0") != 0) hc->http11 = 1;
  }

  if (strncasecmp(u, "http://", 7) == 0) {
    if (!hc->http11) return bad_request(hc);
    char* reqhost = u + 7;
    u = strchr(reqhost, '/');
    if (!u) return bad_request(hc);
    *u = '\0';
    if (reqhost[0] == '.') return bad_request(hc);
    if (!set_str(&hc->url_host, &hc->url_host_cap, reqhost, strlen(reqhost), hc)) return -1;
    *u = '/';
  }
  if (*u != '/') return bad_request(hc);
  *url = u;
  return 0;
}

// GET, HEAD or POST; any other method is answered 501.
int set_method(httpd_conn* hc, const char* method) {
  if (strcasecmp(method, "GET") == 0)
    hc->method = METHOD_GET;
  else if (strcasecmp(method, "HEAD") == 0)
    hc->method = METHOD_HEAD;
  else if (strcasecmp(method, "POST") == 0)
    hc->method = METHOD_POST;
  else {
    httpd_send_err(hc, 501, err501title, "", err501form, method);
    return -1;
  }
  return 0;
}

// The URL's path, decoded, becomes the name asked for (relative, "." for
// the root, cleaned of "..") and what follows "?" the query. A decoded NUL
// or a name that climbs out of the tree is a bad request.
int take_url(httpd_conn* hc, char* url) {
  hc->raw_url = url;
  size_t url_len = strlen(url);
  if (!httpd_realloc_str(&hc->url_path, &hc->url_path_cap, url_len)) {
    hc->oom = 1;
    return -1;
  }
  bool had_nul = false;
  strdecode(hc->url_path, url, &had_nul);
  // A decoded NUL would cut the name short behind the server's back.
  if (had_nul) return bad_request(hc);
  const char* name = hc->url_path + 1;
  if (!set_str(&hc->req_name, &hc->req_name_cap, name, strlen(name), hc)) return -1;
  if (hc->req_name[0] == '\0') strcpy(hc->req_name, ".");  // capacity is at least 200

  char* q = strchr(hc->raw_url, '?');
  if (q) {
    ++q;
    if (!set_str(&hc->query, &hc->query_cap, q, strlen(q), hc)) return -1;
    char* cut = strchr(hc->req_name, '?');
    if (cut) *cut = '\0';
  }

  de_dotdot(hc->req_name);
  if (hc->req_name[0] == '/' || strcmp(hc->req_name, "..") == 0 || strncmp(hc->req_name, "../", 3) == 0)
    return bad_request(hc);
  return 0;
}

// A Range value: one range "first-" or "first-last"; lists and suffix
// ranges are ignored.
void parse_range(httpd_conn* hc, const char* v) {
  if (strchr(v, ',')) return;
  char* eq = strchr(const_cast<char*>(v), '=');
  if (!eq) return;
  char* dash = strchr(eq + 1, '-');
  if (!dash || dash == eq + 1) return;
  *dash = '\0';
  hc->has_range = 1;
  long long first = parse_ll(eq + 1);
  hc->range_first = first < 0 ? 0 : static_cast<off_t>(first);
  if (isdigit(static_cast<unsigned char>(dash[1]))) {
    long long last = parse_ll(dash + 1);
    hc->range_last = last < 0 ? -1 : static_cast<off_t>(last);
  }
}

// One header line: the headers the server uses are kept (pointing into the
// request buffer), the others ignored. 0, or -1 with an error response
// prepared.
int parse_header(httpd_conn* hc, char* line) {
  const char* v;
  if (header_is(line, "Referer:", &v)) {
    hc->referer_hdr = v;
  } else if (header_is(line, "Origin:", &v)) {
    hc->origin_hdr = v;
  } else if (header_is(line, "User-Agent:", &v)) {
    hc->agent_hdr = v;
  } else if (header_is(line, "Host:", &v)) {
    char* h = const_cast<char*>(v);
    char* colon = strchr(h, ':');
    if (colon) *colon = '\0';
    if (strchr(h, '/') || h[0] == '.') return bad_request(hc);
    hc->host_hdr = h;
  } else if (header_is(line, "Accept:", &v)) {
    join_header(hc, &hc->accept_hdr, &hc->accept_hdr_cap, v, "Accept:");
  } else if (header_is(line, "Accept-Encoding:", &v)) {
    join_header(hc, &hc->accept_encoding_hdr, &hc->accept_encoding_hdr_cap, v, "Accept-Encoding:");
  } else if (header_is(line, "Accept-Language:", &v)) {
    hc->accept_language_hdr = v;
  } else if (header_is(line, "If-Modified-Since:", &v)) {
    hc->ims_time = tdate_parse(v);
    if (hc->ims_time == static_cast<time_t>(-1)) httpd_syslog(LOG_DEBUG, "unparsable time: %.80s", v);
  } else if (header_is(line, "Cookie:", &v)) {
    hc->cookie_hdr = v;
  } else if (header_is(line, "Range:", &v)) {
    parse_range(hc, v);
  } else if (header_is(line, "Range-If:", &v) || header_is(line, "If-Range:", &v)) {
    hc->range_if_time = tdate_parse(v);
    if (hc->range_if_time == static_cast<time_t>(-1)) httpd_syslog(LOG_DEBUG, "unparsable time: %.80s", v);
  } else if (header_is(line, "Content-Type:", &v)) {
    hc->content_type_hdr = v;
  } else if (header_is(line, "Content-Length:", &v)) {
    // A length that is no number, or two that differ, leave the body's
    // end unknown: the request is refused before a CGI reads it.
    const long n = parse_content_length(v);
    if (n < 0 || (hc->content_length_hdr != -1 && hc->content_length_hdr != n)) return bad_request(hc);
    hc->content_length_hdr = n;
  } else if (header_is(line, "Sec-Fetch-Site:", &v)) {
    hc->sec_fetch_site_hdr = v;
  } else if (header_is(line, "Authorization:", &v)) {
    hc->authorization_hdr = v;
  } else if (header_is(line, "Connection:", &v)) {
    if (strcasecmp(v, "keep-alive") == 0) hc->wants_keep_alive = 1;
  }
  return hc->oom ? -1 : 0;
}

// The header lines up to the empty one; an HTTP/1.1 request must name its
// host (in the URL or a Host header).
int parse_headers(httpd_conn* hc) {
  if (hc->with_headers) {
    char* line;
    while ((line = bufgets(hc)) != nullptr && line[0] != '\0')
      if (parse_header(hc, line) < 0) return -1;
  }
  if (hc->http11) {
    if (hc->url_host[0] == '\0' && hc->host_hdr[0] == '\0') return bad_request(hc);
    if (hc->wants_keep_alive) hc->linger_on_close = 1;
  }
  return 0;
}

// The name asked for, its links resolved, becomes the file below the
// document directory; what of it does not exist is the path info. A name
// that leads outside the tree is answered 403.
int resolve_file(httpd_conn* hc) {
  std::string checked, rest;
  if (!expand_symlinks(hc->server->cwd_fd, hc->req_name, checked, rest)) {
    httpd_send_err(hc, 500, err500title, "", err500form, hc->raw_url);
    return -1;
  }
  if (!set_str(&hc->path_info, &hc->path_info_cap, rest.c_str(), rest.size(), hc)) return -1;
  if (!rest.empty()) {
    size_t rl = strlen(hc->req_name);
    if (rl > rest.size() && strcmp(hc->req_name + rl - rest.size(), rest.c_str()) == 0)
      hc->req_name[rl - rest.size() - 1] = '\0';
  }
  if (!httpd_in_tree(hc->server, checked)) {
    httpd_syslog(LOG_NOTICE, "%.80s URL \"%.80s\" goes outside the web tree", hc->client_addr, hc->raw_url);
    httpd_send_err(hc, 403, err403title, "", kErr403Outside, hc->raw_url);
    return -1;
  }
  if (!set_str(&hc->file_name, &hc->file_name_cap, checked.c_str(), checked.size(), hc)) return -1;
  return 0;
}
}  // namespace

int httpd_parse_request(httpd_conn* hc) {
  hc->scan_pos = 0;
  char* method = nullptr;
  char* url = nullptr;
  if (parse_request_line(hc, &method, &url) < 0 || set_method(hc, method) < 0 || take_url(hc, url) < 0 ||
      parse_headers(hc) < 0)
    return -1;
  return resolve_file(hc);
}
