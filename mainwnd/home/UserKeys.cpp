/*
 * Turns touches on the user page's keys into DALI, sequencer, colour temperature and macro
 * commands, and builds and refreshes the page itself. A touch enters at bUserPageNotify, where the
 * raw code becomes a press code that depends on the code before it. The key is then offered to one
 * handler after another until one returns true, and its page link is followed last. Handlers also
 * write into the key's record in asUserKeys (run_state, the direction in tc), so a later press
 * depends on earlier ones. The lights are read back from the status flags in MdimoraAppData, which
 * the commands update on request.
 */
#include "UserKeys.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "LPath.h"
#include "MApplication.h"
#include "MBitmap.h"
#include "MButton.h"
#include "MSkin.h"
#include "MSkinableWnd.h"
#include "MSystemMgr.h"
#include "MdimoraAppData.h"
#include "PageLooks.h"
#include "PagePrompts.h"
#include "Sequence.h"
#include "classMacro.h"

namespace {

// STOP, START and PAUSE must keep the values 0, 1 and 2: bSequenceKindCmd compares them directly
// with a slot's m_u8State and stores them as run_state.
enum { ACTION_STOP = 0, ACTION_START = 1, ACTION_PAUSE = 2, ACTION_NONE = 5, ACTION_BAD_MODE = 255 };

// The macros send their commands through the data model of the program.
class MacroHost : public MMacroHost {
 public:
  // Without a data model the macro gets 0xFFFF back and nothing is sent.
  u32 u32SendDALICommand(u8 bus, u32 cmd, u32 value, u8 addrKind, u8 addr, u32 flags) override {
    MdimoraAppData* data = ptGetAppData();
    return data ? data->u32SendDALICommand(bus, cmd, value, addrKind, addr, flags) : 0xFFFF;
  }
};
MacroHost g_tMacroHost;

// The previous raw code, shared by all keys. One history is enough as long as the codes of one
// touch arrive without another key's codes between them.
u16 g_u16SCode = 0;
bool g_bSCodeSet = false;

bool bHasCmd(const structCmd& c) { return c.cmd != USER_CMD_NONE; }
bool bClickOrHold(u16 press) { return press == NN_SKW_CLICK || press == NN_SKW_PRESSED; }
// 255 marks an unused destination field; a key may have several destinations set at once.
bool bHasDestination(const structKey& k) {
  return k.dest_group != 255 || k.dest_broadcast != 255 || k.dest_a != 255 || k.dest_b != 255;
}

// Sends one command to every destination of the key: group, broadcast, bus-A
// address, bus-B address.
void vSendToDestinations(MdimoraAppData* data, const structKey& k, u32 cmd, u32 value) {
  // A user key's command: live, no record of the gear follows it.
  if (k.dest_group != 255)
    (void)data->u32SendDALICommand(DALI_BUS_BOTH, cmd, value, ADDR_GROUP, k.dest_group, DALI_FLAG_STANDARD);
  if (k.dest_broadcast != 255)
    (void)data->u32SendDALICommand(DALI_BUS_BOTH, cmd, value, ADDR_BROADCAST, 0, DALI_FLAG_STANDARD);
  if (k.dest_a != 255)
    (void)data->u32SendDALICommand(0, cmd, value, ADDR_SHORT, k.dest_a, DALI_FLAG_STANDARD);
  if (k.dest_b != 255)
    (void)data->u32SendDALICommand(1, cmd, value, ADDR_SHORT, k.dest_b, DALI_FLAG_STANDARD);
}

// Records the effect of a command for the same destinations that vSendToDestinations serves, so
// that the lights and the next toggle or dim decision follow it.
void vUpdateStatus(MdimoraAppData* data, const structKey& k, u32 cmd, int value) {
  if (k.dest_broadcast != 255) data->vSetStatusFlagsAccordingCmd(cmd, value, 0, ADDR_BROADCAST, 0, true);
  if (k.dest_group != 255) data->vSetStatusFlagsAccordingCmd(cmd, value, 0, ADDR_GROUP, k.dest_group, true);
  if (k.dest_a != 255) data->vSetStatusFlagsAccordingCmd(cmd, value, 0, ADDR_SHORT, k.dest_a, true);
  if (k.dest_b != 255) data->vSetStatusFlagsAccordingCmd(cmd, value, 1, ADDR_SHORT, k.dest_b, true);
}

// ON AND STEP UP first, so that a light that is off comes on at its minimum.
void vStartUpStep(MdimoraAppData* data, structKey& k, const structCmd& chosen) {
  // Runs only when the command about to be sent is the key's up command, so dimming down never
  // switches a light on. The step records its status, because the light may have just come on.
  if (!k.start_up || chosen.cmd != k.up_cmd.cmd) return;
  structCmd step = {DALI_ON_AND_STEP_UP, 0, -1, USER_FADE_NONE};
  bUserKeyExecCmd(data, k, step, 1);
}

// With both records present the light's state decides: on gives off_cmd, off gives on_cmd. With
// one record present that one is sent whatever the state, so a key with only on_cmd sends it on
// each press. Null when both are missing.
structCmd* ptToggleRecord(structKey& k, int on) {
  if ((bHasCmd(k.off_cmd) && on) || !bHasCmd(k.on_cmd)) return bHasCmd(k.off_cmd) ? &k.off_cmd : nullptr;
  return &k.on_cmd;
}

// The same choice for dimming: up gives up_cmd, otherwise down_cmd, and a lone record serves both
// directions.
structCmd* ptDimRecord(structKey& k, int up) {
  if ((bHasCmd(k.down_cmd) && !up) || !bHasCmd(k.up_cmd)) return bHasCmd(k.down_cmd) ? &k.down_cmd : nullptr;
  return &k.up_cmd;
}

// The fade settings go out before the command, since DALI gear applies the fade stored at the
// moment a level command arrives. A null record, as the two choosers above may return, sends
// nothing.
void vSendWithFade(MdimoraAppData* data, structKey& k, structCmd* c, int withStatus) {
  if (!c) return;
  vUserKeySetFade(data, k, *c);
  bUserKeyExecCmd(data, k, *c, withStatus);
}

// The first destination in the order broadcast, group, bus A, bus B.
bool bFirstTarget(const structKey& k, u8& bus, u8& kind, u8& addr) {
  // For functions that address a single target. Bus 255 goes with broadcast and group, 0 and 1
  // with a short address. The outputs are left unset when false is returned, so callers must test
  // the result first.
  if (k.dest_broadcast != 255) {
    bus = 255, kind = ADDR_BROADCAST, addr = 0;
  } else if (k.dest_group != 255) {
    bus = 255, kind = ADDR_GROUP, addr = k.dest_group;
  } else if (k.dest_a != 255) {
    bus = 0, kind = ADDR_SHORT, addr = k.dest_a;
  } else if (k.dest_b != 255) {
    bus = 1, kind = ADDR_SHORT, addr = k.dest_b;
  } else {
    return false;
  }
  return true;
}

// Changes flags in the data model only; no DALI command is sent from here.
void vCircadianAction(MdimoraAppData* data, const structKey& k) {
  switch (k.mode) {
    case UKM_CIRCADIAN_OFF:
      data->m_bDaylightOn = 0;
      break;
    case UKM_CIRCADIAN_ON:
      data->m_bDaylightOn = 1;
      break;
    case UKM_CIRCADIAN_TOGGLE:
      data->m_bDaylightOn = data->m_bDaylightOn ? 0 : 1;
      break;
    case UKM_CIRCADIAN_TOGGLE_TEST:
      data->m_bDaylightSimulation = data->m_bDaylightSimulation ? 0 : 1;
      break;
    default:
      break;
  }
}

void vColourStep(MdimoraAppData* data, const structKey& k, int step) {
  u8 bus, kind, addr;
  if (!bFirstTarget(k, bus, kind, addr)) return;
  // A user key's command: live, no record of the gear follows it.
  (void)data->i32RgbPlusMinus(k.direction == 1 ? step : -step, kind, addr, bus);
}

// The combined modes look at state 1 (running) alone. Stopped (0), paused (2) and mixed (255)
// therefore all lead to a start.
int i32ActionOfMode(u8 mode, int state) {
  switch (mode) {
    case UKM_STOP:
      return ACTION_STOP;
    case UKM_START:
      return ACTION_START;
    case UKM_PAUSE:
      return ACTION_PAUSE;
    case UKM_START_OR_STOP:
      return state != 1 ? ACTION_START : ACTION_STOP;
    case UKM_START_OR_PAUSE:
      return state != 1 ? ACTION_START : ACTION_PAUSE;
    case UKM_NONE:
      return ACTION_NONE;
    default:
      return ACTION_BAD_MODE;
  }
}

// Sequences (type 3, slots 0-98) and weekday programmes (type 4, slots 99-105).
struct tagKind {
  // Describes one range of sequencer slots. A key's number counts from 0 within the range, so
  // number 3 of the weekday programmes is slot 99 + 3 = 102.
  u8 type;
  int firstSlot;
  int count;
  int sequenceMode;
};
const tagKind kSequences = {UKT_SEQUENCE, 0, APP_NO_OF_USER_SEQUENCES, 1};
const tagKind kPrograms = {UKT_WEEKDAY_PROGRAMME, APP_SLOT_FIRST_PROGRAM, APP_NO_OF_WEEKDAY_PROGRAMS, 2};

// A number outside the range is refused unless it is USER_NUMBER_ALL, so a bad key record never
// reaches a foreign slot.
bool bKindHandles(const tagKind& kind, const structKey& k) {
  return k.func_type == kind.type && (k.number < kind.count || k.number == USER_NUMBER_ALL);
}

// An empty slot counts as stopped.
int i32SlotState(MdimoraAppData* data, int slot) {
  Sequence* s = data->ptGetSequenceSlot(slot);
  return s ? s->m_u8State : 0;
}

// Keys of one type share a single run state, so that an "all" key decides correctly after another
// key was used.
void vShareRunState(u8 type, u8 runState) {
  for (structKey& other : asUserKeys)
    if (other.func_type == type && other.number != USER_NUMBER_NONE) other.run_state = runState;
}

// True means that the key belongs to this kind, even if the press or mode leads to no action; the
// caller then tries no further handler.
bool bSequenceKindCmd(MdimoraAppData* data, structKey& k, u16 press, const tagKind& kind) {
  if (!bKindHandles(kind, k)) return false;
  if (!bClickOrHold(press)) return true;
  const bool all = k.number == USER_NUMBER_ALL;
  // A numbered key asks its own slot. An "all" key has no single slot to ask and uses the run
  // state left by the last command of its type.
  const int state = all ? k.run_state : i32SlotState(data, kind.firstSlot + k.number);
  const int action = i32ActionOfMode(k.mode, state);
  if (action != ACTION_STOP && action != ACTION_START && action != ACTION_PAUSE) return true;
  const int first = all ? 0 : k.number;
  const int last = all ? kind.count - 1 : k.number;
  // Set before the slots are started; stop and pause leave the current mode as it is.
  if (action == ACTION_START) data->m_i32SequenceMode = kind.sequenceMode;
  for (int n = first; n <= last; n++) {
    const u16 slot = static_cast<u16>(kind.firstSlot + n);
    Sequence* s = data->ptGetSequenceSlot(slot);
    // Stop and pause both call vStopSequence. Only stop also resets the slot and clears its scene
    // group to 255.
    if (action == ACTION_STOP) {
      data->vStopSequence(slot);
      data->vResetSequence(slot);
      if (s) s->m_i32SceneGroup = 255;
    } else if (action == ACTION_START) {
      // All sequences make the first the active one; all programmes each in turn.
      if (!all || kind.type == UKT_WEEKDAY_PROGRAMME || n == first)
        data->m_u16ActiveSequence = static_cast<u16>(n);
      // The key's group is handed to the sequence before it starts; 255 means the key names no
      // group.
      if (s) s->m_i32SceneGroup = k.dest_group;
      data->vStartSequence(slot, -1);
    } else {
      // Without the reset, which is what sets a pause apart from a stop.
      data->vStopSequence(slot);
    }
  }
  // The new run state is the action only if every slot of the kind is now in that state, otherwise
  // 255 for mixed. Starting sequence 4 while the others are stopped gives 255, so an "all" key of
  // start-or-stop mode will then start everything rather than stop it.
  u8 runState = static_cast<u8>(action);
  for (int n = 0; n < kind.count; n++)
    if (i32SlotState(data, kind.firstSlot + n) != action) runState = 255;
  k.run_state = runState;
  vShareRunState(kind.type, runState);
  return true;
}

// The status changes only once the timer is set. If that fails the macro stays ready or paused,
// and a later press can try again.
bool bMacroStart(classMacro* m) {
  if (!m->bSetTimer(m->m_u16Id, MACRO_START_MS)) return false;
  m->m_i32Status = MACRO_RUNNING;
  return true;
}

// The status lights of the page's DALI keys that show their status.
void vRefreshStatusKeys(MdimoraAppData* data, MSkinableWnd& wnd) {
  for (structKey& k : asUserKeys) {
    // Bit 0 of flags marks a key that shows its status; an id of 0 marks an unused record.
    if (!k.id || !(k.flags & 1) || !bUserKeyIsDaliType(k)) continue;
    const int id = static_cast<int>(k.id);
    bool lit = false;
    int on, up;
    if (bUserKeyGetStatusCircadianOrCircadianTest(data, k, lit)) {
      if (lit)
        wnd.SetControlStyle(id, USER_KEY_LIT, true);
      else
        wnd.RemoveControlStyle(id, USER_KEY_LIT, true);
    } else if (bUserKeyGetStatusFlagsLightAndDim(data, k, on, up)) {
      // A scene key is lit when the active scene equals its whole command code, not a bare scene
      // number. It is redrawn each time, other keys only when m_bStatusFlagsChanged is set.
      const bool scene = bDALIIsGoToScene(k.on_cmd.cmd);
      lit = scene ? data->i16get_active_scene() == static_cast<i16>(k.on_cmd.cmd) : on != 0;
      const bool redraw = scene || data->m_bStatusFlagsChanged;
      if (lit)
        wnd.SetControlStyle(id, USER_KEY_LIT, redraw);
      else
        wnd.RemoveControlStyle(id, USER_KEY_LIT, redraw);
    }
  }
  // Cleared after the loop, because each key in it still needs the flag.
  data->m_bStatusFlagsChanged = 0;
}

// Shows the linked layout only after the checks pass: a negative target, a prompt that returns
// false or a PIN that does not open the lock leaves the current page in place.
void vFollowLink(MdimoraAppData* data, MUserPageHost& host, const structKey& key, u16 press) {
  const int target = i8UserKeyTransferPressEventToJumpLink(data, key, press);
  if (target < 0) return;
  if (bUserKeyLinkAsksPin(data, key, target)) {
    u32 pin = 0;
    if (!bAskPin(&host.tUserPageWnd(), &pin, USER_LINK_PIN_CAPTION)) return;
    if (!data->bPinOpensLock(pin, iUserKeyLinkGetPinToCheck(data, key, target))) return;
  }
  host.vShowLayout(static_cast<u32>(target));
}

// A page image from the user resource directory; one that cannot be loaded
// draws nothing and is reported once per name.
bool bLoadUserImage(MBitmap& b, const char* name) {
  // An empty name means that no image is configured, so it is not reported as a failure.
  if (!name[0]) {
    b.LoadFromFile(nullptr, 0);
    return false;
  }
  if (b.LoadFromFile(reinterpret_cast<const u8*>(name), 2)) return true;
  static std::set<std::string> s_reported;
  // insert().second is true only for a name not yet in the set, which keeps repeated page builds
  // from repeating the message.
  if (s_reported.insert(name).second) {
    char line[120];
    std::snprintf(line, sizeof line, "user page image \"%s\" cannot be loaded, nothing is drawn in its place",
                  name);
    vUserPageReport(line);
  }
  return false;
}

// Whether a key shows its status light, and then the light the page gives
// it: a circadian key's circadian flag, a key whose on-command recalls a
// scene lit while that scene is the active one, any other key while its
// target is on.
bool bStatusLight(MdimoraAppData* data, const structKey& k, bool& lit) {
  // The return value says whether the key has a status light at all, lit whether it burns. If no
  // status can be read the result is still true with lit false, so the key is shown dark.
  lit = false;
  if (!data || !(k.flags & 1) || !bUserKeyIsDaliType(k)) return false;
  int on, up;
  if (!bUserKeyGetStatusCircadianOrCircadianTest(data, k, lit) &&
      bUserKeyGetStatusFlagsLightAndDim(data, k, on, up)) {
    const bool scene = bDALIIsGoToScene(k.on_cmd.cmd);
    lit = scene ? data->i16get_active_scene() == static_cast<i16>(k.on_cmd.cmd) : on != 0;
  }
  return true;
}

// "All" or the name of the selected group.
const u8* pu8SelectorText(MdimoraAppData* data) {
  // Groups 0 to 15 have names; a higher value selects all. The built-in "All" covers a missing or
  // empty text resource.
  const u8 g = address_selector.group;
  if (g <= 15 && data) return reinterpret_cast<const u8*>(data->m_au8GroupName[g]);
  MApplication* app = theSystem.GetApp();
  const u8* text = app ? app->LoadStringResource(USER_SELECTOR_ALL_TEXT) : nullptr;
  return text && *text ? text : MfwText("All");
}

}  // namespace

