// The sequence editor page of the sequence sheet: one user sequence SQ1-SQ99
// or, in schedule mode, one weekday programme SDL1-SDL7 on a horizontal time
// line. The selector above the line offers scenes, sequences (programmes
// only) and a colour (colour application types); its item is dragged onto
// the line to add an event. Events are selected by a tap (repeated taps
// cycle through overlapping icons), dragged to another time, deleted, and
// edited in the event editor after a long press. Choosing or selecting an
// item previews it on the buses at once. The page works on a copy of the
// slot; the slot changes only when the page saves.
#pragma once
#include "EventWnd.h"
#include "MBitmap.h"
#include "MPageDlg.h"
#include "Sequence.h"
#include "TimelinePage.h"
#include "TimelineView.h"

enum { SEQUENCEPAGE_TEMPLATE = 261 };

class SequencePage : public MPageDlg {
 public:
  enum {
    ID_TITLE = 1158,
    ID_SELECT_BACK = 1121,
    ID_SELECT_FORWARD = 1122,
    ID_ADD_EDIT = 1022,
    ID_DELETE = 1123,
    ID_SETTINGS = 1023,
    ID_LOAD = 1024,
    ID_SAVE = 1283,
    ID_TO_START = 1124,
    ID_SCROLL_BACK = 1125,
    ID_SCROLL_FORWARD = 1126,
    ID_TO_END = 1127,
    ID_ZOOM_IN = 1128,
    ID_ZOOM_OUT = 1129,
    ID_HHMM = 1168,
    ID_TEST = 1130,
    TIMER_CLICKS = 1235,
    CLICKS_MS = 3000,
    TIMER_LONG_PRESS = 1236,
    LONG_PRESS_MS = 1236,
    COLOUR_WINDOW = 268,
  };

  SequencePage();
  ~SequencePage() override;

  // The slot to edit, clamped to 98 (sequences) or 6 (programmes).
  void SetSequence(u16 slot);
  // Copies the slot into the working copy and starts afresh: display step,
  // selector, no selection; with redraw the page is drawn again. The
  // selector's item is previewed.
  void InitSequence(bool redraw);
  // Saves the working copy into a slot chosen in the chooser; false when
  // the chooser was cancelled.
  bool SaveSequenceSchedule();
  // The live preview of an event on the buses.
  void SendSceneOnDALI(const EVENT* ev);
  // x of a time on the time line, -1 off the view; the seconds of one view.
  i32 GetSceneXPos(i32 time) const { return i32TimelineX(m_tView, time); }
  i32 GetDisplayedLength() const { return i32TimelineSpan(m_tView); }
  // The label of tick k (0-5): "%d:%02d" of the time of day (time-of-day
  // sequences) or the elapsed time at the tick.
  void vTickLabel(int k, char* text, int size) const;

  bool OnInitDialog() override;
  bool OnDraw(MDC* dc) override;
  bool OnPenDown(int x, int y) override;
  void OnPenMove(int x, int y) override;
  void OnPenUp(int x, int y) override;
  void OnTimer(u16 id) override;
  const tagPAGECTRL* ptUsedControls(int* count) const override;

  bool m_bScheduleMode = false;
  u16 m_u16Slot = 0;
  Sequence m_tWork;               // the working copy
  tagSELECTORITEM m_tSelector{};  // kind and number of the selector's item
  EVENT m_tPreview;               // mirrors the selector for the preview
  i32 m_i32Selected = -1;         // list index of the selected event
  EVENT* m_pColorPreview = nullptr;
  tagTIMELINE m_tView{};
  MRect m_tSelectorRect{};
  tagCLICKLIST m_tClicks{};
  TimelinePage m_tTimelinePage;

 protected:
  bool bHasUnsavedChanges() override;
  bool bSaveChanges() override { return SaveSequenceSchedule(); }
  i64 i64OnPageNotify(u16 code, i64 lParam) override;

 private:
  enum { DRAG_NONE = 0, DRAG_SELECTOR = 1, DRAG_EVENT = 2 };
  Sequence* ptSlot() const;
  bool bColourOffered() const;
  void vSetTitle();
  void vUpdateScrollButtons();
  void vSetAddEditText();
  void vSelect(i32 index);
  void vDeselect();
  void vPreviewSelector();
  bool bClickEvent(i32 x, i32 y);
  void vOpenEditor();
  void vMoveEvent(i32 fromTime, i32 toTime);
  void vTimelineSettings();
  void vLoad();
  void vScroll(int id, bool repeat);
  void vPrepareDragImage();
  void vDrawTimeline(MDC* dc);
  void vDrawItem(MDC* dc, const MRect& icon, u8 kind, u8 target, u32 colour, bool highlighted, bool frame,
                 int textBottomCut);
  void vDrawEvent(MDC* dc, i32 index, bool highlighted);
  void vRedrawTimeline();
  MBitmap* ptBitmap(int id);

  i32 m_i32DisplayStep = 60;
  u8 m_u8Drag = DRAG_NONE;
  i32 m_i32GrabX = 0, m_i32GrabY = 0;
  bool m_bPenOnEvent = false;
  bool m_bTapOnSelection = false;
  i32 m_i32PenDownX = 0, m_i32PenDownY = 0;
  struct tagBITMAPSLOT {
    int id;
    bool tried;
    MBitmap bmp;
  };
  tagBITMAPSLOT m_atBitmap[8];
};
