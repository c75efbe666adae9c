#include "HttpStart.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "HttpCache.h"
#include "HttpCgi.h"
#include "HttpListing.h"
#include "HttpLog.h"
#include "HttpMatch.h"
#include "HttpMime.h"
#include "HttpParse.h"
#include "HttpResponse.h"

namespace {
const char* const kIndexNames[] = {"index.html", "index.htm",   "index.xhtml",
                                   "index.xht",  "Default.htm", "index.cgi"};

const char* const kErr403NotReadable =
    "The requested URL '%.80s' resolves to a file that is not world-readable.\n";
const char* const kErr403Indexing =
    "The requested URL '%.80s' resolves to a directory that has indexing disabled.\n";
const char* const kErr403IndexNotReadable =
    "The requested URL '%.80s' resolves to an index file that is not world-readable.\n";
const char* const kErr403Executable =
    "The requested URL '%.80s' resolves to a file which is marked executable but is not a CGI file; "
    "retrieving it is forbidden.\n";
const char* const kErr403PathInfo =
    "The requested URL '%.80s' resolves to a file plus CGI-style pathinfo, but the file is not a valid CGI "
    "file.\n";
const char* const kErr403Outside =
    "The requested URL '%.80s' resolves to a file outside the permitted web server directory tree.\n";

bool set_file_name(httpd_conn* hc, const std::string& s) {
  if (!httpd_realloc_str(&hc->file_name, &hc->file_name_cap, s.size())) {
    hc->oom = 1;
    return false;
  }
  memcpy(hc->file_name, s.c_str(), s.size() + 1);
  return true;
}

const char* const kErr403Foreign =
    "The requested URL '%.80s' carries an action from a page of another host; it was not carried out.\n";
const char* const kErr400Action = "The action '%.80s' is not one this panel carries out.\n";

int err(httpd_conn* hc, int status, const char* title, const char* form, const char* arg) {
  httpd_send_err(hc, status, title, "", form, arg);
  return -1;
}

// The host named by an Origin or Referer value ("scheme://host[:port]..."),
// lower case; empty when it names none ("null", a relative reference).
std::string named_host(const char* value) {
  const char* p = strstr(value, "://");
  if (!p) return "";
  p += 3;
  const char* at = p + strcspn(p, "/?#");
  for (const char* q = p; q < at; ++q)
    if (*q == '@') p = q + 1;  // user information
  std::string host;
  if (*p == '[') {
    const char* close = static_cast<const char*>(memchr(p, ']', static_cast<size_t>(at - p)));
    if (!close) return "";
    host.assign(p + 1, close);
  } else {
    host.assign(p, p + strcspn(p, ":/?#"));
  }
  for (char& ch : host) ch = static_cast<char>(tolower(static_cast<unsigned char>(ch)));
  return host;
}

bool same_host(const std::string& a, const char* b) { return b && *b && strcasecmp(a.c_str(), b) == 0; }

// Whether a request names, in its Origin or Referer, a page of another host
// than the panel: the names the request itself gives the panel (its Host,
// an absolute URL's host) and the address it reached the panel on.
bool from_other_host(httpd_conn* hc) {
  char local[INET_ADDRSTRLEN] = "";
  struct sockaddr_in sa;
  socklen_t len = sizeof sa;
  if (getsockname(hc->sock, reinterpret_cast<struct sockaddr*>(&sa), &len) == 0)
    inet_ntop(AF_INET, &sa.sin_addr, local, sizeof local);
  for (const char* value : {hc->origin_hdr, hc->referer_hdr}) {
    if (!value || !*value) continue;
    const std::string host = named_host(value);
    if (host.empty()) return true;
    if (!same_host(host, hc->host_hdr) && !same_host(host, hc->url_host) && !same_host(host, local))
      return true;
  }
  return false;
}

// Carries out the request's action, when it has one and the answer is the
// document: only a GET with headers.
void carry_out_action(httpd_conn* hc, int action) {
  if (action <= 0 || hc->method != METHOD_GET || !hc->with_headers) return;
  hc->server->hook(0, hc->req_name, hc->query, nullptr, nullptr, 3);
}
}  // namespace

