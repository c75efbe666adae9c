/*
 * Answers a request for a directory with an HTML page of its entries. ls opens the directory and
 * settles errors, HEAD and the process limit in the parent, where an error answer can still be
 * prepared, and only then forks. The child sends the response header, then httpd_write_listing
 * prints the page through stdio on the same socket, while the parent records the child and returns
 * at once. The limit and its counter are the ones CGI programs use.
 */
#include "HttpListing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "HttpCgi.h"
#include "HttpLog.h"
#include "HttpParse.h"
#include "HttpResponse.h"
#include "HttpTimers.h"

namespace {
std::string html(const std::string& s, size_t max) {
  // Six output bytes per input byte plus the NUL; max can only lower that bound.
  std::vector<char> buf(s.size() * 6 + 1);
  httpd_html_escape(s.c_str(), buf.data(), std::min(buf.size(), max));
  return buf.data();
}

char type_letter(mode_t m) {
  if (S_ISDIR(m)) return 'd';
  if (S_ISLNK(m)) return 'l';
  if (S_ISREG(m)) return '-';
  if (S_ISBLK(m)) return 'b';
  if (S_ISCHR(m)) return 'c';
  if (S_ISFIFO(m)) return 'p';
  if (S_ISSOCK(m)) return 's';
  return '?';
}
}  // namespace

// Leaves both dir_fd and fp open for the caller to close.
void httpd_write_listing(httpd_conn* hc, int dir_fd, FILE* fp, time_t now) {
  // At most 80 characters of the URL, made harmless.
  std::string title = html(std::string(hc->raw_url).substr(0, 80), 80 * 6 + 1);
  fprintf(
      fp,
      "<HTML>\n<HEAD><TITLE>Index of %s</TITLE></HEAD>\n<BODY BGCOLOR=\"#99cc99\" TEXT=\"#000000\" "
      "LINK=\"#2020ff\" VLINK=\"#4040cc\">\n<H2>Index of %s</H2>\n<PRE>\nmode  links  bytes  last-changed  "
      "name\n<HR>",
      title.c_str(), title.c_str());
  std::vector<std::string> names;
  // closedir also closes the descriptor given to fdopendir, so a duplicate is used and dir_fd
  // stays valid for the calls on each entry below.
  int dfd = dup(dir_fd);
  DIR* dirp = dfd >= 0 ? fdopendir(dfd) : nullptr;
  // When the directory cannot be read the page still goes out, with no entries.
  if (!dirp) {
    if (dfd >= 0) close(dfd);
  } else {
    struct dirent* de;
    while ((de = readdir(dirp)) != nullptr) names.emplace_back(de->d_name);
    closedir(dirp);
  }
  // Byte order, whatever the locale: "Z" comes before "a".
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return strcmp(a.c_str(), b.c_str()) < 0; });
  // In the root the name is ".", which would give links such as "/.a.txt". Elsewhere the entry is
  // appended directly, so req_name has to end in "/".
  std::string base = strcmp(hc->req_name, ".") == 0 ? std::string() : std::string(hc->req_name);
  for (const std::string& name : names) {
    struct stat sb, lsb;
    // lsb describes the entry itself, sb what a link leads to. An entry that vanished since it was
    // read, or a link whose target is missing, is left out.
    if (fstatat(dir_fd, name.c_str(), &lsb, AT_SYMLINK_NOFOLLOW) < 0) continue;
    if (fstatat(dir_fd, name.c_str(), &sb, 0) < 0) continue;
    std::string encoded = httpd_url_encode(base + name);
    char modestr[8];
    modestr[0] = type_letter(lsb.st_mode);
    // Only the permissions for others are shown.
    modestr[1] = (lsb.st_mode & S_IROTH) ? 'r' : '-';
    modestr[2] = (lsb.st_mode & S_IWOTH) ? 'w' : '-';
    modestr[3] = (lsb.st_mode & S_IXOTH) ? 'x' : '-';
    modestr[4] = '\0';
    std::string linkprefix, linktext;
    if (S_ISLNK(lsb.st_mode)) {
      char lnk[4097];
      // readlinkat writes no NUL, so one byte is held back for it.
      ssize_t n = readlinkat(dir_fd, name.c_str(), lnk, sizeof lnk - 1);
      if (n >= 0) {
        lnk[n] = '\0';
        linkprefix = " -&gt; ";
        linktext = html(lnk, sizeof lnk * 6);
      }
    }
    // The ctime form cut to month, day and either the time or the year.
    char timestr[48];
    struct tm tm;
    time_t mt = lsb.st_mtime;
    localtime_r(&mt, &tm);
    static const char* const mon[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // 15724800 seconds are 182 days; newer files, and those dated in the future, show the time,
    // older ones the year.
    if (now - mt <= 15724800)
      snprintf(timestr, sizeof timestr, "%s %2d %02d:%02d", mon[tm.tm_mon % 12], tm.tm_mday, tm.tm_hour,
               tm.tm_min);
    else
      snprintf(timestr, sizeof timestr, "%s %2d  %4d", mon[tm.tm_mon % 12], tm.tm_mday, tm.tm_year + 1900);
    // The mark follows the target, so a link to a directory shows "l" in the mode column but "/"
    // after it.
    const char* fileclass = "";
    if (S_ISDIR(sb.st_mode))
      fileclass = "/";
    else if (S_ISSOCK(sb.st_mode))
      fileclass = "=";
    else if (S_ISLNK(sb.st_mode))
      fileclass = "@";
    else if (sb.st_mode & S_IXOTH)
      fileclass = "*";
    fprintf(fp, "%s %3ld  %10lld  %s  <A HREF=\"/%.500s%s\">%s</A>%s%s%s\n", modestr,
            static_cast<long>(lsb.st_nlink), static_cast<long long>(lsb.st_size), timestr, encoded.c_str(),
            S_ISDIR(sb.st_mode) ? "/" : "", html(name.substr(0, 80), 80 * 6 + 1).c_str(), linkprefix.c_str(),
            linktext.c_str(), fileclass);
  }
  fprintf(fp, "</PRE></BODY>\n</HTML>\n");
}

