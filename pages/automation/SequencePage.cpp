/*
 * Edits the events of one user sequence or weekday programme on a timeline. InitSequence copies
 * the chosen slot into m_tWork; pen, buttons and dialogs edit that copy, and SaveSequenceSchedule
 * copies it back to a slot and writes it out. m_tView turns times into pixels for both drawing and
 * pen input. The selection is held as an index in the event list and as a pointer to the event, so
 * both must be renewed whenever an event is added, moved or deleted. Selecting an event or
 * stepping the selector also sends it to the lights.
 */
#include "SequencePage.h"

#include <cstdio>
#include <cstring>

#include "HomeLayouts.h"
#include "LDisplay.h"
#include "MAppText.h"
#include "MApplication.h"
#include "MSystemMgr.h"
#include "MTextLayout.h"
#include "MdimoraAppData.h"
#include "SequenceSelect.h"
#include "ZoneColorWnd.h"

namespace {
enum {
  STR_TITLE_SQ = 800,
  STR_TITLE_SDL = 803,
  STR_SETTINGS = 5294,
  STR_ADD = 5295,
  STR_EDIT = 5296,
  STR_LOAD_SEQUENCE = 5297,
  STR_SAVE_SEQUENCE = 5298,
  STR_LOAD_SCHEDULE = 5299,
  STR_SAVE_SCHEDULE = 5300,
  BMP_NEXT = 223,
  BMP_PREV = 224,
  BMP_SAVE_SMALL = 5352,
  BMP_LOAD_SMALL = 5353,
  BMP_SCENE = 2000,
  BMP_SCENE_HIDE = 7260,
  BMP_SCENE_INV = 7261,
  BMP_SEQUENCE = 7262,
  BMP_SEQUENCE_INV = 7263,
  BMP_COLOR = 7264,
  BMP_COLOR_INV = 7265,
  BMP_FRAME_TIMELINE = 7266,
  BMP_FRAME_SETTINGS = 7267,
  BMP_TRASH = 7268,
  BMP_FIRST = 7269,
  BMP_LAST = 7270,
  BMP_ZOOM_IN = 7271,
  BMP_ZOOM_OUT = 7272,
  FRAME_SYMBOL_WIDTH = 35,  // the frame images carry their symbol in their left 34 pixels
  BITMAP_MODE = 261,
  REPEAT_MS = 200,
  TITLE_FONT = 10,
  ICON_FONT = 10,
  LABEL_FONT = 7,
  SMALL_FONT = 5,
  CAPTION_COLOUR = 0,
  BUTTON_TEXT_COLOUR = 219,
  BACKGROUND = 146,
  FRAME_COLOUR = 219,
  BLACK = 0,
  WHITE = 255,
  DRAG_IMAGE = 80,
  NO_FADE = 255,
  BROADCAST = 255,
  OFF_SCENE = 16,
  MAX_FREE_TIME = 1000000,
  DAY = 86400,
};
const u32 kCentred = MFW_TA_CENTER | MFW_TA_VCENTER | MFW_TF_TRANSPARENT;

// Empty or inverted rectangles draw nothing, so callers may pass computed ends without checking
// them.
void vBar(MDC* dc, i32 left, i32 top, i32 right, i32 bottom, u8 colour) {
  if (right <= left || bottom <= top) return;
  MRect r{left, top, right, bottom};
  dc->FillSolidRect(&r, colour, MDC_TEST_AREA);
}
// A horizontal line of width w centred on y, and a vertical one on x.
void vHLine(MDC* dc, i32 x1, i32 x2, i32 y, i32 w, u8 c) { vBar(dc, x1, y - w / 2, x2, y - w / 2 + w, c); }
// An odd width puts its extra pixel right of x: width 1 covers x to x + 1, width 4 covers x - 2 to
// x + 2.
void vVLine(MDC* dc, i32 x, i32 y1, i32 y2, i32 w, u8 c) { vBar(dc, x - w / 2, y1, x - w / 2 + w, y2, c); }

// The colour's RGB332 look: red bits 23-21, green 15-13, blue 7-6.
}  // namespace

// The slots just learn their picture ids here; ptBitmap loads a picture when it is first drawn.
// The last id is 0, which no drawing call asks for.
SequencePage::SequencePage() {
  static const int kIds[8] = {BMP_SCENE,        BMP_SCENE_HIDE, BMP_SCENE_INV, BMP_SEQUENCE,
                              BMP_SEQUENCE_INV, BMP_COLOR,      BMP_COLOR_INV, 0};
  for (int i = 0; i < 8; ++i) {
    m_atBitmap[i].id = kIds[i];
    m_atBitmap[i].tried = false;
  }
  vClearClicks(m_tClicks);
  m_tSelector = {EVENT_SCENE, 0};
}

SequencePage::~SequencePage() = default;

const tagPAGECTRL* SequencePage::ptUsedControls(int* count) const {
  enum { T = MFW_CLASS_STATICTEXT, B = MFW_CLASS_BUTTON };
  static const tagPAGECTRL kCtrls[] = {
      {ID_TITLE, T},    {ID_SELECT_BACK, B}, {ID_SELECT_FORWARD, B}, {ID_ADD_EDIT, B},
      {ID_DELETE, B},   {ID_SETTINGS, B},    {ID_LOAD, B},           {ID_SAVE, B},
      {ID_TO_START, B}, {ID_SCROLL_BACK, B}, {ID_SCROLL_FORWARD, B}, {ID_TO_END, B},
      {ID_ZOOM_IN, B},  {ID_ZOOM_OUT, B},    {ID_HHMM, T},           {ID_TEST, B},
  };
  *count = static_cast<int>(sizeof kCtrls / sizeof kCtrls[0]);
  return kCtrls;
}

// Loads a picture once, at its first use. A failed load is remembered through the tried flag, so
// drawing does not repeat it, and the null result makes callers leave the picture out. The page
// keeps ownership of the bitmap.
MBitmap* SequencePage::ptBitmap(int id) {
  for (tagBITMAPSLOT& s : m_atBitmap) {
    if (s.id != id) continue;
    if (!s.tried) {
      s.tried = true;
      if (MApplication* app = theSystem.GetApp()) app->bLoadBitmapResource(&s.bmp, id);
    }
    return s.bmp.bIsEmpty() ? nullptr : &s.bmp;
  }
  return nullptr;
}