// ---- press codes -----------------------------------------------------------------

u16 u16UserKeyPressCode(u16 raw) {
  // Must be called once for each raw code, in order, because the result depends on the previous
  // one. A tap (pressed, released) yields DOWN, CLICK. A hold (pressed, repeat, repeat, released)
  // yields DOWN, PRESSED, LONGPRESS, RELEASED, so the result PRESSED means the start of a hold,
  // not the touch itself. The very first code counts as its own predecessor.
  if (!g_bSCodeSet) {
    g_u16SCode = raw;
    g_bSCodeSet = true;
  }
  u16 press = USER_PRESS_DOWN;
  if (raw == NN_SKW_REPEAT) {
    press = raw;
    if (g_u16SCode == NN_SKW_PRESSED) press = NN_SKW_PRESSED;
    if (g_u16SCode == NN_SKW_REPEAT) press = NN_SKW_LONGPRESS;
  } else if (raw == NN_SKW_RELEASED) {
    press = g_u16SCode == NN_SKW_PRESSED ? NN_SKW_CLICK : NN_SKW_RELEASED;
  }
  g_u16SCode = raw;
  return press;
}

// After this a release whose press came before the reset yields RELEASED, not CLICK.
void vResetUserKeyPressCode() {
  g_u16SCode = 0;
  g_bSCodeSet = false;
}

