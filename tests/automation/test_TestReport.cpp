// The test reports as texts: the frame, the entries newest first per
// selection, labels, groups, causes, the DALI lines and the duration, the
// status text, the mail subject, and that no text runs past its buffer.
#include <cstring>
#include <map>

#include "EmergencyFixture.h"
#include "MTestMail.h"
#include "MTestReport.h"

namespace {

// Answers the report's questions from public fields, so a test sets up a situation by assigning
// them. MTestReport asks when it builds a text: a report made earlier still sees a name changed
// afterwards.
class ReportHost : public MTestReportHost {
 public:
  std::string strFriendlyName() override { return name; }
  bool bNumberingFromOne() override { return fromOne; }
  bool bGetDeviceName(int device, std::string* n) override {
    auto it = names.find(device);
    if (it == names.end()) return false;
    *n = it->second;
    return true;
  }
  int i32GetNoOfFaultyBallasts() override { return faulty; }
  u32 u32GetNoOfEmergencyUnits(u8 bus) override { return units[bus & 1]; }

  std::string name = "Hall 2";
  bool fromOne = false;
  std::map<int, std::string> names;
  int faulty = 0;
  u32 units[2] = {0, 0};
};

const std::string kStars(60, '*');

class Report : public EmergencyTest {
 protected:
  // The start time is the same for each entry, so "newest first" rests on the order of the Store
  // calls, not on the time. A failed ASSERT_TRUE leaves this helper but not the test that called
  // it.
  void Store(u8 device, u8 kind, u32 result, u32 raw, u16 groups = 1 << 10) {
    TestEntry e;
    e.u8Kind = kind;
    e.u8Device = device;
    e.u16GroupMask = groups;
    e.u32Result = result;
    e.u32Raw = raw;
    e.tTestStart = Time(2026, 5, 4, 23, 0);
    ASSERT_TRUE(book.bStore(&e));
  }
  std::string Text(int selection, int index = 0) {
    MTestReport r(rh, book);
    return r.strGetTestResult(selection, index);
  }
  std::string Frame(const std::string& title, const std::string& entries) {
    return "\r\n" + kStars + "\r\n" + title + "\r\nHall 2\r\n" + kStars + "\r\n\r\n" + entries + "\r\n" +
           kStars + "\r\nVantor V1.08.31\r\n" + Now() + "\r\n" + kStars + "\r\n\r\n\r\n\r\n\r\n";
  }
  // Reads the clock anew on each call, so an exact comparison holds while the report and this
  // helper print the same time.
  std::string Now() {
    u8 b[80];
    g_SystemTime.GetString(b, 126, sizeof b);
    return reinterpret_cast<char*>(b);
  }
  std::string Start() {
    u8 b[80];
    Time(2026, 5, 4, 23, 0).GetString(b, 126, sizeof b);
    return reinterpret_cast<char*>(b);
  }
  ReportHost rh;
};

}  // namespace

TEST_F(Report, AnEmptyBookGivesTheFrameWithTheTitle) {
  EXPECT_EQ(Text(REPORT_NEWEST_PER_DEVICE), Frame("Last Test Result: OK", ""));
  rh.faulty = 1;
  EXPECT_EQ(Text(REPORT_NEWEST_PER_DEVICE), Frame("Last Test Result: ERROR", ""));
  EXPECT_EQ(Text(REPORT_ALL), Frame("All Test Protocol Entries", ""));
  EXPECT_EQ(Text(REPORT_ONE, 0), Frame("Selected Test", ""));
}

