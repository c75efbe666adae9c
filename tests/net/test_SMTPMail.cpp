// The SMTP sender against a real SMTP server on loopback (Debian's aiosmtpd,
// started by the test on a free port and stopped by it): plain, and STARTTLS
// with a login and a certificate made by the test and trusted through the
// test's own CA file. The received message is checked: envelope, headers,
// CR LF line ends, the body.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "LFlashFile.h"
#include "LHost.h"
#include "LHostTest.h"
#include "LPath.h"
#include "MMailQueue.h"
#include "MTestBook.h"
#include "MTestMail.h"
#include "MTestReport.h"
#include "SMTPMail.h"
#include "SmtpTestServer.h"
#include "TempDir.h"

namespace {

// Runs a program to its end (bounded); its exit status.
int RunToEnd(const std::vector<std::string>& argv) {
  const int pid = HostSpawnChild(argv, {}, -1, -1, -1, nullptr);
  if (pid <= 0) return -1;
  int status = 0;
  // Polls without blocking, 600 times 50 ms, so a hanging program is given about 30 seconds.
  for (int i = 0; i < 600; ++i) {
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // After the kill a blocking wait is fine, and it is needed to reap the child. A timeout, a
  // failed start and death by a signal all come back as -1.
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -1;
}

// ok starts at -1 so that a callback that never ran differs from a reported failure, 0.
struct Result {
  int calls = 0, ok = -1;
  std::string text;
};
// Global because the callback is a plain function without a context argument. Each send has to
// reset it first, or calls would add up across mails.
Result g_result;
void OnResult(int ok, const char* text) {
  ++g_result.calls;
  g_result.ok = ok;
  // A null text is mapped to an empty string, since constructing a std::string from null is
  // undefined.
  g_result.text = text ? text : "";
}

class Mail : public ::testing::Test {
 protected:
  void TearDown() override {
    // The CA path is set outside the fixture object, so it is reset here along with stopping the
    // server; otherwise it would carry over into the next test.
    smtp.Stop();
    vSetMailCAFile("");
  }
  // A CA and a server certificate for 127.0.0.1 signed by it.
  void MakeCertificates() {
    // File names are appended directly, so the path has to end with a separator.
    const std::string d = dir.Path();
    dir.Write("ext.cnf", "subjectAltName=IP:127.0.0.1,DNS:localhost\n");
    ASSERT_EQ(RunToEnd({"/usr/bin/openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                        d + "ca.key", "-out", d + "ca.pem", "-days", "2", "-subj", "/CN=Vantor test CA"}),
              0);
    // The order is fixed: the CA first, then the server's key and request, then the signing, which
    // reads the files of both steps.
    ASSERT_EQ(RunToEnd({"/usr/bin/openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", d + "srv.key",
                        "-out", d + "srv.csr", "-subj", "/CN=localhost"}),
              0);
    ASSERT_EQ(RunToEnd({"/usr/bin/openssl", "x509", "-req", "-in", d + "srv.csr", "-CA", d + "ca.pem",
                        "-CAkey", d + "ca.key", "-CAcreateserial", "-out", d + "srv.pem", "-days", "2",
                        "-extfile", d + "ext.cnf"}),
              0);
  }
  // The received file: the JSON line and the data.
  bool Received(std::string* head, std::string* data) {
    // The file may appear a little after the client has its result, so this polls for up to 100 *
    // 20 ms = 2 seconds.
    for (int i = 0; i < 100 && !dir.Exists("received"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!dir.Exists("received")) return false;
    const std::string all = dir.Read("received");
    // The first newline ends the JSON line; everything behind it is the mail as received, with its
    // own line ends untouched.
    const size_t nl = all.find('\n');
    *head = all.substr(0, nl);
    *data = all.substr(nl + 1);
    return true;
  }
  void Send(const char* server, const char* user, const char* password, const std::string& body,
            const char* subject = "Hall 2 - Last Test Result: OK") {
    // Callers read g_result right after Send, so they depend on Send_eMail calling back before it
    // returns. Note the argument order: recipient first, then sender.
    g_result = Result();
    Send_eMail("b@y.example", "a@x.example", server, user, password, subject, body.data(), body.size(),
               OnResult);
  }
  // The port belongs to the running server, so this is called after Start.
  std::string Server(const char* scheme = "") {
    return scheme + std::string("127.0.0.1:") + std::to_string(smtp.Port());
  }

  // Declared before the server and therefore destroyed after it, so the directory outlives the
  // process that writes into it.
  TempDir dir;
  SmtpTestServer smtp;
};

// No line of the data ends without CR, and no CR stands alone.
bool OnlyCRLF(const std::string& s) {
  for (size_t i = 0; i < s.size(); ++i) {
    // Both directions are checked: a newline needs a CR before it, and a CR needs a newline after
    // it, so "\r\r\n" fails as well. An empty string passes.
    if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r')) return false;
    if (s[i] == '\r' && (i + 1 >= s.size() || s[i + 1] != '\n')) return false;
  }
  return true;
}

}  // namespace

TEST(MailText, URLsAndAddresses) {
  EXPECT_EQ(strMailURL("smtp://h"), strMailURL("h"));
  EXPECT_EQ(strMailURL("h:2525"), "smtp://h:2525");
  EXPECT_EQ(strMailURL("smtps://h"), "smtps://h");
  EXPECT_EQ(strMailAddress("a@x"), "<a@x>");
  EXPECT_EQ(strMailAddress("<a@x>"), "<a@x>");
  // CR and LF are dropped, so an address cannot start a new SMTP command; the rest stays inside
  // the one pair of angle brackets.
  EXPECT_EQ(strMailAddress("a@x\r\nRCPT TO:<c@z>"), "<a@xRCPT TO:<c@z>>");
  // The body mixes a lone LF, a CR LF, a lone CR and an unended last line. All four become CR LF,
  // and the leading dot stays single in the message text.
  const char* body = "one\ntwo\r\n.three\rfour";
  const std::string m = strMailMessage("a@x", "<b@y>", "S\r\nBcc: c@z", body, std::strlen(body));
  EXPECT_TRUE(OnlyCRLF(m)) << m;
  EXPECT_NE(m.find("From: <a@x>\r\nTo: <b@y>\r\nSubject: SBcc: c@z\r\nDate: "), std::string::npos) << m;
  // The injected text survives only as part of the subject line, never as a header of its own.
  EXPECT_EQ(m.find("\r\nBcc:"), std::string::npos);
  EXPECT_NE(m.find("\r\n\r\none\r\ntwo\r\n.three\r\nfour\r\n"), std::string::npos) << m;
}

TEST_F(Mail, APlainMailArrivesWithItsHeadersAndItsBodyIntact) {
  ASSERT_TRUE(smtp.Start(dir.Path()));
  // A report-like body of 500 kB with lines that start with a dot.
  std::string body;
  for (int i = 0; body.size() < 500000; ++i)
    body += (i % 7 == 0 ? "." : "") + std::string("line ") + std::to_string(i) + "\r\n";
  Send(Server("smtp://").c_str(), "", "", body);
  EXPECT_EQ(g_result.calls, 1);
  EXPECT_EQ(g_result.ok, 1) << g_result.text;
  std::string head, data;
  ASSERT_TRUE(Received(&head, &data));
  EXPECT_NE(head.find("\"from\": \"a@x.example\""), std::string::npos) << head;
  EXPECT_NE(head.find("\"rcpt\": [\"b@y.example\"]"), std::string::npos) << head;
  EXPECT_TRUE(OnlyCRLF(data));
  const size_t end = data.find("\r\n\r\n");
  ASSERT_NE(end, std::string::npos);
  // end + 2 keeps the CR LF of the last header, so the entries below that end in CR LF match
  // wherever they stand.
  const std::string headers = data.substr(0, end + 2);
  for (const char* h :
       {"From: <a@x.example>\r\n", "To: <b@y.example>\r\n", "Subject: Hall 2 - Last Test Result: OK\r\n",
        "Date: ", "Message-ID: <", "MIME-Version: 1.0\r\n", "Content-Type: text/plain"})
    EXPECT_NE(headers.find(h), std::string::npos) << h << "\n" << headers;
  EXPECT_EQ(data.substr(end + 4), body);
}

TEST_F(Mail, ALoginIsNeverSentOverAPlainConnection) {
  ASSERT_TRUE(smtp.Start(dir.Path()));
  // This server was started without a certificate, so it offers no encryption and the mail has to
  // fail before the login is sent.
  Send(Server().c_str(), "user", "secret", "body\r\n");
  EXPECT_EQ(g_result.calls, 1);
  EXPECT_EQ(g_result.ok, 0);
  EXPECT_FALSE(g_result.text.empty());
  // A mail sent by mistake would reach the disk with a delay, so the absence is checked only after
  // a pause.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(dir.Exists("received"));
}

TEST_F(Mail, StartTLSWithALoginAndACheckedCertificate) {
  MakeCertificates();
  const std::string d = dir.Path();
  // The password contains a colon and a space, which would come out wrong if it were pasted raw
  // into a URL or split at the colon.
  ASSERT_TRUE(smtp.Start(dir.Path(), {d + "srv.pem", d + "srv.key", "panel", "pa:ss word"}));
  // Not trusted yet: the certificate check fails and nothing is sent.
  Send(Server().c_str(), "panel", "pa:ss word", "body\r\n");
  EXPECT_EQ(g_result.ok, 0);
  EXPECT_FALSE(dir.Exists("received"));
  // Server and login stay the same as in the failed attempt, so the CA file alone accounts for the
  // success.
  vSetMailCAFile(d + "ca.pem");
  Send(Server().c_str(), "panel", "pa:ss word", "Line 1\r\n.Line 2\r\n");
  EXPECT_EQ(g_result.ok, 1) << g_result.text;
  std::string head, data;
  ASSERT_TRUE(Received(&head, &data));
  EXPECT_NE(head.find("\"tls\": true"), std::string::npos) << head;
  EXPECT_NE(head.find("\"login\": \"panel\""), std::string::npos) << head;
  EXPECT_TRUE(OnlyCRLF(data));
  EXPECT_NE(data.find("\r\n\r\nLine 1\r\n.Line 2\r\n"), std::string::npos) << data;
}

TEST_F(Mail, AServerThatCannotBeReachedIsReportedOnce) {
  // The fixture's server is not started; the port is a free one, so nothing should be listening
  // there.
  Send(("smtp://127.0.0.1:" + std::to_string(FreeLoopbackPort())).c_str(), "", "", "body");
  EXPECT_EQ(g_result.calls, 1);
  EXPECT_EQ(g_result.ok, 0);
  EXPECT_FALSE(g_result.text.empty());
}

namespace {
// Describes a single unit on bus 0 and none on the others. The friendly name opens the mail's
// subject, and with numbering from zero device 3 is listed as A3.
class OneUnitReport : public MTestReportHost {
 public:
  std::string strFriendlyName() override { return "Hall 2"; }
  bool bNumberingFromOne() override { return false; }
  bool bGetDeviceName(int, std::string* n) override {
    *n = "Exit";
    return true;
  }
  int i32GetNoOfFaultyBallasts() override { return 1; }
  u32 u32GetNoOfEmergencyUnits(u8 bus) override { return bus == 0 ? 1 : 0; }
};
}  // namespace

TEST_F(Mail, TheResultMailCarriesTheNewestResultsAsItsBody) {
  ASSERT_TRUE(smtp.Start(dir.Path()));
  // Set before the hardware and the book are initialised, and put back at the end of the test.
  vSetHomePath(dir.Path());
  HWSystemInit();
  MTestBook_Varnix book;
  book.Init();
  TestEntry e;
  e.u8Kind = 2;
  e.u8Device = 3;
  // This result is what turns the subject into ERROR.
  e.u32Result = 1;
  ASSERT_TRUE(book.bStore(&e));
  OneUnitReport host;
  MTestReport report(host, book);
  tagMailSettings s;
  s.strTo = "b@y.example";
  s.strFrom = "a@x.example";
  s.strServer = Server();
  s.strUser = "loginname";  // a login without a password sends no login
  g_result = Result();
  EXPECT_TRUE(bSendTestMail(report, s, nullptr, OnResult));
  // The mail goes through the queue, so the result may be read only after the queue has become
  // idle.
  ASSERT_TRUE(MMailQueue::tGet().bWaitIdle(30000));
  // Success also shows that no login was tried: as tested above, a login fails on a plain
  // connection.
  EXPECT_EQ(g_result.ok, 1) << g_result.text;
  std::string head, data;
  ASSERT_TRUE(Received(&head, &data));
  EXPECT_NE(data.find("Subject: Hall 2 - Last Test Result: ERROR\r\n"), std::string::npos) << data;
  EXPECT_NE(data.find("\r\n\r\n" + report.strGetTestResult(REPORT_NEWEST_PER_DEVICE, 0)), std::string::npos);
  EXPECT_NE(data.find("A3 (G?)    Exit\r\n"), std::string::npos) << data;
  vSetHomePath("");
}

namespace {}  // namespace

TEST_F(Mail, AStalledServerEndsTheMailWithinItsTimeOutsAndTheCallerNeverWaits) {
  // Short time-outs: connection 1 s, transfer 3 s, each answer 1 s. The
  // wait for the answer to QUIT is bounded too.
  vSetMailTimeouts(1, 3, 1);
  // The two modes stall at opposite ends of the dialogue: before the first line from the server,
  // and after the whole message has been handed over.
  for (StalledServer::Mode mode : {StalledServer::NEVER_GREETS, StalledServer::SILENT_AFTER_DATA}) {
    SCOPED_TRACE(mode == StalledServer::NEVER_GREETS ? "never greets" : "silent after the message");
    StalledServer server(mode);
    g_result = Result();
    tagMailJob job;
    job.strTo = "b@y.example";
    job.strFrom = "a@x.example";
    job.strServer = "127.0.0.1:" + std::to_string(server.Port());
    job.strSubject = "stalled";
    job.strBody = "body\r\n";
    job.pfnCallback = OnResult;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(MMailQueue::tGet().bPost(job));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200))
        << "the caller does not wait on the network";
    // Also keeps the local server alive until the job is finished; it is destroyed at the end of
    // each pass.
    ASSERT_TRUE(MMailQueue::tGet().bWaitIdle(15000));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::milliseconds(4500));  // about 1 s and 2 s; unbounded answers took 6 s
    EXPECT_EQ(g_result.calls, 1);
    EXPECT_EQ(g_result.ok, 0);
    EXPECT_FALSE(g_result.text.empty());
    if (mode == StalledServer::SILENT_AFTER_DATA) {
      // The message did arrive, yet the mail is reported as failed: without the server's final
      // answer, delivery is not confirmed.
      EXPECT_TRUE(server.GotMessage());
    }
  }
  vSetMailTimeouts(15, 40, 15);
}

TEST_F(Mail, MailsWaitInABoundedQueueAndGoOutOneAtATime) {
  vSetMailTimeouts(1, 3, 1);
  StalledServer server(StalledServer::NEVER_GREETS);
  g_result = Result();
  tagMailJob job;
  job.strTo = "b@y.example";
  job.strServer = "127.0.0.1:" + std::to_string(server.Port());
  job.pfnCallback = OnResult;
  // One is being sent (the stalled server holds it), four wait, the next is
  // refused at once with its reason.
  int accepted = 0;
  // With kMaxWaiting at 4 this posts six jobs. If the first is already being sent when the queue
  // fills, five are accepted, otherwise four, hence the range below.
  for (size_t i = 0; i < MMailQueue::kMaxWaiting + 2; ++i) accepted += MMailQueue::tGet().bPost(job) ? 1 : 0;
  EXPECT_GE(accepted, static_cast<int>(MMailQueue::kMaxWaiting));
  EXPECT_LE(accepted, static_cast<int>(MMailQueue::kMaxWaiting) + 1);
  EXPECT_GE(g_result.calls, 1);
  // A refused job gets its callback with this text without waiting for the stalled ones.
  EXPECT_EQ(g_result.text, g_pszMailQueueFull);
  ASSERT_TRUE(MMailQueue::tGet().bWaitIdle(60000));
  // Each post yields exactly one callback, sent or refused: 5 + 1 or 4 + 2. The 6 is kMaxWaiting +
  // 2 written out, so it has to follow a change of that constant.
  EXPECT_EQ(g_result.calls, 6);
  vSetMailTimeouts(15, 40, 15);
}

// The subject literal is split after each \xFC because the following f and d are hex digits and
// would be read as part of the escape.
TEST_F(Mail, AnEightBitSubjectIsEncodedAndTheDateIsThePanelClocks) {
  ASSERT_TRUE(smtp.Start(dir.Path()));
  hosttest::SetWallClock(1799150400);  // 2027-01-05 12:00:00 UTC on the panel's clock
  // "Prüfstand Süd" in the body's character set, ISO-8859-1.
  Send(Server().c_str(), "", "", "body\r\n",
       "Pr\xFC"
       "fstand S\xFC"
       "d - Last Test Result: OK");
  EXPECT_EQ(g_result.ok, 1) << g_result.text;
  std::string head, data;
  ASSERT_TRUE(Received(&head, &data));
  // In Q encoding the byte FC becomes =FC and a space becomes an underscore; hyphen and colon stay
  // as they are.
  EXPECT_NE(data.find("Subject: =?ISO-8859-1?Q?Pr=FCfstand_S=FCd_-_Last_Test_Result:_OK?=\r\n"),
            std::string::npos)
      << data;
  const size_t end = data.find("\r\n\r\n");
  // Only the headers must be 7-bit, so the check stops at the blank line.
  for (size_t i = 0; i < end; ++i) EXPECT_LT(static_cast<unsigned char>(data[i]), 0x80) << i;
  EXPECT_NE(data.find("Date: Tue, 05 Jan 2027 "), std::string::npos) << data;
  // A long subject is folded into encoded words of at most 75 characters.
  const std::string folded = strMailSubjectHeader(std::string(120, '\xE9').c_str());
  size_t lineStart = 0;
  // A fold is CR LF and a space, so the next piece starts three characters on.
  for (size_t nl; (nl = folded.find("\r\n ", lineStart)) != std::string::npos; lineStart = nl + 3)
    EXPECT_LE(nl - lineStart, 75u);
  // The last piece has no fold behind it and is measured separately. The check after it proves
  // that folding took place at all, since the loop would pass without a single round.
  EXPECT_LE(folded.size() - lineStart, 75u);
  EXPECT_GT(lineStart, 0u);
}