// m_u16Slot counts within its own kind; in schedule mode the first schedule slot is added to reach
// the common numbering. The result is null without application data.
Sequence* SequencePage::ptSlot() const {
  MdimoraAppData* data = ptGetAppData();
  if (!data) return nullptr;
  return data->ptGetSequenceSlot(m_bScheduleMode ? SEQSLOT_FIRST_SCHEDULE + m_u16Slot : m_u16Slot);
}

bool SequencePage::bColourOffered() const {
  const MdimoraAppData* data = ptGetAppData();
  return data && data->m_u32ApplicationType != APPTYPE_BASIC;
}

// Sets the number alone, cut to the last slot of the current kind. Loading follows with
// InitSequence, while saving calls this to direct the working copy to another slot.
void SequencePage::SetSequence(u16 slot) {
  const u16 last = m_bScheduleMode ? SEQSLOT_SCHEDULE_COUNT - 1 : SEQSLOT_USER_COUNT - 1;
  m_u16Slot = slot > last ? last : slot;
}

// Compares with the slot chosen now; without a slot nothing counts as unsaved.
bool SequencePage::bHasUnsavedChanges() {
  const Sequence* slot = ptSlot();
  return slot && m_tWork != *slot;
}

// ---- opening, loading and saving -----------------------------------------------

bool SequencePage::OnInitDialog() {
  SetMDialogBackgroundColor(BACKGROUND, false);
  vTimelineFromRect(m_tView, m_rcWindow);
  MRect back{}, forward{};
  GetDlgItemWindowRect(ID_SELECT_BACK, &back);
  GetDlgItemWindowRect(ID_SELECT_FORWARD, &forward);
  // The selector lies midway between its two arrows and is 82 pixels wide: with the arrows' inner
  // edges at 100 and 200 the middle is 150 and the selector runs from 109 to 191.
  const i32 mid = (back.right + forward.left) / 2;
  m_tSelectorRect = MRect{mid - 41, back.top, mid + 41, back.bottom};

  SetDlgItemFont(ID_TITLE, TITLE_FONT, false);
  SetDlgItemFont(ID_HHMM, LABEL_FONT, false);
  SetDlgItemBitmap(ID_SELECT_BACK, BMP_PREV, MDC_BMP_CENTRED, false);
  SetDlgItemBitmap(ID_SELECT_FORWARD, BMP_NEXT, MDC_BMP_CENTRED, false);
  SetDlgItemAutoRepeat(ID_SELECT_BACK, REPEAT_MS);
  SetDlgItemAutoRepeat(ID_SELECT_FORWARD, REPEAT_MS);
  SetDlgItemBitmap(ID_ADD_EDIT, BMP_FRAME_TIMELINE, MDC_BMP_CENTRED, false);
  SetDlgItemTextColor(ID_ADD_EDIT, BUTTON_TEXT_COLOUR, false);
  SetDlgItemBitmap(ID_SETTINGS, BMP_FRAME_SETTINGS, MDC_BMP_CENTRED, false);
  SetDlgItemTextColor(ID_SETTINGS, BUTTON_TEXT_COLOUR, false);
  // The frames are the faces of their buttons; the texts lie over the part
  // right of the frame's symbol.
  for (int id : {ID_ADD_EDIT, ID_SETTINGS})
    if (MButton* b = ptCtrl<MButton>(id)) b->SetCaptionIndent(FRAME_SYMBOL_WIDTH, false);
  SetDlgItemText(ID_SETTINGS, reinterpret_cast<const u8*>(pszAppText(STR_SETTINGS, " sequence\nsettings")),
                 false);
  SetDlgItemBitmap(ID_DELETE, BMP_TRASH, MDC_BMP_CENTRED, false);
  SetDlgItemBitmap(ID_LOAD, BMP_LOAD_SMALL, MDC_BMP_CENTRED, false);
  SetDlgItemBitmap(ID_SAVE, BMP_SAVE_SMALL, MDC_BMP_CENTRED, false);
  // Their texts run under the symbol.
  // In black, legible on the page's ground; the buttons stand side by side
  // with no room to grow, so a larger font would run past them.
  for (int id : {ID_LOAD, ID_SAVE}) {
    SetDlgItemStyle(id, GetDlgItemStyle(id) & ~MBS_WRAPPED);
    SetDlgItemFont(id, SMALL_FONT, false);
    SetDlgItemTextColor(id, CAPTION_COLOUR, false);
    if (MButton* b = ptCtrl<MButton>(id)) b->SetTextAlign(MFW_TA_BOTTOM | MFW_TA_CENTER);
  }
  SetDlgItemText(
      ID_LOAD,
      reinterpret_cast<const u8*>(m_bScheduleMode ? pszAppText(STR_LOAD_SCHEDULE, "load schedule")
                                                  : pszAppText(STR_LOAD_SEQUENCE, "load sequence")),
      false);
  SetDlgItemText(
      ID_SAVE,
      reinterpret_cast<const u8*>(m_bScheduleMode ? pszAppText(STR_SAVE_SCHEDULE, "save schedule")
                                                  : pszAppText(STR_SAVE_SEQUENCE, "save sequence")),
      false);
  const int scroll[4][2] = {{ID_TO_START, BMP_FIRST},
                            {ID_SCROLL_BACK, BMP_PREV},
                            {ID_SCROLL_FORWARD, BMP_NEXT},
                            {ID_TO_END, BMP_LAST}};
  for (const auto& s : scroll) SetDlgItemBitmap(s[0], s[1], BITMAP_MODE, false);
  SetDlgItemAutoRepeat(ID_SCROLL_BACK, REPEAT_MS);
  SetDlgItemAutoRepeat(ID_SCROLL_FORWARD, REPEAT_MS);
  SetDlgItemBitmap(ID_ZOOM_IN, BMP_ZOOM_IN, BITMAP_MODE, false);
  SetDlgItemBitmap(ID_ZOOM_OUT, BMP_ZOOM_OUT, BITMAP_MODE, false);
  if (MWnd* test = GetDlgItem(ID_TEST)) test->ShowWindow(false, false);
  // The timeline settings exist for user sequences only.
  if (m_bScheduleMode)
    if (MWnd* settings = GetDlgItem(ID_SETTINGS)) settings->ShowWindow(false, false);
  const bool ok = MPageDlg::OnInitDialog();
  // Comes after the controls are set up, because it sets the title, the add/edit text and the
  // scroll buttons. It need not redraw here.
  InitSequence(false);
  return ok;
}