// ---- classification and status ----------------------------------------------------

bool bUserKeyIsDaliType(const structKey& k) {
  const u8 t = k.func_type;
  return t == UKT_TOGGLE || t == UKT_DIM || t == UKT_TOGGLE_AND_DIM || t == UKT_PUSH_BUTTON ||
         t == UKT_CIRCADIAN || t == UKT_RGB_PLUS_MINUS;
}
bool bUserKeyIsSequenceType(const structKey& k) {
  return k.func_type == UKT_SEQUENCE && k.number != USER_NUMBER_NONE;
}
bool bUserKeyIsScheduleType(const structKey& k) {
  return k.func_type == UKT_WEEKDAY_PROGRAMME && k.number != USER_NUMBER_NONE;
}
bool bUserKeyIsScheduleListType(const structKey& k) {
  return k.func_type == UKT_WEEKLY_PLAN && k.number != USER_NUMBER_NONE;
}
bool bUserKeyIsTunableWhiteType(const structKey& k) { return k.func_type == UKT_TUNABLE_WHITE; }
bool bUserKeyIsMacroType(const structKey& k) { return k.func_type == UKT_MACRO; }

// Only the first destination set is asked, in the order group, bus A, bus B, broadcast. This
// differs from bFirstTarget, where broadcast comes first. Without a destination on and up are left
// untouched.
bool bUserKeyGetStatusFlagsLightAndDim(MdimoraAppData* data, const structKey& k, int& on, int& up) {
  if (k.dest_group != 255) return data->bGetStatusFlags(0, ADDR_GROUP, k.dest_group, on, up);
  if (k.dest_a != 255) return data->bGetStatusFlags(0, ADDR_SHORT, k.dest_a, on, up);
  if (k.dest_b != 255) return data->bGetStatusFlags(1, ADDR_SHORT, k.dest_b, on, up);
  if (k.dest_broadcast != 255) return data->bGetStatusFlags(DALI_BUS_BOTH, ADDR_BROADCAST, 255, on, up);
  return false;
}

