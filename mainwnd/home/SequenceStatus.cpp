/*
 * Keeps the home page's view of the sequencer current. On a tick the start/pause key's image is
 * matched to whether a sequence runs, then the status text goes to the scheduler layout's status
 * field or, on a user layout, to a pair of fields laid over each user key with a status option.
 * The last text is remembered so that an unchanged one does not force a redraw, and new text is
 * held back while a system modal window is up.
 */
#include "SequenceStatus.h"

#include <cstdio>
#include <cstring>

#include "MApplication.h"
#include "MSkinableWnd.h"
#include "MSystemMgr.h"
#include "MdimoraAppData.h"
#include "UserPage.h"

namespace {
enum {
  KEY_STATUS_OPTIONS = MSequencer::TEXT_STATE | MSequencer::TEXT_LOOPS,
  STATUS_FIELD_STYLE = 0x40003,
  STR_RUNNING = 7201,
  STR_PAUSING = 7202,
  LAYOUT_USER_FIRST = 32,
  LAYOUT_USER_LAST = 64,
  CHAR_WIDTH_NAME = 16,
  CHAR_WIDTH_STATUS = 10,
};

// Shared by all instances; while it is null, vRedrawSequenceComboBox leaves the selector's text
// alone.
MSequenceStatus::SEQUENCESTRINGFN g_pfnSequenceString = nullptr;

// The English text stands in when there is no application or the resource is null or empty, so the
// result is usable as a string in each case.
const char* pszText(int id, const char* english) {
  MApplication* app = theSystem.GetApp();
  const u8* s = app ? app->LoadStringResource(id) : nullptr;
  return s && *s ? reinterpret_cast<const char*>(s) : english;
}
}  // namespace

MSequenceStatus::MSequenceStatus(MHomeScreenHost& host) : m_tHost(host), m_szOldText{}, m_u8TimerFlag(0) {}

void MSequenceStatus::vSetSequenceStringFn(SEQUENCESTRINGFN fn) { g_pfnSequenceString = fn; }

// ctx is cast back without a check, so it must be registered as a pointer to the MSequenceStatus
// itself.
void MSequenceStatus::vOnSequencerTick(void* ctx) {
  if (!ctx) return;
  MSequenceStatus& status = *static_cast<MSequenceStatus*>(ctx);
  status.vShowSchedulerState();
  status.vSetSequenceText(true);
}

void MSequenceStatus::vShowSchedulerState() {
  MdimoraAppData* data = ptGetAppData();
  MSkinableWnd* wnd = m_tHost.ptGetHomeWnd();
  if (!data || !wnd || !wnd->GetSkin() || m_tHost.u32GetCurLayout() != LAYOUT_SCHEDULER) return;
  const MSkinableCtrl* key = wnd->GetSkin()->ptFindControl(ID_START_PAUSE);
  const int image = data->bIsSequenceRunning() ? IMG_PAUSE : IMG_PLAY;
  if (!key || key->m_i32ImageId == image) return;
  // Under a dialog the key is drawn with the page when the dialog closes.
  wnd->SetControlBitmap(ID_START_PAUSE, image, nullptr, !theSystem.GetSysModalWnd());
}

// Brackets are dropped, line breaks become spaces and hyphens become commas: "Run (2-3)" turns
// into "Run 2,3". Dropped characters do not count towards size, and a null input gives an empty
// string.
void MSequenceStatus::vCleanText(const u8* in, char* out, u32 size) {
  if (!out || !size) return;
  u32 n = 0;
  for (const u8* p = in; p && *p && n + 1 < size; p++) {
    if (*p == '(' || *p == ')') continue;
    out[n++] = *p == '\r' || *p == '\n' ? ' ' : *p == '-' ? ',' : static_cast<char>(*p);
  }
  out[n] = 0;
}

void MSequenceStatus::vSetSequenceText(bool redraw) {
  MdimoraAppData* data = ptGetAppData();
  MSkinableWnd* wnd = m_tHost.ptGetHomeWnd();
  if (!data || !wnd) return;
  if (theSystem.GetSysModalWnd()) {
    // Returning before m_szOldText is updated keeps the new text different from the stored one, so
    // a later call still sees the change.
    m_bTextBehind = true;
    return;
  }
  const u32 layout = m_tHost.u32GetCurLayout();
  const bool user = layout >= LAYOUT_USER_FIRST && layout <= LAYOUT_USER_LAST;
  if (layout != LAYOUT_SCHEDULER && !user) return;
  const u8* text = data->m_tSequencer.GetSequenceText(-1, 255);
  // The stored copy is cut to one less than its buffer, so only that many characters are compared;
  // a longer text would otherwise look changed on each call.
  if (std::strncmp(reinterpret_cast<const char*>(text), m_szOldText, sizeof m_szOldText - 1) != 0) {
    std::snprintf(m_szOldText, sizeof m_szOldText, "%s", reinterpret_cast<const char*>(text));
  } else {
    redraw = false;
  }
  if (layout == LAYOUT_SCHEDULER)
    wnd->SetControlText(ID_STATUS_FIELD, text, redraw);
  else
    vSetSequenceTextUserKeys(redraw);
}

