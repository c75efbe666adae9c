/*
 * Turns one monitored bus frame into an optional repeat on the other bus, sequence control, new
 * status flags and key lights. vDALICommandHandler is the entry: it calls vRepeat first, puts out
 * the lit scene key, then either handles a 24-bit frame and ends, or updates the flags, passes a
 * broadcast to vOnBroadcast and refreshes the page last. The scene key's id lives in the
 * application data, while the two dimming flags are shared with vOnStatusTick, which ends what
 * vOnBroadcast lit.
 */
#include "BusMonitorReactions.h"

#include "HomeLayouts.h"
#include "LDevice.h"
#include "MSkinableWnd.h"
#include "MdimoraAppData.h"
#include "SequenceStatus.h"

using namespace homelayout;

// The host and the status display are kept as references, so both must outlive this object. While
// m_bRepeated is false, the other repeat fields are not considered.
MBusMonitorReactions::MBusMonitorReactions(MHomeScreenHost& host, MSequenceStatus& status)
    : m_u8AllUpLit(0),
      m_u8AllDownLit(0),
      m_tHost(host),
      m_tStatus(status),
      m_u32RepeatedFrame(0),
      m_u32RepeatedBus(0),
      m_u32RepeatedTick(0),
      m_bRepeated(false) {}

void MBusMonitorReactions::vLight(int id, bool lit, bool redraw) {
  MSkinableWnd* wnd = m_tHost.ptGetHomeWnd();
  if (!wnd) return;
  if (lit)
    wnd->SetControlStyle(id, MSKC_LATCHED, redraw);
  else
    wnd->RemoveControlStyle(id, MSKC_LATCHED, redraw);
}

// Repeats a group or broadcast frame, or a 24-bit frame, on the other bus as
// the routing asks; the raw path sends a 24-bit frame as one. A frame that is
// the panel's own repeat
// heard back (an interface that reports the frames it sent) is not sent
// again, so routing both ways cannot make two buses echo each other.
void MBusMonitorReactions::vRepeat(const tagDALIMONITORFRAME& f) {
  MdimoraAppData* data = ptGetAppData();
  if (!data) return;
  const u32 bus = f.i32Bus ? 1 : 0;
  const u32 frame = f.u32Frame;
  const u32 now = SysGetTicks();
  // The unsigned difference stays right when the tick counter wraps. A frame repeated at tick 1000
  // and heard again on that bus at 1149 is dropped; at 1150 it counts as new.
  if (m_bRepeated && bus == m_u32RepeatedBus && frame == m_u32RepeatedFrame &&
      now - m_u32RepeatedTick < OWN_ECHO_MS) {
    // One repeat accounts for one echo: a second equal frame within the time is treated as a real
    // one and routed.
    m_bRepeated = false;
    return;
  }
  const u16 routing = data->m_tDALIMonitorMailbox.m_u16DALIRouting;
  if (routing == ROUTING_OFF) return;
  u8 other;
  if (bus == 0 && (routing == ROUTING_A_TO_B || routing == ROUTING_BOTH))
    other = 1;
  else if (bus == 1 && (routing == ROUTING_B_TO_A || routing == ROUTING_BOTH))
    other = 0;
  else
    return;
  // The record names the bus the frame goes to, since that is where its echo would be heard.
  m_u32RepeatedFrame = frame;
  m_u32RepeatedBus = other;
  m_u32RepeatedTick = now;
  m_bRepeated = true;
  // A heard frame repeated on the other bus: live, no record follows it.
  (void)data->ptGetDALIBus(other)->i32SendDALICommand(DALI_PSEUDO_RAW, frame, ADDR_NONE, 0,
                                                      DALI_FLAG_STANDARD, 4);
}