bool bUserKeyGetStatusCircadianOrCircadianTest(MdimoraAppData* data, const structKey& k, bool& lit) {
  if (k.func_type != UKT_CIRCADIAN) return false;
  // The test mode shows the simulation flag, the other circadian modes the daylight flag.
  lit = k.mode == UKM_CIRCADIAN_TOGGLE_TEST ? data->m_bDaylightSimulation != 0 : data->m_bDaylightOn != 0;
  return true;
}

// ---- commands ----------------------------------------------------------------------

bool bUserKeyExecCmd(MdimoraAppData* data, structKey& k, structCmd& c, int withStatus) {
  // False means that nothing was sent, because the record is empty or the key has no destination.
  if (!bHasCmd(c) || !bHasDestination(k)) return false;
  // A negative level stands for no level and is sent as 0.
  const int value = c.lvl < 0 ? 0 : c.lvl;
  vSendToDestinations(data, k, c.cmd, static_cast<u32>(value));
  if (withStatus) vUpdateStatus(data, k, c.cmd, value);
  return true;
}

void vUserKeySetFade(MdimoraAppData* data, structKey& k, structCmd& c) {
  // A fade time above 15 or a negative fade rate means "leave the gear's setting alone". Time 7
  // with rate -1 thus sends the fade time only.
  if (c.fade_time <= 15) vSendToDestinations(data, k, DALI_STORE_DTR_AS_FADE_TIME, c.fade_time);
  if (c.fade_rate >= 0)
    vSendToDestinations(data, k, DALI_STORE_DTR_AS_FADE_RATE, static_cast<u32>(c.fade_rate));
}

