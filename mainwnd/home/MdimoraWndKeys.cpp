// The keys of the home screen: the home bar, the settings menu, the scene,
// OFF, group and dimming keys, the configuration lock, and what is passed on
// to the embedded page.
#include <cstdio>
#include <cstring>

#include "HomeLayouts.h"
#include "MDT8ColorPage.h"
#include "MNumPad.h"
#include "MSystemMgr.h"
#include "MTimeAndDatePickerDlgNew.h"
#include "MTouchCleanDlg.h"
#include "MdimoraAppData.h"
#include "MdimoraWnd.h"
#include "ONOFFConfigPage.h"
#include "PagePrompts.h"
#include "SceneConfigPage.h"
#include "SequenceSelect.h"

using namespace homelayout;

namespace {
// The repeats of a held group or dimming key before it starts dimming.
constexpr int kHoldRepeats = 3;

// The settings menu's keys and the layouts they show.
struct tagMENUKEY {
  int iId;
  u32 u32Layout;
};
constexpr tagMENUKEY kMenuKeys[] = {
    {ID_MENU_CIRCADIAN, LAYOUT_CIRCADIAN},
    {ID_MENU_WEEKLY_PLAN, LAYOUT_WEEKLY_PLAN},
    {ID_MENU_SCHEDULES, LAYOUT_SCHEDULES},
    {ID_MENU_SEQUENCES, LAYOUT_SEQUENCES},
    {ID_MENU_SCENES, LAYOUT_SCENES},
    {ID_MENU_COLOUR_SCENES, LAYOUT_COLOUR_SCENE_PAGE},
    {ID_MENU_ADDRESSING, LAYOUT_DEVICE_SEARCH},
    {ID_MENU_CONFIGURATION, LAYOUT_CONFIGURATION},
};
}  // namespace

int MdimoraWnd::i32TranslateCode(u16& last, u16 code) {
  int out = code;
  if (code == NN_SKW_PRESSED)
    out = -1;
  else if (code == NN_SKW_REPEAT)
    out = last == NN_SKW_PRESSED ? NN_SKW_PRESSED : NN_SKW_LONGPRESS;
  else if (code == NN_SKW_RELEASED)
    out = last == NN_SKW_PRESSED ? NN_SKW_CLICK : NN_SKW_RELEASED;
  last = code;
  return out;
}

u8 MdimoraWnd::bTestConfigLock() {
  MdimoraAppData* d = ptData();
  if (!m_u8Locked || !d) return m_u8Locked;
  u32 pin = 0;
  // The pad dims the window that shows the page (the DT8 colour page covers
  // this one), so the page stays drawn behind it.
  if (bAskPin(&tFrameWnd(), &pin, PIN_CAPTION) && d->bPinOpensLock(pin, d->m_u32ConfigPin)) m_u8Locked = 0;
  return m_u8Locked;
}

const char* MdimoraWnd::pszSceneKeyText(const MdimoraAppData& d, int key, char* buf, int size) {
  const int k = key - ID_SCENE_FIRST;
  if (k < 0 || k > 15) return nullptr;
  const tagSceneKeyConfig& r = d.m_atSceneKeyConfig[k];
  // Scene fields 0-15 are the scenes, 16-23 the colour scenes; anything else
  // read from a stored configuration names no scene.
  auto scene = [&](int s) -> const char* {
    if (s >= 0 && s < 16) return d.m_au8SceneName[s];
    if (s >= 16 && s < 24) return d.m_au8ColorSceneName[s - 16];
    return "";
  };
  const int number = r.ai32Param[5];
  switch (r.i32Action) {
    case SKA_NONE:
      std::snprintf(buf, size, " ");
      break;
    case SKA_SCENE:
      std::snprintf(buf, size, "%s", scene(r.i32Scene));
      break;
    case SKA_STEPS:
      std::snprintf(buf, size, "%s .. %s", scene(r.ai32Param[1]), scene(r.ai32Param[2]));
      break;
    case SKA_STOP:
      std::snprintf(buf, size, "Stop");
      break;
    case SKA_SEQUENCE:
      std::snprintf(buf, size, "%s", number >= 0 && number < 99 ? d.m_au8UserSequenceName[number] : "");
      break;
    case SKA_SCHEDULE:
      std::snprintf(buf, size, "%s", number >= 0 && number < 7 ? d.m_au8WeekdayProgramName[number] : "");
      break;
    case SKA_WEEKPLAN:
      std::snprintf(buf, size, "SDLL");
      break;
    case SKA_CIRCADIAN:
      std::snprintf(buf, size, "%s", number ? "Circadian Start" : "Circadian Stop");
      break;
    default:
      return nullptr;
  }
  return buf;
}