TEST_F(Report, EntriesNewestFirstBySelection) {
  rh.names[5] = "Stairs";
  // The raw word holds, from the top byte down, duration, EmMode, FailureStatus and EmStatus:
  // 0x00024802 gives mode 0x02, failure 0x48 and status 0x02.
  Store(5, 2, 1 | 2, 0x00024802);  // older: lamp and battery
  // Device 64 is printed as B0. Of groups 3 and 12 the lower one is shown. The top byte 0x2D is
  // 45, counted in steps of two minutes: 90 minutes, or 1h 30min.
  Store(64, 1, 0, 0x2D020004, (1 << 3) | (1 << 12));
  Store(9, 3, 4, 0, 0);
  Store(5, 2, 0, 0x00020002);  // newer: OK
  const std::string s = Start();
  const std::string a5ok = "A5 (G1)    Stairs\r\n     FT, " + s +
                           ":  OK\r\n       DALI EmMode: 0x02\r\n       DALI FailureStatus: 0x00\r\n"
                           "       DALI EmStatus: 0x02\r\n";
  const std::string a5err = "A5 (G1)    Stairs\r\n     FT, " + s +
                            ":  ERROR\r\n     Lamp Error, Battery Failure\r\n       DALI EmMode: 0x02\r\n"
                            "       DALI FailureStatus: 0x48\r\n       DALI EmStatus: 0x02\r\n";
  const std::string a9 = "A9 (G?)    -\r\n     CT, " + s + ":  ERROR\r\n     Communication Error\r\n";
  const std::string b0 = "B0 (G3)    -\r\n     DT, " + s +
                         ":  OK\r\n       DALI EmMode: 0x02\r\n       DALI FailureStatus: 0x00\r\n"
                         "       DALI EmStatus: 0x04\r\n       DALI DurationTestResult: 1h 30min\r\n";
  // The title says OK although A9 failed, because it follows the host's fault count, which is 0
  // here, and not the entries.
  EXPECT_EQ(Text(REPORT_NEWEST_PER_DEVICE), Frame("Last Test Result: OK", a5ok + a9 + b0));
  EXPECT_EQ(Text(REPORT_ALL), Frame("All Test Protocol Entries", a5ok + a9 + b0 + a5err));
  // The index counts from 0 at the newest entry: A5, A9, B0, then the older A5 at 3. Index 4 is
  // past the end and gives an empty frame.
  EXPECT_EQ(Text(REPORT_ONE, 3), Frame("Selected Test", a5err));
  EXPECT_EQ(Text(REPORT_ONE, 4), Frame("Selected Test", ""));
  rh.fromOne = true;
  EXPECT_NE(Text(REPORT_ALL).find("B1 (G3)"), std::string::npos);
  EXPECT_NE(Text(REPORT_ALL).find("A6 (G1)"), std::string::npos);
}

TEST_F(Report, CausesAndDurations) {
  struct Case {
    u8 kind;
    u32 result, raw;
    const char* want;
  };
  // Result bits 8 and 16 give two causes, while 0x110 names Test Failure alone, so bit 0x100 adds
  // no text. A top byte of 0x5A is 90 steps, or 3h 0min; a top byte of 1 still prints a line, with
  // 0h 0min.
  const Case cases[] = {
      {2, 0x110, 0x00100008, ":  ERROR\r\n     Test Failure\r\n       DALI EmMode: 0x10"},
      {2, 8 | 16, 0x00000000, ":  ERROR\r\n     Charger Failure, Test Failure\r\n"},
      {1, 0, 0x01000004, "DALI EmStatus: 0x04\r\n       DALI DurationTestResult: 0h 0min\r\n"},
      {1, 0, 0x5A000004, "DALI DurationTestResult: 3h 0min\r\n"},
  };
  for (const Case& c : cases) {
    book.vEraseTestBook();
    Store(1, c.kind, c.result, c.raw);
    EXPECT_NE(Text(REPORT_ALL).find(c.want), std::string::npos) << c.want << "\n" << Text(REPORT_ALL);
  }
  // A duration entry without a duration prints no duration line.
  book.vEraseTestBook();
  Store(1, 1, 0, 0x00000004);
  EXPECT_EQ(Text(REPORT_ALL).find("DurationTestResult"), std::string::npos);
}