void MSequenceStatus::vSetSequenceTextUserKeys(bool force) {
  MdimoraAppData* data = ptGetAppData();
  if (!data || !m_tHost.ptGetHomeWnd()) return;
  // Forced calls advance the counter too. Unforced ones get through only when it wraps, which lets
  // a key's own state catch up even though the overall text stayed the same.
  if (++m_u8TimerFlag >= UNFORCED_PERIOD)
    m_u8TimerFlag = 0;
  else if (!force)
    return;
  for (structKey& key : asUserKeys)
    if (key.id && (key.flags & KEY_STATUS_OPTIONS)) vUpdateUserKey(*data, key);
}

// One key's status: two fields over the key while its sequence runs or
// pauses (the name and the cleaned status text), its own text otherwise.
void MSequenceStatus::vUpdateUserKey(MdimoraAppData& data, structKey& key) {
  u8 state;
  char raw[MSequencer::TEXT_SIZE] = {};
  const u8 options = key.flags & KEY_STATUS_OPTIONS;
  auto runText = [&](u8 s) {
    if (s == SEQSTATE_RUNNING) std::snprintf(raw, sizeof raw, "%s", pszText(STR_RUNNING, "running"));
    if (s == SEQSTATE_PAUSED) std::snprintf(raw, sizeof raw, "%s", pszText(STR_PAUSING, "pausing"));
  };
  if (key.func_type == UKT_SEQUENCE || key.func_type == UKT_WEEKDAY_PROGRAMME) {
    // A key for all numbers has no single slot to ask, so it shows the plain state word from its
    // own run_state.
    if (key.number == USER_NUMBER_ALL) {
      state = key.run_state;
      runText(state);
    } else {
      const int slot = key.func_type == UKT_SEQUENCE ? key.number : APP_SLOT_FIRST_PROGRAM + key.number;
      const Sequence* seq = data.ptGetSequenceSlot(slot);
      if (!seq || (key.func_type == UKT_SEQUENCE && key.number >= APP_NO_OF_USER_SEQUENCES) ||
          (key.func_type == UKT_WEEKDAY_PROGRAMME && key.number >= APP_NO_OF_WEEKDAY_PROGRAMS))
        return;
      state = seq->m_u8State;
      std::snprintf(raw, sizeof raw, "%s",
                    reinterpret_cast<const char*>(data.m_tSequencer.GetSequenceText(slot, options)));
    }
  } else if (key.func_type == UKT_WEEKLY_PLAN) {
    state = key.number == USER_NUMBER_ALL ? key.run_state : data.m_u8WeekPlanState;
    if (state != SEQSTATE_RUNNING) state = 0;  // the plan shows only while it runs
    runText(state);
  } else {
    return;
  }
  // 255 counts as not active, so the status fields are taken away below.
  if (state == 255) state = 0;

  MSkinableWnd* wnd = m_tHost.ptGetHomeWnd();
  MSkin* skin = wnd->GetSkin();
  if (!skin) return;
  const int nameId = static_cast<int>(key.id) + USER_STATUS_NAME;
  const int textId = static_cast<int>(key.id) + USER_STATUS_TEXT;
  // The presence of both fields in the skin is the only record that a status is shown.
  const bool shown = skin->ptFindControl(nameId) && skin->ptFindControl(textId);

  if (!state) {
    if (!shown) return;
    // The fields are hidden with a redraw while the skin still holds them; once removed, their ids
    // no longer find a control.
    wnd->RemoveControlStyle(nameId, MSKC_VISIBLE, true);
    wnd->RemoveControlStyle(textId, MSKC_VISIBLE, true);
    skin->RemoveControlID(nameId);
    skin->RemoveControlID(textId);
    wnd->SetControlText(static_cast<int>(key.id), reinterpret_cast<const u8*>(key.name), true);
    return;
  }

  const int x = key.rect[0], y = key.rect[1];
  const int w = key.rect[2] > key.rect[0] ? key.rect[2] - key.rect[0] : 0;
  const int h = key.rect[3] > key.rect[1] ? key.rect[3] - key.rect[1] : 0;
  const bool low = h < USER_LOW_KEY;
  // The name field never gets wider than the key, so the rest is never negative.
  int nameW = static_cast<int>((std::strlen(key.name) + 2) * CHAR_WIDTH_NAME + 5);
  // A four-letter name asks for (4 + 2) * 16 + 5 = 101. A low key 200 wide then leaves 99 for the
  // status, which is 9 characters; a low key 90 wide leaves 0 and the status stays empty.
  if (nameW > w) nameW = w;
  const int restW = low ? w - nameW : w;
  u32 chars = static_cast<u32>(restW / CHAR_WIDTH_STATUS);

  if (!shown) {
    // Both fields must fit into the skin before the key's own text goes.
    int free = 0;
    for (const MSkinableCtrl& c : skin->m_aControls) free += c.bIsUsed() ? 0 : 1;
    if (free < 2) return;
    if (low) {
      skin->AddControl(nameId, STATUS_FIELD_STYLE, x, y, nameW, h, MfwText(""), 0, 0);
      skin->AddControl(textId, STATUS_FIELD_STYLE, x + nameW, y, restW, h, MfwText(""), 0, 0);
    } else {
      // A key no higher than USER_STATUS_ROW gives the name field no height and the status the
      // whole key.
      const int top = h > USER_STATUS_ROW ? h - USER_STATUS_ROW : 0;
      skin->AddControl(nameId, STATUS_FIELD_STYLE, x, y, w, top, MfwText(""), 0, 0);
      skin->AddControl(textId, STATUS_FIELD_STYLE, x, y + top, w, h - top, MfwText(""), 0, 0);
    }
    // Half a pair is undone, so the key keeps its own text and a later update can try again.
    if (!skin->ptFindControl(nameId) || !skin->ptFindControl(textId)) {
      skin->RemoveControlID(nameId);
      skin->RemoveControlID(textId);
      return;
    }
    // The name moves to its own field, so the key's text is emptied; the drawing is left to the
    // two text calls at the end.
    wnd->SetControlText(static_cast<int>(key.id), MfwText(""), false);
    wnd->SetControlFont(textId, USER_STATUS_FONT, false);
    MSkinableCtrl* c = skin->ptFindControl(textId);
    c->m_au8Colors[MSKC_COL_TEXT] = USER_STATUS_COLOUR;
  }
  char text[MSequencer::TEXT_SIZE];
  vCleanText(reinterpret_cast<const u8*>(raw), text, sizeof text);
  if (chars < sizeof text) text[chars] = 0;
  wnd->SetControlText(nameId, reinterpret_cast<const u8*>(key.name), true);
  wnd->SetControlText(textId, reinterpret_cast<const u8*>(text), true);
}