// Brings the page into its starting state for the current slot. The copy comes first, since the
// step, the offset and the scroll buttons are worked out from it. Without a slot the working copy
// keeps what it held.
void SequencePage::InitSequence(bool redraw) {
  Sequence* slot = ptSlot();
  if (slot) m_tWork.bCopyFrom(slot);
  m_i32DisplayStep = i32TimelineDisplayStep(m_tWork.m_i32GridStep);
  m_tView.i32Step = m_i32DisplayStep;
  m_tView.i32Offset = m_tWork.m_i32ViewOffset;
  m_u8Drag = DRAG_NONE;
  g_bDoDragDrop = false;
  // Where colour is offered the selector starts with zone mask 0, so the preview at the end sends
  // nothing; otherwise that preview recalls scene 0.
  m_tSelector = bColourOffered() ? tagSELECTORITEM{EVENT_COLOR, 0} : tagSELECTORITEM{EVENT_SCENE, 0};
  // Index and pointer refer to the list that was just replaced, so both are dropped.
  m_i32Selected = -1;
  m_pColorPreview = nullptr;
  m_bPenOnEvent = false;
  vClearClicks(m_tClicks);
  vUpdateScrollButtons();
  vSetTitle();
  vSetAddEditText();
  if (redraw) vRedrawPage();
  vPreviewSelector();
}

void SequencePage::vSetTitle() {
  const MdimoraAppData* data = ptGetAppData();
  char number[32], title[2 * APP_TEXT_FIELD + 40];
  std::snprintf(
      number, sizeof number,
      m_bScheduleMode ? pszAppNumberFormat(STR_TITLE_SDL, "SDL%d") : pszAppNumberFormat(STR_TITLE_SQ, "SQ%d"),
      m_u16Slot + 1);
  const char* name = !data             ? ""
                     : m_bScheduleMode ? data->m_au8WeekdayProgramName[m_u16Slot]
                                       : data->m_au8UserSequenceName[m_u16Slot];
  std::snprintf(title, sizeof title, "%s: %.*s", number, APP_TEXT_FIELD, name);
  SetDlgItemText(ID_TITLE, reinterpret_cast<const u8*>(title), IsWindowVisible());
}

// The user may choose another slot, which is then overwritten and becomes the page's current one.
// False means cancelled or no slot; true means that the slot has taken the copy, whatever became
// of the write.
bool SequencePage::SaveSequenceSchedule() {
  SequenceSelect chooser;
  chooser.m_u8CaptionMode = SequenceSelect::CAPTION_SAVE;
  chooser.m_bSchedules = m_bScheduleMode;
  chooser.m_bSequences = !m_bScheduleMode;
  chooser.m_u16Index = m_u16Slot;
  if (chooser.CreateModal(this, SEQUENCESELECT_TEMPLATE, MDLG_CENTER, nullptr) != MDLG_OK) return false;
  SetSequence(chooser.m_u16Index);
  vSetTitle();
  Sequence* slot = ptSlot();
  MdimoraAppData* data = ptGetAppData();
  if (!slot || !data) return false;
  slot->bCopyFrom(&m_tWork);
  // A running sequence goes on with the edited events from its first one; a
  // time-of-day sequence dates itself again at the next tick.
  if (slot->m_u8State == SEQSTATE_RUNNING) {
    slot->m_i32NextEvent = 0;
    if (slot->m_i32Mode == 0) {
      slot->m_tStart.u8Day = 0;
      slot->m_tStart.u8Month = 0;
      slot->m_tStart.u16Year = 0;
    }
  }
  // A failed write is told by the save itself; the running configuration
  // stays in use and the next save writes it.
  (void)data->bSaveAll();
  return true;
}

// A confirmed choice replaces the working copy, unsaved edits included; cancelling leaves it
// alone.
void SequencePage::vLoad() {
  SequenceSelect chooser;
  chooser.m_u8CaptionMode = SequenceSelect::CAPTION_LOAD;
  chooser.m_bSchedules = m_bScheduleMode;
  chooser.m_bSequences = !m_bScheduleMode;
  chooser.m_u16Index = m_u16Slot;
  if (chooser.CreateModal(this, SEQUENCESELECT_TEMPLATE, MDLG_CENTER, nullptr) != MDLG_OK) return;
  SetSequence(chooser.m_u16Index);
  InitSequence(true);
}

// ---- state shown by the controls ---------------------------------------------

void SequencePage::vUpdateScrollButtons() {
  // The largest offset depends on length and step, so this must run again after a change to either
  // of them or to the offset.
  const i32 max = i32TimelineMaxOffset(m_tWork.m_i32Length, m_i32DisplayStep);
  const bool atStart = m_tView.i32Offset == 0, atEnd = m_tView.i32Offset == max;
  const bool shown = IsWindowVisible();
  for (int id : {ID_TO_START, ID_SCROLL_BACK})
    if (MWnd* w = GetDlgItem(id)) w->EnableWindow(!atStart, shown);
  for (int id : {ID_SCROLL_FORWARD, ID_TO_END})
    if (MWnd* w = GetDlgItem(id)) w->EnableWindow(!atEnd, shown);
}

void SequencePage::vSetAddEditText() {
  const char* text =
      m_i32Selected >= 0 ? pszAppText(STR_EDIT, "edit") : pszAppText(STR_ADD, " add to\ntimeline");
  SetDlgItemText(ID_ADD_EDIT, reinterpret_cast<const u8*>(text), IsWindowVisible());
}

// Labels tick K as a clock time, with the start time added in mode 0. With start 79200, offset
// 3600 and a step of 3600, tick 1 is 86400, which wraps to "0:00". Adding DAY before the second
// remainder keeps a negative sum within the day.
void SequencePage::vTickLabel(int k, char* text, int size) const {
  i32 base = m_tView.i32Offset;
  if (m_tWork.m_i32Mode == 0) base += m_tWork.m_i32StartTime;
  const i32 t = ((base + k * m_tView.i32Step) % DAY + DAY) % DAY;
  std::snprintf(text, static_cast<size_t>(size), "%d:%02d", static_cast<int>(t / 3600),
                static_cast<int>(t / 60 % 60));
}

// ---- preview and selection ------------------------------------------------------

