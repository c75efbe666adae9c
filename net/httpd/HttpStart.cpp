#include "HttpStart.h"

#include <fcntl.h>
#include <sys/stat.h>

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

int err(httpd_conn* hc, int status, const char* title, const char* form, const char* arg) {
  httpd_send_err(hc, status, title, "", form, arg);
  return -1;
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
  if (hs->hook) {
    if (hc->query[0] != '\0') hs->hook(0, hc->req_name, hc->query, nullptr, nullptr, 3);
    struct stat vsb;
    memset(&vsb, 0, sizeof vsb);
    if (hs->hook(0, hc->req_name, const_cast<char*>(""), &vsb, nullptr, 2) > 0) {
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

  if (hs->cgi_pattern && (hc->stat_buf.st_mode & S_IXOTH) && match(hs->cgi_pattern, hc->file_name))
    return cgi(hc);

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
  // Hook content may be shorter than the file on disk.
  if (hc->has_range && hc->range_last >= hc->stat_buf.st_size) hc->range_last = hc->stat_buf.st_size - 1;
  send_mime(hc, 200, ok200title, hc->content_encodings, "", hc->mime_type, hc->stat_buf.st_size, 0);
  return 0;
}
