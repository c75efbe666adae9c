// The server's parts on their own: patterns, dates, types, the request
// check and parser, timers, the descriptor watch and the file cache.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "HttpCache.h"
#include "HttpConn.h"
#include "HttpDate.h"
#include "HttpLog.h"
#include "HttpMatch.h"
#include "HttpMime.h"
#include "HttpParse.h"
#include "HttpTimers.h"
#include "HttpWatch.h"
#include "LHost.h"
#include "TempDir.h"

namespace {
// Shared by the tests that install Capture. It outlives a single test, so whoever counts its
// entries has to clear it first, as the fixture and the watch test do.
std::vector<std::string> g_log;
void Capture(int, const char* line) { g_log.push_back(line); }

// One star stops at a slash and two stars cross it: "*.cgi" misses "sub/test.cgi", while "**.cgi"
// finds it. A star may stand for nothing, so ".cgi" matches "*.cgi". The bar separates
// alternatives, and an empty one matches just the empty string: "x|" accepts "". Letters are
// compared with their case, and the question mark needs exactly one character.
TEST(HttpMatch, Patterns) {
  struct {
    const char* pattern;
    const char* s;
    int want;
  } cases[] = {
      {"*.cgi", "test.cgi", 1},
      {"*.cgi", ".cgi", 1},
      {"*.cgi", "sub/test.cgi", 0},
      {"*.cgi", "TEST.CGI", 0},
      {"**MSIE**", "Mozilla/4.0 (compatible; MSIE 6.0)", 1},
      {"**MSIE**", "a/MSIE/b", 1},
      {"**MSIE**", "Mozilla", 0},
      {"a|b", "b", 1},
      {"a|b", "c", 0},
      {"", "", 1},
      {"", "x", 0},
      {"?", "", 0},
      {"?", "x", 1},
      {"**.cgi", "sub/test.cgi", 1},
      {"a*b*c", "aXbYc", 1},
      {"a*b", "a/b", 0},
      {"x|", "", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.want, match(c.pattern, c.s)) << c.pattern << " / " << c.s;
  }
}

// The zone is required even in the asctime form: with GMT it parses, without it the result is -1.
// Month names may be short or full, but "Sept" is neither. A two-digit year of 70 or more falls in
// the 1900s and a smaller one in the 2000s, so "70" gives 1970 and "69" gives 2069. The weekday
// must be a known name but is not checked against the date: "Fri" and "Tue" both pass for 1
// January 2069.
TEST(HttpDate, Forms) {
  struct {
    const char* text;
    time_t want;
  } cases[] = {
      {"Sun, 06 Nov 1994 08:49:37 GMT", 784111777},
      {"Sunday, 06-Nov-94 08:49:37 GMT", 784111777},
      {"Sun Nov  6 08:49:37 GMT 1994", 784111777},
      {"  sun, 06 NOV 1994 08:49:37 GMT", 784111777},
      {"06 Nov 1994 08:49:37 GMT", 784111777},
      {"06-Nov-1994 08:49:37 GMT", 784111777},
      {"08:49:37 GMT 06-Nov-1994", 784111777},
      {"08:49:37 GMT 06 November 1994", 784111777},
      {"Sun Nov  6 08:49:37 1994", -1},
      {"Sun, 06 Sept 1994 08:49:37 GMT", -1},
      {"Xyz, 06 Nov 1994 08:49:37 GMT", -1},
      {"Thu, 01 Jan 70 00:00:00 GMT", 0},
      {"Fri, 01 Jan 2069 00:00:00 GMT", 3124224000},
      {"Tue, 01 Jan 69 00:00:00 GMT", 3124224000},
      {"Wed, 01 Mar 2000 00:00:00 GMT", 951868800},
      {"garbage", -1},
      {"", -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.want, tdate_parse(c.text)) << c.text;
  }
  // Very long names are cut, never overrun.
  std::string longname(2000, 'x');
  // The rest of the text is a valid date, so the refusal can only come from the long weekday name,
  // which is no weekday after the cut either.
  EXPECT_EQ(-1, tdate_parse((longname + ", 06 Nov 1994 08:49:37 GMT").c_str()));
  char buf[64];
  // The output is the first form of the table above, so a formatted date can be parsed back to the
  // same time. It takes 29 characters and a terminator.
  httpd_format_date(784111777, buf, sizeof buf);
  EXPECT_STREQ("Sun, 06 Nov 1994 08:49:37 GMT", buf);
}

// Encoding suffixes are peeled from the right until an extension names a type, and they are
// reported in the order they were applied: "a.txt.gz.uu" loses "uu", then "gz", and yields
// "gzip,x-uuencode". A dot in a folder name is no extension. Unknown extensions fall back to plain
// text. The "%s" for the charset is returned unfilled.
TEST(HttpMime, TypesAndEncodings) {
  struct {
    const char* name;
    const char* type;
    const char* enc;
  } cases[] = {
      {"index.html", "text/html; charset=%s", ""},
      {"a.tar.gz", "application/x-tar", "gzip"},
      {"a.txt.gz.uu", "text/plain; charset=%s", "gzip,x-uuencode"},
      {"X.JPG", "image/jpeg", ""},
      {"x.Z", "text/plain; charset=%s", "compress"},
      {"x.z", "text/plain; charset=%s", "compress"},
      {"noext", "text/plain; charset=%s", ""},
      {"a.log", "text/plain; charset=%s", ""},
      {"archive.gz", "text/plain; charset=%s", "gzip"},
      {"dir.d/file", "text/plain; charset=%s", ""},
      {"a.fh4", "image/x-freehand", ""},
      {"a.fh", "image/x-freehand", ""},
      {"a.f", "text/plain; charset=%s", ""},
      {"user_resource.tar", "application/x-tar", ""},
  };
  for (const auto& c : cases) {
    // Left uninitialized on purpose of the check below: the function has to write an empty string
    // itself when a name has no encoding.
    char enc[200];
    EXPECT_STREQ(c.type, figure_mime_name(c.name, enc, sizeof enc)) << c.name;
    EXPECT_STREQ(c.enc, enc) << c.name;
  }
  // Every row is found by its own extension, in either case.
  ASSERT_EQ(191, mime_type_count());
  for (int i = 0; i < mime_type_count(); ++i) {
    std::string ext = mime_type_ext(i);
    std::string upper = ext;
    // toupper is undefined for negative values, and char may be signed, hence the cast to unsigned
    // char.
    for (char& ch : upper) ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
    char enc[200];
    EXPECT_STREQ(mime_type_val(i), figure_mime_name(("f." + ext).c_str(), enc, sizeof enc)) << ext;
    EXPECT_STREQ(mime_type_val(i), figure_mime_name(("F." + upper).c_str(), enc, sizeof enc)) << upper;
    // Each extension must be strictly greater than the one before it, which demands sorted rows
    // and rules out duplicates. A new row therefore goes to its place in strcmp order, and the
    // expected count above changes with it.
    if (i > 0) {
      EXPECT_LT(strcmp(mime_type_ext(i - 1), mime_type_ext(i)), 0);
    }
  }
}

// Runs the request check and the parser without a socket: Feed places the bytes straight into the
// connection's input buffer, and the tests then read the connection's fields. One server and one
// connection record serve a whole test, so each Feed also exercises the reuse of a connection.
class HttpRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    httpd_set_log_sink(Capture);
    g_log.clear();
    // These files decide how a request path is split: what exists below www becomes the file name,
    // and the remainder becomes path_info.
    dir.Write("www/sub/a.txt", "a");
    dir.Write("www/x", "x");
    root = dir.Path() + "www/";
    memset(&hs, 0, sizeof hs);
    // Borrowed from root, not copied here, so root must keep its value and stay alive while hs is
    // in use. Its trailing slash is part of cwd_len.
    hs.cwd = const_cast<char*>(root.c_str());
    hs.cwd_len = root.size();
    hs.cwd_fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    hs.charset = "iso-8859-1";
    // Zero would be a valid descriptor, so the absent listeners need -1 after the memset.
    hs.listen4_fd = hs.listen6_fd = -1;
    // httpd_init_conn is called on this record again and again. The zeroes give it null buffers
    // with capacity 0 for the first time, the same start httpd_realloc_str gets in the growth
    // test.
    memset(&hc, 0, sizeof hc);
  }
  void TearDown() override {
    close(hs.cwd_fd);
    httpd_destroy_conn(&hc);
    httpd_set_log_sink(nullptr);
  }
  void Feed(const std::string& bytes) {
    httpd_init_conn(&hs, &hc, -1);
    // The terminator goes to in_buf[bytes.size()], one past the size asked for, so this relies on
    // httpd_realloc_str leaving room for it. A failed ASSERT leaves only Feed, not its caller.
    ASSERT_TRUE(httpd_realloc_str(&hc.in_buf, &hc.in_capacity, bytes.size()));
    memcpy(hc.in_buf, bytes.data(), bytes.size());
    hc.in_len = bytes.size();
    hc.in_buf[hc.in_len] = '\0';
  }
  // The parser's verdict: 0 accepted, else the status of the prepared error.
  int Parse(const std::string& request) {
    Feed(request);
    // No table row expects -1. A request that the check calls bad or incomplete therefore shows up
    // as a failure and cannot pass for a parser verdict.
    if (httpd_got_request(&hc) != GR_GOT_REQUEST) return -1;
    return httpd_parse_request(&hc) == 0 ? 0 : hc.status;
  }
  TempDir dir;
  std::string root;
  httpd_server hs;
  httpd_conn hc;
};