void SequencePage::SendSceneOnDALI(const EVENT* ev) {
  MdimoraAppData* data = ptGetAppData();
  if (!ev || !data) return;
  switch (ev->m_u8Type) {
    case EVENT_SCENE:
      // The event previewed on the lights: live, no record follows it.
      if (ev->m_u8Target < OFF_SCENE) {
        (void)data->i32RecallScene(ev->m_u8Target, NO_FADE, BROADCAST);
        // The active scene is noted as ID_SCENE_FIRST plus its number; the OFF branch notes -1
        // instead.
        data->m_i32ActiveSceneCmd = homelayout::ID_SCENE_FIRST + ev->m_u8Target;
      } else {
        (void)data->i32SetLightLevel(0, BROADCAST, 0);
        data->m_i32ActiveSceneCmd = -1;
      }
      break;
    case EVENT_COLOR:
      if (!bColourOffered()) break;
      // For a colour event the target is a bit mask of zones, not a number: mask 5 sends to zones
      // 0 and 2, and mask 0 to none.
      for (int zone = 0; zone < 4; ++zone)
        // The event previewed on the lights: live, no record follows it.
        if (ev->m_u8Target & (1 << zone))
          (void)data->i32SetRGBLevel(ev->m_u32Color, zone, ev->m_u8Value, ev->m_bRGBW);
      break;
    default:
      // Starting a sequence is not previewed.
      break;
  }
}

// Copies kind and number alone into the preview event; its other fields stay as they are.
void SequencePage::vPreviewSelector() {
  m_tPreview.m_u8Type = m_tSelector.u8Kind;
  m_tPreview.m_u8Target = static_cast<u8>(m_tSelector.u16Number);
  SendSceneOnDALI(&m_tPreview);
}

// An index without an event changes nothing, so the former selection remains. Otherwise the
// selector takes over the event's kind and number, and a later drag from it creates another of
// that sort.
void SequencePage::vSelect(i32 index) {
  EVENT* ev = m_tWork.tFindEntryAtIndex(index);
  if (!ev) return;
  m_i32Selected = index;
  m_tSelector.u8Kind = ev->m_u8Type;
  m_tSelector.u16Number = ev->m_u8Target;
  m_pColorPreview = ev;
  SendSceneOnDALI(ev);
}

// The selector keeps the last kind and number, so they can still be added again.
void SequencePage::vDeselect() {
  m_i32Selected = -1;
  m_pColorPreview = nullptr;
}

bool SequencePage::bClickEvent(i32 x, i32 y) {
  const i32 hit = i32TimelineHit(m_tView, m_tWork, m_tClicks, x, y);
  // The click record lets repeated taps step through overlapping icons. The timer clears it after
  // CLICKS_MS, and a later tap starts afresh.
  bSetTimer(TIMER_CLICKS, CLICKS_MS);
  bKillTimer(TIMER_LONG_PRESS);
  if (hit < 0) {
    vDeselect();
    m_bPenOnEvent = false;
    return false;
  }
  vSelect(hit);
  m_bPenOnEvent = true;
  m_i32PenDownX = x;
  m_i32PenDownY = y;
  return true;
}

// ---- the pen --------------------------------------------------------------------

void SequencePage::vPrepareDragImage() {
  ClearDragImage();
  // The flag must enclose just this drawing and be cleared afterwards, since it is shared with the
  // rest of the program. The picture shows the selector's item, so OnPenDown calls this after
  // bClickEvent has copied the hit event there.
  g_bDrawToDragDC = true;
  MDC dc;
  dc.SetDCMode(1);
  dc.m_rcClip = MRect{0, 0, DRAG_IMAGE - 1, DRAG_IMAGE - 1};
  const MRect icon{0, 0, 80, 54};
  vDrawItem(&dc, icon, m_tSelector.u8Kind, static_cast<u8>(m_tSelector.u16Number), 0, false, true, 0);
  g_bDrawToDragDC = false;
}

// A press on the selector starts a drag at once. A press on the selected event is left open, as it
// may turn into a tap, a drag or a long press. Any other press selects what it hits or clears the
// selection.
bool SequencePage::OnPenDown(int x, int y) {
  bool prepare = true;
  if (MfwPtInRect(m_tSelectorRect, x, y)) {
    m_u8Drag = DRAG_SELECTOR;
    // The grab offset cancels the exact spot touched, so the tracked point starts 45 pixels inside
    // the selector. With the left edge at 100 and the pen at 130 the offset is -15 and the tracked
    // x is 145.
    m_i32GrabX = x - m_tSelectorRect.left - 45;
    m_i32GrabY = y - m_tSelectorRect.top - 45;
    g_iTrackX = x - m_i32GrabX;
    g_iTrackY = y - m_i32GrabY;
    g_bDoDragDrop = true;
    vPreviewSelector();
  } else if (m_i32Selected >= 0 && bInClickBox(m_tClicks, x, y)) {
    // A press on the selection: it may become a long press or a drag; when
    // it is released as a plain tap, the next icon under the pen is chosen.
    m_bTapOnSelection = true;
    m_bPenOnEvent = true;
    m_i32PenDownX = x;
    m_i32PenDownY = y;
    prepare = false;
  } else {
    bClickEvent(x, y);
    vRedrawTimeline();
  }
  if (prepare) vPrepareDragImage();
  // The long press opens the editor of the selected event.
  if (m_i32Selected >= 0 && m_u8Drag == DRAG_NONE && y >= m_tView.y0 && y <= m_tView.y1) {
    bool onIcon = bInClickBox(m_tClicks, x, y);
    // Once the click record is cleared it holds no box to test, so the hit is judged by the
    // event's own position. An event outside the view has x -1 and does not count.
    if (m_tClicks.i32Count == 0) {
      const EVENT* ev = m_tWork.tFindEntryAtIndex(m_i32Selected);
      const i32 ex = ev ? GetSceneXPos(ev->m_i32Time) : -1;
      onIcon = ex >= 0 && x >= ex - TIMELINE_ICON_HALF && x <= ex + TIMELINE_ICON_HALF;
    }
    if (onIcon) bSetTimer(TIMER_LONG_PRESS, LONG_PRESS_MS);
  }
  return true;
}

