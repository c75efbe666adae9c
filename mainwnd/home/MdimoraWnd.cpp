#include "MdimoraWnd.h"

#include <cstdio>

#include "DevSearchDlg.h"
#include "HomeLayouts.h"
#include "LDevice.h"
#include "MDC.h"
#include "MDT8ColorPage.h"
#include "MSystemMgr.h"
#include "MdimoraAppData.h"

using namespace homelayout;

namespace {
MdimoraWnd::SEQUENCETEXT g_pfnSequenceText = nullptr;
// The window the device search's "Edit Groups" shows the group assignment on.
MdimoraWnd* g_pEditGroupsWnd = nullptr;
}  // namespace

MdimoraWnd::MdimoraWnd()
    : m_pActivePage(nullptr),
      m_u32CurLayout(0),
      m_u8LayoutDirection(1),
      m_u8ReorderState(0),
      m_u8ReorderLayout(0),
      m_u8ReorderCounter(0),
      m_u8Locked(0),
      m_u8RunBlink(0),
      m_u8RunIndicatorShown(0),
      m_u8StatusFieldHold(1),
      m_i32PowerUpTicks(3),
      m_i32StatusDivider(0),
      m_u8KeyWasLit(0),
      m_i32LastRunImage(0),
      m_i32ColorWheelValue(-1),
      m_szBackground("Background_001.png"),
      m_u8FooterButtonCount(0),
      m_ai32StepScene{},
      m_u32BackgroundStyle(0),
      m_u8DiagnosticField(0),
      m_atFooterSlot{},
      m_bFooterSlotsTaken(false),
      m_pDT8Page(nullptr),
      m_u16DT8Code(NN_SKW_PRESSED) {}

MdimoraWnd::~MdimoraWnd() {
  if (g_pEditGroupsWnd == this) g_pEditGroupsWnd = nullptr;
}

// "Edit Groups" is pressed inside the device search page's own handler: the
// layout changes in the next pass, when the page can be destroyed.
void MdimoraWnd::vEditGroups() {
  if (g_pEditGroupsWnd) g_pEditGroupsWnd->vPostMsg(MFWMSG_NOTIFY, NN_SHOW_LAYOUT, LAYOUT_ADDRESSING);
}

MdimoraAppData* MdimoraWnd::ptData() { return ptGetAppData(); }

void MdimoraWnd::vSetSequenceTextHook(SEQUENCETEXT fn) { g_pfnSequenceText = fn; }
void MdimoraWnd::vSetSequenceText(bool redraw) {
  if (g_pfnSequenceText)
    g_pfnSequenceText(*this, redraw);
  else
    m_tSequenceStatus.vSetSequenceText(redraw);
}

bool MdimoraWnd::OnCreate() {
  MSkinableWnd::OnCreate();
  MdimoraAppData* data = ptData();
  if (!data) return true;
  m_u8LayoutDirection = 1;
  m_u8StatusFieldHold = 1;
  m_i32PowerUpTicks = 3;
  m_u32CurLayout = u32GetStartLayout();
  m_u8ReorderState = 0;
  m_i32LastRunImage = 0;
  m_u8KeyWasLit = 0;
  g_pEditGroupsWnd = this;
  DevSearchDlg::s_pfnEditGroups = &MdimoraWnd::vEditGroups;
  vSetPageContent(m_u32CurLayout, false);
  // The standard main window runs the sequences; the emergency edition's does not.
  data->m_tSequencer.Init();
  data->m_tSequencer.vSetTickHook(MSequenceStatus::vOnSequencerTick, &m_tSequenceStatus);
  m_u8Locked = data->m_u8ConfigLock;
  m_u8RunBlink = 0;
  bSetTimer(TIMER_STATUS, STATUS_PERIOD_MS);
  // Frames heard on a bus come when the reader posts them, not on a poll.
  data->m_tDALIMonitorMailbox.vSetTakerHook(&MdimoraWnd::vOnBusMonitorPost, this);
  if (data->m_tDALIMonitorMailbox.bPending()) vOnBusMonitorPost(this);
  m_i32StatusDivider = 0;
  return true;
}