// A first line of just method and path is complete at its line end. With a protocol word the
// request runs to an empty line, and CR, LF and CRLF all count as line ends, even mixed. An empty
// first line, a doubled or trailing space, or a fourth word makes the request bad at once.
TEST_F(HttpRequestTest, CompleteCheckWholeAndByteByByte) {
  struct {
    const char* bytes;
    int want;
  } cases[] = {
      {"GET / HTTP/1.0\r\n\r\n", GR_GOT_REQUEST},
      {"GET / HTTP/1.0\n\n", GR_GOT_REQUEST},
      {"GET / HTTP/1.0\r\r", GR_GOT_REQUEST},
      {"GET / HTTP/1.0\r\nA: b\r\n\n", GR_GOT_REQUEST},
      {"GET / HTTP/1.0\r\n\r\r", GR_GOT_REQUEST},
      {"GET /\n", GR_GOT_REQUEST},
      {"GET /\r", GR_GOT_REQUEST},
      {"\r\nGET", GR_BAD_REQUEST},
      {"GET  \r\n", GR_BAD_REQUEST},
      {"GET / HTTP/1.0 x\r\n", GR_BAD_REQUEST},
      {"GET / \r\n", GR_BAD_REQUEST},
      {"GET / HTTP/1.1\r\nHost: a\r\n", GR_NO_REQUEST},
      {"GET / HTTP/1.1", GR_NO_REQUEST},
      {"", GR_NO_REQUEST},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    Feed(c.bytes);
    EXPECT_EQ(c.want, httpd_got_request(&hc));
    // The same verdict when the bytes come one at a time.
    std::string all = c.bytes;
    // Starts the scan afresh, so that the position and state left by the whole-buffer check do not
    // leak into this pass.
    Feed("");
    // For the empty case the loop below does not run, and this start value is the verdict
    // expected.
    int got = GR_NO_REQUEST;
    for (char ch : all) {
      // The loop adds bytes without asking for more room, so a new row must fit the capacity
      // in_buf already has. The terminator moves along with the length.
      hc.in_buf[hc.in_len++] = ch;
      hc.in_buf[hc.in_len] = '\0';
      got = httpd_got_request(&hc);
      // A verdict is final: the check is not called again after it, and bytes still to come are
      // not added.
      if (got != GR_NO_REQUEST) break;
    }
    EXPECT_EQ(c.want, got);
  }
}