void MdimoraWnd::vSetSceneButtonText(int id, bool redraw) {
  MdimoraAppData* d = ptData();
  char buf[MSKIN_TEXT_SIZE];
  if (d && pszSceneKeyText(*d, id, buf, sizeof buf)) SetControlText(id, MfwText(buf), redraw);
}

void MdimoraWnd::vLight(int id, bool lit) {
  if (lit)
    SetControlStyle(id, ST_LIT, true);
  else
    RemoveControlStyle(id, ST_LIT, true);
}

void MdimoraWnd::vUnlightLitKey() {
  MdimoraAppData* d = ptData();
  if (d->m_i32ActiveSceneCmd > 0) vLight(d->m_i32ActiveSceneCmd, false);
  d->m_i32ActiveSceneCmd = -1;
}

bool MdimoraWnd::bLeaveAllowed(int id) {
  return !m_pActivePage || m_pActivePage->i64SendMsg(MFWMSG_NOTIFY, NN_SKW_RELEASED, id) != 0;
}

void MdimoraWnd::vGoTo(u32 layout) {
  if (MSkin* s = GetSkin())
    for (MSkinableCtrl& c : s->m_aControls) c.m_u32Flags &= ~MSKC_FLAG_PRESSED;
  m_u32CurLayout = layout;
  vSetPageContent(layout, true);
}

void MdimoraWnd::vGroupOff(int g, bool send) {
  MdimoraAppData* d = ptData();
  // A key's light command: live, no record of the gear follows it.
  if (send) (void)d->i32SetLightLevel(0, g, 0);
  vLight(ID_GROUP_FIRST + g, false);
  RemoveControlStyle(ID_UP_FIRST + g, ST_ENABLED, true);
  RemoveControlStyle(ID_DOWN_FIRST + g, ST_ENABLED, true);
  d->vSetStatusFlagsGroup(g, 0, 1);
  d->vSetStatusFlagsCrossDependencies(2, g, 0, 1);
}

void MdimoraWnd::vOffAction() {
  MdimoraAppData* d = ptData();
  if (d->m_bOffKeyStopsScheduler) {
    d->vStopSequence(APP_ACTIVE_SEQUENCE);
    d->vResetSequence(APP_ACTIVE_SEQUENCE);
    if (m_u32CurLayout == LAYOUT_SCHEDULER) m_tSequenceStatus.vUpdateSchedulerButtons(true);
  }
  switch (d->m_i32OffKeyMode) {
    case KEYMODE_NONE:
      return;
    case KEYMODE_GROUPS:
      for (int g = 0; g < 16; g++)
        if (d->m_u16OffKeyGroupMask & (1u << g)) vGroupOff(g, true);
      break;
    // A key's light command: live, no record of the gear follows it.
    case KEYMODE_SCENE:
      (void)d->i32RecallScene(d->m_i32OffKeyScene, 0, 255);
      break;
    default:
      (void)d->i32SetLightLevel(0, 255, 0);
      for (int g = 0; g < 16; g++) vGroupOff(g, false);
      break;
  }
  vUnlightLitKey();
}