// play picks the image, not the state: true shows the play image, which vShowSchedulerState uses
// while no sequence runs.
void MSequenceStatus::vUpdateSchedulerButtons(bool play) {
  if (MSkinableWnd* wnd = m_tHost.ptGetHomeWnd())
    wnd->SetControlBitmap(ID_START_PAUSE, play ? IMG_PLAY : IMG_PAUSE, nullptr, !theSystem.GetSysModalWnd());
  vSetSequenceText(true);
}

void MSequenceStatus::vRedrawSequenceComboBox(bool redraw) {
  MdimoraAppData* data = ptGetAppData();
  MSkinableWnd* wnd = m_tHost.ptGetHomeWnd();
  if (!data || !wnd) return;
  wnd->SetControlStyle(ID_SELECTOR, 6, false);
  u16 n = data->m_u16ActiveSequence;
  // Modes 2 and 3 shift the number into the common slot numbering: active sequence 4 in mode 2
  // becomes APP_SLOT_FIRST_PROGRAM + 4. Other modes use it as it is.
  if (data->m_i32SequenceMode == 2) n = static_cast<u16>(n + APP_SLOT_FIRST_PROGRAM);
  if (data->m_i32SequenceMode == 3) n = static_cast<u16>(n + APP_SLOT_OFF);
  if (!g_pfnSequenceString) return;  // the chooser is not there: the text stays
  u8 text[MSKIN_TEXT_SIZE] = {};
  g_pfnSequenceString(text, sizeof text, n);
  wnd->SetControlText(ID_SELECTOR, text, redraw);
}
