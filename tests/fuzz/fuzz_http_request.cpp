// Feeds arbitrary bytes through the HTTP server's request reader and parser
// and the start of the answer, as the connection loop does: the bytes arrive
// in pieces (the first input byte picks the piece size), the buffer grows
// up to its limit, and a complete request is parsed, resolved below a small
// document directory and answered. The directory holds no program and no
// directory without an index file, so no child process is ever started.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "FuzzSeeds.h"
#include "HttpCache.h"
#include "HttpConn.h"
#include "HttpLog.h"
#include "HttpParse.h"
#include "HttpStart.h"

#ifdef VANTOR_FUZZ_SEEDS
int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const char* seeds[] = {
      "\x10GET / HTTP/1.0\r\n\r\n",
      "\x01GET /index.html HTTP/1.1\r\nHost: a\r\nRange: bytes=1-3\r\nIf-Range: Sun, 06 Nov 1994 08:49:37 "
      "GMT\r\n\r\n",
      "\x05HEAD /sub/../sub/ HTTP/1.0\r\nAccept: a\r\nAccept: b\r\nConnection: keep-alive\r\n\r\n",
      "\x20POST /a.txt?x+y HTTP/1.0\r\nContent-Length: 3\r\nIf-Modified-Since: Sunday, 06-Nov-94 08:49:37 "
      "GMT\r\n\r\nabc",
      "\x03GET http://h/%2e%2e/link HTTP/1.1\r\n\r\n",
      "\x07GET /loop_a\n",
  };
  return bWriteFuzzSeeds(argv[1], seeds) ? 0 : 1;
}
#else
namespace {
void Discard(int, const char*) {}

struct Fixture {
  httpd_server hs;
  httpd_conn hc;
  std::string root;
  Fixture() {
    httpd_set_log_sink(Discard);
    char tmpl[] = "/tmp/vantor-fuzz-http-XXXXXX";
    root = std::string(mkdtemp(tmpl)) + "/";
    mkdir((root + "sub").c_str(), 0755);
    Write("index.html", "<html>index</html>");
    Write("sub/index.html", "sub index");
    Write("a.txt", "some text");
    Write("empty.gz", "");
    symlink("loop_b", (root + "loop_a").c_str());
    symlink("loop_a", (root + "loop_b").c_str());
    symlink("/etc/passwd", (root + "link").c_str());
    symlink("a.txt", (root + "rel").c_str());
    memset(&hs, 0, sizeof hs);
    hs.cwd = const_cast<char*>(root.c_str());
    hs.cwd_len = root.size();
    hs.cwd_fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    hs.charset = "iso-8859-1";
    hs.cgi_pattern = const_cast<char*>("*.cgi");
    hs.listen4_fd = hs.listen6_fd = -1;
    memset(&hc, 0, sizeof hc);
  }
  ~Fixture() {
    close(hs.cwd_fd);
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  void Write(const char* rel, const char* text) {
    FILE* f = fopen((root + rel).c_str(), "wb");
    if (f) {
      fputs(text, f);
      fclose(f);
    }
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fixture fx;
  if (size == 0) return 0;
  size_t piece = static_cast<size_t>(data[0]) + 1;
  ++data;
  --size;
  httpd_conn* hc = &fx.hc;
  if (!httpd_init_conn(&fx.hs, hc, -1)) return 0;
  size_t pos = 0;
  int verdict = GR_NO_REQUEST;
  while (pos < size && verdict == GR_NO_REQUEST) {
    if (hc->in_len >= hc->in_capacity) {
      if (hc->in_capacity > 5000) break;
      if (!httpd_realloc_str(&hc->in_buf, &hc->in_capacity, hc->in_capacity + 1000)) break;
    }
    size_t n = size - pos;
    if (n > piece) n = piece;
    if (n > hc->in_capacity - hc->in_len) n = hc->in_capacity - hc->in_len;
    memcpy(hc->in_buf + hc->in_len, data + pos, n);
    hc->in_len += n;
    hc->in_buf[hc->in_len] = '\0';
    pos += n;
    verdict = httpd_got_request(hc);
  }
  if (verdict == GR_GOT_REQUEST && httpd_parse_request(hc) == 0 && httpd_start_request(hc, 1000) == 0) {
    if (hc->body_addr) {
      // The range the connection loop would send must lie in the content.
      if (hc->has_range && (hc->range_first < 0 || hc->range_last >= hc->stat_buf.st_size)) abort();
      mmc_unmap(hc->map_handle, 1000);
      hc->body_addr = nullptr;
    }
  }
  if (hc->out_len > hc->out_buf_cap) abort();
  return 0;
}
#endif