bool MdimoraWnd::OnDestroy() {
  theSystem.KillTimer(this, TIMER_STATUS);
  if (MdimoraAppData* data = ptData()) {
    data->m_tSequencer.vSetTickHook(nullptr, nullptr);
    data->m_tDALIMonitorMailbox.vSetTakerHook(nullptr, this);
  }
  if (g_pEditGroupsWnd == this) {
    g_pEditGroupsWnd = nullptr;
    DevSearchDlg::s_pfnEditGroups = nullptr;
  }
  vDestroyPages();
  vReleaseFooterButtons();
  return MSkinableWnd::OnDestroy();
}

void MdimoraWnd::vOnBusMonitorPost(void* wnd) {
  static_cast<MdimoraWnd*>(wnd)->vPostMsg(MFWMSG_NOTIFY, NN_BUS_MONITOR_WAKE, 0);
}

void MdimoraWnd::vTakeBusMonitorFrame() {
  // One frame per wake: taking it clears the pending flag first, so a frame
  // written meanwhile comes with the next wake (newest wins).
  MdimoraAppData* data = ptData();
  tagDALIMONITORFRAME f;
  if (data && data->m_tDALIMonitorMailbox.bTake(f)) vDALICommandHandler(f);
}

void MdimoraWnd::OnTimer(u16 id) {
  MdimoraAppData* data = ptData();
  if (id != TIMER_STATUS) {
    MSkinableWnd::OnTimer(id);
    return;
  }
  if (!data) return;
  if (m_i32PowerUpTicks > 0) {
    m_i32PowerUpTicks--;
    vPowerUpDALICommands();
  } else {
    vDrawStatusFieldAndUpdateUI();
  }
  vCatchUpPage();
  // The page being moved blinks its number: 500 ms shown, 500 ms blank.
  if (!m_u8ReorderState) {
    m_u8ReorderCounter = 0;
    return;
  }
  char text[8] = "";
  if (!(++m_u8ReorderCounter & 2)) vPageNumberText(*data, m_u8ReorderLayout, text, sizeof text);
  tFrameWnd().SetControlText(ID_PAGE_NUMBER, reinterpret_cast<const u8*>(text), true);
}

void MdimoraWnd::vPowerUpDALICommands() {
  MdimoraAppData* d = ptData();
  if (!d) return;
  // The broadcasts go out paced, as the panel's other own commands do.
  const auto broadcast = [d](u32 cmd) {
    d->vQueueBurst(MPacedSender::BURST_POWERUP, nullptr, [d, cmd] {
      // A live command of the power-up: no record follows it.
      (void)d->u32SendDALICommand(DALI_BUS_BOTH, cmd, 0, ADDR_BROADCAST, 0, DALI_FLAG_STANDARD);
    });
  };
  switch (d->m_u32PowerUpAction) {
    // The power-up action: live commands, no record follows them.
    case POWERUP_ACTION_OFF:
      broadcast(DALI_OFF);
      break;
    case POWERUP_ACTION_MAX:
      broadcast(DALI_RECALL_MAX_LEVEL);
      break;
    case POWERUP_ACTION_MIN:
      broadcast(DALI_RECALL_MIN_LEVEL);
      break;
    case POWERUP_ACTION_START:
      m_i32PowerUpTicks = 0;
      d->vStartSequence(APP_ACTIVE_SEQUENCE, -1);
      break;
    case POWERUP_ACTION_RECOVER: {
      m_i32PowerUpTicks = 0;
      // The state the last run stored, held since the start; a start, pause
      // or rewind since then has released it and recovers nothing.
      const u32 state = d->u32TakeSequenceStateToRecover();
      if (d->m_i32SequenceMode != 1 && state != 0) {
        d->vStartSequence(APP_ACTIVE_SEQUENCE, -1);
        if (state == 2)
          d->vStopSequence(d->m_i32SequenceMode == 3 ? static_cast<u16>(APP_ACTIVE_SEQUENCE)
                                                     : static_cast<u16>(d->m_u16ActiveSequence + 99));
      }
      // What the recovery left (or the live state, had nothing been held)
      // is stored as the state from now on.
      d->vStoreSequenceState(true);
      break;
    }
    case POWERUP_ACTION_AUTOSTART: {
      m_i32PowerUpTicks = 0;
      const u16 n = d->m_u16PowerUpSequence;
      d->vStartSequence(n, -1);
      if (n < 99) {
        d->m_i32SequenceMode = 1;
        d->m_u16ActiveSequence = n;
      } else if (n <= 105) {
        d->m_i32SequenceMode = 2;
        d->m_u16ActiveSequence = static_cast<u16>(n - 99);
      } else {
        d->m_i32SequenceMode = 3;
        d->m_u16ActiveSequence = static_cast<u16>(n - 106);
        d->vStartSequence(APP_ACTIVE_SEQUENCE, -1);
      }
      break;
    }
    default:
      break;
  }
}

