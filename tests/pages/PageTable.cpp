#include "PageTable.h"

#include <cstdio>
#include <string>

#include "AddressPage.h"
#include "BacklightFramelightDlg.h"
#include "DevSearchDlg.h"
#include "EthernetDlg.h"
#include "GroupPage.h"
#include "GroupSelect.h"
#include "IPPickerDlg.h"
#include "LayoutPage.h"
#include "MAppSettingsDlg.h"
#include "MApplication.h"
#include "MDisplaySettingsWnd.h"
#include "MNumPad.h"
#include "MSystemMgr.h"
#include "MTimeAndDatePickerDlgNew.h"
#include "NamePage.h"
#include "ONOFFConfigPage.h"
#include "PowerUpConfigPage.h"
#include "RgbWafDlg.h"
#include "SaveBackupDlg.h"
#include "SceneConfigPage.h"
#include "SceneSelect.h"
#include "SelectGroupColorMode.h"
#include "SingleColorSceneDlg.h"
#include "SystemPage.h"
#include "UserPagesOnOff.h"
#include "XY.h"
#include "ZonePage.h"
#include "eMailDlg.h"
// The emergency edition's pages and dialogs.
#include "CommToolDlg.h"
#include "EMFeaturesPage.h"
#include "FailAddrSelPage.h"
#include "NamePageEm.h"
#include "SaveTestResultDlg.h"
#include "StartTestDlg.h"
#include "StatusInfoDlg.h"
#include "StatusWnd.h"
#include "TestScheduleDlg.h"
#include "eZonePage.h"
// The sequence pages.
#include "DaylightWnd.h"
#include "EventWnd.h"
#include "ScheduleList.h"
#include "SequencePage.h"
#include "SequenceSelect.h"
#include "TimelinePage.h"
#include "ZoneColorWnd.h"

namespace {

std::vector<tagPAGECTRL> NumPadControls() {
  std::vector<tagPAGECTRL> v = {{MDLG_OK, MFW_CLASS_BUTTON}, {MDLG_CANCEL, MFW_CLASS_BUTTON}};
  for (int d = 0; d <= 9; ++d) v.push_back({static_cast<u16>(MNUMPAD_ID_DIGIT0 + d), MFW_CLASS_BUTTON});
  return v;
}

// The progress dialog as a run ends with a warning in the status field, in
// the page's language and font, so the text-fit test sees it there.
class SearchProgressWarned : public SearchProgress {
 public:
  explicit SearchProgressWarned(int id) : m_iString(id) {}
  bool OnInitDialog() override {
    const bool r = SearchProgress::OnInitDialog();
    MApplication* app = theSystem.GetApp();
    const u8* f = app ? app->LoadStringResource(m_iString) : nullptr;
    char t[160];
    std::snprintf(t, sizeof t, f ? reinterpret_cast<const char*>(f) : "%d %s", 12, "B");
    SetDlgItemFont(SEARCH_TEXT_STATUS, 10, false);
    SetDlgItemText(SEARCH_TEXT_STATUS, reinterpret_cast<const u8*>(t), false);
    return r;
  }

 private:
  int m_iString;
};

}  // namespace

