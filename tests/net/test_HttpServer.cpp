// The server end to end: real clients (curl, or a socket) on loopback, the
// real poll pass, the document directory built by each test.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "HttpCache.h"
#include "HttpTestServer.h"
#include "HttpWatch.h"
#include "LHost.h"
#include "LHostTest.h"
#include "LNetServices.h"

namespace {
std::string Bytes(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 26) % 26);
  return s;
}

// Whether text has the shape: "d" a digit, "A" an upper-case letter, "a" a
// lower-case letter, " " a space or digit, anything else itself.
bool Shaped(const std::string& text, const std::string& shape) {
  if (text.size() != shape.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    bool ok = shape[i] == 'd'   ? isdigit(c)
              : shape[i] == 'A' ? isupper(c)
              : shape[i] == 'a' ? islower(c)
              : shape[i] == ' ' ? (c == ' ' || isdigit(c))
                                : c == static_cast<unsigned char>(shape[i]);
    if (!ok) return false;
  }
  return true;
}

bool DateShaped(const std::string& d) {
  static const char* const days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  static const char* const mons[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  if (!Shaped(d, "Aaa, dd Aaa dddd dd:dd:dd GMT")) return false;
  bool day = false, mon = false;
  for (const char* n : days) day = day || d.compare(0, 3, n) == 0;
  for (const char* n : mons) mon = mon || d.compare(8, 3, n) == 0;
  return day && mon;
}

std::string LineWith(const std::string& text, const std::string& part) {
  size_t at = text.find(part);
  if (at == std::string::npos) return "";
  size_t start = text.rfind('\n', at);
  start = start == std::string::npos ? 0 : start + 1;
  return text.substr(start, text.find('\n', at) - start);
}

// Reads from a client socket with a small window, passing the server and
// moving its clock a loop turn on each step, until the connection ends.
std::string SlowRead(int fd, size_t chunk, int maxPasses = 200000) {
  std::string got;
  std::vector<char> buf(chunk);
  for (int i = 0; i < maxPasses; ++i) {
    HttpTestServer::Pass();
    hosttest::AdvanceMs(20);
    ssize_t r = recv(fd, buf.data(), chunk, MSG_DONTWAIT);
    if (r == 0) return got;
    if (r > 0) got.append(buf.data(), static_cast<size_t>(r));
  }
  ADD_FAILURE() << "download did not end";
  return got;
}

class HttpServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hosttest::Reset();
    srv.Write("index.html", "<html>the index</html>\n");
    srv.Write("hello.txt", Bytes(100));
    srv.Write("a.tar.gz", "not really gzip");
    srv.Write("secret.txt", "secret", 0600);
    srv.Write("prog", "#!/bin/sh\necho hi\n", 0755);
    srv.Mkdir("sub");
    srv.Write("sub/a.txt", "in sub");
    srv.Write("empty.txt", "");
    ASSERT_TRUE(srv.Start());
  }
  HttpTestServer srv;
};

