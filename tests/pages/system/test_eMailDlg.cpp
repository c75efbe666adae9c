// The e-mail settings page built from its compiled template on the headless
// host as the card the configuration sheet embeds: check boxes and text
// fields filled by taps (the on-screen keyboard for the texts, the password on
// a masked one), what leaving the card stores, the communication check greyed
// out with "if test failed", and a test mail to a real SMTP server on loopback
// whose outcome the page shows once the sender's thread is done.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "LHost.h"
#include "MCheckBox.h"
#include "MKeybWnd.h"
#include "MMailQueue.h"
#include "MSystemMgr.h"
#include "MTextCtrl.h"
#include "PageFixture.h"
#include "SmtpTestServer.h"
#include "eMailDlg.h"

namespace {

MKeybWnd& Kb() { return theSystem.GetKeybWnd(); }
bool KbShown() { return theSystem.GetSysModalWnd() == &Kb(); }

class EMailPage : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    Data().vSetMailSettings(
        Settings(0, "old@example.org", "panel@example.org", "mail.example.org", "loginname", ""));
    m_strConfigBefore = Config();
  }
  static tagMailSettings Settings(u32 flags, const char* to, const char* from, const char* server,
                                  const char* user, const char* password) {
    tagMailSettings s;
    s.u32Flags = flags;
    s.strTo = to;
    s.strFrom = from;
    s.strServer = server;
    s.strUser = user;
    s.strPassword = password;
    return s;
  }
  void TearDown() override {
    Leave();
    PageTest::TearDown();
  }
  // The card as the configuration sheet shows it: embedded, 800 x 405.
  void Embed() {
    m_pPage = std::make_unique<eMailDlg>();
    ASSERT_TRUE(m_pPage->bCreateEmbedded(&Host().MainWnd(), EMAIL_TEMPLATE, MRect{0, 0, 800, 405}));
    Host().Run(2);
  }
  // Leaving the card (another card or another page): the card is destroyed.
  void Leave() {
    if (m_pPage && MfwIsWindowAlive(m_pPage.get())) m_pPage->DestroyWindow();
    m_pPage.reset();
  }
  std::string Config() { return FileText(m_home.Path() + "ConfigData.bin"); }
  bool ConfigStored() { return Config() != m_strConfigBefore; }

  // A tap on the field, the keyboard's text erased and the new one typed as
  // keys, then Enter. The keyboard's offer and whether it was masked are kept.
  void Type(int field, const std::string& text) {
    TapCtrl(*m_pPage, field);
    Host().When(KbShown).Call([this] {
      m_vOffers.push_back(Kb().m_acText);
      m_vMasked.push_back(Kb().m_bMasked);
    });
    for (int i = 0; i < 40; ++i) Host().Key(MKEY_BACKSPACE);
    for (char c : text) Host().Key(static_cast<u8>(c));
    Host().Key(MKEY_RETURN);
    Host().When([] { return !KbShown(); });
  }
  void Tap(int id) { TapCtrl(*m_pPage, id); }
  MWnd* Ctrl(int id) { return m_pPage ? m_pPage->GetDlgItem(id) : nullptr; }
  bool Enabled(int id) { return Ctrl(id) && Ctrl(id)->IsWindowEnabled(); }
  bool Checked(int id) {
    auto* box = dynamic_cast<MCheckBox*>(Ctrl(id));
    return box && box->GetCheck();
  }
  std::string Shown(int id) {
    return Ctrl(id) ? reinterpret_cast<const char*>(Ctrl(id)->GetWindowText()) : "<none>";
  }

  std::unique_ptr<eMailDlg> m_pPage;

  std::string m_strConfigBefore;
  std::vector<std::string> m_vOffers;
  std::vector<bool> m_vMasked;
};