bool bUserKeyTransferPressEventToDaliCmd(MdimoraAppData* data, structKey& k, u16 press) {
  if (!bUserKeyIsDaliType(k) || !bHasDestination(k)) return false;
  // Zeroed because the status call may leave them unset; an unknown light then counts as off and
  // not dimmed up.
  int on = 0, up = 0;
  bUserKeyGetStatusFlagsLightAndDim(data, k, on, up);
  switch (k.func_type) {
    case UKT_TOGGLE:
      if (bClickOrHold(press)) vSendWithFade(data, k, ptToggleRecord(k, on), 1);
      break;
    case UKT_DIM: {
      structCmd* c = ptDimRecord(k, up);
      if (!c) break;
      if (bClickOrHold(press)) {
        vStartUpStep(data, k, *c);
        // A click records its status at once. A hold sends without recording until the release,
        // because up is read anew for each press code and the direction must not turn while the
        // finger is still down.
        vSendWithFade(data, k, c, press == NN_SKW_CLICK);
      } else if (press == NN_SKW_LONGPRESS) {
        bUserKeyExecCmd(data, k, *c, 0);
      } else if (press == NN_SKW_RELEASED) {
        bUserKeyExecCmd(data, k, *c, 1);
      }
      break;
    }
    case UKT_TOGGLE_AND_DIM:
      if (press == NN_SKW_CLICK) {
        // A click toggles, a hold dims; the two never mix, since a touch ends in either CLICK or
        // RELEASED.
        vSendWithFade(data, k, on ? &k.off_cmd : &k.on_cmd, 1);
      } else if (press == NN_SKW_PRESSED) {
        if (up) vStartUpStep(data, k, k.up_cmd);
        vSendWithFade(data, k, up ? &k.up_cmd : &k.down_cmd, 0);
      } else if (press == NN_SKW_LONGPRESS || press == NN_SKW_RELEASED) {
        bUserKeyExecCmd(data, k, up ? k.up_cmd : k.down_cmd, press == NN_SKW_RELEASED);
      }
      break;
    case UKT_PUSH_BUTTON:
      // A click is known only once the finger is up, so on and off go out together. A hold sends
      // on at its first repeat and off at the release.
      if (press == NN_SKW_CLICK) {
        vSendWithFade(data, k, &k.on_cmd, 1);
        vSendWithFade(data, k, &k.off_cmd, 1);
      } else if (press == NN_SKW_PRESSED) {
        vSendWithFade(data, k, &k.on_cmd, 1);
      } else if (press == NN_SKW_RELEASED) {
        vSendWithFade(data, k, &k.off_cmd, 1);
      }
      break;
    case UKT_CIRCADIAN:
      // A touch ends in exactly one of these two codes, so a toggle flips once however long the
      // key is held.
      if (press == NN_SKW_CLICK || press == NN_SKW_RELEASED) vCircadianAction(data, k);
      break;
    case UKT_RGB_PLUS_MINUS:
      // Zero step sizes fall back to 4 for the end of a touch and 2 for each long-press repeat.
      // With direction 1 and both values 0, a hold with three long-press codes sends +2, +2, +2
      // and then +4 at the release.
      if (press == NN_SKW_CLICK || press == NN_SKW_RELEASED)
        vColourStep(data, k, k.value_short ? k.value_short : 4);
      else if (press == NN_SKW_LONGPRESS)
        vColourStep(data, k, k.value_long ? k.value_long : 2);
      break;
  }
  return true;
}