void MdimoraWnd::vSceneKeyAction(int k) {
  MdimoraAppData* d = ptData();
  tagSceneKeyConfig& r = d->m_atSceneKeyConfig[k];
  const int id = ID_SCENE_FIRST + k;
  switch (r.i32Action) {
    case SKA_NONE:
      vLight(id, false);
      return;
    case SKA_SCENE: {
      static const u32 kInhibit[4] = {0, 600, 1200, 1800};
      const int o = r.ai32Param[0];
      if (o >= 1 && o <= 3)
        d->vSetSequencerInhibitTime(kInhibit[o]);
      else if (o != 0)
        d->vSetSequencerInhibitTime(0);
      // A key's light command: live, no record of the gear follows it.
      (void)d->i32RecallScene(r.i32Scene, 0, 255);
      m_u8KeyWasLit = 0;
      break;
    }
    case SKA_STEPS: {
      int& cur = m_ai32StepScene[k];
      const int f = r.ai32Param[1], l = r.ai32Param[2];
      // A key's light command: live, no record of the gear follows it.
      (void)d->i32RecallScene(cur, 0, 255);
      cur++;
      if (l >= f) {
        if (cur > l) cur = f;
      } else if (cur > f) {
        if (cur > 15) cur = 0;
      } else if (cur > l) {
        cur = f;
      }
      break;
    }
    case SKA_CIRCADIAN:
      d->m_bDaylightOn = r.ai32Param[5] ? 1 : 0;
      break;
    default:
      d->vStopSequence(APP_ACTIVE_SEQUENCE);
      d->vResetSequence(APP_ACTIVE_SEQUENCE);
      if (r.i32Action == SKA_SEQUENCE || r.i32Action == SKA_SCHEDULE || r.i32Action == SKA_WEEKPLAN) {
        d->m_u16ActiveSequence = static_cast<u16>(r.i32Action == SKA_WEEKPLAN ? 0 : r.ai32Param[5]);
        d->m_i32SequenceMode = r.i32Action - SKA_STOP;
        d->vStartSequence(APP_ACTIVE_SEQUENCE, -1);
      }
      break;
  }
  if (d->m_i32ActiveSceneCmd > 0 && d->m_i32ActiveSceneCmd != id) vLight(d->m_i32ActiveSceneCmd, false);
  d->m_i32ActiveSceneCmd = id;
  vLight(id, true);
}

void MdimoraWnd::vFooterSwitch() {
  MdimoraAppData* d = ptData();
  if (m_u32CurLayout == LAYOUT_SETTINGS || bTestConfigLock()) return;
  m_u8Locked = d->m_u8ConfigLock;
  d->vSetFooterMenuBarVisibiliety(!d->bGetFooterMenuBarVisibiliety());
  // A failed write is told by the save itself; the running configuration
  // stays in use and the next save writes it.
  (void)d->bSaveAll();
  vGoTo(m_u32CurLayout);
}

// Commands of the dimming keys by application type and dimming mode.
void MdimoraWnd::vDimSend(u32 cmd) {
  MdimoraAppData* d = ptData();
  if (d->m_u32ApplicationType == APPTYPE_COLOR) {
    // A key's light command: live, no record of the gear follows it.
    for (int g = 0; g < 4; g++)
      (void)d->u32SendDALICommand(DALI_BUS_BOTH, cmd, 0, ADDR_GROUP, static_cast<u8>(g), DALI_FLAG_STANDARD);
  } else if (d->m_u32ApplicationType == APPTYPE_BASIC) {
    if (d->m_i32DimKeyMode == KEYMODE_BROADCAST) {
      (void)d->u32SendDALICommand(DALI_BUS_BOTH, cmd, 0, ADDR_BROADCAST, 0, DALI_FLAG_STANDARD);
    } else if (d->m_i32DimKeyMode == KEYMODE_GROUPS) {
      for (int g = 0; g < 16; g++)
        if (d->m_u32DimKeyGroupMask & (1u << g))
          (void)d->u32SendDALICommand(DALI_BUS_BOTH, cmd, 0, ADDR_GROUP, static_cast<u8>(g),
                                      DALI_FLAG_STANDARD);
    }
  } else {
    (void)d->u32SendDALICommand(DALI_BUS_BOTH, cmd, 0, ADDR_BROADCAST, 0, DALI_FLAG_STANDARD);
  }
}

