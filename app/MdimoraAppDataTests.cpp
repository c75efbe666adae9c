// The data model's side of the emergency tests: the one-second tick, the
// reports, the result mail and the copy of a report on the USB stick. The
// engines themselves live with the automation; this file hands them the data
// model's settings.
#include <cstdio>
#include <cstring>

#include "LFlashFile.h"
#include "LUsbStick.h"
#include "MApplication.h"
#include "MConfigData.h"
#include "MMessageBox.h"
#include "MSystemMgr.h"
#include "MdimoraAppData.h"

namespace {
// The report-on-the-stick box: centred, OK only, with an exclamation mark.
const u32 kReportBoxStyle = MMB_CENTER | MMB_OKONLY | MMB_ICON_EXCLAMATION;

// Text that is too long is cut to size - 1 bytes: ten characters into a field of 8 leave seven and
// a zero. The rest of the field is zeroed, so nothing of a longer earlier text remains. The size
// must be at least 1, as size - 1 would wrap at 0.
void vCopyField(char* dst, size_t size, const std::string& s) {
  const size_t n = s.size() < size - 1 ? s.size() : size - 1;
  std::memcpy(dst, s.data(), n);
  std::memset(dst + n, 0, size - n);
}
// The length is bounded by the field, so a field filled to its last byte without a closing zero is
// not read past its end.
std::string strField(const char* s, size_t size) { return std::string(s, strnlen(s, size)); }
}  // namespace

bool MdimoraAppData::bCheckTests(bool minuteChanged) {
  // Outside the emergency application the tick serves the sequence state and the daylight instead,
  // and the result is always false.
  if (m_u32ApplicationType != APPTYPE_EMERGENCY) {
    vStoreSequenceState(false);
    vUpdateDayLight(minuteChanged);
    return false;
  }
  // The settings are gathered afresh on each tick, so a change made in the data model reaches the
  // engine with the next one.
  tagEmergencyTickSettings s;
  s.u32FrameLightMode = static_cast<u32>(m_u32FrameLightMode);
  s.u8IndicatorLampsOn = m_bIndicatorLampsOn;
  s.au8IndicatorLampAddr[0] = m_u8IndicatorLampAddrA;
  s.au8IndicatorLampAddr[1] = m_u8IndicatorLampAddrB;
  return i32EmergencyTick(m_tTestMachine, m_tTestMachineHost, s, m_i32LampCountdown, minuteChanged) != 0;
}

i32 MdimoraAppData::i32GetTestResult(u8* buf, u32 size, int selection, int index) {
  // Reports are built for the single call from the test machine's host and the test book; nothing
  // is kept between calls.
  MTestReport report(m_tTestMachineHost, m_tTestBook);
  return report.i32GetTestResult(buf, size, selection, index);
}

u32 MdimoraAppData::u32GetStatusFile(u8* buf, int size) {
  // A negative size would turn into a huge unsigned one in the casts below.
  if (size <= 0) return 0;
  MTestReport report(m_tTestMachineHost, m_tTestBook);
  u32 n = report.u32GetStatusFile(buf, static_cast<u32>(size));
  // A stored file that the start found damaged and kept aside, one line each.
  const struct {
    int area;
    const char* file;
    const char* consequence;
  } files[] = {{2, "ConfigData.bin", ", factory settings in use"}, {1, "TestBook.bin", ""}};
  for (const auto& f : files) {
    const char* aside = FlashFile_GetKeptAside(f.area);
    // An empty name means that nothing was kept aside for this area.
    if (!buf || !*aside) continue;
    const int w = std::snprintf(reinterpret_cast<char*>(buf) + n, static_cast<size_t>(size) - n,
                                "Damaged= %s kept aside as %s%s\r\n", f.file, aside, f.consequence);
    // snprintf returns the length the whole line needs, even when it was cut. With size 100, n 60
    // and a line of 45, the sum 105 does not fit and the text is ended at 60 again.
    if (w < 0 || n + static_cast<u32>(w) >= static_cast<u32>(size)) {
      buf[n] = 0;  // only whole lines
      break;
    }
    n += static_cast<u32>(w);
  }
  // TestStatus.bin is the test machine's own file, kept aside by it.
  const std::string& statusAside = m_tTestMachine.strStatusKeptAside();
  if (buf && !statusAside.empty()) {
    const std::string line = "Damaged= TestStatus.bin kept aside as " + statusAside + "\r\n";
    // The comparison is strict because the closing zero is copied as well: with size 100 and n 60,
    // a line of 39 characters fits and one of 40 is left out whole.
    if (n + line.size() < static_cast<u32>(size)) {
      std::memcpy(buf + n, line.c_str(), line.size() + 1);
      n += static_cast<u32>(line.size());
    }
  }
  // A scheduled test started late, or scheduled minutes not caught up.
  const std::string note = m_tTestMachine.strScheduleNote();
  // The note follows the same rule: it is added complete or not at all.
  if (buf && !note.empty() && n + note.size() < static_cast<u32>(size)) {
    std::memcpy(buf + n, note.c_str(), note.size() + 1);
    n += static_cast<u32>(note.size());
  }
  return n;
}