bool bUserKeyTransferPressEventToSequenceCmd(MdimoraAppData* data, structKey& k, u16 press) {
  return bSequenceKindCmd(data, k, press, kSequences);
}

bool bUserKeyTransferPressEventToScheduleCmd(MdimoraAppData* data, structKey& k, u16 press) {
  return bSequenceKindCmd(data, k, press, kPrograms);
}

bool bUserKeyTransferPressEventToScheduleListCmd(MdimoraAppData* data, structKey& k, u16 press) {
  // There is a single weekly plan, so only number 0 and "all" are accepted.
  if (k.func_type != UKT_WEEKLY_PLAN || (k.number != 0 && k.number != USER_NUMBER_ALL)) return false;
  if (!bClickOrHold(press)) return true;
  const int state = k.number == USER_NUMBER_ALL ? k.run_state : data->m_u8WeekPlanState;
  const int action = i32ActionOfMode(k.mode, state);
  // The calls below name the active sequence instead of a slot, so mode 3 is set around them. Stop
  // and pause put the previous mode back; a start keeps 3.
  const i32 mode = data->m_i32SequenceMode;
  u8 runState;
  if (action == ACTION_STOP) {
    data->m_i32SequenceMode = 3;
    data->vStopSequence(APP_ACTIVE_SEQUENCE);
    data->vResetSequence(APP_ACTIVE_SEQUENCE);
    data->m_i32SequenceMode = mode;
    runState = 0;
  } else if (action == ACTION_START) {
    data->m_i32SequenceMode = 3;
    data->vStartSequence(APP_ACTIVE_SEQUENCE, -1);
    runState = 1;
  } else if (action == ACTION_PAUSE) {
    data->m_i32SequenceMode = 3;
    data->vStopSequence(APP_ACTIVE_SEQUENCE);
    data->m_i32SequenceMode = mode;
    runState = 2;
  } else {
    // No action: the key is still taken, and the run states stay as they were.
    return true;
  }
  k.run_state = runState;
  for (structKey& other : asUserKeys)
    if (other.func_type == UKT_WEEKLY_PLAN) other.run_state = runState;
  return true;
}

bool bUserKeyTransferPressEventToTunableWhiteCmd(MdimoraAppData* data, structKey& k, u16 press) {
  if (k.func_type != UKT_TUNABLE_WHITE) return false;
  u8 bus, kind, addr;
  if (!bFirstTarget(k, bus, kind, addr)) return false;
  // A user key's command: live, no record of the gear follows it.
  if (k.tc >= 1 && k.tc <= 32767) {
    if (bClickOrHold(press)) (void)data->i32SetColorTemperature(k.tc, bus, kind, addr, true);
    return true;
  }
  // A direction with zero steps sends nothing.
  auto step = [&] {
    const bool warmer = k.tc == USER_TC_WARMER;
    const int steps = warmer ? k.tc_warmer : k.tc_cooler;
    if (steps) (void)data->i32SetColorTemperatureStepUpDown(bus, kind, addr, warmer, steps);
  };
  // Turns only towards a direction that has steps. With tc_warmer 3 and tc_cooler 0 the key stays
  // on warmer for good.
  auto turn = [&] {
    if (k.tc == USER_TC_WARMER) {
      if (k.tc_cooler) k.tc = USER_TC_COOLER;
    } else if (k.tc_warmer) {
      k.tc = USER_TC_WARMER;
    }
  };
  // A hold steps on every repeat in one direction and turns at the release; a click does both at
  // once. The next touch therefore goes the other way.
  if (press == NN_SKW_PRESSED || press == NN_SKW_LONGPRESS) {
    step();
  } else if (press == NN_SKW_RELEASED) {
    turn();
  } else if (press == NN_SKW_CLICK) {
    step();
    turn();
  }
  return true;
}