// Group, up/down and dimming keys; true when id is one of them.
bool MdimoraWnd::bGroupKeys(u16 code, int id) {
  MdimoraAppData* d = ptData();
  if (id >= ID_GROUP_FIRST && id <= ID_GROUP_LAST) {
    const int g = id - ID_GROUP_FIRST;
    const u8 a = static_cast<u8>(g);
    if (code == NN_SKW_PRESSED) {
      m_u8KeyWasLit = IsControlStyleSet(id, ST_LIT);
      vLight(id, true);
      m_tHoldGroup = {};
    } else if (code == NN_SKW_REPEAT) {
      if (m_tHoldGroup.iCount < kHoldRepeats) {
        m_tHoldGroup.iCount++;
        return true;
      }
      int on = 0, up = 0;
      d->bGetStatusFlags(DALI_BUS_BOTH, ADDR_GROUP, g, on, up);
      const u32 cmd = up == 1 ? (m_tHoldGroup.bActive ? DALI_UP : DALI_ON_AND_STEP_UP) : DALI_DOWN;
      // A key's light command: live, no record of the gear follows it.
      (void)d->u32SendDALICommand(DALI_BUS_BOTH, cmd, 0, ADDR_GROUP, a, DALI_FLAG_STANDARD);
      // ON AND STEP UP switches the group on; the page shows it once the
      // key is released.
      if (cmd == DALI_ON_AND_STEP_UP) {
        d->vSetStatusFlagsGroup(g, 1, 255);
        d->vSetStatusFlagsCrossDependencies(2, g, 1, 255);
      }
      m_tHoldGroup.bActive = true;
    } else if (code == NN_SKW_RELEASED) {
      if (!m_tHoldGroup.bActive) {
        // A key's light command: live, no record of the gear follows it.
        if (!m_u8KeyWasLit) {
          (void)d->u32SendDALICommand(DALI_BUS_BOTH, DALI_RECALL_MAX_LEVEL, 0, ADDR_GROUP, a,
                                      DALI_FLAG_STANDARD);
          vLight(id, true);
          d->vSetStatusFlagsAccordingCmd(DALI_RECALL_MAX_LEVEL, 0, DALI_BUS_BOTH, ADDR_GROUP, g, false);
          if (d->m_i32ActiveSceneCmd == ID_OFF) vUnlightLitKey();
          SetControlStyle(ID_UP_FIRST + g, ST_ENABLED, true);
          SetControlStyle(ID_DOWN_FIRST + g, ST_ENABLED, true);
        } else {
          // A key's light command: live, no record of the gear follows it.
          (void)d->u32SendDALICommand(DALI_BUS_BOTH, DALI_OFF, 0, ADDR_GROUP, a, DALI_FLAG_STANDARD);
          vLight(id, false);
          d->vSetStatusFlagsAccordingCmd(DALI_OFF, 0, DALI_BUS_BOTH, ADDR_GROUP, g, false);
          RemoveControlStyle(ID_UP_FIRST + g, ST_ENABLED, true);
          RemoveControlStyle(ID_DOWN_FIRST + g, ST_ENABLED, true);
        }
      } else {
        int on = 0, up = 0;
        d->bGetStatusFlags(DALI_BUS_BOTH, ADDR_GROUP, g, on, up);
        d->vSetStatusFlagsGroup(g, 255, up ? 0 : 1);
        d->vSetStatusFlagsCrossDependencies(2, g, 255, up ? 0 : 1);
      }
      m_u8KeyWasLit = 0;
    }
    return true;
  }
  if ((id >= ID_UP_FIRST && id <= ID_UP_LAST) || (id >= ID_DOWN_FIRST && id <= ID_DOWN_LAST)) {
    const bool isUp = id <= ID_UP_LAST;
    const int g = id - (isUp ? ID_UP_FIRST : ID_DOWN_FIRST);
    d->vSetStatusFlagsGroup(g, isUp ? 1 : 255, isUp ? 0 : 1);
    d->vSetStatusFlagsCrossDependencies(2, g, isUp ? 1 : 255, isUp ? 0 : 1);
    // A key's light command: live, no record of the gear follows it.
    if (code == NN_SKW_PRESSED || code == NN_SKW_REPEAT)
      (void)d->u32SendDALICommand(DALI_BUS_BOTH, isUp ? DALI_UP : DALI_DOWN, 0, ADDR_GROUP,
                                  static_cast<u8>(g), DALI_FLAG_STANDARD);
    return true;
  }
  if (id == ID_DIM_UP || id == ID_DIM_DOWN) {
    tagHOLD& h = id == ID_DIM_UP ? m_tHoldUp : m_tHoldDown;
    vUnlightLitKey();
    if (code == NN_SKW_PRESSED) {
      h = {};
    } else if (code == NN_SKW_REPEAT) {
      if (h.iCount < kHoldRepeats) {
        h.iCount++;
        return true;
      }
      vDimSend(id == ID_DIM_UP ? (h.bActive ? DALI_UP : DALI_ON_AND_STEP_UP) : DALI_DOWN);
      h.bActive = true;
    } else if (code == NN_SKW_RELEASED && !h.bActive) {
      vDimSend(id == ID_DIM_UP ? DALI_RECALL_MAX_LEVEL : DALI_RECALL_MIN_LEVEL);
    }
    return true;
  }
  return false;
}

