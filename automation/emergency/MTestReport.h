// The test reports: the test book and the test machine turned into plain
// texts for people (CR LF line ends, 8-bit characters): the report of the
// newest entry per device, of all entries or of one entry, and the short
// status text. Texts are built into a caller's buffer of a given capacity
// and never run past it; a text that does not fit is cut at the limit.
#pragma once
#include <string>

#include "LTypes.h"

class MTestBook_Varnix;

// What the report builder needs of the data model.
class MTestReportHost {
 public:
  virtual ~MTestReportHost() {}
  // A resource string in the current language; the default takes the
  // application's resources and falls back on the English text.
  virtual std::string strString(u16 id);
  virtual std::string strFriendlyName() = 0;
  virtual bool bNumberingFromOne() = 0;
  // The name of the emergency unit with this device number; false when no
  // such unit is installed now.
  virtual bool bGetDeviceName(int device, std::string* name) = 0;
  virtual int i32GetNoOfFaultyBallasts() = 0;
  // Installed device-type-1 units of bus 0 or 1.
  virtual u32 u32GetNoOfEmergencyUnits(u8 bus) = 0;
};

enum { REPORT_NEWEST_PER_DEVICE = 0, REPORT_ALL = 1, REPORT_ONE = 2 };

// The English texts of the report's and the mail status's resource strings
// (empty for others).
const char* pszTestReportEnglish(u16 id);
// Where the texts in the current language come from: the application
// installs its string lookup (the engines know no application object); a
// lookup that gives nothing, or none installed, leaves the English text.
typedef const char* (*TESTTEXTSOURCE)(u16 id);
void vSetTestTextSource(TESTTEXTSOURCE source);
// One of those strings in the current language, or the English text.
std::string strTestText(u16 id);

class MTestReport {
 public:
  static const u32 kSendBufferSize = 3000000;

  MTestReport(MTestReportHost& host, MTestBook_Varnix& book) : m_tHost(host), m_tBook(book) {}

  // The report into buf (at most size bytes including the terminating 0);
  // returns the text's length. selection: REPORT_*, index: the index-th test
  // entry counted from the newest (REPORT_ONE).
  int i32GetTestResult(u8* buf, u32 size, int selection, int index);
  std::string strGetTestResult(int selection, int index, u32 limit = kSendBufferSize);
  // "Name= ...\r\nStatus= OK|FAIL\r\nNumDevsDALI1= n\r\nNumDevsDALI2= n\r\n",
  // at most size bytes including the terminating 0; 0 for a null buffer.
  u32 u32GetStatusFile(u8* buf, u32 size);
  // The result mail's subject: the given one, or the friendly name followed,
  // when any emergency unit is installed, by " - Last Test Result: OK|ERROR".
  // CR and LF are removed (they would start another header).
  std::string strMailSubject(const char* subject);

 private:
  MTestReportHost& m_tHost;
  MTestBook_Varnix& m_tBook;
};