// The growth steps asked for here are 500, 1600, 3000 and 5000 bytes, which give 600, 2000, 4000
// and 8000. The later steps double the old capacity, so a buffer filled bit by bit is not
// reallocated for each addition.
TEST_F(HttpRequestTest, StringsGrowAndRecordsReset) {
  char* s = nullptr;
  size_t cap = 0;
  std::vector<size_t> caps;
  ASSERT_TRUE(httpd_realloc_str(&s, &cap, 500));
  caps.push_back(cap);
  while (cap < 8000) {
    ASSERT_TRUE(httpd_realloc_str(&s, &cap, cap + 1000));
    caps.push_back(cap);
  }
  EXPECT_EQ((std::vector<size_t>{600, 2000, 4000, 8000}), caps);
  // The string belongs to the caller and comes from the malloc family, so plain free releases it.
  free(s);

  // Fills the query, the range, the host and the content length first; otherwise the checks after
  // the next httpd_init_conn would pass on a record that was never dirty.
  ASSERT_EQ(0, Parse("GET /x?q=1 HTTP/1.1\r\nHost: h\r\nRange: bytes=1-2\r\nContent-Length: 5\r\n\r\n"));
  httpd_init_conn(&hs, &hc, -1);
  EXPECT_STREQ("UNKNOWN", hc.protocol);
  EXPECT_STREQ("", hc.req_name);
  EXPECT_STREQ("", hc.query);
  EXPECT_STREQ("", hc.raw_url);
  // Absent times are -1 because 0 is a real date, the start of 1970.
  EXPECT_EQ(-1, hc.ims_time);
  EXPECT_EQ(-1, hc.range_if_time);
  EXPECT_EQ(-1, hc.content_length_hdr);
  EXPECT_EQ(-1, hc.range_last);
  EXPECT_EQ(0, hc.has_range);
  EXPECT_EQ(1, hc.with_headers);
}