void MdimoraWnd::vSceneKeyHeld(int k) {
  // The lock is asked first; unlocked, the key's configuration is edited in
  // its dialog and, after OK, written back, shown and stored.
  MdimoraAppData* d = ptData();
  const int id = ID_SCENE_FIRST + k;
  if (!bTestConfigLock()) {
    SceneConfigPage dlg;
    dlg.vLoad(d->m_atSceneKeyConfig[k]);
    if (dlg.CreateModal(this, SCENECONFIG_TEMPLATE, SCENECONFIG_FLAGS, nullptr) == MDLG_OK) {
      dlg.vStore(d->m_atSceneKeyConfig[k]);
      vSetSceneButtonText(id, true);
      // A failed write is told by the save itself; the running configuration
      // stays in use and the next save writes it.
      (void)d->bSaveAll();
    }
  }
  if (d->m_i32ActiveSceneCmd != id) RemoveControlStyle(id, ST_LIT, true);
  m_u8Locked = d->m_u8ConfigLock;
}

// The keys of the DT8 colour page: lit while pressed, then carried out by
// the page with the press code of their family.
bool MdimoraWnd::bDT8Keys(u16 code, int id) {
  MDT8ColorPage* page = m_pDT8Page;
  if (!page ||
      (id != MDT8ColorPage::ID_RGBWAF && (id < MDT8ColorPage::ID_NEXT || id > MDT8ColorPage::ID_WHEEL)))
    return false;
  if (code == NN_SKW_PRESSED) page->SetControlStyle(id, ST_LIT, true);
  if (code == NN_SKW_RELEASED) page->RemoveControlStyle(id, ST_LIT, true);
  const int press = i32TranslateCode(m_u16DT8Code, code);
  page->vExecuteKeyPressOverPageDT8ColorCtrl(ptData(), id, static_cast<short>(press));
  return true;
}

i64 MdimoraWnd::OnNotify(u16 code, i64 lParam) {
  if (code == NN_BUS_MONITOR_WAKE) {
    vTakeBusMonitorFrame();
    return 0;
  }
  const i64 r = i64OnKeyNotify(code, lParam);
  vCatchUpPage();
  return r;
}