// The result holds its own copies of the texts, so later changes to the fields do not affect
// settings already handed out.
tagMailSettings MdimoraAppData::tGetMailSettings() const {
  tagMailSettings s;
  s.u32Flags = m_u32MailConditions;
  s.strTo = strField(m_au8MailRecipient, APP_MAIL_FIELD);
  s.strFrom = strField(m_au8MailSender, APP_MAIL_FIELD);
  s.strServer = strField(m_au8MailServer, APP_MAIL_FIELD);
  s.strUser = strField(m_au8MailUser, APP_MAIL_FIELD);
  s.strPassword = strField(m_au8MailPassword, APP_MAIL_FIELD);
  return s;
}

// Changes the data model in memory only; this method does not save. Texts longer than a field are
// shortened, so tGetMailSettings may return less than was passed in.
void MdimoraAppData::vSetMailSettings(const tagMailSettings& s) {
  m_u32MailConditions = s.u32Flags;
  vCopyField(m_au8MailRecipient, APP_MAIL_FIELD, s.strTo);
  vCopyField(m_au8MailSender, APP_MAIL_FIELD, s.strFrom);
  vCopyField(m_au8MailServer, APP_MAIL_FIELD, s.strServer);
  vCopyField(m_au8MailUser, APP_MAIL_FIELD, s.strUser);
  vCopyField(m_au8MailPassword, APP_MAIL_FIELD, s.strPassword);
}

void MdimoraAppData::vSendMail(u8* subject, MAILRESULTCALLBACK callback) {
  MTestReport report(m_tTestMachineHost, m_tTestBook);
  // The settings are read at the moment of sending. The subject may be null: the automatic result
  // mail passes none.
  bSendTestMail(report, tGetMailSettings(), reinterpret_cast<const char*>(subject), callback);
}

void MdimoraAppData::vStoreTestResult(int selection, int index, u8* fileName) {
  MTestReport report(m_tTestMachineHost, m_tTestBook);
  std::string text = report.strGetTestResult(selection, index);
  // A null file name skips the write and leads to the error box, so fileName is certain to be
  // valid in the success branch.
  const bool ok =
      fileName && SaveToUSBFile(reinterpret_cast<u8*>(&text[0]), static_cast<int>(text.size()), fileName);
  MApplication* app = theSystem.GetApp();
  // The box is still shown without an application object, then with no owner window.
  MWnd* owner = app ? app->ptGetMainWindow() : nullptr;
  if (ok) {
    const std::string fmt = m_tTestMachineHost.strString(5281);
    char msg[512];
    // The resource text serves as the format only if it contains %s. Otherwise the plain "%s" is
    // used and the box shows just the file name. Longer messages are cut to fit msg.
    std::snprintf(msg, sizeof msg, fmt.find("%s") != std::string::npos ? fmt.c_str() : "%s",
                  reinterpret_cast<const char*>(fileName));
    theSystem.ShowMessageBox(owner, reinterpret_cast<const u8*>(msg), kReportBoxStyle);
  } else {
    const std::string err = m_tTestMachineHost.strString(20);
    theSystem.ShowMessageBox(owner, reinterpret_cast<const u8*>(err.c_str()), kReportBoxStyle);
  }
}

void MdimoraAppData::TestMachineHost::vTellSaveFailed() {
  MConfigData::vTellSaveFailed(MConfigData::IDS_RESULTS_SAVE_FAILED);
}

bool MdimoraAppData::TestMachineHost::bSendResultMailIfRoom() {
  // False means that no mail was handed over. True says only that it was passed to vSendMail, not
  // that it arrived; the outcome comes later through the callback.
  if (!bMailSenderHasRoom()) return false;
  // The e-mail page's status tells how the transfer ended.
  m_pData->vSendMail(nullptr, &MMailSettingsForm::ResultMailCallback);
  return true;
}

void MdimoraAppData::TestMachineHost::vNoteResultMailWaiting(bool waiting) {
  MMailSettingsForm::vNoteResultMailWaiting(waiting);
}

bool MdimoraAppData::TestMachineHost::bGetSchedule(tagTestSchedule* s) {
  s->u32FunctionTestInterval = m_pData->m_u32FunctionTestSchedule;
  s->u32DurationTestInterval = m_pData->m_u32DurationTestSchedule;
  // The six group times are copied one by one, so the test machine works on its own copy of the
  // plan.
  for (int i = 0; i < 6; ++i) s->atGroupTime[i] = m_pData->m_atTestScheduleTime[i];
  s->tCommTestTime = m_pData->m_tStatusCheckTime;
  return true;
}

std::string MdimoraAppData::TestMachineHost::strFriendlyName() {
  return strField(m_pData->m_au8FriendlyName, APP_FRIENDLY_NAME);
}

bool MdimoraAppData::TestMachineHost::bGetDeviceName(int device, std::string* name) {
  int address = 0;
  // Turns the device number into a bus and the address on it; a number that belongs to no bus ends
  // here.
  MDALIBusEx* bus = m_pData->ptBusOfDeviceNumber(device, &address);
  if (!bus) return false;
  DALIBallast* d = bus->ptGetDeviceAt(static_cast<u32>(address), 3, 1);
  // The name is written only when a device is found, so on false the caller's string is unchanged.
  if (!d) return false;
  *name = strField(d->m_szText1, sizeof d->m_szText1);
  return true;
}