bool bUserKeyTransferPressEventToMacroCmd(MdimoraAppData*, structKey& k, u16 press) {
  // Ids are limited to 32767 because reset_macro takes them as a short.
  if (k.func_type != UKT_MACRO || k.macro_id >= 32768) return false;
  if (!cMacroManager.ptHost()) cMacroManager.vSetHost(&g_tMacroHost);
  const u8* name = reinterpret_cast<const u8*>(k.macro_name);
  classMacro* m = cMacroManager.find_macro_with_id(k.macro_id);
  if (!m) {
    if (!bClickOrHold(press)) return true;
    m = cMacroManager.new_macro(k.macro_id, name);
    if (m && m->m_i32Status == MACRO_READY) bMacroStart(m);
    return true;
  }
  // A finished macro is reset first, then its status is read again, so the same press may start
  // it.
  if (m->m_i32Status == MACRO_FINISHED) m->reset_macro(static_cast<short>(k.macro_id), name);
  if (m->m_i32Status == MACRO_READY) {
    if (bClickOrHold(press)) bMacroStart(m);
  } else if (m->m_i32Status == MACRO_PAUSED) {
    // A paused macro continues on any press code, already at DOWN; a ready one waits for a click
    // or the start of a hold.
    bMacroStart(m);
  }
  return true;
}

// ---- links -----------------------------------------------------------------------------

int i8UserKeyTransferPressEventToJumpLink(MdimoraAppData* data, const structKey& k, u16 press) {
  // 333 follows on a click or at the start of a hold, which cannot both occur in one touch. The
  // other setting needs a second repeat.
  const bool follows = (bClickOrHold(press) && k.link_press == 333) ||
                       (press == NN_SKW_LONGPRESS && k.link_press == NN_SKW_LONGPRESS);
  if (!follows || k.link_page >= 128) return -1;
  const int target = k.link_page;
  if (target == USER_SETTINGS_LAYOUT) return target;
  // Bit n of the page mask enables layout n, so a link to layout 34 needs bit 34. The limit of 63
  // keeps the shift within the 64-bit mask.
  if (target <= 63 && (data->m_u64PageMask >> target) & 1) return target;
  return -1;
}

int iUserKeyLinkGetPinToCheck(MdimoraAppData* data, const structKey& k, int target) {
  // While the settings are locked, their own PIN takes the place of the key's link PIN.
  if (target == USER_SETTINGS_LAYOUT && data->m_u8ConfigLock) return data->m_u32ConfigPin;
  return k.link_pin;
}

bool bUserKeyLinkAsksPin(MdimoraAppData* data, const structKey& k, int target) {
  // The lock guards the settings whatever PIN it has (also 0000).
  if (target == USER_SETTINGS_LAYOUT && data->m_u8ConfigLock) return true;
  // For other pages a link PIN of 0 means no question.
  return iUserKeyLinkGetPinToCheck(data, k, target) > 0;
}

// ---- the notification ---------------------------------------------------------------------

bool bUserPageNotify(MdimoraAppData* data, MUserPageHost& host, u16 code, i64 id) {
  // The selector buttons act on the press and on each repeat, bypassing the press codes, so a long
  // hold steps through the groups.
  if (id == USER_SELECTOR_NEXT || id == USER_SELECTOR_PREV) {
    if (!data) return true;
    if (code == NN_SKW_PRESSED || code == NN_SKW_REPEAT)
      vUserSiteAddressSelectorPressed(static_cast<u16>(id));
    vShowUserPageSelectorText(data, host.tUserPageWnd(), true);
    return true;
  }
  // False leaves the notification to the caller; ids in the range are taken even without a data
  // model.
  if (id < USER_KEY_FIRST_ID || id > USER_KEY_LAST_ID) return false;
  if (!data) return true;
  MSkinableWnd& wnd = host.tUserPageWnd();
  const int ctrl = static_cast<int>(id);
  if (code == NN_SKW_PRESSED) wnd.SetControlStyle(ctrl, USER_KEY_LIT, true);
  // The release removes the light from the touched key before its command runs, so that
  // vRefreshStatusKeys can light it again if its status asks for that.
  if (code == NN_SKW_RELEASED) wnd.RemoveControlStyle(ctrl, USER_KEY_LIT, true);
  const u16 press = u16UserKeyPressCode(code);
  structKey& key = asUserKeys[id - USER_KEY_FIRST_ID];
  if (bUserKeyTransferPressEventToDaliCmd(data, key, press)) {
    // Forces a redraw of the status lights after the release, even if no command changed a flag.
    if (code == NN_SKW_RELEASED) data->m_bStatusFlagsChanged = 1;
    vRefreshStatusKeys(data, wnd);
  } else if (bUserKeyTransferPressEventToSequenceCmd(data, key, press) ||
             bUserKeyTransferPressEventToScheduleCmd(data, key, press) ||
             bUserKeyTransferPressEventToScheduleListCmd(data, key, press)) {
    host.vSequenceKeysChanged();
  } else if (!bUserKeyTransferPressEventToTunableWhiteCmd(data, key, press)) {
    bUserKeyTransferPressEventToMacroCmd(data, key, press);
  }
  // Comes last, since showing another layout may replace this page; the key's own command has run
  // by then.
  vFollowLink(data, host, key, press);
  return true;
}