// Dot segments are resolved before the lookup, and ".." at the top is dropped. The longest
// existing prefix becomes the file and the rest path_info. A query stays encoded, while names are
// decoded: "%41" gives "A", "%4g" is no hex pair and stays, "%00" is refused. In "/x%3Fy?q" the
// query comes from the raw URL, and the decoded name "x?y" is cut at its question mark, leaving
// "x". HTTP/1.1 needs a host, from the header or from an absolute URL.
TEST_F(HttpRequestTest, RequestLinesHeadersAndNames) {
  struct Case {
    std::string request;
    int verdict;
    std::string req_name, query, path_info;
  } cases[] = {
      {"GET /a/../../x HTTP/1.0\r\n\r\n", 0, "x", "", ""},
      {"GET /../x HTTP/1.0\r\n\r\n", 0, "x", "", ""},
      {"GET /./x HTTP/1.0\r\n\r\n", 0, "x", "", ""},
      {"GET //sub//a.txt HTTP/1.0\r\n\r\n", 400, "", "", ""},
      {"GET /sub//a.txt HTTP/1.0\r\n\r\n", 0, "sub/a.txt", "", ""},
      {"GET /sub/./a.txt HTTP/1.0\r\n\r\n", 0, "sub/a.txt", "", ""},
      {"GET /.. HTTP/1.0\r\n\r\n", 400, "", "", ""},
      {"GET x HTTP/1.0\r\n\r\n", 400, "", "", ""},
      {"GET / HTTP/1.0\r\n\r\n", 0, ".", "", ""},
      {"GET /sub/.. HTTP/1.0\r\n\r\n", 0, "sub/..", "", ""},
      {"GET /nosuch/.. HTTP/1.0\r\n\r\n", 0, "nosuch/..", "", "nosuch/.."},
      {"GET /sub/missing.html HTTP/1.0\r\n\r\n", 0, "sub", "", "missing.html"},
      {"get / http/1.1\r\n\r\n", 400, "", "", ""},
      {"get / http/1.1\r\nHost: a\r\n\r\n", 0, ".", "", ""},
      {"GET http://h/x HTTP/1.0\r\n\r\n", 400, "", "", ""},
      {"GET http://h/x HTTP/1.1\r\n\r\n", 0, "x", "", ""},
      {"GET http://.h/x HTTP/1.1\r\n\r\n", 400, "", "", ""},
      {"GET http://h HTTP/1.1\r\n\r\n", 400, "", "", ""},
      {"DELETE / HTTP/1.0\r\n\r\n", 501, "", "", ""},
      {"GET /%41 HTTP/1.0\r\n\r\n", 0, "A", "", "A"},
      {"GET /%4g HTTP/1.0\r\n\r\n", 0, "%4g", "", "%4g"},
      {"GET /a%00b HTTP/1.0\r\n\r\n", 400, "", "", ""},
      {"GET /x?a=b%20c HTTP/1.0\r\n\r\n", 0, "x", "a=b%20c", ""},
      {"GET /x%3Fy?q HTTP/1.0\r\n\r\n", 0, "x", "q", ""},
      {"GET / HTTP/1.0\r\nHost: a/b\r\n\r\n", 400, "", "", ""},
      {"GET / HTTP/1.0\r\nHost: .a\r\n\r\n", 400, "", "", ""},
      {"GET / HTTP/1.1\r\nHost: a:80\r\n\r\n", 0, ".", "", ""},
      {"GET /\r\n", 0, ".", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    EXPECT_EQ(c.verdict, Parse(c.request));
    // After an error only the status and the prepared answer count; the name fields are not
    // compared.
    if (c.verdict != 0) continue;
    EXPECT_STREQ(c.req_name.c_str(), hc.req_name);
    EXPECT_STREQ(c.query.c_str(), hc.query);
    EXPECT_STREQ(c.path_info.c_str(), hc.path_info);
  }
  ASSERT_EQ(501, Parse("DELETE / HTTP/1.0\r\n\r\n"));
  // The error page is already in out_buf when the parser returns, with the method's name filled
  // in.
  EXPECT_NE(nullptr, strstr(hc.out_buf, "The requested method 'DELETE' is not implemented by this server."));
  ASSERT_EQ(0, Parse("GET /\r\n"));
  // A request without a protocol word is treated as HTTP/0.9, whose answers carry no header lines.
  EXPECT_EQ(0, hc.with_headers);
  EXPECT_STREQ("HTTP/0.9", hc.protocol);
  ASSERT_EQ(0, Parse("GET / HTTP/1.1\r\nHost: a:80\r\nConnection: Keep-Alive\r\n\r\n"));
  // The port is cut off, so "a:80" is kept as "a".
  EXPECT_STREQ("a", hc.host_hdr);
  EXPECT_EQ(1, hc.linger_on_close);
  ASSERT_EQ(0, Parse("GET / HTTP/1.0\r\nConnection: keep-alive\r\n\r\n"));
  EXPECT_EQ(0, hc.linger_on_close);
}

// Only a single range with a start is taken up. A suffix such as "-100" or a list leaves has_range
// at 0, and the request is still accepted. A start that is no number reads as 0, one too large for
// off_t is held at the maximum, and a last of -1 means an open end.
TEST_F(HttpRequestTest, RangeAndJoinedHeaders) {
  struct {
    const char* range;
    int has;
    off_t first, last;
  } cases[] = {
      {"bytes=100-", 1, 100, -1},
      {"bytes=100-200", 1, 100, 200},
      {"bytes=-100", 0, 0, -1},
      {"bytes=1-2,5-6", 0, 0, -1},
      {"bytes=x-5", 1, 0, 5},
      {"bytes", 0, 0, -1},
      {"bytes=99999999999999999999999-", 1, 0x7fffffffffffffffLL, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.range);
    ASSERT_EQ(0, Parse(std::string("GET / HTTP/1.0\r\nRange: ") + c.range + "\r\n\r\n"));
    EXPECT_EQ(c.has, hc.has_range);
    if (c.has) {
      EXPECT_EQ(c.first, hc.range_first);
      EXPECT_EQ(c.last, hc.range_last);
    }
  }
  std::string req = "GET / HTTP/1.0\r\nAccept: a\r\nAccept: b\r\n";
  // Joined without a limit, the values would take 4 + 20 * 302 = 6044 characters, each 300-byte
  // value bringing its ", " along. The length check below shows that joining stops before that.
  for (int i = 0; i < 20; ++i) req += "Accept: " + std::string(300, 'x') + "\r\n";
  ASSERT_EQ(0, Parse(req + "If-Modified-Since: Sun, 06 Nov 1994 08:49:37 GMT\r\n\r\n"));
  EXPECT_EQ(0, strncmp(hc.accept_hdr, "a, b, xxx", 9));
  EXPECT_LT(strlen(hc.accept_hdr), 5400u);
  // The date header comes after the oversized Accept lines, so this shows that parsing went on
  // behind them.
  EXPECT_EQ(784111777, hc.ims_time);
}

TEST_F(HttpRequestTest, SymlinkExpansion) {
  std::string outside = dir.Write("outside.txt", "o");
  symlink(outside.c_str(), (root + "abs_out").c_str());
  symlink((root + "x").c_str(), (root + "abs_in").c_str());
  symlink("../../etc/passwd", (root + "rel").c_str());
  symlink("b", (root + "a").c_str());
  symlink("a", (root + "b").c_str());
  // Builds c0 to c32, each pointing at the next, while c33 does not exist. From c0 there are 33
  // links to follow, which is one too many and gives 500. From c1 there are 32, which is still
  // allowed, so the lookup ends at the missing c33.
  for (int i = 0; i < 33; ++i)
    symlink(("c" + std::to_string(i + 1)).c_str(), (root + "c" + std::to_string(i)).c_str());
  symlink("sub", (root + "s").c_str());
  struct {
    const char* url;
    int verdict;
    const char* file;
    const char* rest;
  } cases[] = {
      {"/abs_out", 403, "", ""},
      {"/abs_in", 0, "x", ""},
      {"/rel", 0, ".", "etc/passwd"},
      {"/a", 500, "", ""},
      {"/c0", 500, "", ""},
      {"/c1", 0, ".", "c33"},
      {"/s/a.txt", 0, "sub/a.txt", ""},
      {"/s/../x", 0, "x", ""},
      {"/sub/missing/deeper", 0, "sub", "missing/deeper"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(c.verdict, Parse(std::string("GET ") + c.url + " HTTP/1.0\r\n\r\n"));
    if (c.verdict != 0) continue;
    EXPECT_STREQ(c.file, hc.file_name);
    EXPECT_STREQ(c.rest, hc.path_info);
  }
}

TEST(HttpTimers, PhaseOrderAndCancelDuringRun) {
  // Static because the handlers are passed as plain function pointers: a lambda can only become
  // one if it captures nothing. The value survives a repeated run, hence the clear.
  static std::vector<std::string> fired;
  fired.clear();
  tmr_init();
  ClientData d;
  d.i = 1;
  // Created at 10000 with an interval of 5000, so it is first due at 15000; the run at 14999 is
  // one tick early.
  TimerEntry* p = tmr_create(
      10000, [](ClientData, i64) { fired.push_back("p"); }, d, 5000, 1);
  tmr_run(14999);
  EXPECT_TRUE(fired.empty());
  tmr_run(15700);
  // The run at 15700 came 700 late, yet the next due time is 20000 and not 20700. Due times
  // advance from the old due time, so delays do not add up.
  tmr_run(20000);
  EXPECT_EQ(2u, fired.size());
  EXPECT_EQ(25000, p->due);
  // A long gap runs a periodic timer once, not once per missed period.
  fired.clear();
  tmr_run(1000000);
  EXPECT_EQ(1u, fired.size());
  EXPECT_GT(p->due, 1000000);
  // A periodic timer stays active until it is cancelled, and the count of active timers is
  // expected to reach 0 further down.
  tmr_cancel(p);

  // Equal due times: the newest runs first.
  fired.clear();
  tmr_create(
      0, [](ClientData, i64) { fired.push_back("old"); }, d, 100, 0);
  tmr_create(
      0, [](ClientData, i64) { fired.push_back("new"); }, d, 100, 0);
  tmr_run(100);
  EXPECT_EQ((std::vector<std::string>{"new", "old"}), fired);
  EXPECT_EQ(0, tmr_active_count());

  // A handler that cancels the next timer of its bucket, and one that makes
  // a new timer from a freed record: nothing cancelled runs, nothing freed
  // is touched.
  static TimerEntry* victim;
  fired.clear();
  victim = tmr_create(
      0, [](ClientData, i64) { fired.push_back("victim"); }, d, 200, 0);
  // Made after the victim with the same due time, so it runs first and finds the victim still
  // waiting.
  tmr_create(
      0,
      [](ClientData, i64) {
        fired.push_back("killer");
        tmr_cancel(victim);
        ClientData e;
        e.i = 2;
        // Already due at 200, but created while tmr_run(200) is at work. It has to wait for the
        // next run, which the two checks below tell apart.
        tmr_create(
            200, [](ClientData, i64) { fired.push_back("late"); }, e, 0, 0);
      },
      d, 200, 0);
  tmr_run(200);
  EXPECT_EQ((std::vector<std::string>{"killer"}), fired);
  tmr_run(201);
  EXPECT_EQ((std::vector<std::string>{"killer", "late"}), fired);
  // Records of finished and cancelled timers go to a free list, so the two counts must add up to
  // what was allocated; a difference would mean a lost record.
  EXPECT_EQ(tmr_alloc_count(), tmr_active_count() + tmr_free_count());
  tmr_destroy();
  EXPECT_EQ(0, tmr_alloc_count());
}

TEST(HttpWatch, ReadyDescriptorsAndTheirData) {
  httpd_set_log_sink(Capture);
  g_log.clear();
  long raise_to;
  // The arguments are the current and the highest limit. The result goes up to the highest limit
  // but not beyond kFdwatchMaxFiles, and raise_to receives the limit to set. A maximum of -1
  // counts as no limit.
  EXPECT_EQ(2048, fdwatch_nfiles_for(1024, 2048, &raise_to));
  EXPECT_EQ(2048, raise_to);
  EXPECT_EQ(kFdwatchMaxFiles, fdwatch_nfiles_for(1024, 1048576, &raise_to));
  EXPECT_EQ(kFdwatchMaxFiles, raise_to);
  EXPECT_EQ(kFdwatchMaxFiles, fdwatch_nfiles_for(1048576, 1048576, &raise_to));
  EXPECT_EQ(kFdwatchMaxFiles, fdwatch_nfiles_for(256, -1, &raise_to));
  ASSERT_GT(fdwatch_get_nfiles(), 10);
  ASSERT_LE(fdwatch_get_nfiles(), kFdwatchMaxFiles);

  int a[2], b[2], c[2];
  socketpair(AF_UNIX, SOCK_STREAM, 0, a);
  socketpair(AF_UNIX, SOCK_STREAM, 0, b);
  socketpair(AF_UNIX, SOCK_STREAM, 0, c);
  int da = 1, db = 2, dc = 3;
  fdwatch_add_fd(a[0], &da, FDW_READ);
  fdwatch_add_fd(b[0], &db, FDW_READ);
  // A fresh socket has buffer space, so it is writable at once without any traffic. Together with
  // the two bytes written below this makes three ready descriptors.
  fdwatch_add_fd(c[0], &dc, FDW_WRITE);
  // This second add of a watched descriptor, the negative one and the one out of range are each
  // refused with one log line, which accounts for the count of 3.
  fdwatch_add_fd(a[0], &da, FDW_READ);
  fdwatch_add_fd(-1, &da, FDW_READ);
  fdwatch_add_fd(100000, &da, FDW_READ);
  EXPECT_EQ(3u, g_log.size());
  EXPECT_EQ(1, write(a[1], "x", 1));
  EXPECT_EQ(1, write(b[1], "x", 1));
  ASSERT_EQ(3, fdwatch(0));
  // b goes away after the poll: its turn yields no datum.
  fdwatch_del_fd(b[0]);
  std::vector<void*> got;
  // A null datum means only that this turn has nothing to handle. The walk ends at FDW_NO_MORE, so
  // a loop that stopped at null would miss c.
  void* d;
  while ((d = fdwatch_get_next_client_data()) != FDW_NO_MORE) got.push_back(d);
  ASSERT_EQ(3u, got.size());
  EXPECT_EQ(&da, got[0]);
  EXPECT_EQ(nullptr, got[1]);
  EXPECT_EQ(&dc, got[2]);
  EXPECT_TRUE(fdwatch_check_fd(a[0]));
  EXPECT_TRUE(fdwatch_check_fd(c[0]));

  // A reset TCP peer shows as an error, not as ready.
  int lfd = socket(AF_INET, SOCK_STREAM, 0);
  struct sockaddr_in sa;
  memset(&sa, 0, sizeof sa);
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof sa;
  bind(lfd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  listen(lfd, 1);
  getsockname(lfd, reinterpret_cast<sockaddr*>(&sa), &len);
  int cli = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(0, connect(cli, reinterpret_cast<sockaddr*>(&sa), sizeof sa));
  int srvfd = accept(lfd, nullptr, nullptr);
  fdwatch_add_fd(srvfd, &db, FDW_WRITE);
  // Lingering switched on with a time of 0 makes close send a reset instead of an orderly end.
  struct linger lg = {1, 0};
  setsockopt(cli, SOL_SOCKET, SO_LINGER, &lg, sizeof lg);
  close(cli);
  usleep(10000);
  // At least 1, because a[0] and c[0] are still watched and ready as well; the descriptor check
  // that follows is what tells about the reset.
  ASSERT_GE(fdwatch(0), 1);
  EXPECT_FALSE(fdwatch_check_fd(srvfd));
  for (int fd : {a[0], a[1], b[0], b[1], c[0], c[1], lfd, srvfd}) close(fd);
  fdwatch_destroy();
  httpd_set_log_sink(nullptr);
}

// Indexed by the hook kind, so HTTP_HOOK_IS_ACTION has to remain the highest one. The counts are
// not reset, and the cache test compares totals since the program started.
int g_kind_calls[HTTP_HOOK_IS_ACTION + 1];
char g_static_page[] = "static content of the application";
// Returns the size of the content it supplies through data, or 0 to leave the file to the cache.
// It also sets st_size, because the supplied text differs in length from the file: 33 bytes
// against the 7 of "on disk".
int CacheHook(int fd, char* name, char* text, struct stat* sb, void** data, unsigned kind) {
  (void)fd;
  (void)text;
  ++g_kind_calls[kind];
  if (kind != HTTP_HOOK_CONTENT) return 0;
  if (strcmp(name, "static.html") == 0) {
    *data = g_static_page;
    sb->st_size = static_cast<off_t>(strlen(g_static_page));
    return static_cast<int>(sb->st_size);
  }
  if (strcmp(name, "page.html") == 0) {
    char* p = static_cast<char*>(httpd_alloc_content(4));
    memcpy(p, "page", 4);
    *data = p;
    sb->st_size = 4;
    return 4;
  }
  return 0;
}

TEST(HttpCache, SharingOwnershipGrowthAndExpiry) {
  TempDir dir;
  int dfd = open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY);
  // Stats the file before each request, since the cache identifies an entry by its stat data and
  // change time rather than by name alone. The clock is the fixed value 1000, which the expiry
  // steps below count from.
  auto map = [&](const std::string& name, void** h) -> void* {
    struct stat sb;
    fstatat(dfd, name.c_str(), &sb, 0);
    return mmc_map(dfd, CacheHook, name.c_str(), "text/html; charset=%s", &sb, sb.st_ctim, 1000, h);
  };
  dir.Write("f.txt", "file content");
  dir.Write("static.html", "on disk");
  dir.Write("page.html", "on disk");
  dir.Write("zero.txt", "");
  void *h1, *h2, *h3, *h4, *h5;
  void* c1 = map("f.txt", &h1);
  void* c2 = map("f.txt", &h2);
  ASSERT_TRUE(c1);
  EXPECT_EQ(c1, c2);
  EXPECT_EQ(h1, h2);
  EXPECT_EQ(2, mmc_users(h1));
  EXPECT_EQ(0, memcmp(c1, "file content", 12));
  EXPECT_EQ(1, g_kind_calls[HTTP_HOOK_CONTENT]);  // the second use asked nobody
  // The application's own buffer is copied, never freed by the cache; a
  // block from httpd_alloc_content is taken over and freed with its request.
  void* c3 = map("static.html", &h3);
  EXPECT_NE(static_cast<void*>(g_static_page), c3);
  EXPECT_EQ(0, memcmp(c3, g_static_page, strlen(g_static_page)));
  void* c4 = map("page.html", &h4);
  EXPECT_EQ(0, memcmp(c4, "page", 4));
  void* c5 = map("zero.txt", &h5);
  EXPECT_TRUE(c5);
  EXPECT_EQ(3, g_kind_calls[HTTP_HOOK_CONTENT]);  // no content asked for an empty file
  EXPECT_EQ(4, mmc_map_count());
  mmc_unmap(h3, 1000);
  mmc_unmap(h4, 1000);
  EXPECT_EQ(2, mmc_map_count());  // per-request content went with its request
  mmc_unmap(h1, 1000);
  // h1 and h2 are the same handle with two users, so it takes two calls to release it.
  mmc_unmap(h2, 1000);
  mmc_unmap(h5, 1000);
  EXPECT_EQ(2, mmc_map_count());  // files stay cached for a while

  // Expiry age adapts to the load; idle entries go after it.
  struct {
    // The age grows by a quarter per run, rounded down: 750, 937, 1171, 1463. The next step would
    // be 1828 and is held at 1800. The files were released at 1000, so at 1200 they have been idle
    // for 200 and stay, while at 3000 they have been idle for 2000, beyond the age, and go.
    time_t now;
    long age_after;
    int maps_after;
  } steps[] = {{1100, 750, 2},  {1200, 937, 2},  {3000, 1171, 0},
               {3001, 1463, 0}, {3002, 1800, 0}, {3003, 1800, 0}};
  for (const auto& s : steps) {
    mmc_cleanup(s.now);
    EXPECT_EQ(s.age_after, mmc_expire_age()) << s.now;
    EXPECT_EQ(s.maps_after, mmc_map_count()) << s.now;
  }

  // More than 341 entries grow the table from 1024 to 4096; all are found.
  std::vector<void*> handles;
  for (int i = 0; i < 1002; ++i) {
    std::string n = "many/" + std::to_string(i);
    dir.Write(n, std::to_string(i));
    void* h;
    ASSERT_TRUE(map(n, &h));
    handles.push_back(h);
    // At this point 342 entries are held and the table still has its first size; adding the 343rd
    // makes it grow.
    if (i == 341) {
      EXPECT_EQ(1024, mmc_hash_size());
    }
    if (i == 342) {
      EXPECT_EQ(4096, mmc_hash_size());
    }
  }
  for (int i = 0; i < 1002; ++i) {
    struct stat sb;
    std::string n = "many/" + std::to_string(i);
    fstatat(dfd, n.c_str(), &sb, 0);
    // The entries were moved when the table grew, and the handles given out before that must still
    // be the ones found.
    EXPECT_EQ(handles[i], mmc_find(&sb, sb.st_ctim)) << i;
  }
  for (void* h : handles) mmc_unmap(h, 4000);
  mmc_cleanup(4001);  // over 1000 entries: the age shrinks
  // Two thirds of the earlier 1800. With 1002 entries the cache is over its target, and one second
  // of idling is not yet enough to drop them.
  EXPECT_EQ(1200, mmc_expire_age());
  mmc_cleanup(6000);
  EXPECT_EQ(0, mmc_map_count());
  // The free list is trimmed to 100 records, and the surplus is released. With no entry in use,
  // what is still allocated must be on that list.
  EXPECT_LE(mmc_free_count(), 100);
  EXPECT_EQ(mmc_alloc_count(), mmc_free_count());
  mmc_destroy();
  close(dfd);
}
}  // namespace
