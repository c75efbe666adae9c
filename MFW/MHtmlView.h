// The help-page view: one HTML resource page laid out in lines, drawn,
// scrolled by an attached bar or by touch, with links between pages, a page
// history, text marks, embedded framework controls and areas the parent
// draws itself (notification 114).
#pragma once
#include "MHtmlReader.h"
#include "MScrollWnd.h"

enum {
  MHTML_STYLE_TOUCHSCROLL = 0x4,  // top/bottom quarter scrolls; notification 112
  MHTML_MAX_CONTROLS = 30,
  MHTML_MISSING_PAGE = 200,  // the framework's "page not found"
  MHTML_TIMER = 1,
  MHTML_TIMER_MS = 100,
  NN_HTML_PENUP = 6,
  NN_HTML_LINK = 110,
  NN_HTML_SCROLLED = 112,
  NN_HTML_ELEMENT = 113,
};

// Sent with notification 110 (and 113 to the parent); valid during the call.
struct tagMHTMLLINK {
  class MHTMLWnd* pView;
  i32 iId;
  u8 u8Allow;  // the parent clears it to refuse
};

// The page history in visiting order.
class MRUList {
 public:
  MRUList();
  ~MRUList();
  MRUList(const MRUList&) = delete;
  MRUList& operator=(const MRUList&) = delete;

  bool Add(int page);
  int GetCurrent() const;
  int GetNext(bool move);
  int GetPrevious(bool move);
  int GetNumItems() const { return m_i32Last + 1; }
  void RemoveAll() { m_i32Current = m_i32Last = -1; }
  bool bHasNext() const;
  bool bHasPrev() const;

  i32 m_i32Current;
  i32 m_i32Last;
  i32 m_i32Highest;
  i32* m_pi32Items;
};

class MHTMLWnd : public MScrollWnd {
 public:
  MHTMLWnd();
  ~MHTMLWnd() override;

  bool OnDraw(MDC* dc) override;
  bool OnEraseBkGnd(MDC* dc) override;
  bool OnCreate() override;
  bool OnDestroy() override;
  void OnTimer(u16 id) override;
  i64 OnNotify(u16 code, i64 lParam) override;
  bool OnPenDown(int x, int y) override;
  void OnPenUp(int x, int y) override;
  void OnDrawCaption(MDC* dc, MRect* rect) override;
  void OnDrawWindowBorder(MDC* dc, MRect* rect) override;
  void UpdateScrollbar(u16 which) override;

  bool SetHTMLResourceID(int page);
  bool GotoHtmlPage(int page, bool force);
  void GotoPrev();
  void GotoNext();
  bool HasPrev() const { return m_History.bHasPrev(); }
  bool HasNext() const { return m_History.bHasNext(); }
  bool IsScrollUpPossible() const { return m_i32Offset > 0; }
  bool IsScrollDownPossible() const { return !m_u8AtEnd; }
  bool ScrollPageTo(int y);
  bool ScrollPage(int dy);
  bool SetHTMLTextMarkID(int mark);
  int GetPageLength();
  void UpdateCustomDraw(i64 element);

  bool AddControl(int id, u16 classCode, tagMFWCTRLINFO* info);
  void InitControlList();
  int GetControlListPos(int id) const;
  bool IsControl(const MWnd* w) const;
  void ShowControl(int id, MRect* rect);
  void HideControls();
  void DestroyControls();

  // One pass over the page: draws, measures (page height, at end, controls),
  // hit-tests the pen position and redraws due custom-drawn elements.
  void ReadHTMLPage(MDC* dc, bool draw, bool measure, bool updateOnly);

  i32 m_i32Offset;
  i32 m_i32Page;
  u8 m_u8AtEnd;
  MRUList m_History;
  i32 m_i32PageHeight;
  i32 m_i32PenX;
  i32 m_i32PenY;
  i64 m_i64HitElement;
  i64 m_i64HitMark;
  i32 m_i32HitKind;
  u8 m_u8HitTesting;  // a hit-testing pass runs
  u8 m_u8HitActive;   // the element found is active
  u8 m_u8Drawing;
  i32 m_i32TextMark;
  i32 m_i32MarkPos;
  i64 m_i64UpdateElement;
  i64 m_i64Tick;
  HTMLAccess m_Reader;
  MWnd* m_apControls[MHTML_MAX_CONTROLS];
  i32 m_i32NoOfControls;
  u8 m_u8CreateControls;

 private:
  struct PagePass;
  const u8* pu8LoadPage(int id);
  // The new page after a link, next or previous: controls and redraw list
  // start again when it differs from the shown one.
  void vChangePage(int page);
  void vShowHistoryPage(int page);
  void vMeasureIfNeeded();
  void vFollowLink(int page, int mark);
  i64 m_i64ReaderPage;  // the page id the reader sees for in-page marks
};