// ---- the page ------------------------------------------------------------------------

void vComposeUserPage(MdimoraAppData* data, MSkinableWnd&, MSkin& skin, const char* standardBackground,
                      bool footerBarVisible) {
  skin.m_BackgroundLayer.LoadFromFile(nullptr, 0);
  if (!bLoadUserImage(skin.m_Background, img_user_page_bgnd))
    skin.m_Background.LoadFromFile(reinterpret_cast<const u8*>(standardBackground), 1);
  if (footerBarVisible) skin.m_BackgroundLayer.LoadFromFile(MfwText("NAVIGATION_KEYS.png"), 1);
  bLoadUserImage(skin.m_Overlay, img_unactive_keys);
  // The pressed text colour (black) is meant for the bright faces of the
  // pressed-key image; without that image a pressed or lit key shows its
  // text on the page background, in the amber of the lit key faces.
  const bool pressedFaces = bLoadUserImage(skin.m_PressedOverlay, img_active_keys);
  for (structKey& k : asUserKeys) {
    if (!k.id) continue;
    const int id = static_cast<int>(k.id);
    // The rectangle holds left, top, right and bottom, while AddControl takes a width and height.
    skin.AddControl(id, USER_KEY_STYLE, k.rect[0], k.rect[1], k.rect[2] - k.rect[0], k.rect[3] - k.rect[1],
                    reinterpret_cast<const u8*>(k.name), 0, 1);
    if (!pressedFaces) {
      const int at = skin.GetIndexOfControlID(id);
      if (at >= 0) skin.m_aControls[at].m_au8Colors[MSKC_COL_TEXTPRESSED] = USER_KEY_LIT_TEXT;
    }
    bool lit = false;
    if (!bStatusLight(data, k, lit)) continue;
    // The skin may not be attached yet: its control is lit directly.
    const int slot = skin.GetIndexOfControlID(id);
    if (lit && slot >= 0) skin.m_aControls[slot].m_u32Style |= USER_KEY_LIT;
  }
  if (address_selector.present) {
    const u16* r = address_selector.rect;
    skin.AddControl(USER_SELECTOR_TEXT, 0x2040003, r[0], r[1], r[2] - r[0], 53, pu8SelectorText(data), 0, 0);
    const int slot = skin.GetIndexOfControlID(USER_SELECTOR_TEXT);
    if (slot >= 0) {
      const u8 colour = r[1] > 366 ? 255 : 146;
      skin.m_aControls[slot].m_au8Colors[MSKC_COL_TEXT] = colour;
    }
  }
}

void vRefreshUserPage(MdimoraAppData* data, MSkinableWnd& wnd) {
  for (const structKey& k : asUserKeys) {
    bool lit = false;
    // A key without a status light is skipped, so its present style is not disturbed.
    if (k.id && bStatusLight(data, k, lit))
      MPageLooks::vShowStyle(wnd, static_cast<int>(k.id), USER_KEY_LIT, lit);
  }
  if (address_selector.present) vShowUserPageSelectorText(data, wnd, false);
}

void vCreateUserPageSelectorButtons(MSkinableWnd& parent, MButton& prev, MButton& next) {
  if (!address_selector.present) return;
  const u16* r = address_selector.rect;
  // A 68 wide button 70 to the left leaves a gap of 2 before the text. With a left edge of 200 it
  // covers 130 to 198; the next button starts 2 after the right edge.
  prev.Create(&parent, USER_SELECTOR_PREV, r[0] - 70, r[1], 68, 53, MfwText(""), 139);
  // Faces without a ground of the bar's colour: the selector stands on the
  // page's own background.
  prev.SetBitmaps_passive_pressed(MfwText("IDB_SELECTOR_LEFT.png"), MfwText("IDB_SELECTOR_LEFT_2.png"), 5, 1);
  next.Create(&parent, USER_SELECTOR_NEXT, r[2] + 2, r[1], 68, 53, MfwText(""), 139);
  next.SetBitmaps_passive_pressed(MfwText("IDB_SELECTOR_RIGHT.png"), MfwText("IDB_SELECTOR_RIGHT_2.png"), 5,
                                  1);
  for (MButton* b : {&prev, &next}) {
    b->m_u32Style |= 0x8000;
    // The repeats produced here are what bUserPageNotify uses to keep stepping while a button is
    // held.
    b->SetAutoRepeat(400);
  }
}

void vShowUserPageSelectorText(MdimoraAppData* data, MSkinableWnd& wnd, bool redraw) {
  wnd.SetControlText(USER_SELECTOR_TEXT, pu8SelectorText(data), redraw);
}