// The pages built from a template; the screen saver has none and uses no
// control.
const std::vector<PageRow>& Pages() {
  static const std::vector<PageRow> rows = {
      // The PIN prompt of the screen saver, the settings lock and the lock pages.
      {"PIN prompt (numeric pad)", MNUMPAD_TEMPLATE, [] { return std::make_unique<MNumPad>(); },
       NumPadControls()},
      {"Ethernet page", EthernetDlg::IDD, [] { return std::make_unique<EthernetDlg>(); }, {}},
      {"address picker", IPPickerDlg::IDD, [] { return std::make_unique<IPPickerDlg>(); }, {}},
      // The group and zone pages and the group selection dialog.
      {"group assignment page", ADDRESSPAGE_TEMPLATE, [] { return std::make_unique<AddressPage>(); }, {}},
      {"zone page", ZONEPAGE_TEMPLATE, [] { return std::make_unique<ZonePage>(); }, {}},
      {"group selection", GROUPSELECT_TEMPLATE, [] { return std::make_unique<GroupSelect>(); }, {}},
      // The e-mail settings page of the configuration sheet.
      {"eMail", EMAIL_TEMPLATE, [] { return std::make_unique<eMailDlg>(); }, {}},
      {"system page", SystemPage::IDD, [] { return std::make_unique<SystemPage>(); }, {}},
      {"USB backup", SaveBackupDlg::IDD, [] { return std::make_unique<SaveBackupDlg>(); }, {}},
      {"application mode", MAppSettingsDlg::IDD, [] { return std::make_unique<MAppSettingsDlg>(); }, {}},
      {"naming page", NamePage::IDD, [] { return std::make_unique<NamePage>(); }, {}},
      {"date and time",
       MTimeAndDatePickerDlgNew::IDD,
       [] { return std::make_unique<MTimeAndDatePickerDlgNew>(); },
       {}},
      // The colour dialogs.
      {"RGBWAF dialog", RgbWafDlg::TEMPLATE_ID, [] { return std::make_unique<RgbWafDlg>(); }, {}},
      // As the group scene editor opens it: one scene entry, with its scene
      // and group rows, Cancel and the default keys.
      {"RGBWAF dialog, scene entry",
       RgbWafDlg::TEMPLATE_ID,
       [] {
         auto d = std::make_unique<RgbWafDlg>();
         d->m_u8Scene = 0;
         d->m_u8Group = 0;
         return d;
       },
       {}},
      {"group colour mode dialog",
       SelectGroupColorMode::TEMPLATE_ID,
       [] { return std::make_unique<SelectGroupColorMode>(); },
       {}},
      {"scene colour dialog",
       SingleColorSceneDlg::TEMPLATE_ID,
       [] { return std::make_unique<SingleColorSceneDlg>(); },
       {}},
      {"xy colour dialog", XY::TEMPLATE_ID, [] { return std::make_unique<XY>(0, 0, 0xFFFFFFFF, 255); }, {}},
      // The device search page, its progress dialog and the reinitialisation question.
      {"device search", IDD_DEVSEARCH, [] { return std::make_unique<DevSearchDlg>(); }, {}},
      {"device search progress", IDD_SEARCH_PROGRESS, [] { return std::make_unique<SearchProgress>(); }, {}},
      {"device search, not all addressed",
       IDD_SEARCH_PROGRESS,
       [] { return std::make_unique<SearchProgressWarned>(7212); },
       {}},
      {"device search, gear given up",
       IDD_SEARCH_PROGRESS,
       [] { return std::make_unique<SearchProgressWarned>(7215); },
       {}},
      {"device search, short address twice",
       IDD_SEARCH_PROGRESS,
       [] { return std::make_unique<SearchProgressWarned>(7216); },
       {}},
      {"delete all?",
       IDD_QUERY_REINSTAL,
       [] { return std::make_unique<QueryReinstal>(); },
       {{MDLG_OK, MFW_CLASS_BUTTON}, {MDLG_CANCEL, MFW_CLASS_BUTTON}}},
      // The group scene editor and its scene chooser.
      {"group scene editor", GroupPage::TEMPLATE_ID, [] { return std::make_unique<GroupPage>(); }, {}},
      {"scene chooser", SceneSelect::TEMPLATE_ID, [] { return std::make_unique<SceneSelect>(); }, {}},
      // The emergency edition.
      {"test protocol", STATUSWND_TEMPLATE, [] { return std::make_unique<StatusWnd>(); }, {}},
      {"start test", STARTTEST_TEMPLATE, [] { return std::make_unique<StartTestDlg>(); }, {}},
      {"start test of all units",
       STARTTEST_ALL_TEMPLATE,
       [] { return std::make_unique<StartTestDlg>(); },
       {}},
      {"save test results", SAVERESULT_TEMPLATE, [] { return std::make_unique<SaveTestResultDlg>(); }, {}},
      {"automatic tests", TESTSCHEDULE_TEMPLATE, [] { return std::make_unique<TestScheduleDlg>(); }, {}},
      {"extended test times", EXTSCHEDULE_TEMPLATE, [] { return std::make_unique<ExtScheduleDlg>(); }, {}},
      {"emergency features", EMFEATURES_TEMPLATE, [] { return std::make_unique<EMFeaturesPage>(); }, {}},
      {"indicator lamps", FAILADDR_TEMPLATE, [] { return std::make_unique<FailAddrSelPage>(); }, {}},
      {"emergency groups", EZONEPAGE_TEMPLATE, [] { return std::make_unique<eZonePage>(); }, {}},
      {"emergency names", NAMEPAGEEM_TEMPLATE, [] { return std::make_unique<NamePageEm>(); }, {}},
      {"identification tool", COMMTOOL_TEMPLATE, [] { return std::make_unique<CommToolDlg>(); }, {}},
      {"status information", STATUSINFO_TEMPLATE, [] { return std::make_unique<StatusInfoDlg>(); }, {}},
      // The configuration of the home screen's keys and of the page cycle.
      {"scene key", SCENECONFIG_TEMPLATE, [] { return std::make_unique<SceneConfigPage>(); }, {}},
      {"ON key, groups", ONOFF_ON_GROUPS, [] { return std::make_unique<ONOFFConfigPage>(); }, {}},
      {"OFF key, groups", ONOFF_OFF_GROUPS, [] { return std::make_unique<ONOFFConfigPage>(); }, {}},
      {"dimming keys", ONOFF_DIM, [] { return std::make_unique<ONOFFConfigPage>(); }, {}},
      {"ON key, zones", ONOFF_ON_ZONES, [] { return std::make_unique<ONOFFConfigPage>(); }, {}},
      {"OFF key, zones", ONOFF_OFF_ZONES, [] { return std::make_unique<ONOFFConfigPage>(); }, {}},
      {"action at power-up", POWERUP_TEMPLATE, [] { return std::make_unique<PowerUpConfigPage>(); }, {}},
      {"home layouts", LAYOUTPAGE_TEMPLATE, [] { return std::make_unique<LayoutPage>(); }, {}},
      {"user pages", USERPAGES_TEMPLATE, [] { return std::make_unique<UserPagesOnOff>(); }, {}},
      // The sequence editor, its event editor in its four forms, the timeline
      // settings, the sequence chooser, the weekly plan and the colour event.
      {"sequence editor", SEQUENCEPAGE_TEMPLATE, [] { return std::make_unique<SequencePage>(); }, {}},
      {"scene event",
       EVENTWND_SCENE,
       [] { return std::make_unique<EventWnd>(); },
       {{MDLG_OK, MFW_CLASS_BUTTON}}},
      {"sequence event",
       EVENTWND_SEQUENCE,
       [] { return std::make_unique<EventWnd>(); },
       {{MDLG_OK, MFW_CLASS_BUTTON}}},
      {"colour event timing",
       EVENTWND_TIME_FADE,
       [] { return std::make_unique<EventWnd>(); },
       {{MDLG_OK, MFW_CLASS_BUTTON}}},
      {"colour event fade",
       EVENTWND_FADE,
       [] { return std::make_unique<EventWnd>(); },
       {{MDLG_OK, MFW_CLASS_BUTTON}}},
      {"timeline settings", TIMELINEPAGE_TEMPLATE, [] { return std::make_unique<TimelinePage>(); }, {}},
      {"sequence chooser", SEQUENCESELECT_TEMPLATE, [] { return std::make_unique<SequenceSelect>(); }, {}},
      {"weekly plan", SCHEDULELIST_TEMPLATE, [] { return std::make_unique<ScheduleList>(); }, {}},
      {"colour event", ZONECOLORWND_TEMPLATE, [] { return std::make_unique<ZoneColorWnd>(); }, {}},
      // The daylight page and its group choice.
      {"daylight page", DAYLIGHTDLG_TEMPLATE, [] { return std::make_unique<DaylightDlg>(); }, {}},
      {"circadian groups", DAYLIGHTMENU_TEMPLATE, [] { return std::make_unique<DaylightConfigMenu>(); }, {}},
      // The display page of the configuration sheet and its frame and display light dialogs.
      {"display", DISPLAY_TEMPLATE, [] { return std::make_unique<MDisplaySettingsWnd>(); }, {}},
      {"frame light and display light",
       BACKLIGHTFRAMELIGHT_TEMPLATE,
       [] { return std::make_unique<BacklightFramelightDlg>(); },
       {}},
      {"frame-light colour", FRAMELIGHTPICKER_TEMPLATE, [] { return std::make_unique<FramelightDlg>(); }, {}},
      {"frame-light use", FRAMELIGHTFUNC_TEMPLATE, [] { return std::make_unique<FrameLightFuncDlg>(); }, {}},
  };
  return rows;
}
