#include "MTestReport.h"

#include <cstdio>
#include <cstring>

#include "MTestBook.h"
#include "MTime.h"

namespace {

const char* const kStars = "************************************************************";
const u32 kDateFlags = 126;  // weekday name, day, month, year, hours, minutes

// Appends to a buffer of fixed capacity; whatever does not fit is dropped
// and the text stays terminated.
class BoundedText {
 public:
  BoundedText(u8* buf, u32 size) : m_pBuf(buf), m_u32Size(size) {
    if (m_pBuf && m_u32Size) m_pBuf[0] = 0;
  }
  void vAdd(const std::string& s) { vAdd(s.data(), s.size()); }
  void vAdd(const char* s) { vAdd(s, std::strlen(s)); }
  void vAdd(const char* s, size_t n) {
    if (!m_pBuf || m_u32Size == 0) return;
    const size_t room = m_u32Size - 1 - m_u32Len;
    if (n > room) {
      n = room;
      m_bFull = true;
    }
    std::memcpy(m_pBuf + m_u32Len, s, n);
    m_u32Len += static_cast<u32>(n);
    m_pBuf[m_u32Len] = 0;
  }
  void vFormat(const char* fmt, int a, int b = 0, int c = 0) {
    char t[64];
    std::snprintf(t, sizeof t, fmt, a, b, c);
    vAdd(t);
  }
  u32 u32Len() const { return m_u32Len; }
  bool bFull() const { return m_bFull; }

 private:
  u8* m_pBuf;
  u32 m_u32Size;
  u32 m_u32Len = 0;
  bool m_bFull = false;
};

std::string strTime(const MTime& t) {
  u8 b[80];
  t.GetString(b, kDateFlags, sizeof b);
  return reinterpret_cast<const char*>(b);
}

u32 u32Word(const u8* p) {
  u32 v;
  std::memcpy(&v, p, 4);
  return v;
}

}  // namespace

const char* pszTestReportEnglish(u16 id) {
  switch (id) {
    case 10:
      return "Vantor";
    case 20:
      return "Error writing to the USB memory stick!";
    case 5153:
      return "OK";
    case 5154:
      return "ERROR";
    case 5266:
      return "All Test Protocol Entries";
    case 5267:
      return "Communication Error";
    case 5268:
      return "Lamp Error";
    case 5269:
      return "Charger Failure";
    case 5270:
      return "Battery Failure";
    case 5273:
      return "Last Test Result";
    case 5274:
      return "Selected Test";
    case 5275:
      return "FT";
    case 5276:
      return "DT";
    case 5277:
      return "Test Failure";
    case 5281:
      return "The file '%s' has been written to the USB memory stick successfully.";
    case 5284:
      return "CT";
    case 19120:
      return "Send test mail:";
    case 19121:
      return "Result mail:";
    case 19122:
      return "Waiting until the mail queue has room";
    case 19123:
      return "Too many mails waiting to be sent";
    case 19124:
      return "Handed to the mail sender";
    default:
      return "";
  }
}

namespace {
TESTTEXTSOURCE g_pfnTestTextSource = nullptr;
}

void vSetTestTextSource(TESTTEXTSOURCE source) { g_pfnTestTextSource = source; }

std::string strTestText(u16 id) {
  if (g_pfnTestTextSource)
    if (const char* s = g_pfnTestTextSource(id)) return s;
  return pszTestReportEnglish(id);
}

std::string MTestReportHost::strString(u16 id) { return strTestText(id); }