void MdimoraWnd::vDrawStatusFieldAndUpdateUI() {
  MdimoraAppData* d = ptData();
  if (!d || m_u8StatusFieldHold || m_u32CurLayout > LAYOUT_USER_LAST) return;
  if (++m_i32StatusDivider > 1) {
    m_i32StatusDivider = 0;
    if (d->bIsSequenceRunning()) {
      MRect r{-1, -1, -1, -1};
      GetControlRect(ID_RUNNING, &r);
      const u8 old = m_u8RunBlink;
      m_u8RunBlink = !m_u8RunBlink;
      int image = old ? BMP_RUNNING1 : BMP_RUNNING;
      if (d->i32GetSequencerInhibitTime() != 0) {
        image = BMP_RUNNING_INHIBIT;
      } else if (m_i32LastRunImage == BMP_RUNNING_INHIBIT) {
        RedrawControl(ID_RUNNING);
      }
      if (!m_bDimmed && r.left > 0) {
        // The image is centred in the key over its face.
        m_DC.PutBitmap(&r, image, 0x8050, 3, nullptr);
      }
      m_u8RunIndicatorShown = 1;
      m_i32LastRunImage = image;
    } else if (m_u8RunIndicatorShown) {
      m_u8RunIndicatorShown = 0;
      RedrawControl(ID_RUNNING);
    }
  }
  m_tBusMonitor.vOnStatusTick();
}

u32 MdimoraWnd::u32FrameLightColour(const MdimoraAppData& d, int now) {
  const int t1 = d.m_tFrameLightDayStart.u8Hour * 60 + d.m_tFrameLightDayStart.u8Minute;
  const int t2 = d.m_tFrameLightNightStart.u8Hour * 60 + d.m_tFrameLightNightStart.u8Minute;
  if (t1 < t2) return (t1 < now && now < t2) ? d.m_u32FrameLightDayColor : d.m_u32FrameLightNightColor;
  return (t2 < now && now < t1) ? d.m_u32FrameLightNightColor : d.m_u32FrameLightDayColor;
}

void MdimoraWnd::OnTimeChanged(i64 units) {
  MdimoraAppData* d = ptData();
  if (!d || !(units & 1)) return;
  // The data model's one-second tick: the circadian update (the emergency
  // edition's window runs the test tick instead).
  d->bCheckTests((units & 2) != 0);
  if (d->m_bFrameLightDialogOpen) return;
  MTime now;
  now.vGetSystemTime();
  d->m_u32FrameLightColor = u32FrameLightColour(*d, now.u8Hour * 60 + now.u8Minute);
  LCDBacklightSetFeature(FRAMELIGHT_COLOUR, static_cast<int>(d->m_u32FrameLightColor));
  vDrawDateAndTimeField();
}

bool MdimoraWnd::OnPenDown(int x, int y) {
  if (m_u32CurLayout == LAYOUT_DT8) m_i32ColorWheelValue = -1;
  return MSkinableWnd::OnPenDown(x, y);
}

void MdimoraWnd::OnPenUp(int x, int y) {
  if (m_u32CurLayout == LAYOUT_DT8) m_i32ColorWheelValue = -1;
  MSkinableWnd::OnPenUp(x, y);
}

void MdimoraWnd::OnPenMove(int x, int y) {
  if (m_u32CurLayout == LAYOUT_DT8) m_i32ColorWheelValue = -1;
  MWnd::OnPenMove(x, y);
}

void MdimoraWnd::vRedrawSequenceComboBox(bool redraw) { m_tSequenceStatus.vRedrawSequenceComboBox(redraw); }

void MdimoraWnd::vDALICommandHandler(const tagDALIMONITORFRAME& frame) {
  m_tBusMonitor.vDALICommandHandler(frame);
  // Under a dialog the page is not brought up to date: it is once the
  // dialog has closed.
  if (m_bDimmed || theSystem.GetSysModalWnd()) m_bPageBehind = true;
}