i64 MdimoraWnd::i64OnKeyNotify(u16 code, i64 lParam) {
  MdimoraAppData* d = ptData();
  if (!d) return 0;
  if (code == NN_SHOW_LAYOUT) {
    vShowLayout(static_cast<u32>(lParam));
    return 0;
  }
  if (code == NN_SCENE_KEY_ACTION) {
    if (lParam >= ID_SCENE_FIRST && lParam <= ID_SCENE_LAST)
      vSceneKeyAction(static_cast<int>(lParam - ID_SCENE_FIRST));
    return 0;
  }
  // Footer buttons report 1/2/3 with themselves: as 300/301/302 with their id.
  if (code >= NN_BUTTONDOWN && code <= NN_CLICKED) {
    for (MButton& b : m_atFooterButton)
      if (reinterpret_cast<i64>(&b) == lParam) {
        code = static_cast<u16>(NN_SKW_PRESSED + code - NN_BUTTONDOWN);
        lParam = b.m_u16Id;
      }
  }
  if (code < NN_SKW_PRESSED || code > NN_SKW_RELEASED) return MSkinableWnd::OnNotify(code, lParam);
  const int id = static_cast<int>(lParam);
  if (bUserPageNotify(d, *this, code, lParam)) return 0;
  if (bDT8Keys(code, id)) return 0;
  if (bGroupKeys(code, id)) return 0;
  // The combined-lamp page's keys, with their own press, hold and click.
  if (m_u32CurLayout == LAYOUT_COMBINED_LAMP &&
      (id == ID_CL_SAVE || (id >= ID_CL_NAME && id <= ID_CL_LAST))) {
    vExecuteKeyPressOverPageCombinedLampAddressing(
        d, id, static_cast<short>(i32TranslateCode(m_u16CombinedLampCode, code)));
    return 0;
  }
  if (id == ID_COMBINED_LAMP_PAGE) {
    if (code == NN_SKW_RELEASED && bLeaveAllowed(ID_SETTINGS)) vGoTo(LAYOUT_COMBINED_LAMP);
    return 0;
  }
  if (id == ID_PAGE_NUMBER) {
    vExecuteKeyPressOverLayoutOrderDigit(d, id,
                                         static_cast<short>(i32TranslateCode(m_u16PageNumberCode, code)));
    return 0;
  }
  // While a page is being moved, previous and next move it instead of paging.
  if (m_u8ReorderState && code == NN_SKW_RELEASED && (id == ID_PREV || id == ID_NEXT)) {
    vExecuteKeyPressOverLayoutOrderDigit(d, id, NN_SKW_PRESSED);
    return 0;
  }
  bool done = false;
  if (code == NN_SKW_PRESSED) {
    if (id >= ID_SCENE_FIRST && id <= ID_SCENE_LAST) {
      m_u8KeyWasLit = IsControlStyleSet(id, ST_LIT);
      vLight(id, true);
      done = true;
    }
  } else if (code == NN_SKW_REPEAT) {
    done = bOnKeyHeld(id);
  } else {
    done = bOnKeyReleased(id);
  }
  if (!done && m_pActivePage) m_pActivePage->vPostMsg(MFWMSG_NOTIFY, code, id);
  return 0;
}

bool MdimoraWnd::bOnKeyHeld(int id) {
  if (id >= ID_SCENE_FIRST && id <= ID_SCENE_LAST) {
    ResetControl(id, false);
    vSceneKeyHeld(id - ID_SCENE_FIRST);
    return true;
  }
  if (id == ID_OFF) {
    vOnOffKeyHeld();
    return true;
  }
  if (id == ID_FOOTER_SWITCH) {
    vFooterSwitch();
    return true;
  }
  return false;
}

// The OFF key held: after the lock, the OFF key's configuration dialog of
// the application type; the layout is shown again after it.
void MdimoraWnd::vOnOffKeyHeld() {
  MdimoraAppData* d = ptData();
  tFrameWnd().ResetControl(ID_OFF, false);
  if (!bTestConfigLock()) {
    ONOFFConfigPage dlg;
    const u16 tmpl = d->m_u32ApplicationType == APPTYPE_BASIC ? ONOFF_OFF_GROUPS : ONOFF_OFF_ZONES;
    // A failed write is told by the save itself; the running configuration
    // stays in use and the next save writes it.
    if (dlg.CreateModal(this, tmpl, ONOFF_FLAGS, nullptr) == MDLG_OK) (void)d->bSaveAll();
    vGoTo(m_u32CurLayout);
  }
  m_u8Locked = d->m_u8ConfigLock;
}

bool MdimoraWnd::bMenuKey(int id) {
  for (const tagMENUKEY& k : kMenuKeys)
    if (k.iId == id) {
      vGoTo(k.u32Layout);
      return true;
    }
  return false;
}