namespace {

// The report's head: what it lists (the system status with the newest test
// per device, one test, or all tests) and the panel's name, between stars.
void vAddReportHead(BoundedText& t, MTestReportHost& h, int selection) {
  t.vAdd("\r\n");
  t.vAdd(kStars);
  t.vAdd("\r\n");
  if (selection == REPORT_NEWEST_PER_DEVICE)
    t.vAdd(h.strString(5273) + ": " + h.strString(h.i32GetNoOfFaultyBallasts() > 0 ? 5154 : 5153));
  else
    t.vAdd(h.strString(selection == REPORT_ONE ? 5274 : 5266));
  t.vAdd("\r\n");
  t.vAdd(h.strFriendlyName());
  t.vAdd("\r\n");
  t.vAdd(kStars);
  t.vAdd("\r\n\r\n");
}

// The device's address and its emergency group (G1-G6 from groups 10-15).
std::string strDeviceHead(const TestEntry& e, bool fromOne) {
  const int d = e.u8Device;
  char label[16];
  std::snprintf(label, sizeof label, "%c%d", d < 64 ? 'A' : 'B', (d & 63) + (fromOne ? 1 : 0));
  int g = -1;
  for (int k = 10; k <= 15 && g < 0; ++k)
    if ((e.u16GroupMask >> k) & 1) g = k;
  char head[40];
  if (g >= 0)
    std::snprintf(head, sizeof head, "%s (G%d)", label, 1 + (g - 10));
  else
    std::snprintf(head, sizeof head, "%s (G?)", label);
  return head;
}

// OK, or the failure with its causes (lamp, battery, duration, ...).
void vAddOutcome(BoundedText& t, MTestReportHost& h, u32 result) {
  if (result == 0) {
    t.vAdd(h.strString(5153));
    return;
  }
  t.vAdd(h.strString(5154));
  t.vAdd("\r\n     ");
  static const struct {
    u32 bit;
    u16 id;
  } causes[] = {{1, 5268}, {2, 5270}, {4, 5267}, {8, 5269}, {16, 5277}};
  bool first = true;
  for (const auto& c : causes) {
    if (!(result & c.bit)) continue;
    if (!first) t.vAdd(", ");
    t.vAdd(h.strString(c.id));
    first = false;
  }
}

// The gear's own status bytes of a function or duration test, and the
// duration a duration test measured.
void vAddRawStatus(BoundedText& t, const TestEntry& e) {
  if (e.u8Kind == 3) return;
  const u32 raw = e.u32Raw;
  t.vFormat("\r\n       DALI EmMode: 0x%02X", static_cast<int>((raw >> 16) & 0xFF));
  t.vFormat("\r\n       DALI FailureStatus: 0x%02X", static_cast<int>((raw >> 8) & 0xFF));
  t.vFormat("\r\n       DALI EmStatus: 0x%02X", static_cast<int>(raw & 0xFF));
  const int dur = static_cast<int>(raw >> 24);
  if (e.u8Kind == 1 && dur != 0) {
    const int minutes = dur == 1 ? 0 : dur * 2;
    t.vFormat("\r\n       DALI DurationTestResult: %dh %dmin", minutes / 60, minutes % 60);
  }
}

// One test: the device, its name, the kind of test, when it started, its
// outcome and the gear's status.
void vAddTestEntry(BoundedText& t, MTestReportHost& h, const TestEntry& e) {
  t.vAdd(strDeviceHead(e, h.bNumberingFromOne()));
  t.vAdd("    ");
  std::string name;
  t.vAdd(h.bGetDeviceName(e.u8Device, &name) ? name : std::string("-"));
  t.vAdd("\r\n     ");
  t.vAdd(h.strString(e.u8Kind == 1 ? 5276 : e.u8Kind == 3 ? 5284 : 5275));
  t.vAdd(", ");
  t.vAdd(strTime(e.tTestStart));
  t.vAdd(":  ");
  vAddOutcome(t, h, e.u32Result);
  vAddRawStatus(t, e);
  t.vAdd("\r\n");
}

// The report's foot: the program's version and the time it was made.
void vAddReportFoot(BoundedText& t, MTestReportHost& h) {
  t.vAdd("\r\n");
  t.vAdd(kStars);
  t.vAdd("\r\n");
  char version[96];
  std::snprintf(version, sizeof version, "%s V%d.%02d.%02d\r\n", h.strString(10).c_str(), 1, 8, 31);
  t.vAdd(version);
  MTime now;
  now.vGetSystemTime();
  t.vAdd(strTime(now));
  t.vAdd("\r\n");
  t.vAdd(kStars);
  t.vAdd("\r\n\r\n\r\n\r\n\r\n");
}

}  // namespace

int MTestReport::i32GetTestResult(u8* buf, u32 size, int selection, int index) {
  BoundedText t(buf, size);
  vAddReportHead(t, m_tHost, selection);

  // Newest first: back from the newest record of any kind, one test entry
  // after the other, until no older record is reachable. The walk is bounded
  // by the book's size and ends early when the buffer is full.
  bool seen[128] = {};
  int entryIndex = 0;
  u8* p = m_tBook.tGotoLastEntry(nullptr, TESTBOOK_ALL);
  for (int step = 0; p && !t.bFull() && step < (int)(MTestBook::kImageSize / 24) + 1; ++step) {
    if (m_tBook.u32GetEntryType(p) == TESTBOOK_TESTENTRY && p + sizeof(TestEntry) <= m_tBook.m_pu8End + 1) {
      TestEntry e;
      std::memcpy(static_cast<void*>(&e), p, sizeof e);
      const int thisIndex = entryIndex++;
      // The selection: every test, the newest per device, or the one asked.
      bool write = e.u8Device < 128;
      if (write && selection == REPORT_NEWEST_PER_DEVICE) {
        write = !seen[e.u8Device];
        seen[e.u8Device] = true;
      } else if (write && selection == REPORT_ONE) {
        write = thisIndex == index;
      }
      if (write) vAddTestEntry(t, m_tHost, e);
    }
    if (u32Word(p + 4) == 0) break;
    u8* q = m_tBook.tGotoPrevEntry(TESTBOOK_ALL);
    if (q == p) break;
    p = q;
  }

  vAddReportFoot(t, m_tHost);
  return static_cast<int>(t.u32Len());
}

std::string MTestReport::strGetTestResult(int selection, int index, u32 limit) {
  std::string s(limit, '\0');
  const int n = i32GetTestResult(reinterpret_cast<u8*>(&s[0]), limit, selection, index);
  s.resize(static_cast<size_t>(n));
  return s;
}

u32 MTestReport::u32GetStatusFile(u8* buf, u32 size) {
  if (!buf) return 0;
  BoundedText t(buf, size);
  t.vAdd("Name= ");
  t.vAdd(m_tHost.strFriendlyName());
  t.vAdd("\r\n");
  t.vAdd("Status= ");
  t.vAdd(m_tHost.i32GetNoOfFaultyBallasts() > 0 ? "FAIL\r\n" : "OK\r\n");
  t.vFormat("NumDevsDALI1= %d\r\n", static_cast<int>(m_tHost.u32GetNoOfEmergencyUnits(0)));
  t.vFormat("NumDevsDALI2= %d\r\n", static_cast<int>(m_tHost.u32GetNoOfEmergencyUnits(1)));
  return t.u32Len();
}

std::string MTestReport::strMailSubject(const char* subject) {
  std::string s;
  if (subject) {
    s = subject;
  } else {
    s = m_tHost.strFriendlyName();
    if (m_tHost.u32GetNoOfEmergencyUnits(0) + m_tHost.u32GetNoOfEmergencyUnits(1) > 0)
      s += " - " + m_tHost.strString(5273) + ": " +
           m_tHost.strString(m_tHost.i32GetNoOfFaultyBallasts() > 0 ? 5154 : 5153);
  }
  std::string out;
  for (char c : s)
    if (c != '\r' && c != '\n') out += c;
  return out;
}