// While a drag runs, moving just updates the tracked point; the events change when the pen is
// lifted.
void SequencePage::OnPenMove(int x, int y) {
  if (m_u8Drag != DRAG_NONE) {
    g_iTrackX = x - m_i32GrabX;
    g_iTrackY = y - m_i32GrabY;
    return;
  }
  if (!m_bPenOnEvent || m_i32Selected < 0) return;
  const i32 dx = x - m_i32PenDownX;
  // A horizontal move of up to 5 pixels still counts as a press, so an unsteady pen does not shift
  // the event. Vertical movement does not start a drag.
  if (dx <= 5 && dx >= -5) return;
  m_bTapOnSelection = false;
  const EVENT* ev = m_tWork.tFindEntryAtIndex(m_i32Selected);
  if (!ev) return;
  // Without this the editor would open in the middle of the drag.
  bKillTimer(TIMER_LONG_PRESS);
  m_u8Drag = DRAG_EVENT;
  // Makes the tracked x the event's own x plus the pen's travel plus 5. With the event at 200 and
  // the press at 210 the offset is 5, so a pen at 240 stands for 235. The next line starts the
  // tracked y 35 pixels above the axis, wherever the icon was held.
  m_i32GrabX = m_i32PenDownX - 5 - GetSceneXPos(ev->m_i32Time);
  m_i32GrabY = y - m_tView.yA + 35;
  g_iTrackX = x - m_i32GrabX;
  g_iTrackY = y - m_i32GrabY;
  g_bDoDragDrop = true;
}

void SequencePage::OnPenUp(int x, int y) {
  bKillTimer(TIMER_LONG_PRESS);
  g_bDoDragDrop = false;
  // The drag kind and the tap are read before the flags are reset, because the rest of the method
  // depends on them.
  const u8 drag = m_u8Drag;
  const bool tap = m_bTapOnSelection && drag == DRAG_NONE && m_bPenOnEvent;
  m_u8Drag = DRAG_NONE;
  m_bPenOnEvent = false;
  m_bTapOnSelection = false;
  if (tap) {
    bClickEvent(x, y);
    vRedrawTimeline();
  }
  // The drop is judged at the tracked point, with the grab offset taken out, and not at the pen
  // itself.
  const i32 dx = x - m_i32GrabX, dy = y - m_i32GrabY;
  const bool inBand = dx >= m_tView.x0 && dx <= m_tView.x1 && dy >= m_tView.y0 && dy <= m_tView.y1;
  i32 t = 0;
  const bool valid = inBand && bTimelineTimeAt(m_tView, dx, &t);
  if (drag == DRAG_SELECTOR) {
    // A new event may also lie exactly at the sequence's length. A drop outside the band or beyond
    // the length adds nothing and clears the selection.
    if (valid && t <= m_tWork.m_i32Length) {
      m_tWork.bAddEntry(t, static_cast<u8>(m_tSelector.u16Number), 0, m_tSelector.u8Kind, 0, false);
      // An occupied time adds nothing: the event already there is selected.
      vClearClicks(m_tClicks);
      vSelect(m_tWork.i32GetEntryIndex(t));
    } else {
      vDeselect();
    }
    vRedrawTimeline();
  } else if (drag == DRAG_EVENT) {
    const EVENT* ev = m_tWork.tFindEntryAtIndex(m_i32Selected);
    // A drop on an occupied time, its own included, leaves the event where it was.
    if (ev && valid && t < m_tWork.m_i32Length && !m_tWork.tFindEntry(t)) {
      vMoveEvent(ev->m_i32Time, t);
      vRedrawTimeline();
    }
  }
  vSetAddEditText();
}

// Moves by deleting and adding again, so that the event lands in its sorted place. The copy is
// taken first, as EV points into the list that is about to change. A missing source or an occupied
// goal changes nothing. Pointers and indexes that callers hold must be fetched again afterwards.
void SequencePage::vMoveEvent(i32 fromTime, i32 toTime) {
  EVENT* ev = m_tWork.tFindEntry(fromTime);
  if (!ev || m_tWork.tFindEntry(toTime)) return;
  EVENT moved = *ev;
  moved.m_i32Time = toTime;
  m_tWork.bDeleteEntry(fromTime);
  m_tWork.bAddEntry(&moved);
  // The selection follows the moved event to its place in the sorted list.
  vClearClicks(m_tClicks);
  m_i32Selected = m_tWork.i32GetEntryIndex(toTime);
  m_pColorPreview = m_tWork.tFindEntry(toTime);
}

void SequencePage::OnTimer(u16 id) {
  if (id == TIMER_CLICKS) {
    // Both timers are meant to fire once, so each is stopped as it arrives.
    bKillTimer(TIMER_CLICKS);
    vClearClicks(m_tClicks);
    return;
  }
  if (id == TIMER_LONG_PRESS) {
    bKillTimer(TIMER_LONG_PRESS);
    // The pen is still down when the long press fires; clearing both flags keeps its later move or
    // release from counting as a drag or a tap.
    m_bPenOnEvent = false;
    m_bTapOnSelection = false;
    vOpenEditor();
    return;
  }
  MPageDlg::OnTimer(id);
}

// ---- the event editor and the timeline settings ---------------------------------