TEST_F(EMailPage, TappedChecksAndTypedFieldsAreStoredWhenTheCardIsLeft) {
  Embed();
  // The card is its template: no OK or Cancel of its own.
  EXPECT_EQ(Ctrl(MDLG_OK), nullptr);
  EXPECT_EQ(Ctrl(MDLG_CANCEL), nullptr);
  const bool startsGreyed = !Enabled(EMAIL_ID_ALSO_COMM);
  const std::string shownServer = Shown(EMAIL_ID_SERVER);
  bool passwordMasked = false;
  Tap(EMAIL_ID_ALSO_COMM);  // greyed out: the tap changes nothing
  Tap(EMAIL_ID_IF_OK);
  Tap(EMAIL_ID_IF_FAILED);
  Host().Wait(40);
  Tap(EMAIL_ID_ALSO_COMM);
  Type(EMAIL_ID_TO, "ops@example.org");
  Type(EMAIL_ID_FROM, "hall2@example.org");
  Type(EMAIL_ID_SERVER, "smtp://relay.example.org:587");
  Type(EMAIL_ID_USER, "hall2");
  Type(EMAIL_ID_PASSWORD, "s3cret!");
  Host().Wait(40).Call([&] {
    auto* pw = dynamic_cast<MTextCtrl*>(Ctrl(EMAIL_ID_PASSWORD));
    passwordMasked = pw && pw->m_bMasked;
    SaveScreen("filled");
  });
  ASSERT_TRUE(Host().RunScript());
  EXPECT_FALSE(ConfigStored()) << "nothing is stored while the card is shown";
  Leave();
  EXPECT_TRUE(startsGreyed);
  EXPECT_EQ(shownServer, "mail.example.org");
  EXPECT_TRUE(passwordMasked);
  // Each field is offered its text; the password is typed afresh, masked.
  const std::vector<std::string> offers = {"old@example.org", "panel@example.org", "mail.example.org",
                                           "loginname", ""};
  EXPECT_EQ(m_vOffers, offers);
  EXPECT_EQ(m_vMasked, (std::vector<bool>{false, false, false, false, true}));

  const tagMailSettings s = Data().tGetMailSettings();
  EXPECT_EQ(s.u32Flags, 7u);
  EXPECT_EQ(s.strTo, "ops@example.org");
  EXPECT_EQ(s.strFrom, "hall2@example.org");
  EXPECT_EQ(s.strServer, "smtp://relay.example.org:587");
  EXPECT_EQ(s.strUser, "hall2");
  EXPECT_EQ(s.strPassword, "s3cret!");
  EXPECT_TRUE(ConfigStored());
}

TEST_F(EMailPage, AnUnchangedCardStoresNothing) {
  Embed();
  Tap(EMAIL_ID_IF_FAILED);
  Tap(EMAIL_ID_IF_FAILED);  // and back
  ASSERT_TRUE(Host().RunScript());
  Leave();
  const tagMailSettings s = Data().tGetMailSettings();
  EXPECT_EQ(s.u32Flags, 0u);
  EXPECT_EQ(s.strTo, "old@example.org");
  EXPECT_FALSE(ConfigStored());
}

// "if test failed" enables "also for communication test"; unchecked, the
// communication check is greyed out but keeps its value until the page is left.
TEST_F(EMailPage, IfTestFailedEnablesTheCommunicationCheck) {
  Data().vSetMailSettings(Settings(6, "old@example.org", "panel@example.org", "mail.example.org", "", ""));
  Embed();
  struct State {
    bool failed, commEnabled, commChecked;
  };
  std::vector<State> seen;
  auto look = [&] {
    seen.push_back({Checked(EMAIL_ID_IF_FAILED), Enabled(EMAIL_ID_ALSO_COMM), Checked(EMAIL_ID_ALSO_COMM)});
  };
  look();
  Tap(EMAIL_ID_IF_FAILED);
  Host().Wait(40).Call(look).Call([&] { SaveScreen("greyed"); });
  Tap(EMAIL_ID_ALSO_COMM);  // greyed: no change
  Tap(EMAIL_ID_IF_FAILED);
  Host().Wait(40).Call(look);
  Tap(EMAIL_ID_IF_FAILED);
  Host().Wait(40).Call(look);
  ASSERT_TRUE(Host().RunScript());
  Leave();
  ASSERT_EQ(seen.size(), 4u);
  const State want[] = {{true, true, true}, {false, false, true}, {true, true, true}, {false, false, true}};
  for (size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].failed, want[i].failed);
    EXPECT_EQ(seen[i].commEnabled, want[i].commEnabled);
    EXPECT_EQ(seen[i].commChecked, want[i].commChecked);
  }
  // Left with "if test failed" off: bit 1 cleared, bit 2 as its check shows.
  EXPECT_EQ(Data().tGetMailSettings().u32Flags, 4u);
  EXPECT_TRUE(ConfigStored());
}

// ---- the test mail against a real SMTP server on loopback ----------------------