void figure_mime(httpd_conn* hc) {
  char enc[1000];
  hc->mime_type = figure_mime_name(hc->file_name, enc, sizeof enc);
  size_t n = strlen(enc);
  if (!httpd_realloc_str(&hc->content_encodings, &hc->content_encodings_cap, n)) {
    hc->oom = 1;
    return;
  }
  memcpy(hc->content_encodings, enc, n + 1);
}

int httpd_start_request(httpd_conn* hc, time_t now) {
  httpd_server* hs = hc->server;
  if (hc->method != METHOD_GET && hc->method != METHOD_HEAD && hc->method != METHOD_POST)
    return err(hc, 501, err501title, err501form, httpd_method_str(hc->method));

  bool is_virtual = false;
  int action = 0;
  if (hs->hook) {
    if (hc->query[0] != '\0') action = hs->hook(0, hc->req_name, hc->query, nullptr, nullptr, 4);
    if (action != 0 && from_other_host(hc)) {
      httpd_syslog(LOG_NOTICE, "%.80s URL \"%.80s\" action from another host refused", hc->client_addr,
                   hc->raw_url);
      return err(hc, 403, err403title, kErr403Foreign, hc->raw_url);
    }
    if (action < 0) return err(hc, 400, httpd_err400title, kErr400Action, hc->query);
    struct stat vsb;
    memset(&vsb, 0, sizeof vsb);
    const int kind2 = hs->hook(0, hc->req_name, const_cast<char*>(""), &vsb, nullptr, 2);
    if (kind2 < 0) return START_LATER;
    if (kind2 > 0) {
      is_virtual = true;
      hc->is_virtual = 1;
      hc->stat_buf = vsb;
      hc->key_ctime.tv_sec = vsb.st_ctime;
      hc->key_ctime.tv_nsec = 0;
      std::string name = hc->req_name;
      if (!set_file_name(hc, name)) return -1;
      hc->path_info[0] = '\0';
    }
  }
  if (!is_virtual) {
    if (fstatat(hs->cwd_fd, hc->file_name, &hc->stat_buf, 0) < 0)
      return err(hc, 500, err500title, err500form, hc->raw_url);
    hc->key_ctime = hc->stat_buf.st_ctim;
    // The response shows the access time as the file's time.
    hc->stat_buf.st_mtime = hc->stat_buf.st_atime;
    hc->stat_buf.st_ctime = hc->stat_buf.st_atime;
  }

  if (!(hc->stat_buf.st_mode & (S_IROTH | S_IXOTH))) {
    httpd_syslog(LOG_INFO, "%.80s URL \"%.80s\" resolves to a non world-readable file", hc->client_addr,
                 hc->raw_url);
    return err(hc, 403, err403title, kErr403NotReadable, hc->raw_url);
  }

  if (S_ISDIR(hc->stat_buf.st_mode)) {
    if (hc->path_info[0] != '\0') return err(hc, 404, err404title, err404form, hc->raw_url);
    size_t rl = strlen(hc->req_name);
    if (rl != 0 && strcmp(hc->req_name, ".") != 0 && hc->req_name[rl - 1] != '/') {
      // The location is built from the cleaned name, never from the URL as
      // received: "/\\host/../sub" would otherwise send a browser to another
      // host. The name is encoded, so no decoded byte can end the header.
      std::string location = "/" + httpd_url_encode(hc->req_name) + "/";
      if (hc->query[0] != '\0') location += std::string("?") + hc->query;
      std::string header = "Location: " + location + "\r\n";
      send_response(hc, 302, err302title, header.c_str(), err302form, location.c_str());
      return -1;
    }
    // Index files, in order.
    std::string dir = hc->file_name;
    if (dir == "." || dir == "./") dir.clear();
    if (!dir.empty() && dir.back() != '/') dir += '/';
    std::string found;
    struct stat isb;
    for (const char* idx : kIndexNames) {
      std::string cand = dir + idx;
      if (fstatat(hs->cwd_fd, cand.c_str(), &isb, 0) == 0) {
        found = cand;
        break;
      }
    }
    if (found.empty()) {
      if (!(hc->stat_buf.st_mode & S_IROTH)) {
        httpd_syslog(LOG_INFO, "%.80s URL \"%.80s\" tried to index a directory with indexing disabled",
                     hc->client_addr, hc->raw_url);
        return err(hc, 403, err403title, kErr403Indexing, hc->raw_url);
      }
      carry_out_action(hc, action);
      return ls(hc);
    }
    // The index file is checked like the request's own name.
    std::string checked, rest;
    if (!expand_symlinks(hs->cwd_fd, found.c_str(), checked, rest) || !rest.empty())
      return err(hc, 500, err500title, err500form, hc->raw_url);
    if (!httpd_in_tree(hs, checked)) {
      httpd_syslog(LOG_NOTICE, "%.80s URL \"%.80s\" goes outside the web tree", hc->client_addr, hc->raw_url);
      return err(hc, 403, err403title, kErr403Outside, hc->raw_url);
    }
    if (!set_file_name(hc, checked)) return -1;
    hc->stat_buf = isb;
    hc->key_ctime = isb.st_ctim;
    if (!(hc->stat_buf.st_mode & (S_IROTH | S_IXOTH))) {
      httpd_syslog(LOG_INFO, "%.80s URL \"%.80s\" resolves to a non-world-readable index file",
                   hc->client_addr, hc->raw_url);
      return err(hc, 403, err403title, kErr403IndexNotReadable, hc->raw_url);
    }
  }

  if (hs->cgi_pattern && (hc->stat_buf.st_mode & S_IXOTH) && match(hs->cgi_pattern, hc->file_name)) {
    carry_out_action(hc, action);
    return cgi(hc);
  }

  if (hc->stat_buf.st_mode & S_IXOTH) {
    httpd_syslog(LOG_NOTICE, "%.80s URL \"%.80s\" is executable but isn't CGI", hc->client_addr, hc->raw_url);
    return err(hc, 403, err403title, kErr403Executable, hc->raw_url);
  }
  if (hc->path_info[0] != '\0') {
    httpd_syslog(LOG_INFO, "%.80s URL \"%.80s\" has pathinfo but isn't CGI", hc->client_addr, hc->raw_url);
    return err(hc, 403, err403title, kErr403PathInfo, hc->raw_url);
  }
  // Only regular files are read: a pipe or a device would hold up the loop.
  if (!S_ISREG(hc->stat_buf.st_mode)) return err(hc, 403, err403title, kErr403NotReadable, hc->raw_url);

  if (hc->has_range && (hc->range_last == -1 || hc->range_last >= hc->stat_buf.st_size))
    hc->range_last = hc->stat_buf.st_size - 1;

  figure_mime(hc);
  if (hc->oom) return -1;

  if (hc->method == METHOD_HEAD) {
    send_mime(hc, 200, ok200title, hc->content_encodings, "", hc->mime_type, hc->stat_buf.st_size,
              hc->stat_buf.st_mtime);
    return 0;
  }
  void* handle = nullptr;
  hc->body_addr =
      mmc_map(hs->cwd_fd, hs->hook, hc->file_name, hc->mime_type, &hc->stat_buf, hc->key_ctime, now, &handle);
  hc->map_handle = handle;
  if (!hc->body_addr) return err(hc, 500, err500title, err500form, hc->raw_url);
  carry_out_action(hc, action);
  // Hook content may be shorter than the file on disk.
  if (hc->has_range && hc->range_last >= hc->stat_buf.st_size) hc->range_last = hc->stat_buf.st_size - 1;
  send_mime(hc, 200, ok200title, hc->content_encodings, "", hc->mime_type, hc->stat_buf.st_size, 0);
  return 0;
}