void SequencePage::vOpenEditor() {
  EVENT* ev = m_tWork.tFindEntryAtIndex(m_i32Selected);
  if (!ev) return;
  g_bDoDragDrop = false;
  bKillTimer(TIMER_LONG_PRESS);
  const i32 offset = m_tWork.m_i32Mode == 0 ? m_tWork.m_i32StartTime : 0;
  // Times are unique in the list, so the old time serves as the event's key once the dialog has
  // closed.
  const i32 oldTime = ev->m_i32Time;
  i32 newTime = oldTime;
  if (ev->m_u8Type == EVENT_COLOR && bColourOffered()) {
    ZoneColorWnd dlg;
    dlg.m_i32Time = ev->m_i32Time;
    dlg.m_u8Fade = ev->m_u8Value;
    dlg.m_u32Color = ev->m_u32Color;
    dlg.m_bRGBW = ev->m_bRGBW ? 1 : 0;
    dlg.m_u8ZoneMask = ev->m_u8Target;
    dlg.m_bZoneBoxes = 1;
    dlg.m_bWithTime = 1;
    dlg.m_i32TimeOffset = offset;
    dlg.m_i32MaxTime = m_tWork.m_i32Length;
    // While the dialog is open, i64OnPageNotify writes its live colours and zones into this event.
    m_pColorPreview = ev;
    if (dlg.CreateModal(this, ZONECOLORWND_TEMPLATE, MDLG_CENTER, nullptr) != MDLG_OK) return;
    // The dialog runs its own message handling, so the event is looked up again before it is
    // written.
    ev = m_tWork.tFindEntry(oldTime);
    if (!ev) return;
    ev->m_u32Color = dlg.m_u32Color;
    ev->m_bRGBW = dlg.m_bRGBW != 0;
    ev->m_u8Target = dlg.m_u8ZoneMask;
    ev->m_u8Value = dlg.m_u8Fade;
    newTime = dlg.m_i32Time;
  } else {
    EventWnd dlg;
    const bool sequence = ev->m_u8Type == EVENT_SEQUENCE;
    dlg.m_i32Time = ev->m_i32Time;
    dlg.m_u8Fade = ev->m_u8Value;
    dlg.m_u32Target = ev->m_u8Target;
    dlg.m_i32TimeOffset = offset;
    dlg.m_i32MaxTime = m_tWork.m_i32Length;
    dlg.m_bSequence = sequence ? 1 : 0;
    if (dlg.CreateModal(this, sequence ? EVENTWND_SEQUENCE : EVENTWND_SCENE, MDLG_CENTER, nullptr) != MDLG_OK)
      return;
    ev = m_tWork.tFindEntry(oldTime);
    if (!ev) return;
    ev->m_u8Target = static_cast<u8>(dlg.m_u32Target);
    ev->m_u8Value = dlg.m_u8Fade;
    newTime = dlg.m_i32Time;
  }
  if (newTime != oldTime) {
    // The first free time of new, new + 10, new - 10 ... new +- 90 s within
    // the sequence; when all are taken the event keeps its time.
    for (int k = 0; k <= 18; ++k) {
      // Integer division pairs the tries: k = 3 gives 4 / 2 * 10 = +20 and k = 4 gives 5 / 2 * 10
      // = -20. The event's own old time counts as taken. Moving from 100 to an occupied 110
      // therefore tries 120, skips 100 and goes on to 130.
      const i32 t = newTime + (k == 0 ? 0 : (k + 1) / 2 * 10 * (k % 2 ? 1 : -1));
      if (t < 0 || t > m_tWork.m_i32Length || m_tWork.tFindEntry(t)) continue;
      vMoveEvent(oldTime, t);
      break;
    }
  }
  // After a move vMoveEvent has set the pointer to the event in its new place, so its time finds
  // the new index. The old time is the fallback when that finds nothing.
  m_i32Selected = m_tWork.i32GetEntryIndex(m_pColorPreview ? m_pColorPreview->m_i32Time : oldTime);
  if (m_i32Selected < 0) m_i32Selected = m_tWork.i32GetEntryIndex(oldTime);
  m_pColorPreview = m_tWork.tFindEntryAtIndex(m_i32Selected);
  vSetAddEditText();
  vRedrawTimeline();
}

void SequencePage::vTimelineSettings() {
  // Start and grid step are handed over as 0 and not read back; length and loops are what the
  // dialog changes here.
  m_tTimelinePage.m_i32Start = 0;
  m_tTimelinePage.m_i32GridStep = 0;
  m_tTimelinePage.m_i32Length = m_tWork.m_i32Length;
  m_tTimelinePage.m_i32Loops = m_tWork.m_i32Loops;
  if (m_tTimelinePage.CreateModal(this, TIMELINEPAGE_TEMPLATE, MDLG_CENTER, nullptr) == MDLG_OK) {
    m_tWork.m_i32Length =
        m_tTimelinePage.m_i32Length < TIMELINE_MIN_LENGTH ? TIMELINE_MIN_LENGTH : m_tTimelinePage.m_i32Length;
    m_tWork.m_i32Loops = m_tTimelinePage.m_i32Loops;
  }
  m_i32DisplayStep = i32TimelineDisplayStep(m_tWork.m_i32GridStep);
  m_tView.i32Step = m_i32DisplayStep;
  // Rounds the offset down to a whole step, so that the ticks fall on multiples of it: 130 with a
  // step of 60 becomes 120.
  m_tView.i32Offset = m_tView.i32Offset / m_i32DisplayStep * m_i32DisplayStep;
  // The offset is kept in the working copy as well, so it is restored when the sequence is loaded
  // again.
  m_tWork.m_i32ViewOffset = m_tView.i32Offset;
  vUpdateScrollButtons();
  vRedrawTimeline();
}

void SequencePage::vScroll(int id, bool repeat) {
  const i32 max = i32TimelineMaxOffset(m_tWork.m_i32Length, m_i32DisplayStep);
  i32 o = m_tView.i32Offset;
  switch (id) {
    case ID_TO_START:
      o = 0;
      break;
    case ID_TO_END:
      o = max;
      break;
    case ID_SCROLL_BACK:
    case ID_SCROLL_FORWARD: {
      // A held button moves twice as far per repeat as a single click.
      const i32 d = i32TimelineScrollUnit(m_i32DisplayStep) * (repeat ? 2 : 1);
      o += id == ID_SCROLL_FORWARD ? d : -d;
      // Zero is checked last, so it wins if the largest offset were ever below it.
      if (o > max) o = max;
      if (o < 0) o = 0;
      break;
    }
    default:
      return;
  }
  m_tView.i32Offset = o;
  m_tWork.m_i32ViewOffset = o;
  vUpdateScrollButtons();
  vRedrawTimeline();
}