class EMailTestMail : public EMailPage {
 protected:
  void TearDown() override {
    server.Stop();
    EMailPage::TearDown();
  }
  // The plain server on a free port; false when it did not come up in time.
  bool StartServer() {
    if (!server.Start(m_home.Path())) return false;
    m_out = server.ReceivedPath();
    m_port = server.Port();
    return true;
  }
  std::string Received() {
    for (int i = 0; i < 100 && access(m_out.c_str(), F_OK) != 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return FileText(m_out);
  }
  SmtpTestServer server;
  int m_port = 0;
  std::string m_out;
};

TEST_F(EMailTestMail, TheTestMailArrivesAndItsOutcomeIsShown) {
  ASSERT_TRUE(StartServer());
  const std::string server = "127.0.0.1:" + std::to_string(m_port);
  const struct {
    const char* name;
    std::string server;
    const char* user;
    bool arrives;
    const char* status;
  } cases[] = {
      // The page runs in the panel's factory language, German: the status's
      // own words are translated, libcurl's text is as libcurl gives it.
      {"plain server", server, "", true, "Testmail senden:\nNo error"},
      // A login never goes over a plain connection: the sender refuses it.
      {"login on a plain server", server, "hall2", false, nullptr},
      {"closed port", "127.0.0.1:" + std::to_string(FreeLoopbackPort()), "", false,
       "Testmail senden:\nCouldn't connect to server"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NewHost();
    unlink(m_out.c_str());
    Data().vSetMailSettings(Settings(3, "ops@example.org", "hall2@example.org", "", "", "pw"));
    Embed();
    std::string before, after;
    // The server is typed on the page: the mail goes out with what is shown.
    Type(EMAIL_ID_SERVER, c.server);
    Type(EMAIL_ID_USER, c.user);
    Tap(EMAIL_ID_SEND_TEST);
    // The mail goes out on the sender's thread; its outcome appears at the
    // page's next 500 ms tick after it arrived.
    Host()
        .Call([&] {
          before = Shown(EMAIL_ID_STATUS);
          EXPECT_TRUE(MMailQueue::tGet().bWaitIdle(15000));
        })
        .Wait(600)
        .Call([&] {
          after = Shown(EMAIL_ID_STATUS);
          SaveScreen(c.name);
        });
    ASSERT_TRUE(Host().RunScript());
    Leave();
    EXPECT_EQ(before, "");
    if (c.status) {
      EXPECT_EQ(after, c.status);
    } else {
      EXPECT_EQ(after.rfind("Testmail senden:\n", 0), 0u) << after;
    }
    if (!c.arrives) {
      EXPECT_NE(after, "Testmail senden:\nNo error");
    }
    // The typed settings were stored before the mail went out.
    EXPECT_EQ(Data().tGetMailSettings().strServer, c.server);
    const std::string got = Received();
    if (c.arrives) {
      EXPECT_NE(got.find("\"rcpt\": [\"ops@example.org\"]"), std::string::npos) << got;
      EXPECT_NE(got.find("From: <hall2@example.org>\r\n"), std::string::npos) << got;
    } else {
      EXPECT_EQ(got, "");
    }
  }
}

// Against a server that never greets: the card says what happened to the
// test mail, never that it is being sent while it waits. With the sender's
// queue full it is refused at once; with room it is handed to the sender
// and stays so, behind the stalled mails before it, until its own outcome.
TEST_F(EMailTestMail, BehindStalledMailsTheCardSaysHandedToTheSenderUntilTheOutcome) {
  vSetMailTimeouts(1, 2, 1);
  StalledServer mute(StalledServer::NEVER_GREETS);
  const std::string server = "127.0.0.1:" + std::to_string(mute.Port());
  tagMailJob stalled;
  stalled.strTo = "ops@example.org";
  stalled.strFrom = "hall2@example.org";
  stalled.strServer = server;
  stalled.strSubject = "stalled";
  stalled.strBody = "stalled\r\n";
  // (The sender's thread takes the first one off the queue when it gets to it.)
  for (int round = 0; round < 5; ++round) {
    while (MMailQueue::tGet().bHasRoom()) ASSERT_TRUE(MMailQueue::tGet().bPost(stalled));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  Data().vSetMailSettings(Settings(3, "ops@example.org", "hall2@example.org", server.c_str(), "", ""));
  Embed();
  std::vector<std::string> seen;
  auto look = [&] { seen.push_back(Shown(EMAIL_ID_STATUS)); };
  Tap(EMAIL_ID_SEND_TEST);
  Host().Wait(600).Call(look).Call([&] { SaveScreen("queue_full"); });
  // Room again: the next test mail is queued behind the stalled ones.
  Host().Call([] {
    for (int i = 0; i < 400 && !MMailQueue::tGet().bHasRoom(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  });
  Tap(EMAIL_ID_SEND_TEST);
  Host().Wait(600).Call(look).Call([&] { SaveScreen("handed"); });
  Host().Call([] { std::this_thread::sleep_for(std::chrono::milliseconds(1000)); }).Wait(600).Call(look);
  Host().Call([] { EXPECT_TRUE(MMailQueue::tGet().bWaitIdle(30000)); }).Wait(600).Call(look);
  ASSERT_TRUE(Host().RunScript());
  vSetMailTimeouts(15, 40, 15);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0], "Testmail senden:\nZu viele Mails warten auf den Versand");
  EXPECT_EQ(seen[1],
            "Testmail senden:\nAn den Mail-Versand \xFC"
            "bergeben");  // code page 1252
  EXPECT_EQ(seen[2], seen[1]) << "still behind the stalled mails";
  EXPECT_EQ(seen[3].rfind("Testmail senden:\n", 0), 0u) << seen[3];
  EXPECT_NE(seen[3], seen[1]);
  EXPECT_NE(seen[3], "Testmail senden:\nNo error");
}

}  // namespace