TEST_F(HttpServerTest, AnswersRequestsWithStatusHeadersAndBody) {
  struct Case {
    std::string path;
    int status;
    std::string header, value, body;
  } cases[] = {
      {"/", 200, "Content-Type", "text/html; charset=iso-8859-1", "the index"},
      {"/hello.txt", 200, "Content-Length", "100", Bytes(100)},
      {"/a.tar.gz", 200, "Content-Encoding", "gzip", "not really"},
      {"/sub", 302, "Location", "/sub/", "The actual URL is '/sub/'."},
      {"/sub?x=1", 302, "Location", "/sub/?x=1", ""},
      {"/secret.txt", 403, "Cache-Control", "no-cache,no-store", "not world-readable"},
      {"/prog", 403, "", "", "marked executable but is not a CGI file"},
      {"/index.html/extra", 403, "", "", "pathinfo"},
      {"/missing.html", 404, "Content-Type", "text/html; charset=iso-8859-1", "<H2>404 Not Found</H2>"},
      {"/empty.txt", 200, "Content-Length", "0", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    HttpReply r = srv.Curl({}, c.path);
    EXPECT_EQ(c.status, r.status);
    EXPECT_EQ(0u, r.head.find("HTTP/1.1 ")) << r.head;  // curl asks HTTP/1.1
    if (!c.header.empty()) {
      EXPECT_EQ(c.value, r.Header(c.header));
    }
    EXPECT_NE(std::string::npos, r.body.find(c.body)) << r.body;
    EXPECT_EQ("close", r.Header("Connection"));
    EXPECT_EQ("vhttpd", r.Header("Server"));
    if (c.status >= 400 || c.status == 302) {
      EXPECT_FALSE(r.HasHeader("Content-Length"));
    }
    EXPECT_FALSE(r.HasHeader("Last-Modified"));
  }
}

TEST_F(HttpServerTest, DirectoryRedirectPointsIntoThisServer) {
  srv.Mkdir("a dir");
  srv.Mkdir("x\r\nSet-Cookie: a");
  struct {
    const char* url;
    const char* location;
  } cases[] = {
      // A browser reads "/\\host" as "//host": the URL as received must not
      // reach the Location.
      {"/\\evil.example/../sub", "/sub/"},
      {"/\\evil.example/../sub?q=1", "/sub/?q=1"},
      {"/./sub", "/sub/"},
      {"/sub/./../sub", "/sub/"},
      {"/a%20dir", "/a%20dir/"},
      {"/x%0d%0aSet-Cookie:%20a", "/x%0d%0aSet-Cookie%3a%20a/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    HttpReply r = srv.Raw(std::string("GET ") + c.url + " HTTP/1.0\r\n\r\n");
    EXPECT_EQ(302, r.status);
    EXPECT_EQ(c.location, r.Header("Location"));
    EXPECT_FALSE(r.HasHeader("Set-Cookie")) << r.head;
    EXPECT_NE(std::string::npos, r.body.find(std::string("The actual URL is '") + c.location + "'"));
  }
}

TEST_F(HttpServerTest, NulByteInTheRequestLineIsABadRequest) {
  using namespace std::string_literals;
  const std::string requests[] = {
      "GET /hello.txt\0 HTTP/1.0\r\n\r\n"s,
      "GET /a\0b HTTP/1.0\r\n\r\n"s,
      "GET /hello.txt HTTP/1.0\0\r\n\r\n"s,
      "GET\0 / HTTP/1.0\r\n\r\n"s,
  };
  for (const std::string& req : requests) {
    SCOPED_TRACE(req.substr(0, req.find('\r')).replace(req.find('\0'), 1, "<NUL>"));
    HttpReply r = srv.Raw(req);
    EXPECT_EQ(0u, r.raw.find("HTTP/1.0 400 Bad Request\r\n")) << r.raw;
    EXPECT_EQ(std::string::npos, r.raw.find(Bytes(100)));
  }
}

TEST_F(HttpServerTest, HeaderBytesOfGetAndHead) {
  HttpReply get = srv.Raw("GET /hello.txt HTTP/1.0\r\n\r\n");
  std::string head = get.head;
  size_t date = head.find("Date: ");
  ASSERT_NE(std::string::npos, date);
  head.replace(date + 6, head.find('\r', date) - date - 6, "*");
  EXPECT_EQ(
      "HTTP/1.0 200 OK\r\nServer: vhttpd\r\nContent-Type: text/plain; charset=iso-8859-1\r\nDate: *\r\n"
      "Accept-Ranges: bytes\r\nConnection: close\r\nContent-Length: 100\r\n",
      head);
  EXPECT_EQ(Bytes(100), get.body);
  // A date in the fixed English form.
  EXPECT_TRUE(DateShaped(get.Header("Date"))) << get.Header("Date");

  HttpReply head_r = srv.Raw("HEAD /hello.txt HTTP/1.0\r\n\r\n");
  EXPECT_EQ(200, head_r.status);
  EXPECT_TRUE(head_r.HasHeader("Last-Modified"));
  EXPECT_EQ("100", head_r.Header("Content-Length"));
  EXPECT_EQ("", head_r.body);

  // The status line names HTTP/1.1 only for an HTTP/1.1 request, never the
  // client's own text.
  struct {
    const char* request;
    const char* line;
  } protos[] = {
      {"GET /hello.txt http/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 200 OK\r\n"},
      {"GET /hello.txt HTTP/1.0\r\n\r\n", "HTTP/1.0 200 OK\r\n"},
      {"GET /hello.txt FOO/1.0\r\nHost: x\r\n\r\n", "HTTP/1.0 200 OK\r\n"},
      {"\r\nGET / HTTP/1.0\r\n\r\n", "HTTP/1.0 400 Bad Request\r\n"},
      {"GET / HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request\r\n"},
      {"DELETE / HTTP/1.0\r\n\r\n", "HTTP/1.0 501 Not Implemented\r\n"},
  };
  for (const auto& p : protos) {
    SCOPED_TRACE(p.request);
    HttpReply r = srv.Raw(p.request);
    EXPECT_EQ(0u, r.raw.find(p.line)) << r.raw;
  }
  EXPECT_NE(std::string::npos, srv.Raw("DELETE / HTTP/1.0\r\n\r\n").body.find("'DELETE' is not implemented"));
}

TEST_F(HttpServerTest, SingleByteRanges) {
  struct Case {
    std::string range;
    std::string if_range;
    int status;
    std::string content_range;
    std::string body;
  } cases[] = {
      {"bytes=0-99", "", 200, "", Bytes(100)},
      {"bytes=10-19", "", 206, "bytes 10-19/100", Bytes(100).substr(10, 10)},
      {"bytes=10-", "", 206, "bytes 10-99/100", Bytes(100).substr(10)},
      {"bytes=90-500", "", 206, "bytes 90-99/100", Bytes(100).substr(90)},
      {"bytes=150-160", "", 200, "", Bytes(100)},
      {"bytes=-10", "", 200, "", Bytes(100)},
      {"bytes=1-2,5-6", "", 200, "", Bytes(100)},
      {"bytes=10-19", "Sun, 06 Nov 1994 08:49:37 GMT", 200, "", Bytes(100)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range + " " + c.if_range);
    std::vector<std::string> opts = {"-H", "Range: " + c.range};
    if (!c.if_range.empty()) opts.insert(opts.end(), {"-H", "If-Range: " + c.if_range});
    HttpReply r = srv.Curl(opts, "/hello.txt");
    EXPECT_EQ(c.status, r.status);
    EXPECT_EQ(c.content_range, r.Header("Content-Range"));
    EXPECT_EQ(std::to_string(c.body.size()), r.Header("Content-Length"));
    EXPECT_EQ(c.body, r.body);
  }
}

TEST_F(HttpServerTest, IndexFilesInOrderThenListing) {
  srv.Mkdir("d");
  srv.Write("d/Default.htm", "default page");
  EXPECT_EQ("default page", srv.Curl({}, "/d/").body);
  srv.Write("d/index.htm", "htm page");
  EXPECT_EQ("htm page", srv.Curl({}, "/d/").body);
  HttpReply head = srv.Raw("HEAD /d/ HTTP/1.0\r\n\r\n");
  EXPECT_EQ("8", head.Header("Content-Length"));
  srv.Mkdir("e");
  srv.Write("e/file.txt", "x");
  HttpReply list = srv.Curl({}, "/e/");
  EXPECT_EQ(200, list.status);
  EXPECT_NE(std::string::npos, list.body.find("Index of /e/")) << list.body;
}

TEST_F(HttpServerTest, DirectoryListing) {
  srv.Mkdir("list");
  srv.Write("list/a b.txt", "ab");
  srv.Mkdir("list/sub");
  srv.Write("list/run.sh", "#!/bin/sh\n", 0755);
  srv.Write("list/x<y>.txt", "markup");
  srv.Symlink("a b.txt", "list/l");
  std::string old = srv.Write("list/old.txt", "old");
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = HostWallNow() - 400L * 86400;
  times[0].tv_nsec = times[1].tv_nsec = 0;
  utimensat(AT_FDCWD, old.c_str(), times, 0);

  HttpReply r = srv.Curl({}, "/list/");
  ASSERT_EQ(200, r.status);
  EXPECT_FALSE(r.HasHeader("Content-Length"));
  const std::string& b = r.body;
  EXPECT_NE(std::string::npos, b.find("<TITLE>Index of /list/</TITLE>"));
  EXPECT_NE(std::string::npos, b.find("mode  links  bytes  last-changed  name"));
  EXPECT_NE(std::string::npos, b.find("HREF=\"/list/a%20b.txt\">a b.txt</A>"));
  EXPECT_NE(std::string::npos, b.find("HREF=\"/list/sub/\">sub</A>/\n"));
  EXPECT_NE(std::string::npos, b.find("HREF=\"/list/run.sh\">run.sh</A>*\n"));
  EXPECT_NE(std::string::npos, b.find("HREF=\"/list/x%3cy%3e.txt\">x&lt;y&gt;.txt</A>"));
  EXPECT_NE(std::string::npos, b.find("HREF=\"/list/l\">l</A> -&gt; a b.txt\n"));
  EXPECT_EQ(std::string::npos, b.find("<y>"));
  // An old file shows its year, a new one its time.
  std::string old_line = LineWith(b, "HREF=\"/list/old.txt\"");
  EXPECT_TRUE(Shaped(old_line.substr(old_line.find("  <A") - 12, 12), "Aaa dd  dddd")) << old_line;
  std::string new_line = LineWith(b, "HREF=\"/list/run.sh\"");
  EXPECT_TRUE(Shaped(new_line.substr(new_line.find("  <A") - 12, 12), "Aaa dd dd:dd")) << new_line;
  // ".", ".." and every name, in byte order.
  EXPECT_LT(b.find(">.</A>"), b.find(">..</A>"));
  EXPECT_LT(b.find(">a b.txt</A>"), b.find(">l</A>"));

  EXPECT_EQ(501, srv.Curl({"-d", "x=1"}, "/list/").status);
  HttpReply head = srv.Curl({"-I"}, "/list/");
  EXPECT_EQ(200, head.status);
  EXPECT_TRUE(head.HasHeader("Last-Modified"));
  EXPECT_EQ("", head.body);

  srv.Mkdir("<b>");
  HttpReply m = srv.Raw("GET /<b>/ HTTP/1.0\r\n\r\n");
  EXPECT_NE(std::string::npos, m.body.find("<TITLE>Index of /&lt;b&gt;/</TITLE>")) << m.body;
  EXPECT_NE(std::string::npos, m.body.find("<H2>Index of /&lt;b&gt;/</H2>"));

  // Every listing process has been collected: none is left as a zombie.
  std::vector<int> pids;
  const std::string spawned = "spawned indexing process ";
  for (const std::string& l : HttpTestServer::Log()) {
    size_t at = l.find(spawned);
    if (at != std::string::npos) pids.push_back(atoi(l.c_str() + at + spawned.size()));
  }
  EXPECT_EQ(2u, pids.size());
  for (int i = 0; i < 2000; ++i) {
    HttpTestServer::Pass();
    bool any = false;
    for (int pid : pids) any = any || access(("/proc/" + std::to_string(pid)).c_str(), F_OK) == 0;
    if (!any) break;
    usleep(1000);
  }
  for (int pid : pids) {
    EXPECT_NE(0, access(("/proc/" + std::to_string(pid)).c_str(), F_OK)) << pid;
  }
}

TEST_F(HttpServerTest, ErrorPagesAndErrorFiles) {
  HttpReply r = srv.Raw("GET /<script>x</script> HTTP/1.0\r\n\r\n");
  EXPECT_EQ(404, r.status);
  EXPECT_NE(std::string::npos, r.body.find("&lt;script&gt;x&lt;/script&gt;"));
  EXPECT_EQ(std::string::npos, r.body.find("<script>"));
  EXPECT_NE(std::string::npos, r.body.find("BGCOLOR=\"#cc9999\""));
  EXPECT_EQ(std::string::npos, r.body.find("Padding"));
  HttpReply msie = srv.Raw("GET /nothing HTTP/1.0\r\nUser-Agent: Mozilla/4.0 (compatible; MSIE 6.0)\r\n\r\n");
  size_t pads = 0;
  for (size_t p = 0; (p = msie.body.find("Padding so that MSIE", p)) != std::string::npos; ++p) ++pads;
  EXPECT_EQ(6u, pads);

  srv.Mkdir("errors");
  srv.Write("errors/err404.html", "<p>our own 404</p>\n");
  HttpReply f = srv.Curl({}, "/gone");
  EXPECT_EQ(404, f.status);
  EXPECT_EQ(0u, f.body.find("<p>our own 404</p>\n<HR>\n<ADDRESS>")) << f.body;
}

TEST_F(HttpServerTest, Http09GetsTheBodyAlone) {
  EXPECT_EQ(Bytes(100), srv.Raw("GET /hello.txt\r\n").raw);
  HttpReply e = srv.Raw("GET /missing\n");
  EXPECT_EQ(0u, e.raw.find("<HTML>")) << e.raw;
  EXPECT_NE(std::string::npos, e.raw.find("404 Not Found"));
}

TEST_F(HttpServerTest, NothingOutsideTheDocumentDirectory) {
  srv.m_dir.Write("outside.txt", "OUTSIDE");
  srv.m_dir.Write("outdir/index.html", "OUTSIDE");
  std::string out = srv.m_dir.Path() + "outside.txt";
  srv.Symlink(out, "link_out");
  srv.Symlink(srv.Root() + "hello.txt", "link_in");
  srv.Symlink("../outside.txt", "rel_out");
  srv.Symlink("../../../../../../../etc/passwd", "rel_passwd");
  srv.Symlink(srv.m_dir.Path() + "outdir", "dir_out");
  srv.Mkdir("idx");
  srv.Symlink(out, "idx/index.html");
  srv.Symlink("loop_b", "loop_a");
  srv.Symlink("loop_a", "loop_b");
  for (int i = 0; i < 33; ++i) srv.Symlink("chain" + std::to_string(i + 1), "chain" + std::to_string(i));
  srv.Write("chain33", "end of chain");
  srv.Write("index.cgi.txt", "text");
  struct Case {
    std::string url;
    int status;
  } cases[] = {
      {"/../outside.txt", 404},
      {"/%2e%2e/outside.txt", 404},
      {"/%2E%2E%2Foutside.txt", 404},
      {"/sub/../../outside.txt", 404},
      {"/sub/%2e%2e/%2e%2e/outside.txt", 404},
      {"/..", 400},
      {"/%2e%2e", 400},
      {"/sub/..", 302},
      {"/sub/../", 200},
      {"/nosuch/..", 404},
      {"x", 400},
      {"/link_out", 403},
      {"/link_in", 200},
      {"/rel_out", 404},
      {"/rel_passwd", 404},
      {"/dir_out/", 403},
      {"/dir_out/index.html", 403},
      {"/idx/", 403},
      {"/hello.txt%00.cgi", 400},
      {"/hello.txt%00", 400},
      {"/hello.txt?a=%00", 400},
      {"/loop_a", 500},
      {"/chain0", 500},
      {"/chain1", 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    HttpReply r = srv.Raw("GET " + c.url + " HTTP/1.0\r\n\r\n");
    EXPECT_EQ(c.status, r.status);
    EXPECT_EQ(std::string::npos, r.raw.find("OUTSIDE"));
    EXPECT_EQ(std::string::npos, r.raw.find("root:"));
  }
  EXPECT_TRUE(HttpTestServer::LogHas("goes outside the web tree"));
}

TEST_F(HttpServerTest, RequestHeadLimit) {
  // The buffer grows to 8000 bytes; a head that fills it is refused.
  std::string req = "GET / HTTP/1.0\r\nX-Long: " + std::string(7950, 'a') + "\r\n\r\n";
  EXPECT_EQ(200, srv.Raw(req).status);
  HttpReply r = srv.Raw("GET / HTTP/1.0\r\nX-Long: " + std::string(8100, 'a'));
  EXPECT_EQ(400, r.status);
  // Far more than the server reads: the 400 still arrives whole, not as a
  // reset for the bytes left unread.
  HttpReply big = srv.Raw("GET / HTTP/1.0\r\nX-Long: " + std::string(60000, 'a'));
  EXPECT_EQ(400, big.status);
  EXPECT_NE(std::string::npos, big.body.find("</HTML>"));
  // A client that closes before a complete request.
  int fd = srv.Connect();
  send(fd, "GET / HT", 8, 0);
  shutdown(fd, SHUT_WR);
  EXPECT_EQ(0u, HttpTestServer::ReadAll(fd).find("HTTP/1.0 400 Bad Request\r\n"));
  close(fd);
}

// A connection must bring its request line within 10 s of the connect,
// whether it stays silent or trickles it: it holds its slot no longer. The
// time-out checks run every 5 s, so the answer comes 10 to 15 s in.
TEST_F(HttpServerTest, RequestLineIsDueTenSecondsAfterTheConnect) {
  const struct {
    const char* what;
    const char* sent;  // one byte a second
  } cases[] = {{"silent", ""}, {"trickling the request line", "GET /hello.txt HTTP/1.0\r\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int fd = srv.Connect();
    HttpTestServer::Pass();
    // Setting the panel's clock moves no time-out.
    hosttest::SetWallClock(HostWallNow() + 86400);
    std::string got;
    char buf[1000];
    int seconds = 0;
    for (; seconds < 20 && got.find("</HTML>") == std::string::npos; ++seconds) {
      if (static_cast<size_t>(seconds) < std::strlen(c.sent)) send(fd, c.sent + seconds, 1, MSG_NOSIGNAL);
      HttpTestServer::Pass();
      hosttest::AdvanceMs(1000);
      for (int i = 0; i < 3; ++i) {
        HttpTestServer::Pass();
        ssize_t n = recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0) got.append(buf, static_cast<size_t>(n));
      }
    }
    close(fd);
    EXPECT_EQ(0u, got.find("HTTP/1.0 408 Request Timeout\r\n")) << got;
    EXPECT_GE(seconds, 10);
    EXPECT_LE(seconds, 16);
  }
  EXPECT_TRUE(HttpTestServer::LogHas("connection timed out reading"));
}

TEST_F(HttpServerTest, KeepAliveRequestLingersThenCloses) {
  int fd = srv.Connect();
  std::string req = "GET /hello.txt HTTP/1.1\r\nHost: a\r\nConnection: keep-alive\r\n\r\n";
  send(fd, req.data(), req.size(), 0);
  std::string got = HttpTestServer::ReadAll(fd);  // the half-close ends the reply
  EXPECT_EQ(200, HttpTestServer::Parse(got).status);
  EXPECT_EQ(Bytes(100), HttpTestServer::Parse(got).body);
  // Further bytes are drained, and the connection stays until 500 ms passed.
  EXPECT_EQ(4, send(fd, "more", 4, MSG_NOSIGNAL));
  for (int i = 0; i < 5; ++i) HttpTestServer::Pass();
  EXPECT_FALSE(HttpTestServer::LogHas("\"GET /hello.txt HTTP/1.1\" 200 100"));
  hosttest::AdvanceMs(500);
  HttpTestServer::Pass();
  EXPECT_TRUE(HttpTestServer::LogHas("\"GET /hello.txt HTTP/1.1\" 200 100"));
  close(fd);

  // Without the wish the connection is closed at once.
  HttpTestServer::Log().clear();
  srv.Raw("GET /hello.txt HTTP/1.1\r\nHost: a\r\n\r\n");
  EXPECT_TRUE(HttpTestServer::LogHas("\"GET /hello.txt HTTP/1.1\" 200 100"));
}

TEST_F(HttpServerTest, LargeFileToSlowClientArrivesWhole) {
  std::string big = Bytes(2 * 1024 * 1024);
  srv.Write("big.bin", big);
  // Small buffers on both sides: the body goes out in many partial writes.
  StopHTTPServer();
  httpd_set_send_buffer(8192);
  ASSERT_TRUE(srv.Start());
  int slow = srv.Connect(4096);
  int quitter = srv.Connect(4096);
  const char* req = "GET /big.bin HTTP/1.0\r\n\r\n";
  send(slow, req, strlen(req), 0);
  send(quitter, req, strlen(req), 0);
  char buf[8192];
  for (int i = 0; i < 20; ++i) {
    HttpTestServer::Pass();
    hosttest::AdvanceMs(20);
    recv(slow, buf, 1, MSG_DONTWAIT | MSG_PEEK);
  }
  // Both downloads share one copy of the file.
  EXPECT_EQ(1, mmc_map_count());
  // The quitter resets mid-download: only its own connection ends.
  struct linger lg = {1, 0};
  setsockopt(quitter, SOL_SOCKET, SO_LINGER, &lg, sizeof lg);
  recv(quitter, buf, sizeof buf, MSG_DONTWAIT);
  close(quitter);
  HttpReply r = HttpTestServer::Parse(SlowRead(slow, 16384));
  close(slow);
  EXPECT_EQ(200, r.status);
  EXPECT_EQ(std::to_string(big.size()), r.Header("Content-Length"));
  EXPECT_TRUE(r.body == big) << "body of " << r.body.size() << " bytes differs";
  httpd_set_send_buffer(0);
}

TEST_F(HttpServerTest, RequestBodyLeftUnreadCutsNoDownloadShort) {
  std::string big = Bytes(2 * 1024 * 1024);
  srv.Write("big.bin", big);
  StopHTTPServer();
  httpd_set_send_buffer(8192);
  ASSERT_TRUE(srv.Start());
  struct {
    size_t body;       // bytes sent behind the head
    size_t announced;  // its Content-Length
  } cases[] = {{20000, 20000}, {0, 5000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    int fd = srv.Connect(4096);
    std::string req = "POST /big.bin HTTP/1.0\r\nContent-Length: " + std::to_string(c.announced) + "\r\n\r\n";
    req += std::string(c.body, 'b');
    ASSERT_EQ(static_cast<ssize_t>(req.size()), send(fd, req.data(), req.size(), MSG_NOSIGNAL));
    HttpReply r = HttpTestServer::Parse(SlowRead(fd, 16384));
    close(fd);
    EXPECT_EQ(200, r.status);
    EXPECT_EQ(big.size(), r.body.size());
    EXPECT_TRUE(r.body == big);
  }
  httpd_set_send_buffer(0);
}

// The rest of the head must follow within 60 s of its first byte: a client
// that sends its request line and then a header byte every 10 s would
// otherwise hold its slot for minutes.
TEST_F(HttpServerTest, TricklingClientGets408SixtySecondsAfterItsFirstByte) {
  int fd = srv.Connect();
  const std::string line = "GET /hello.txt HTTP/1.0\r\n";
  send(fd, line.data(), line.size(), MSG_NOSIGNAL);
  HttpTestServer::Pass();
  const std::string rest = "X-Slow: aaaaaaaaaaaaaaaaaaaa\r\n\r\n";
  std::string got;
  char buf[2000];
  int seconds = 0;
  for (size_t i = 0; i < rest.size() && got.empty(); ++i, seconds += 10) {
    send(fd, &rest[i], 1, MSG_NOSIGNAL);
    for (int step = 0; step < 10; ++step) {
      HttpTestServer::Pass();
      hosttest::AdvanceMs(1000);
      HttpTestServer::Pass();
      ssize_t n = recv(fd, buf, sizeof buf, MSG_DONTWAIT);
      if (n > 0) got.append(buf, static_cast<size_t>(n));
    }
  }
  got += HttpTestServer::ReadAll(fd);
  close(fd);
  EXPECT_EQ(0u, got.find("HTTP/1.0 408 Request Timeout\r\n")) << got;
  EXPECT_GE(seconds, 60);
  EXPECT_LE(seconds, 70);
  EXPECT_TRUE(HttpTestServer::LogHas("connection timed out reading"));
}

// One peer address holds at most 32 connections: the next is told 503 and
// closed, while another peer is served as usual.
TEST_F(HttpServerTest, OnePeerHoldsAtMost32Connections) {
  std::vector<int> held;
  for (int i = 0; i < 32; ++i) {
    held.push_back(srv.Connect());
    send(held.back(), "G", 1, MSG_NOSIGNAL);
  }
  for (int i = 0; i < 5; ++i) HttpTestServer::Pass();
  HttpReply over = srv.Raw("GET /hello.txt HTTP/1.0\r\n\r\n");
  EXPECT_EQ(over.status, 503);
  EXPECT_TRUE(HttpTestServer::LogHas("too many connections from 127.0.0.1"));
  // Another address of the loopback is another peer.
  int other = socket(AF_INET, SOCK_STREAM, 0);
  struct sockaddr_in sa {};
  sa.sin_family = AF_INET;
  inet_pton(AF_INET, "127.0.0.2", &sa.sin_addr);
  ASSERT_EQ(bind(other, reinterpret_cast<struct sockaddr*>(&sa), sizeof sa), 0);
  inet_pton(AF_INET, "127.0.0.1", &sa.sin_addr);
  sa.sin_port = htons(static_cast<u16>(srv.Port()));
  ASSERT_EQ(connect(other, reinterpret_cast<struct sockaddr*>(&sa), sizeof sa), 0);
  const std::string req = "GET /hello.txt HTTP/1.0\r\n\r\n";
  send(other, req.data(), req.size(), MSG_NOSIGNAL);
  EXPECT_EQ(HttpTestServer::Parse(HttpTestServer::ReadAll(other)).status, 200);
  close(other);
  // A connection that ends gives its place back.
  close(held.back());
  held.pop_back();
  for (int i = 0; i < 5; ++i) HttpTestServer::Pass();
  EXPECT_EQ(srv.Raw("GET /hello.txt HTTP/1.0\r\n\r\n").status, 200);
  for (int fd : held) close(fd);
}

TEST_F(HttpServerTest, ClientThatStopsReadingHoldsUpNobody) {
  // A large error page to a client that never reads, then others are served
  // meanwhile: no write waits for a client.
  srv.Mkdir("errors");
  srv.Write("errors/err404.html", Bytes(4 * 1024 * 1024));
  int stalled = srv.Connect(4096);
  const char* req = "GET /gone HTTP/1.0\r\n\r\n";
  send(stalled, req, strlen(req), 0);
  for (int i = 0; i < 5; ++i) HttpTestServer::Pass();
  EXPECT_EQ(200, srv.Raw("GET /hello.txt HTTP/1.0\r\n\r\n").status);
  EXPECT_EQ(200, srv.Curl({}, "/hello.txt").status);
  // After 300 s without progress the stalled connection is dropped.
  hosttest::AdvanceMs(301000);
  for (int i = 0; i < 3; ++i) HttpTestServer::Pass();
  EXPECT_TRUE(HttpTestServer::LogHas("connection timed out sending"));
  close(stalled);
}

TEST_F(HttpServerTest, FullTableLeavesClientsInTheBacklog) {
  StopHTTPServer();
  httpd_set_max_connects(2);
  ASSERT_TRUE(srv.Start());
  int a = srv.Connect();
  int b = srv.Connect();
  for (int i = 0; i < 3; ++i) HttpTestServer::Pass();
  int c = srv.Connect();
  send(c, "GET /hello.txt HTTP/1.0\r\n\r\n", 27, 0);
  char buf[256];
  for (int i = 0; i < 20; ++i) {
    HttpTestServer::Pass();
    usleep(500);
  }
  EXPECT_LT(recv(c, buf, sizeof buf, MSG_DONTWAIT), 0);
  EXPECT_TRUE(HttpTestServer::LogHas("too many connections!"));
  send(a, "GET /hello.txt HTTP/1.0\r\n\r\n", 27, 0);
  EXPECT_EQ(200, HttpTestServer::Parse(HttpTestServer::ReadAll(a)).status);
  EXPECT_EQ(200, HttpTestServer::Parse(HttpTestServer::ReadAll(c)).status);
  close(a);
  close(b);
  close(c);
  httpd_set_max_connects(0);
}

TEST_F(HttpServerTest, TableLeavesRoomForTheDescriptorsThePanelHolds) {
  // A small watch, most of whose descriptors the process already holds:
  // a table sized from the capacity alone would accept connections on
  // descriptors beyond it, and those clients would get no answer.
  StopHTTPServer();
  const int kCapacity = 64;
  fdwatch_set_max_files(kCapacity);
  std::vector<int> held;
  for (int fd = 0; fd >= 0 && fd < 40;) {
    fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) held.push_back(fd);
  }
  ASSERT_TRUE(srv.Start());
  // The clients' own sockets stay clear of the server's descriptors.
  std::vector<int> clients;
  for (int i = 0; i < 40; ++i) {
    int s = srv.Connect();
    int high = fcntl(s, F_DUPFD_CLOEXEC, 200 + i);
    close(s);
    ASSERT_GE(high, kCapacity);
    clients.push_back(high);
  }
  // All of them are taken up at once, each holding its descriptor.
  for (int i = 0; i < 3; ++i) HttpTestServer::Pass();
  const char* req = "GET /hello.txt HTTP/1.0\r\n\r\n";
  for (int fd : clients) send(fd, req, strlen(req), MSG_NOSIGNAL);
  for (int fd : clients) {
    HttpReply r = HttpTestServer::Parse(HttpTestServer::ReadAll(fd));
    EXPECT_EQ(200, r.status) << "client on " << fd;
    close(fd);
  }
  EXPECT_TRUE(HttpTestServer::LogHas("too many connections!"));
  EXPECT_FALSE(HttpTestServer::LogHas("beyond the watch"));
  StopHTTPServer();
  for (int fd : held) close(fd);
  fdwatch_set_max_files(0);
}

TEST_F(HttpServerTest, OneLogLinePerRequest) {
  HttpTestServer::Log().clear();
  srv.Raw("GET /hello.txt HTTP/1.0\r\nReferer: http://r/\r\nUser-Agent: agent\x01x\r\n\r\n");
  EXPECT_TRUE(
      HttpTestServer::LogHas("127.0.0.1 - - \"GET /hello.txt HTTP/1.0\" 200 100 \"http://r/\" \"agent?x\""));
}

// A stand-in for the application's hook: two generated files sharing one
// buffer (as the panel's report texts do), an empty one, one it fails to
// supply, and HTML pages it rewrites into blocks of its own.
std::vector<std::string> g_calls;
char g_send_buffer[300000];
char g_fill = 'A';
size_t g_text_len = 200000;
int AppHook(int fd, char* name, char* text, struct stat* sb, void** data, unsigned kind) {
  (void)fd;
  g_calls.push_back(std::to_string(kind) + ":" + name +
                    (kind == HTTP_HOOK_ACTION || kind == HTTP_HOOK_IS_ACTION ? std::string(":") + text : ""));
  std::string n = name;
  if (kind == HTTP_HOOK_IS_ACTION)
    return strncmp(text, "action=", 7) != 0 ? 0 : strcmp(text, "action=bad") == 0 ? -1 : 1;
  if (kind == HTTP_HOOK_STAT) {
    off_t size;
    if (n == "Status.txt" || n == "Other.txt") {
      memset(g_send_buffer, n == "Status.txt" ? g_fill : 'O', g_text_len);
      size = static_cast<off_t>(g_text_len);
    } else if (n == "Empty.txt") {
      size = 0;
    } else if (n == "Broken.bin") {
      size = 10;
    } else {
      return 0;
    }
    memset(sb, 0, sizeof *sb);
    sb->st_mode = 0x8004;
    sb->st_size = size;
    sb->st_atime = sb->st_mtime = sb->st_ctime = HostWallNow();
    return 1;
  }
  if (kind == HTTP_HOOK_CONTENT) {
    if (n == "Status.txt" || n == "Other.txt") {
      *data = g_send_buffer;
      return static_cast<int>(sb->st_size);
    }
    if (strncmp(text, "text/html", 9) == 0) {
      std::string page(static_cast<size_t>(sb->st_size), '\0');
      if (read(fd, &page[0], page.size()) != static_cast<ssize_t>(page.size())) return 0;
      size_t at = page.find("PLACEHOLDER");
      if (at != std::string::npos) page.replace(at, 11, "the panel");
      char* p = static_cast<char*>(httpd_alloc_content(page.size()));
      memcpy(p, page.data(), page.size());
      *data = p;
      sb->st_size = static_cast<off_t>(page.size());
      return static_cast<int>(page.size());
    }
  }
  return 0;
}

class HttpHookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hosttest::Reset();
    g_calls.clear();
    g_fill = 'A';
    srv.Write("page.html", "<p>PLACEHOLDER</p>");
    srv.Write("plain.txt", "plain");
    ASSERT_TRUE(srv.Start(AppHook));
  }
  HttpTestServer srv;
};

TEST_F(HttpHookTest, VirtualFilesAndActions) {
  HttpReply r = srv.Curl({}, "/Status.txt?action=off");
  EXPECT_EQ(200, r.status);
  EXPECT_EQ(std::to_string(g_text_len), r.Header("Content-Length"));
  EXPECT_EQ(std::string(g_text_len, 'A'), r.body);
  // The action is carried out once the document is there to be sent.
  EXPECT_EQ((std::vector<std::string>{"4:Status.txt:action=off", "2:Status.txt", "1:Status.txt",
                                      "3:Status.txt:action=off"}),
            g_calls);
  EXPECT_FALSE(r.HasHeader("Last-Modified"));

  g_calls.clear();
  HttpReply h = srv.Curl({"-I"}, "/Status.txt?action=off");
  EXPECT_EQ((std::vector<std::string>{"4:Status.txt:action=off", "2:Status.txt"}), g_calls)
      << "HEAD acts not";
  EXPECT_TRUE(h.HasHeader("Last-Modified"));
  EXPECT_EQ(std::to_string(g_text_len), h.Header("Content-Length"));

  g_calls.clear();
  HttpReply e = srv.Curl({}, "/Empty.txt");
  EXPECT_EQ(200, e.status);
  EXPECT_EQ("0", e.Header("Content-Length"));
  EXPECT_EQ((std::vector<std::string>{"2:Empty.txt"}), g_calls);

  // A virtual file whose content the hook does not give is an error, never
  // a read of some other descriptor.
  EXPECT_EQ(500, srv.Curl({}, "/Broken.bin").status);

  // An action on a name that is not found, or one the hook does not know,
  // is not carried out.
  g_calls.clear();
  EXPECT_EQ(404, srv.Curl({}, "/nothing?action=scene1").status);
  EXPECT_EQ((std::vector<std::string>{"4:nothing:action=scene1", "2:nothing"}), g_calls);
  g_calls.clear();
  HttpReply bad = srv.Curl({}, "/Status.txt?action=bad");
  EXPECT_EQ(400, bad.status);
  EXPECT_NE(bad.body.find("The action 'action=bad' is not one this panel carries out."), std::string::npos);
  EXPECT_EQ((std::vector<std::string>{"4:Status.txt:action=bad"}), g_calls);

  // Pages the hook rewrites are served as rewritten, and go with their
  // request; plain files are served from the disk and stay cached.
  HttpReply p = srv.Curl({}, "/page.html");
  EXPECT_EQ("<p>the panel</p>", p.body);
  EXPECT_EQ("16", p.Header("Content-Length"));
  EXPECT_EQ("plain", srv.Curl({}, "/plain.txt").body);
  EXPECT_EQ(1, mmc_map_count());
}

TEST_F(HttpHookTest, DownloadKeepsItsContentWhileTheBufferIsRegenerated) {
  int slow = srv.Connect(4096);
  const char* req = "GET /Status.txt HTTP/1.0\r\n\r\n";
  send(slow, req, strlen(req), 0);
  for (int i = 0; i < 10; ++i) {
    HttpTestServer::Pass();
    hosttest::AdvanceMs(20);
  }
  // Other requests regenerate the shared buffer meanwhile.
  g_fill = 'B';
  EXPECT_EQ(std::string(g_text_len, 'B'), srv.Curl({}, "/Status.txt").body);
  EXPECT_EQ(std::string(g_text_len, 'O'), srv.Curl({}, "/Other.txt").body);
  HttpReply r = HttpTestServer::Parse(SlowRead(slow, 8192));
  close(slow);
  EXPECT_EQ(g_text_len, r.body.size());
  EXPECT_TRUE(r.body == std::string(g_text_len, 'A'));
  EXPECT_EQ(0, mmc_map_count());
}

TEST(HttpServerNoHook, VirtualNamesFallBackToTheDisk) {
  HttpTestServer srv;
  ASSERT_TRUE(srv.Start());
  EXPECT_EQ(404, srv.Curl({}, "/Status.txt").status);
}

TEST(HttpServerStart, FailsWithoutItsDirectoryOrPort) {
  HttpTestServer srv;
  HTTPServerConfigure("127.0.0.1", 0);
  EXPECT_EQ(0, StartHTTPServer((srv.Root() + "nonexistent/").c_str(), nullptr));
  EXPECT_TRUE(HttpTestServer::LogHas("document directory"));
  httpd_poll_once();  // nothing happens before a start

  ASSERT_TRUE(srv.Start());
  int port = srv.Port();
  EXPECT_TRUE(HttpTestServer::LogHas("vhttpd/1.0 starting on 127.0.0.1, port " + std::to_string(port)));
  StopHTTPServer();
  EXPECT_TRUE(HttpTestServer::LogHas("exiting"));
  int blocker = socket(AF_INET, SOCK_STREAM, 0);
  struct sockaddr_in sa;
  memset(&sa, 0, sizeof sa);
  sa.sin_family = AF_INET;
  sa.sin_port = htons(static_cast<uint16_t>(port));
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(0, bind(blocker, reinterpret_cast<sockaddr*>(&sa), sizeof sa));
  listen(blocker, 1);
  HTTPServerConfigure("127.0.0.1", port);
  EXPECT_EQ(0, StartHTTPServer(srv.Root().c_str(), nullptr));
  EXPECT_TRUE(HttpTestServer::LogHas("bind 127.0.0.1 - Address already in use"));
  close(blocker);
  // The working directory of the process is never changed.
  char cwd[4096];
  ASSERT_TRUE(getcwd(cwd, sizeof cwd));
  HTTPServerConfigure("127.0.0.1", 0);
  ASSERT_TRUE(srv.Start());
  char cwd2[4096];
  ASSERT_TRUE(getcwd(cwd2, sizeof cwd2));
  EXPECT_STREQ(cwd, cwd2);
}
}  // namespace