i64 SequencePage::i64OnPageNotify(u16 code, i64 lParam) {
  MWnd* sender = reinterpret_cast<MWnd*>(lParam);
  // A sender that is no longer a live window gets -1, which matches no case and goes on to the
  // base class.
  const int id = MfwIsWindowAlive(sender) ? sender->m_u16Id : -1;
  // Must come before the switch. The cast relies on this id belonging to the colour dialog and to
  // no other sender.
  if (id == COLOUR_WINDOW && (code == NN_BUTTONREPEAT || code == NN_CLICKED)) {
    // The colour dialog's live preview of the event it edits.
    const ZoneColorWnd* dlg = static_cast<const ZoneColorWnd*>(sender);
    if (m_pColorPreview) {
      m_pColorPreview->m_u32Color = dlg->m_u32Color;
      m_pColorPreview->m_u8Target = dlg->m_u8ZoneMask;
      m_pColorPreview->m_bRGBW = dlg->m_bRGBW != 0;
      SendSceneOnDALI(m_pColorPreview);
    }
    return 0;
  }
  if (code != NN_BUTTONREPEAT && code != NN_CLICKED) return MPageDlg::i64OnPageNotify(code, lParam);
  const bool repeat = code == NN_BUTTONREPEAT;
  switch (id) {
    case ID_SELECT_BACK:
    case ID_SELECT_FORWARD:
      // A held arrow steps by 5 items instead of 1. The selection is dropped afterwards, so the
      // add/edit button offers to add the new item.
      vTimelineStepSelector(m_tSelector, (repeat ? 5 : 1) * (id == ID_SELECT_FORWARD ? 1 : -1),
                            m_bScheduleMode, bColourOffered());
      vDeselect();
      vPreviewSelector();
      vRedrawTimeline();
      break;
    case ID_TO_START:
    case ID_SCROLL_BACK:
    case ID_SCROLL_FORWARD:
    case ID_TO_END:
      vScroll(id, repeat);
      break;
    case ID_ZOOM_IN:
    case ID_ZOOM_OUT:
      if (repeat) break;
      // The zoom is stored in the working copy, and the display step and the view must follow it,
      // or ticks and events would be placed by the old scale.
      m_tWork.m_i32GridStep = i32TimelineZoom(m_tWork.m_i32GridStep, id == ID_ZOOM_IN ? -1 : 1);
      m_i32DisplayStep = m_tWork.m_i32GridStep;
      m_tView.i32Step = m_i32DisplayStep;
      vUpdateScrollButtons();
      vRedrawTimeline();
      break;
    case ID_ADD_EDIT:
      if (repeat) break;
      if (m_i32Selected < 0) {
        // Looks for the first free second: with events at 0, 1 and 2 it finds 3. The editor opens
        // on the new event right away, where its real time can be set. If no second is free, 0 is
        // used and the event already there is opened.
        i32 t = 0;
        while (t <= MAX_FREE_TIME && m_tWork.tFindEntry(t)) ++t;
        if (t > MAX_FREE_TIME) t = 0;
        m_tWork.bAddEntry(t, static_cast<u8>(m_tSelector.u16Number), 0, m_tSelector.u8Kind, 0, false);
        vClearClicks(m_tClicks);
        vSelect(m_tWork.i32GetEntryIndex(t));
        vRedrawTimeline();
      }
      vOpenEditor();
      break;
    case ID_DELETE:
      if (repeat) break;
      // With nothing selected the index is -1, no event is found and nothing is deleted.
      if (const EVENT* ev = m_tWork.tFindEntryAtIndex(m_i32Selected)) {
        m_tWork.bDeleteEntry(ev->m_i32Time);
        vDeselect();
        vClearClicks(m_tClicks);
        vRedrawTimeline();
      }
      break;
    case ID_SETTINGS:
      if (!repeat && !m_bScheduleMode) vTimelineSettings();
      break;
    case ID_LOAD:
      if (!repeat) vLoad();
      break;
    case ID_SAVE:
      if (!repeat) SaveSequenceSchedule();
      break;
    default:
      return MPageDlg::i64OnPageNotify(code, lParam);
  }
  // Some cases run a modal dialog, during which the page itself may be closed, so it is checked
  // before it is used again.
  if (MfwIsWindowAlive(this)) vSetAddEditText();
  return 0;
}

// ---- drawing ----------------------------------------------------------------------

bool SequencePage::OnDraw(MDC* dc) {
  // The base class draws first, because the timeline clears and fills its own areas over the page.
  const bool r = MPageDlg::OnDraw(dc);
  vDrawTimeline(dc);
  return r;
}

void SequencePage::vRedrawTimeline() {
  if (IsWindowVisible()) vRedrawPage();
}

// Draws one item for the timeline, the selector and the drag picture. A colour item is its picture
// with a bar of the colour across the top, and returns before the frame and the text. For scenes
// and sequences the frame goes first, so that the symbol lies over it.
void SequencePage::vDrawItem(MDC* dc, const MRect& icon, u8 kind, u8 target, u32 colour, bool highlighted,
                             bool frame, int textBottomCut) {
  MRect r = icon;
  char text[16] = "";
  if (kind == EVENT_COLOR) {
    if (MBitmap* b = ptBitmap(highlighted ? BMP_COLOR_INV : BMP_COLOR))
      dc->PutBitmap(&r, b, MDC_BMP_CENTRED, 0, nullptr);
    vBar(dc, icon.left + 1, icon.top + 1, icon.left + 78, icon.top + 19, MDC::RGB2Color(colour));
    return;
  }
  if (frame)
    if (MBitmap* b = ptBitmap(BMP_SCENE_HIDE)) dc->PutBitmap(&r, b, MDC_BMP_CENTRED, 0, nullptr);
  const int id = kind == EVENT_SEQUENCE ? (highlighted ? BMP_SEQUENCE_INV : BMP_SEQUENCE)
                                        : (highlighted ? BMP_SCENE_INV : BMP_SCENE);
  if (MBitmap* b = ptBitmap(id)) dc->PutBitmap(&r, b, MDC_BMP_CENTRED, 0, nullptr);
  const MdimoraAppData* data = ptGetAppData();
  // Sequence numbers are shown from one, so target 0 is "SQ1". Scene 3 reads "S3", or "S4" when
  // the panel numbers from one.
  if (kind == EVENT_SEQUENCE)
    std::snprintf(text, sizeof text, "SQ%d", target + 1);
  else if (target >= OFF_SCENE)
    std::snprintf(text, sizeof text, "OFF");
  else
    std::snprintf(text, sizeof text, "S%d", target + (data && data->m_u32NumberingFromOne == 1 ? 1 : 0));
  const i32 oldFont = dc->SetFont(ICON_FONT);
  MRect t{icon.left, icon.top, icon.right, icon.bottom - 10 - textBottomCut};
  dc->TextOut(&t, reinterpret_cast<u8*>(text), kCentred, highlighted ? WHITE : BLACK);
  // The font goes back to the caller's, since the same device context is used for further drawing.
  dc->SetFont(oldFont);
}