// The sequence selector: after the lock, the chooser over sequences,
// programmes and the weekly plan, on the active one; the one chosen becomes
// the active sequence (stopped and reset).
void MdimoraWnd::vOnSelectorKey() {
  MdimoraAppData* d = ptData();
  const u8 locked = bTestConfigLock();
  m_u8Locked = d->m_u8ConfigLock;
  if (locked) return;
  SequenceSelect dlg;
  dlg.m_bSequences = dlg.m_bSchedules = dlg.m_bPlan = true;
  u16 n = d->m_u16ActiveSequence;
  if (d->m_i32SequenceMode == 2) n = static_cast<u16>(n + APP_SLOT_FIRST_PROGRAM);
  if (d->m_i32SequenceMode == 3) n = static_cast<u16>(n + APP_SLOT_OFF);
  dlg.m_u16Index = n;
  if (dlg.CreateModal(this, SEQUENCESELECT_TEMPLATE, MDLG_CENTER, nullptr) == MDLG_OK) {
    d->vStopSequence(APP_ACTIVE_SEQUENCE);
    d->vResetSequence(APP_ACTIVE_SEQUENCE);
    const u16 c = dlg.m_u16Index;
    if (c < APP_SLOT_FIRST_PROGRAM) {
      d->m_i32SequenceMode = 1;
      d->m_u16ActiveSequence = c;
    } else if (c < APP_SLOT_OFF) {
      d->m_i32SequenceMode = 2;
      d->m_u16ActiveSequence = static_cast<u16>(c - APP_SLOT_FIRST_PROGRAM);
    } else {
      d->m_i32SequenceMode = 3;
      d->m_u16ActiveSequence = static_cast<u16>(c - APP_SLOT_OFF);
    }
    m_tSequenceStatus.vUpdateSchedulerButtons(true);
    vRedrawSequenceComboBox(true);
  }
  m_u8Locked = d->m_u8ConfigLock;
}

bool MdimoraWnd::bOnKeyReleased(int id) {
  MdimoraAppData* d = ptData();
  if (bMenuKey(id)) return true;
  switch (id) {
    case ID_NEXT:
    case ID_PREV:
      if (m_pActivePage) return false;
      vGoTo(id == ID_NEXT ? u32GetNextLayout(m_u32CurLayout) : u32GetPrevLayout(m_u32CurLayout));
      m_u8Locked = d->m_u8ConfigLock;
      return true;
    case ID_HOME:
      if (!bLeaveAllowed(id)) return true;
      vGoTo(u32GetNextLayout(LAYOUT_BEFORE_FIRST));
      m_u8Locked = d->m_u8ConfigLock;
      return true;
    case ID_SETTINGS:
      if (!bLeaveAllowed(id)) return true;
      if (!bTestConfigLock()) vGoTo(LAYOUT_SETTINGS);
      return true;
    case ID_RUNNING:
      if (!d->bIsSequenceRunning()) return true;
      if (d->m_au8LayoutOrder[LAYOUT_SCHEDULER] == NO_POSITION) {
        const u8 locked = bTestConfigLock();
        m_u8Locked = d->m_u8ConfigLock;
        if (locked) return true;
      }
      if (m_u32CurLayout != LAYOUT_SCHEDULER) vGoTo(LAYOUT_SCHEDULER);
      return true;
    case ID_SELECTOR:
      vOnSelectorKey();
      return true;
    case ID_DATE_TIME_KEY: {
      MTimeAndDatePickerDlgNew dlg;
      dlg.CreateModal(this, MTimeAndDatePickerDlgNew::IDD, MDLG_CENTER, nullptr);
      return true;
    }
    case ID_CLEAN: {
      MTouchCleanDlg dlg;
      if (d->m_u32ApplicationType == APPTYPE_DORVEX) dlg.SetTimeout(10);
      dlg.CreateModal(this, MTOUCHCLEAN_WND_ID, 0, nullptr);
      return true;
    }
    case ID_OFF:
      vOffAction();
      return true;
    case ID_START_PAUSE:
      // The key shows what it does next: pause while the sequence runs,
      // play while it is paused or stopped.
      if (!d->bIsSequenceRunning()) {
        m_tSequenceStatus.vUpdateSchedulerButtons(false);
        vUnlightLitKey();
        d->vStartSequence(APP_ACTIVE_SEQUENCE, -1);
        vSetSequenceText(true);  // the status of the sequence just started
      } else {
        d->vStopSequence(APP_ACTIVE_SEQUENCE);
        m_tSequenceStatus.vUpdateSchedulerButtons(true);
      }
      return true;
    case ID_STOP:
      d->vStopSequence(APP_ACTIVE_SEQUENCE);
      d->vResetSequence(APP_ACTIVE_SEQUENCE);
      m_tSequenceStatus.vUpdateSchedulerButtons(true);
      return true;
    default:
      if (id < ID_SCENE_FIRST || id > ID_SCENE_LAST) return false;
      vSceneKeyAction(id - ID_SCENE_FIRST);
      return true;
  }
}