int ls(httpd_conn* hc) {
  httpd_server* hs = hc->server;
  int dir_fd = openat(hs->cwd_fd, hc->file_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) {
    httpd_syslog(LOG_ERR, "opendir %.80s - %m", hc->file_name);
    httpd_send_err(hc, 404, err404title, "", err404form, hc->raw_url);
    return -1;
  }
  if (hc->method == METHOD_HEAD) {
    close(dir_fd);
    send_mime(hc, 200, ok200title, "", "", "text/html; charset=%s", static_cast<off_t>(-1),
              hc->stat_buf.st_mtime);
    return 0;
  }
  if (hc->method != METHOD_GET) {
    close(dir_fd);
    httpd_send_err(hc, 501, err501title, "", err501form, httpd_method_str(hc->method));
    return -1;
  }
  // A limit of 0 means no limit.
  if (hs->cgi_limit != 0 && hs->cgi_count >= hs->cgi_limit) {
    close(dir_fd);
    httpd_send_err(hc, 503, httpd_err503title, "", httpd_err503form, hc->raw_url);
    return -1;
  }
  ++hs->cgi_count;
  time_t now = httpd_wall_now();
  pid_t pid = fork();
  if (pid < 0) {
    close(dir_fd);
    httpd_syslog(LOG_ERR, "fork - %m");
    httpd_send_err(hc, 500, err500title, "", err500form, hc->raw_url);
    return -1;
  }
  if (pid == 0) {
    // The child keeps only the socket and the directory.
    int keep[2] = {hc->sock, dir_fd};
    httpd_child_keep_fds(keep, 2);
    // The descriptors are read back from keep, since their numbers may have changed.
    hc->sock = keep[0];
    dir_fd = keep[1];
    send_mime(hc, 200, ok200title, "", "", "text/html; charset=%s", static_cast<off_t>(-1),
              hc->stat_buf.st_mtime);
    httpd_write_response(hc);
    // A listing must not compete with the GUI.
    errno = 0;
    (void)!nice(10);
    FILE* fp = fdopen(hc->sock, "w");
    if (!fp) {
      httpd_syslog(LOG_ERR, "fdopen - %m");
      httpd_send_err(hc, 500, err500title, "", err500form, hc->raw_url);
      httpd_write_response(hc);
      _exit(1);
    }
    httpd_write_listing(hc, dir_fd, fp, now);
    // Flushes the page; _exit does not flush stdio.
    fclose(fp);
    _exit(0);
  }
  close(dir_fd);
  httpd_syslog(LOG_INFO, "spawned indexing process %d for directory '%.200s'", static_cast<int>(pid),
               hc->file_name);
  httpd_watch_child(pid);
  hc->status = 200;
  // The parent does not see how much the child writes, so this is a fixed figure.
  hc->body_sent = 25000;
  hc->linger_on_close = 0;
  hc->child_owns = 1;
  return 0;
}