TEST_F(Report, NoTextRunsPastItsBuffer) {
  rh.name = std::string(247, 'N');
  for (int i = 0; i < 40; ++i) Store(static_cast<u8>(i), 2, 0x1F, 0x00FFFFFF);
  MTestReport r(rh, book);
  const std::string whole = r.strGetTestResult(REPORT_ALL, 0);
  for (u32 size : {1u, 2u, 100u, 1000u, static_cast<u32>(whole.size()), static_cast<u32>(whole.size() + 1)}) {
    // The 16 extra bytes are a guard: a write past size changes a 0xAA and is found by the loop
    // below.
    std::vector<u8> buf(size + 16, 0xAA);
    const int n = r.i32GetTestResult(buf.data(), size, REPORT_ALL, 0);
    // The returned count leaves out the terminating zero, so it must stay below size. ASSERT stops
    // here because buf[n] is read next.
    ASSERT_LE(n + 1u, size == 0 ? 1u : size) << size;
    EXPECT_EQ(buf[n], 0) << size;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf.data()), n), whole.substr(0, n)) << size;
    for (u32 i = size; i < size + 16; ++i) ASSERT_EQ(buf[i], 0xAA) << "written past the buffer at " << size;
  }
  EXPECT_EQ(r.i32GetTestResult(nullptr, 100, REPORT_ALL, 0), 0);

  // The status text honours its size too.
  rh.name = "Hall 2";
  rh.faulty = 2;
  rh.units[0] = 3;
  rh.units[1] = 1;
  u8 status[200];
  // Both arguments are evaluated before the string is built, so status is filled by then, and the
  // returned length bounds the copy.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(status), r.u32GetStatusFile(status, sizeof status)),
            "Name= Hall 2\r\nStatus= FAIL\r\nNumDevsDALI1= 3\r\nNumDevsDALI2= 1\r\n");
  std::memset(status, 0xAA, sizeof status);
  EXPECT_EQ(r.u32GetStatusFile(status, 10), 9u);
  EXPECT_EQ(status[9], 0);
  EXPECT_EQ(status[10], 0xAA);
  EXPECT_EQ(r.u32GetStatusFile(nullptr, 10), 0u);
}

// A line break in a subject would start a new mail header line, so CR and LF are dropped with
// nothing in their place, from the name and from a given text alike.
TEST_F(Report, TheMailSubject) {
  MTestReport r(rh, book);
  rh.name = "Hall\r\n2";
  EXPECT_EQ(r.strMailSubject(nullptr), "Hall2") << "no emergency unit: the bare name";
  rh.units[1] = 1;
  EXPECT_EQ(r.strMailSubject(nullptr), "Hall2 - Last Test Result: OK");
  rh.faulty = 1;
  EXPECT_EQ(r.strMailSubject(nullptr), "Hall2 - Last Test Result: ERROR");
  EXPECT_EQ(r.strMailSubject("Test\nBcc: x@y"), "TestBcc: x@y");
}

TEST(MailSettings, ThePageTakesItsValuesBackOnlyWhenChanged) {
  tagMailSettings stored;
  // Bit 2 is the "if failed" box and bit 4 the communication check; 0x100 belongs to neither and
  // must survive the update.
  stored.u32Flags = 2 | 4 | 0x100;
  stored.strTo = "b@y";
  stored.strUser = "loginname";
  MMailSettingsForm f;
  f.vLoad(stored);
  EXPECT_FALSE(f.m_bIfOk);
  EXPECT_TRUE(f.m_bIfFailed && f.m_bAlsoCommunication);
  EXPECT_TRUE(f.bCommunicationCheckEnabled());
  tagMailSettings copy = stored;
  EXPECT_FALSE(f.bUpdate(&copy)) << "leaving without changes stores nothing";

  // Unchecking "if test failed" greys out the communication check, whose
  // bit is kept until the page is left.
  f.m_bIfFailed = false;
  EXPECT_FALSE(f.bCommunicationCheckEnabled());
  EXPECT_TRUE(f.m_bAlsoCommunication);
  EXPECT_TRUE(f.bUpdate(&copy));
  EXPECT_EQ(copy.u32Flags, 4u | 0x100u);

  f.m_strPassword = std::string(300, 'p');
  EXPECT_TRUE(f.bUpdate(&copy));
  EXPECT_EQ(copy.strPassword.size(), 199u) << "a text holds at most 199 characters";

  // The status is static and not tied to one form, so a text left from earlier must be cleared
  // before the first check.
  MMailSettingsForm::vClearStatus();
  std::string status;
  EXPECT_FALSE(MMailSettingsForm::bTakeStatus(&status));
  MMailSettingsForm::ResultCallback(0, "Couldn't connect to server");
  EXPECT_TRUE(MMailSettingsForm::bTakeStatus(&status));
  EXPECT_EQ(status, "Send test mail:\nCouldn't connect to server");
  EXPECT_FALSE(MMailSettingsForm::bTakeStatus(&status)) << "shown once";
}