// Relies on the caller having checked the application data for null.
void MBusMonitorReactions::vOnBroadcast(u32 code, bool redraw) {
  MdimoraAppData* data = ptGetAppData();
  i32& lit = data->m_i32ActiveSceneCmd;  // the lit scene key, -1 none
  if (code >= DALI_GO_TO_SCENE && code < DALI_GO_TO_SCENE + 16) {
    // DALI_GO_TO_SCENE + 5 gives scene 5, and several of the 16 keys may be set to it, so the loop
    // does not stop at the first match.
    const i32 scene = static_cast<i32>(code - DALI_GO_TO_SCENE);
    for (int k = 0; k < 16; k++) {
      const tagSceneKeyConfig& key = data->m_atSceneKeyConfig[k];
      if (key.i32Scene != scene) continue;
      const int id = ID_SCENE_FIRST + k;
      if (key.i32Action == SKA_SCENE) {
        vLight(id, true, redraw);
        lit = id;
      } else if (key.i32Action > SKA_SCENE) {
        m_tHost.vRunSceneKeyActionLater(id);
      }
    }
  } else if (code == DALI_OFF) {
    if (data->m_i32OffKeyMode != KEYMODE_NONE) {
      lit = -1;
      data->vStopSequence(APP_ACTIVE_SEQUENCE);
      data->vResetSequence(APP_ACTIVE_SEQUENCE);
      if (m_tHost.u32GetCurLayout() == MSequenceStatus::LAYOUT_SCHEDULER)
        m_tStatus.vUpdateSchedulerButtons(true);
    }
  } else {
    lit = -1;
    // The flag keeps a run of heard steps from lighting the key again before the next status tick
    // clears it.
    if ((code == DALI_UP || code == DALI_ON_AND_STEP_UP) && !m_u8AllUpLit) {
      vLight(ID_DIM_UP, true, redraw);
      m_u8AllUpLit = 1;
    } else if ((code == DALI_DOWN || code == DALI_STEP_DOWN_AND_OFF) && !m_u8AllDownLit) {
      vLight(ID_DIM_DOWN, true, redraw);
      m_u8AllDownLit = 1;
    }
  }
}

void MBusMonitorReactions::vDALICommandHandler(const tagDALIMONITORFRAME& f) {
  MdimoraAppData* data = ptGetAppData();
  MSkinableWnd* wnd = m_tHost.ptGetHomeWnd();
  if (!data || !wnd) return;
  const int bus = f.i32Bus ? 1 : 0;
  if (f.u8Forward) vRepeat(f);

  // While the window is dimmed or a settings layout is shown, flags and key styles still change,
  // but nothing is drawn.
  const bool redraw = m_tHost.u32GetCurLayout() < LAYOUT_SETTINGS && !wnd->m_bDimmed;
  const i32 lit = data->m_i32ActiveSceneCmd;  // the lit scene key, -1 none
  if (lit > 0) vLight(lit, false, redraw);

  if (f.u16Kind == DALI_HEARD_24BIT) {
    // The mask ignores the middle byte: 0x061274 becomes 0x060074 and starts the sequence.
    const u32 key = f.u32Frame & FRAME24_MASK;
    if (key == FRAME24_START)
      data->vStartSequence(APP_ACTIVE_SEQUENCE, -1);
    else if (key == FRAME24_STOP)
      data->vStopSequence(APP_ACTIVE_SEQUENCE);
    return;
  }

  const u32 code = static_cast<u32>(f.i32Code);
  const int d = f.tFrame.u8Data;
  switch (f.tFrame.eAddress) {
    case tagDALIFRAME::BROADCAST:
      data->vSetStatusFlagsAccordingCmd(code, d, bus, ADDR_BROADCAST, 255, false);
      vOnBroadcast(code, redraw);
      break;
    case tagDALIFRAME::GROUP:
      data->vSetStatusFlagsAccordingCmd(code, d, bus, ADDR_GROUP, f.tFrame.u8Address, false);
      break;
    case tagDALIFRAME::SHORT:
      data->vSetStatusFlagsAccordingCmd(code, d, bus, ADDR_SHORT, f.tFrame.u8Address, false);
      break;
    case tagDALIFRAME::SPECIAL:
      // Special commands are no command to any device.
      break;
  }
  // Comes after the flags are updated, so the page is refreshed from the new status.
  if (redraw) m_tHost.vRefreshLayout();
}

void MBusMonitorReactions::vOnStatusTick() {
  const bool redraw = m_tHost.u32GetCurLayout() < LAYOUT_SETTINGS;
  if (m_u8AllUpLit) {
    m_u8AllUpLit = 0;
    vLight(ID_DIM_UP, false, redraw);
  }
  if (m_u8AllDownLit) {
    m_u8AllDownLit = 0;
    vLight(ID_DIM_DOWN, false, redraw);
  }
}