void SequencePage::vDrawEvent(MDC* dc, i32 index, bool highlighted) {
  const EVENT* ev = m_tWork.tFindEntryAtIndex(index);
  if (!ev) return;
  const tagTIMELINE& v = m_tView;
  const i32 span = i32TimelineSpan(v);
  const i32 x = GetSceneXPos(ev->m_i32Time);
  if (ev->m_u8Type == EVENT_SEQUENCE) {
    // The run bar up to the next event, or the end of the started
    // sequence's passes when that comes first.
    const EVENT* next = m_tWork.tFindEntryAtIndex(index + 1);
    i32 end = next ? next->m_i32Time : m_tWork.m_i32Length;
    const MdimoraAppData* data = ptGetAppData();
    const Sequence* started =
        data ? const_cast<MdimoraAppData*>(data)->ptGetSequenceSlot(ev->m_u8Target) : nullptr;
    if (started && started->m_i32Loops > 0) {
      // An event at 600 that starts a sequence of 300 s with 2 loops ends at 1200. If the next
      // event is at 1500, the bar stops at 1200. With a loop count of 0 or less, the bar runs to
      // the next event or to the end.
      const i32 runs = ev->m_i32Time + started->m_i32Length * started->m_i32Loops;
      if (runs <= end) end = runs;
    }
    const i32 ex = GetSceneXPos(end);
    // Stops 40 pixels short of the end, where the next icon's left edge lies, or at the plot's
    // edge when the end is out of view.
    const i32 right = ex >= 0 ? ex - 40 : v.x1;
    const bool before = ev->m_i32Time < v.i32Offset;
    // The bar starts right of its own icon, or at the left edge when the event lies before the
    // view.
    const i32 left = before ? v.x0 + 1 : x + 41;
    // Draws the bar if the run overlaps the visible span and leaves some width between the icons.
    if (ev->m_i32Time < v.i32Offset + span && end >= v.i32Offset && right > (before ? v.x0 : x + 40)) {
      const i32 top = v.yA - 80, bottom = v.yA - 40;
      if (highlighted) {
        vBar(dc, left, top, right, bottom, FRAME_COLOUR);
      } else {
        vBar(dc, left, top, right, bottom, BACKGROUND);
        vHLine(dc, left, right, top, 1, FRAME_COLOUR);
        vHLine(dc, left, right, bottom - 1, 1, FRAME_COLOUR);
        vVLine(dc, right - 1, top, bottom, 1, FRAME_COLOUR);
        vBar(dc, left - 78, top, right, top + 2, FRAME_COLOUR);
        vBar(dc, left, top, left + 2, bottom, FRAME_COLOUR);
      }
    }
  }
  // Comes after the bar, because a run that began before the view still shows its bar although its
  // icon is out of sight.
  if (x < 0) return;
  const MRect icon{x - 40, v.yA - 80, x + 40, v.yA - 26};
  vDrawItem(dc, icon, ev->m_u8Type, ev->m_u8Target, ev->m_u32Color, highlighted, ev->m_u8Type != EVENT_COLOR,
            0);
}

// Clears the band and the selector's area, then draws the selector, the axis, the ticks and the
// events. The order matters, since later items cover earlier ones.
void SequencePage::vDrawTimeline(MDC* dc) {
  if (!dc) return;
  const tagTIMELINE& v = m_tView;
  const i32 span = i32TimelineSpan(v);
  vBar(dc, m_rcWindow.left, v.y0 + 5, m_rcWindow.right, v.y1, BACKGROUND);
  const MRect& s = m_tSelectorRect;
  vBar(dc, s.left - 1, s.top - 1, s.right + 1, s.bottom + 1, BACKGROUND);
  const MRect selIcon{s.left + 1, s.top + (s.bottom - s.top - 54) / 2, s.left + 81,
                      s.top + (s.bottom - s.top - 54) / 2 + 54};
  // The selector is highlighted just when no event is selected, so the highlight shows what the
  // add/edit button will act on.
  vDrawItem(dc, selIcon, m_tSelector.u8Kind, static_cast<u8>(m_tSelector.u16Number), 0, m_i32Selected < 0,
            m_tSelector.u8Kind != EVENT_COLOR, 0);

  vHLine(dc, v.x0, v.x1, v.yA, 4, BLACK);
  // The length of the sequence as a double bar.
  const i32 o = v.i32Offset, len = m_tWork.m_i32Length;
  const i32 from = o > 0 ? v.x0 : v.x0 + 10;
  // If the length lies before the view, the position is -1, the end falls left of the start and no
  // bar is drawn.
  const i32 to = len - o > span ? v.x1 : GetSceneXPos(len);
  if (to > from) {
    vHLine(dc, from, to, v.yA - 5, 2, BLACK);
    vHLine(dc, from, to, v.yA + 5, 2, BLACK);
  }
  const i32 oldFont = dc->SetFont(LABEL_FONT);
  for (int k = 0; k <= TIMELINE_STEPS; ++k) {
    // Labels carry no seconds, so with steps below a minute neighbouring ticks could read the
    // same; just the first and the last are drawn.
    if (k > 0 && k < TIMELINE_STEPS && v.i32Step < 60) continue;
    // Multiplying before dividing keeps rounding errors from adding up, and the last tick falls
    // exactly W pixels after the first.
    const i32 x = v.x0 + 10 + k * v.W / TIMELINE_STEPS;
    vVLine(dc, x, v.yA - 20, v.yA + 24, 1, BLACK);
    char label[16];
    vTickLabel(k, label, sizeof label);
    MRect r{x - 40, v.yA + 24, x + 40, v.yA + 44};
    dc->TextOut(&r, reinterpret_cast<u8*>(label), kCentred, BLACK);
  }
  if (len > o + span) {
    MRect r{v.x1 - 10, v.yA - 30, v.x1 + 30, v.yA - 8};
    dc->TextOut(&r, reinterpret_cast<u8*>(const_cast<char*>(">>")), kCentred, BLACK);
  }
  if (o > 0) {
    MRect r{v.x0 - 30, v.yA - 30, v.x0 + 10, v.yA - 8};
    dc->TextOut(&r, reinterpret_cast<u8*>(const_cast<char*>("<<")), kCentred, BLACK);
  }
  dc->SetFont(oldFont);
  const i32 n = m_tWork.i32GetNumberOfEntries();
  // The selected event is left out here and drawn last, so that its highlighted icon lies on top
  // of overlapping neighbours.
  for (i32 i = 0; i < n; ++i)
    if (i != m_i32Selected) vDrawEvent(dc, i, false);
  if (m_i32Selected >= 0) vDrawEvent(dc, m_i32Selected, true);
}
