#include "HttpStart.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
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
#include "LNetServices.h"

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
    "The requested URL '%.80s' carries an action that does not come from the panel's own pages; it was not "
    "carried out.\n";
const char* const kErr400Action = "The action '%.80s' is not one this panel carries out.\n";

int err(httpd_conn* hc, int status, const char* title, const char* form, const char* arg) {
  httpd_send_err(hc, status, title, "", form, arg);
  return -1;
}

// The parts of an Origin or Referer value ("scheme://host[:port]..."),
// scheme and host in lower case, the port the scheme's own when none is
// given; false when it names no origin ("null", a relative reference).
struct named_origin {
  std::string scheme;
  std::string host;
  long port = 0;
};

std::string lower(std::string s) {
  for (char& ch : s) ch = static_cast<char>(tolower(static_cast<unsigned char>(ch)));
  return s;
}

bool parse_origin(const char* value, named_origin& o) {
  const char* p = strstr(value, "://");
  if (!p || p == value) return false;
  o.scheme = lower(std::string(value, p));
  p += 3;
  const char* at = p + strcspn(p, "/?#");
  for (const char* q = p; q < at; ++q)
    if (*q == '@') p = q + 1;  // user information
  const char* port = nullptr;
  if (*p == '[') {
    const char* close = static_cast<const char*>(memchr(p, ']', static_cast<size_t>(at - p)));
    if (!close) return false;
    o.host.assign(p + 1, close);
    if (close + 1 < at) {
      if (close[1] != ':') return false;
      port = close + 2;
    }
  } else {
    const char* colon = static_cast<const char*>(memchr(p, ':', static_cast<size_t>(at - p)));
    o.host.assign(p, colon ? colon : at);
    if (colon) port = colon + 1;
  }
  o.host = lower(o.host);
  if (o.host.empty()) return false;
  o.port = o.scheme == "https" ? 443 : 80;
  if (port && port < at) {
    long n = 0;
    for (const char* q = port; q < at; ++q) {
      if (!isdigit(static_cast<unsigned char>(*q)) || n > 65535) return false;
      n = n * 10 + (*q - '0');
    }
    o.port = n;
  }
  return true;
}

// The address and port the connection reached.
bool local_end(const httpd_conn* hc, std::string& addr, long& port) {
  struct sockaddr_in sa;
  socklen_t len = sizeof sa;
  char text[INET_ADDRSTRLEN] = "";
  if (getsockname(hc->sock, reinterpret_cast<struct sockaddr*>(&sa), &len) != 0 || sa.sin_family != AF_INET ||
      !inet_ntop(AF_INET, &sa.sin_addr, text, sizeof text))
    return false;
  addr = text;
  port = ntohs(sa.sin_port);
  return true;
}

// Whether a host name (no port) names this panel: the address the
// connection reached, another address of its interfaces, its host name or
// localhost. A name that only resolves to the panel (a rebinding name) does
// not.
bool names_panel(const httpd_conn* hc, std::string name, const std::string& local) {
  name = lower(name);
  if (name.empty()) return false;
  if (name == local || name == "localhost") return true;
  const char* own = hc->server->server_hostname;
  if (own && strcasecmp(name.c_str(), own) == 0) return true;
  // The name the panel gave itself since the kernel's was read.
  const std::string given = strGivenHostName();
  if (!given.empty() && strcasecmp(name.c_str(), given.c_str()) == 0) return true;
  struct in_addr a;
  if (inet_pton(AF_INET, name.c_str(), &a) != 1) return false;
  struct ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool found = false;
  for (struct ifaddrs* i = list; i && !found; i = i->ifa_next)
    if (i->ifa_addr && i->ifa_addr->sa_family == AF_INET)
      found = reinterpret_cast<struct sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr == a.s_addr;
  freeifaddrs(list);
  return found;
}

// Why a request's action may not be carried out, or null when it may: the
// action must come from the panel's own pages or from a client that is no
// browser. A browser tells where a request comes from in Sec-Fetch-Site
// (only "same-origin" and a user's own "none" pass); its Origin and Referer
// must name the panel's own origin, scheme, host and port, as the
// connection reached it; and the name the request gives the panel (its
// Host, an absolute URL's host) must be one of the panel's own, so that a
// page on a name that resolves to the panel acts no more than another site.
// A client that sends none of these headers (a script, a home automation)
// is taken as no browser.
const char* action_refusal(const httpd_conn* hc) {
  std::string local;
  long port = 0;
  if (!local_end(hc, local, port)) return "its connection has no local address";
  const char* site = hc->sec_fetch_site_hdr;
  if (site[0] != '\0' && strcasecmp(site, "same-origin") != 0 && strcasecmp(site, "none") != 0)
    return "it comes from another site";
  for (const char* host : {static_cast<const char*>(hc->url_host), hc->host_hdr}) {
    if (host[0] == '\0') continue;
    const std::string name(host, strcspn(host, ":"));
    if (!names_panel(hc, name, local)) return "it names the panel by another host name";
  }
  for (const char* value : {hc->origin_hdr, hc->referer_hdr}) {
    if (value[0] == '\0') continue;
    named_origin o;
    if (!parse_origin(value, o) || o.scheme != "http" || o.port != port || !names_panel(hc, o.host, local))
      return "its page is not one of the panel's own";
  }
  return nullptr;
}

// Carries out the request's action, when it has one and the answer is the
// document: only a GET with headers.
void carry_out_action(httpd_conn* hc, int action) {
  if (action <= 0 || hc->method != METHOD_GET || !hc->with_headers) return;
  hc->server->hook(0, hc->req_name, hc->query, nullptr, nullptr, HTTP_HOOK_ACTION);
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
    if (hc->query[0] != '\0')
      action = hs->hook(0, hc->req_name, hc->query, nullptr, nullptr, HTTP_HOOK_IS_ACTION);
    if (action != 0) {
      if (const char* why = action_refusal(hc)) {
        httpd_syslog(LOG_NOTICE, "%.80s URL \"%.80s\" action refused: %s", hc->client_addr, hc->raw_url, why);
        return err(hc, 403, err403title, kErr403Foreign, hc->raw_url);
      }
    }
    if (action < 0) return err(hc, 400, httpd_err400title, kErr400Action, hc->query);
    struct stat vsb;
    memset(&vsb, 0, sizeof vsb);
    const int kind2 = hs->hook(0, hc->req_name, const_cast<char*>(""), &vsb, nullptr, HTTP_HOOK_STAT);
    if (kind2 == HTTP_HOOK_NOT_MADE) return err(hc, 500, err500title, err500form, hc->raw_url);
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