// The loop sleeps on what the server waits for: its listening socket wakes it
// for a new client, the client's socket for its request, and the client's
// read time-out bounds the sleep.
TEST_F(HttpServerTest, WhatTheServerWaitsForWakesTheLoop) {
  struct pollfd fds[8];
  i32 timer = 0;
  ASSERT_EQ(TCPIPGetWaitSet(fds, 8, &timer), 1);
  EXPECT_EQ(poll(fds, 1, 0), 0);
  int client = srv.Connect();
  ASSERT_GE(client, 0);
  EXPECT_EQ(poll(fds, 1, 2000), 1);  // a connect on loopback is there at once
  HttpTestServer::Pass();
  const int n = TCPIPGetWaitSet(fds, 8, &timer);
  ASSERT_EQ(n, 2);
  EXPECT_GT(timer, 0);
  EXPECT_LE(timer, 60000);
  // Room for fewer: the count still tells how many there are.
  EXPECT_EQ(TCPIPGetWaitSet(fds, 1, &timer), 2);
  hosttest::AdvanceMs(1000);
  i32 later = 0;
  TCPIPGetWaitSet(fds, 8, &later);
  EXPECT_EQ(later, timer > 1000 ? timer - 1000 : 0);
  ASSERT_EQ(send(client, "GET / HTTP/1.0\r\n\r\n", 18, 0), 18);
  EXPECT_GE(poll(fds, static_cast<nfds_t>(n), 2000), 1);
  close(client);
  StopHTTPServer();
  EXPECT_EQ(TCPIPGetWaitSet(fds, 8, &timer), 0);
  EXPECT_EQ(timer, -1);
}
