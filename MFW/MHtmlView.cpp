#include "MHtmlView.h"

#include <cstring>
#include <new>
#include <vector>

#include "MApplication.h"
#include "MComboBox.h"
#include "MControlRegistry.h"
#include "MListCtrl.h"
#include "MResource.h"
#include "MSystemMgr.h"
#include "MTextLayout.h"

namespace {

enum {
  kWhite = 255,
  kRuleColor = 146,
  kRuleHeight = 7,
  kIndent = 12,
  kParagraphGap = 3,
  kEmptyLine = 5,
  kFrame = 2,
  kMeasureBottom = 20000,
  kLineStep = 10,
  kMaxWordsOnLine = 400,
  kMaxLines = 20000,
};

struct PlacedWord {
  i32 x, w, asc, desc;
  i32 fontId;
  u8 color;
  u8 text[HTML_WORD_MAX + 1];
  i64 element, mark, name;
  i32 kind, active, type, image, hspace;
  i32 xleft, height, lheight, width;
  i32 space;                     // a space in this word's font
  bool brk, para, rule, bullet;  // what the word's tags ask after it
  i32 imgH;                      // image height with its vspace above and below
  i32 vspace;
  bool floating;
};

}  // namespace

// ---- history ------------------------------------------------------------------

MRUList::MRUList() : m_i32Current(-1), m_i32Last(-1), m_i32Highest(39), m_pi32Items(new i32[40]()) {}

MRUList::~MRUList() { delete[] m_pi32Items; }

bool MRUList::Add(int page) {
  if (m_i32Current >= m_i32Highest) {
    const i32 size = (m_i32Highest + 1) * 2;
    i32* grown = new (std::nothrow) i32[size]();
    if (!grown) return false;
    if (m_i32Last >= 0) std::memcpy(grown, m_pi32Items, sizeof(i32) * (m_i32Last + 1));
    delete[] m_pi32Items;
    m_pi32Items = grown;
    m_i32Highest = size - 1;
  }
  ++m_i32Current;
  m_pi32Items[m_i32Current] = page;
  m_i32Last = m_i32Current;
  return true;
}

int MRUList::GetCurrent() const { return m_i32Current >= 0 ? m_pi32Items[m_i32Current] : 0; }

bool MRUList::bHasPrev() const { return m_i32Current >= 1 && GetCurrent() > 0; }

bool MRUList::bHasNext() const { return m_i32Current >= 0 && m_i32Current < m_i32Last && GetCurrent() > 0; }

int MRUList::GetNext(bool move) {
  if (!bHasNext()) return 0;
  return move ? m_pi32Items[++m_i32Current] : m_pi32Items[m_i32Current + 1];
}

int MRUList::GetPrevious(bool move) {
  if (!bHasPrev()) return 0;
  return move ? m_pi32Items[--m_i32Current] : m_pi32Items[m_i32Current - 1];
}

// ---- the view -------------------------------------------------------------------

MHTMLWnd::MHTMLWnd()
    : m_i32Offset(0),
      m_i32Page(-1),
      m_u8AtEnd(0),
      m_i32PageHeight(-1),
      m_i32PenX(-1),
      m_i32PenY(-1),
      m_i64HitElement(0),
      m_i64HitMark(0),
      m_i32HitKind(0),
      m_u8HitTesting(0),
      m_u8HitActive(0),
      m_u8Drawing(0),
      m_i32TextMark(0),
      m_i32MarkPos(-1),
      m_i64UpdateElement(0),
      m_i64Tick(0),
      m_apControls(),
      m_i32NoOfControls(0),
      m_u8CreateControls(0),
      m_i64ReaderPage(-1) {}

MHTMLWnd::~MHTMLWnd() { DestroyControls(); }

bool MHTMLWnd::OnEraseBkGnd(MDC*) { return true; }
void MHTMLWnd::OnDrawCaption(MDC*, MRect*) {}
void MHTMLWnd::OnDrawWindowBorder(MDC*, MRect*) {}

bool MHTMLWnd::OnCreate() {
  m_i32PageHeight = -1;
  DestroyControls();
  m_Reader.InitCDUpdate();
  m_i32Offset = 0;
  UpdateScrollbar(1);
  bSetTimer(MHTML_TIMER, MHTML_TIMER_MS);
  return true;
}

bool MHTMLWnd::OnDestroy() {
  bKillTimer(MHTML_TIMER);
  DestroyControls();
  return MScrollWnd::OnDestroy();
}

bool MHTMLWnd::OnDraw(MDC* dc) {
  m_i32PenX = m_i32PenY = -1;
  ReadHTMLPage(dc, true, false, false);
  return true;
}

void MHTMLWnd::OnTimer(u16 id) {
  if (id != MHTML_TIMER) return;
  m_i64Tick = (m_i64Tick + 1) % 10000;
  m_i64UpdateElement = -2;
  if (m_Reader.NeedUpdate(static_cast<int>(m_i64Tick))) ReadHTMLPage(&m_DC, true, false, true);
}

const u8* MHTMLWnd::pu8LoadPage(int id) {
  if (m_pu8ResourceBlob) return theSystem.LoadHtmlResource(id, m_pu8ResourceBlob);
  if (m_pApp) return m_pApp->tLoadHtmlResource(id);
  return nullptr;
}

void MHTMLWnd::vMeasureIfNeeded() {
  if (m_i32PageHeight < 0) {
    m_u8CreateControls = 1;
    ReadHTMLPage(&m_DC, false, true, false);
    m_u8CreateControls = 0;
  }
}

void MHTMLWnd::UpdateScrollbar(u16) {
  MScrollbar* bar = m_pVScrollBar;
  const int h = m_rcClient.bottom - m_rcClient.top;
  if (!bar || h == 0) return;
  vMeasureIfNeeded();
  bar->m_i32Min = 0;
  bar->m_i32Max = m_i32PageHeight;
  bar->m_i32LineStep = kLineStep;
  bar->SetPageLength(h - 2, false);
  bar->SetScrollPos(0, true);
}

void MHTMLWnd::vChangePage(int page) {
  if (page != m_i32Page) {
    DestroyControls();
    m_Reader.InitCDUpdate();
  }
  m_i32Page = page;
  m_i32PageHeight = -1;
}

bool MHTMLWnd::SetHTMLResourceID(int page) {
  DestroyControls();
  m_Reader.InitCDUpdate();
  m_i32Page = page;
  m_i32PageHeight = -1;
  m_i32Offset = 0;
  UpdateScrollbar(1);
  m_History.RemoveAll();
  m_History.Add(page);
  return true;
}

bool MHTMLWnd::GotoHtmlPage(int page, bool force) {
  if (page != m_i32Page || force) {
    DestroyControls();
    m_Reader.InitCDUpdate();
    m_i32Page = page;
    m_i32PageHeight = -1;
  }
  m_i32Offset = 0;
  UpdateScrollbar(1);
  return true;
}

void MHTMLWnd::GotoPrev() { vShowHistoryPage(m_History.GetPrevious(true)); }

void MHTMLWnd::GotoNext() { vShowHistoryPage(m_History.GetNext(true)); }

// Shows a page taken from the history (0 when there is none that way) from
// its top; the parent hears of the move either way.
void MHTMLWnd::vShowHistoryPage(int page) {
  if (page > 0) {
    vChangePage(page);
    m_i32Offset = 0;
    UpdateScrollbar(1);
    m_i32Offset = 0;
    RedrawClientArea();
  }
  if (m_pParent) m_pParent->vPostMsg(MFWMSG_NOTIFY, NN_HTMLPAGE, reinterpret_cast<i64>(this));
}

bool MHTMLWnd::ScrollPageTo(int y) {
  vMeasureIfNeeded();
  if (y < 0 || y >= m_i32PageHeight) return false;
  m_i32Offset = y;
  vPostMsg(MFWMSG_REDRAWCLIENT, 0, 0);
  if ((m_u32Style & MHTML_STYLE_TOUCHSCROLL) && m_pParent)
    m_pParent->vPostMsg(MFWMSG_NOTIFY, NN_HTML_SCROLLED, reinterpret_cast<i64>(this));
  return true;
}

bool MHTMLWnd::ScrollPage(int dy) {
  if (dy > 0 && m_u8AtEnd) return false;
  if (dy < 0 && m_i32Offset <= 0) return false;
  m_i32Offset += dy;
  if (m_i32Offset < 0) m_i32Offset = 0;
  vPostMsg(MFWMSG_REDRAWCLIENT, 0, 0);
  if (dy != 0 && (m_u32Style & MHTML_STYLE_TOUCHSCROLL) && m_pParent)
    m_pParent->vPostMsg(MFWMSG_NOTIFY, NN_HTML_SCROLLED, reinterpret_cast<i64>(this));
  return true;
}

bool MHTMLWnd::SetHTMLTextMarkID(int mark) {
  if (mark == 0) {
    m_i32Offset = 0;
    return true;
  }
  m_i32TextMark = mark;
  m_i32MarkPos = -1;
  m_i32Offset = 0;
  ReadHTMLPage(&m_DC, false, true, false);
  if (m_i32MarkPos >= 0) {
    const i32 y = m_i32MarkPos - 2 - m_rcClient.top;
    m_i32Offset = y > 0 ? y : 0;
  }
  m_i32TextMark = 0;
  return true;
}

int MHTMLWnd::GetPageLength() {
  vMeasureIfNeeded();
  return m_i32PageHeight;
}

void MHTMLWnd::UpdateCustomDraw(i64 element) {
  m_i64UpdateElement = element;
  ReadHTMLPage(&m_DC, true, false, true);
}

// ---- embedded controls ---------------------------------------------------------

void MHTMLWnd::InitControlList() {
  for (MWnd*& w : m_apControls) w = nullptr;
  m_i32NoOfControls = 0;
}

int MHTMLWnd::GetControlListPos(int id) const {
  for (int i = 0; i < m_i32NoOfControls; ++i)
    if (m_apControls[i] && m_apControls[i]->m_u16Id == id) return i;
  return -1;
}

bool MHTMLWnd::IsControl(const MWnd* w) const {
  for (int i = 0; i < m_i32NoOfControls; ++i)
    if (w && m_apControls[i] == w) return true;
  return false;
}

bool MHTMLWnd::AddControl(int id, u16 classCode, tagMFWCTRLINFO* info) {
  if (GetControlListPos(id) >= 0 || m_i32NoOfControls >= MHTML_MAX_CONTROLS) return false;
  MWnd* w = GetNewWindow(classCode);
  if (!w) return false;
  w->m_u32Style &= ~static_cast<u32>(MWS_VISIBLE | MWS_ENABLED);
  const u8* caption = info ? reinterpret_cast<const u8*>(info->szCaption) : nullptr;
  if (!w->Create(this, static_cast<u16>(id), 0, 0, 0, 0, caption, 3)) {
    delete w;
    return false;
  }
  if (info) {
    MListCtrl* list = nullptr;
    if (classCode == MFW_CLASS_LIST) {
      list = dynamic_cast<MListCtrl*>(w);
    } else if (classCode == MFW_CLASS_COMBO) {
      if (MComboBox* combo = dynamic_cast<MComboBox*>(w)) {
        list = &combo->m_List;
        combo->m_u32Style |= 0x8;
      }
    }
    if (list) {
      // The list bounds the counts itself; the columns share its width.
      list->m_i32Items = info->iItems;
      list->m_i32Columns = info->iColumns;
      for (i32& width : list->m_ai32RequestedWidth) width = MLIST_AUTO_WIDTH;
      list->SetRowHeight(-1);
      list->SetGridLines(info->u8HGrid != 0, info->u8VGrid != 0);
      list->CalculateColumnWidth();
    }
  }
  w->m_u32Style &= ~static_cast<u32>(MWS_VISIBLE | MWS_ENABLED);
  m_apControls[m_i32NoOfControls++] = w;
  return true;
}

void MHTMLWnd::ShowControl(int id, MRect* rect) {
  const int i = GetControlListPos(id);
  if (i < 0 || !rect) return;
  MWnd* w = m_apControls[i];
  w->m_u32Style |= MWS_VISIBLE | MWS_ENABLED;
  w->MoveWindow(rect, true);
}

void MHTMLWnd::HideControls() {
  MRect empty = {0, 0, 0, 0};
  for (int i = 0; i < m_i32NoOfControls; ++i) {
    m_apControls[i]->m_u32Style &= ~static_cast<u32>(MWS_VISIBLE | MWS_ENABLED);
    m_apControls[i]->MoveWindow(&empty, false);
  }
}

void MHTMLWnd::DestroyControls() {
  for (int i = 0; i < m_i32NoOfControls; ++i) DeleteWindow(m_apControls[i]);
  InitControlList();
}

// ---- touch and notifications ---------------------------------------------------

void MHTMLWnd::vFollowLink(int page, int mark) {
  vChangePage(page);
  UpdateScrollbar(1);
  m_i32Offset = 0;
  if (mark) SetHTMLTextMarkID(mark);
  vPostMsg(MFWMSG_REDRAWCLIENT, 0, 0);
  m_History.Add(page);
  if (m_pParent) m_pParent->vPostMsg(MFWMSG_NOTIFY, NN_HTMLPAGE, reinterpret_cast<i64>(this));
}

bool MHTMLWnd::OnPenDown(int x, int y) {
  m_i32PenX = x;
  m_i32PenY = y;
  m_i64HitElement = m_i64HitMark = 0;
  m_i32HitKind = 0;
  m_u8HitActive = 0;
  m_u8HitTesting = 1;
  ReadHTMLPage(&m_DC, false, false, false);
  m_u8HitTesting = 0;
  m_i32PenX = m_i32PenY = -1;

  if (m_i32HitKind == HTML_KIND_LINK) {
    if (m_pParent) {
      tagMHTMLLINK link = {this, static_cast<i32>(m_i64HitElement), 1};
      const i64 r = m_pParent->i64SendMsg(MFWMSG_NOTIFY, NN_HTML_LINK, reinterpret_cast<i64>(&link));
      if (!link.u8Allow || r < 0) return false;
    }
    vFollowLink(static_cast<int>(m_i64HitElement), static_cast<int>(m_i64HitMark));
    return m_u8HitActive != 0;
  }
  if (m_i32HitKind == HTML_KIND_CREF || m_i32HitKind == HTML_KIND_CDRW) {
    vPostMsg(MFWMSG_NOTIFY, NN_HTML_ELEMENT, m_i64HitElement);
    return m_u8HitActive != 0;
  }
  if (m_u32Style & MHTML_STYLE_TOUCHSCROLL) {
    const int h = m_rcWindow.bottom - m_rcWindow.top;
    if (y < m_rcWindow.top + h / 4) return ScrollPage(-h / 2);
    if (y >= m_rcWindow.bottom - h / 4) return ScrollPage(h / 2);
  }
  return false;
}

void MHTMLWnd::OnPenUp(int x, int y) {
  MScrollWnd::OnPenUp(x, y);
  if (m_pParent) m_pParent->vPostMsg(MFWMSG_NOTIFY, NN_HTML_PENUP, reinterpret_cast<i64>(this));
}

i64 MHTMLWnd::OnNotify(u16 code, i64 lParam) {
  if (code == 20) vPostMsg(MFWMSG_REDRAWCLIENT, 0, 0);
  if (IsControl(reinterpret_cast<MWnd*>(lParam))) {
    if (m_pParent) m_pParent->vPostMsg(MFWMSG_NOTIFY, code, lParam);
    return 0;
  }
  const i64 base = MScrollWnd::OnNotify(code, lParam);
  MScrollbar* bar = m_pVScrollBar;
  if (code >= 205 && code <= 209 && bar && reinterpret_cast<MScrollbar*>(lParam) == bar) {
    const int pos = bar->GetScrollPos();
    if (pos != bar->m_i32PosAtPenDown && !ScrollPageTo(pos)) bar->SetScrollPos(bar->m_i32PosAtPenDown, false);
    bar->Repaint();
    if (m_pParent) m_pParent->vPostMsg(MFWMSG_NOTIFY, NN_HTML_PENUP, reinterpret_cast<i64>(this));
    return 0;
  }
  if (code == NN_LIST_SELECTED || code == NN_DRAWITEM || code == NN_DRAWCOMBOTEXT) {
    // An embedded language chooser (a combo box of the six languages).
    tagMLISTCELL* cell = reinterpret_cast<tagMLISTCELL*>(lParam);
    if (!cell) return 0;
    if (code == NN_LIST_SELECTED) {
      theSystem.SetLanguage(cell->i32Row >= 0 && cell->i32Row <= 5 ? cell->i32Row : 0, true);
      return 0;
    }
    MDC* dc = cell->pDC;
    if (!dc) return 0;
    int id = 1 + cell->i32Row;
    if (code == NN_DRAWCOMBOTEXT) {
      const int lang = theSystem.GetLanguage();
      id = lang >= 1 && lang <= 5 ? lang + 1 : 1;
    }
    if (id < 1 || id > 6) return 0;
    const u8* text = theSystem.LoadStringResource(id, MfwGetFrameworkBlob());
    if (!text) return 0;
    MRect r = cell->rect;
    dc->TextOut(&r, const_cast<u8*>(text), MFW_TA_LEFT | MFW_TA_VCENTER, dc->m_u8TextColor);
    return 0;
  }
  if (code == NN_HTML_ELEMENT) {
    if (!m_pParent) return 0;
    tagMHTMLLINK link = {this, static_cast<i32>(lParam), 1};
    const i64 r = m_pParent->i64SendMsg(MFWMSG_NOTIFY, NN_HTML_ELEMENT, reinterpret_cast<i64>(&link));
    return link.u8Allow ? r : 0;
  }
  return base;
}

// ---- the pass over the page ----------------------------------------------------

// One pass over the page, line by line: each line takes the words that fit
// (or up to a break), lets images taller than its text float beside the lines
// that follow, notes the text mark and the element under the pen, and is
// painted over its whole width. What the page's tags ask after a word (a
// paragraph gap, a rule, a bullet) is carried to the next line.
struct MHTMLWnd::PagePass {
  PagePass(MHTMLWnd& view, MDC* dc, bool draw, bool measure, bool updateOnly)
      : w(view),
        dc(dc),
        draw(draw),
        measure(measure),
        updateOnly(updateOnly),
        paint(draw && !updateOnly),
        c(view.m_rcClient),
        left(c.left + kFrame),
        right(c.right - kFrame),
        bottom(measure ? kMeasureBottom : c.bottom),
        y(c.top + kFrame - view.m_i32Offset),
        words(kMaxWordsOnLine) {}

  // The white frame round the text.
  void vPaintFrame() {
    MRect r = {c.left, c.top, c.right, c.top + kFrame};
    dc->FillSolidRect(&r, kWhite, MDC_TEST_AREA);
    r = {c.left, c.bottom - 1, c.right, c.bottom};
    dc->FillSolidRect(&r, kWhite, MDC_TEST_AREA);
    r = {c.left, c.top, c.left + kFrame, c.bottom};
    dc->FillSolidRect(&r, kWhite, MDC_TEST_AREA);
    r = {c.right - 1, c.top, c.right, c.bottom};
    dc->FillSolidRect(&r, kWhite, MDC_TEST_AREA);
  }

  // Lays the page out (and draws it); true when its text ended.
  bool bRun(const u8* text) {
    page = text;
    for (int lines = 0; (more || carry) && y < bottom && lines < kMaxLines; ++lines) {
      if (rulePending) {
        vRule();
        continue;
      }
      if (paraPending) vParagraphGap();
      if (hasFloat && y >= floatBottom) hasFloat = false;
      vLine();
    }
    if (hasFloat && y < floatBottom) y = floatBottom;
    return !more && !carry;
  }

  // Paints the page below its last line.
  void vPaintRest() {
    if (!paint || y >= c.bottom - 1) return;
    MRect r = {left, y > c.top + kFrame ? y : c.top + kFrame, right, c.bottom - 1};
    dc->FillSolidRect(&r, kWhite, MDC_TEST_AREA);
  }

  // The gaps between lines are painted too: whatever the window covered
  // before must not show through them. A floating image is left alone.
  void vFillGap(i32 from, i32 to) {
    if (!paint || to <= from) return;
    MRect r = {hasFloat ? floatRight : left, from, right, to};
    dc->FillSolidRect(&r, kWhite, MDC_TEST_AREA);
  }

  // A rule takes a line of its own, and ends a pending paragraph.
  void vRule() {
    vFillGap(y, y + kRuleHeight);
    if (paint && y + 3 >= c.top && y + 3 < c.bottom)
      dc->DrawLine(left, y + 3, right, y + 3, kRuleColor, MDC_TEST_AREA);
    y += kRuleHeight;
    rulePending = false;
    paraPending = false;
  }

  // A paragraph starts below its gap and below a floating image.
  void vParagraphGap() {
    vFillGap(y, y + kParagraphGap);
    y += kParagraphGap;
    if (hasFloat && y < floatBottom) {
      vFillGap(y, floatBottom);
      y = floatBottom;
    }
    paraPending = false;
  }

  // One line: its words, its floats, the mark and the hit, its drawing.
  void vLine() {
    const i32 fillLeft = hasFloat ? floatRight : left;
    const i32 floatEnd = hasFloat ? floatBottom : y;
    const bool bullet = bulletPending;
    bulletPending = false;
    const i32 lineLeft = (hasFloat ? floatRight : left) + ((st.u8Blockquote || st.u8InList) ? kIndent : 0);
    n = 0;
    asc = 0;
    desc = 0;
    vTakeWords(lineLeft);
    const bool floated = bFloatImages();
    const i32 height = asc + desc;
    const i32 lineBottom = y + (height ? height : floated ? 0 : kEmptyLine);
    vMarkAndHit(lineBottom);
    if (draw && lineBottom > c.top && y < c.bottom) {
      if (paint) {
        MRect r = {fillLeft, y, right, lineBottom};
        dc->FillSolidRect(&r, kWhite, MDC_TEST_AREA);
        // The float may end inside this line: below it the line's full width is painted.
        MRect under = {left, floatEnd, fillLeft, lineBottom};
        if (under.right > under.left && under.bottom > under.top)
          dc->FillSolidRect(&under, kWhite, MDC_TEST_AREA);
        if (bullet && n > 0) dc->FillCircle(words[0].x - 6, y + 2 + height / 2, 2, 0, MDC_TEST_AREA);
      }
      for (int i = 0; i < n; ++i) vDrawWord(words[i], y + asc);
    }
    y = lineBottom;
  }

  // The words of the line that starts at lineLeft: up to a break, or until
  // the next would not fit (it is carried to the next line). Embedded
  // elements always stay on their line.
  void vTakeWords(i32 lineLeft) {
    const i32 lineWidth = right - lineLeft;
    tagMRECT line = {lineLeft, y, right, y};
    i32 x = 0;
    while (n < kMaxWordsOnLine) {
      PlacedWord wd;
      if (carry) {
        wd = carried;
        carry = false;
      } else {
        if (!more) break;
        vReadWord(line, wd);
      }
      const i32 space = (n == 0 || wd.w == 0) ? 0 : words[n - 1].space;
      const bool element = wd.kind == HTML_KIND_CDRW && wd.element != 0 && lineWidth > 0;
      if (n > 0 && lineWidth < x + space + wd.w && !element) {
        carried = wd;
        carry = true;
        break;
      }
      wd.x = (wd.kind == HTML_KIND_CDRW && wd.xleft) ? left + wd.xleft : lineLeft + x + space;
      x = wd.x - lineLeft + wd.w;
      if (!wd.image && wd.asc > asc) asc = wd.asc;
      if (!wd.image && wd.desc > desc) desc = wd.desc;
      words[n++] = wd;
      if (wd.rule) rulePending = true;
      if (wd.para) paraPending = true;
      if (wd.bullet) bulletPending = true;
      if (wd.brk) break;
    }
  }

  // The next word of the page with its size, font, element and what its
  // tags ask after it; a measuring pass creates the page's controls.
  void vReadWord(tagMRECT& line, PlacedWord& wd) {
    int next = 0;
    tagMRECT size;
    w.m_Reader.ReadHtmlWord(page, &pos, &next, &line, &size, nullptr, &st, wd.text);
    if (next < 0 || (next == 0 && page[0] == 0) || next <= pos) more = false;
    pos = next < 0 ? -next : next;
    wd.w = size.right;
    wd.asc = size.top;
    wd.desc = size.bottom;
    wd.fontId = dc->m_iFontId;
    wd.color = dc->m_u8TextColor;
    i32 sw = 0, sh = 0;
    dc->GetTextExtent(MfwText(" "), 0, &sw, &sh);
    wd.space = sw;
    wd.element = st.i64Element;
    wd.mark = st.i64ElementMark;
    wd.name = st.i64Name;
    wd.kind = st.iElementKind;
    wd.active = st.iActive;
    wd.type = st.iType;
    wd.image = st.iImage;
    wd.hspace = st.iHSpace;
    wd.vspace = st.iVSpace;
    wd.imgH = 0;
    wd.floating = false;
    if (wd.image) {
      i32 bw = 0, bh = 0;
      w.m_Reader.bBitmapSize(wd.image, &bw, &bh);
      wd.imgH = bh + 2 * wd.vspace;
    }
    wd.xleft = st.iXLeft;
    wd.height = st.iHeight;
    wd.lheight = st.iLHeight;
    wd.width = st.iWidth;
    if (wd.kind == HTML_KIND_CDRW && wd.type && measure && w.m_u8CreateControls && wd.element)
      w.AddControl(static_cast<int>(wd.element), static_cast<u16>(wd.type), &st.tCtrl);
    wd.rule = st.u8Rule;
    wd.para = st.u8Paragraph;
    wd.bullet = st.u8Bullet && st.u8LineBreak;
    st.u8Bullet = 0;
    wd.brk = st.u8LineBreak || st.u8Rule;
  }

  // Images taller than the text of their line float beside the lines that
  // follow; the others stand in the line on its baseline. True when one floats.
  bool bFloatImages() {
    bool floated = false;
    const i32 textHeight = asc + desc;
    for (int i = 0; i < n; ++i) {
      PlacedWord& wd = words[i];
      if (!wd.image) continue;
      if (wd.imgH > textHeight) {
        wd.floating = true;
        floated = true;
        floatRight = hasFloat && floatRight > wd.x + wd.w ? floatRight : wd.x + wd.w;
        floatBottom = hasFloat && floatBottom > y + wd.imgH ? floatBottom : y + wd.imgH;
        hasFloat = true;
      } else if (wd.imgH > asc) {
        asc = wd.imgH;
      }
    }
    return floated;
  }

  // Where the text mark stands, and which element lies under the pen.
  void vMarkAndHit(i32 lineBottom) {
    for (int i = 0; i < n; ++i) {
      const PlacedWord& wd = words[i];
      if (w.m_i32TextMark && !markFound && wd.name == w.m_i32TextMark) {
        w.m_i32MarkPos = y;
        markFound = true;
      }
      if (w.m_u8HitTesting && w.m_i32PenX >= wd.x && w.m_i32PenX <= wd.x + wd.w && w.m_i32PenY >= y &&
          w.m_i32PenY <= lineBottom) {
        w.m_i64HitElement = wd.element;
        w.m_i64HitMark = wd.mark;
        w.m_i32HitKind = wd.kind;
        w.m_u8HitActive = static_cast<u8>(wd.active);
      }
    }
  }

  // One word on the line's baseline: an embedded control or custom-drawn
  // area, an image, or text (links underlined).
  void vDrawWord(const PlacedWord& wd, i32 baseline) {
    if (wd.kind == HTML_KIND_CDRW && wd.element) {
      vDrawElement(wd, baseline);
      return;
    }
    if (!paint) return;
    if (wd.image) {
      const i32 boxTop = wd.floating ? y : baseline - wd.imgH;
      const i32 iy = boxTop + wd.vspace;
      MRect box = {wd.x, boxTop, wd.x + wd.w, boxTop + wd.imgH};
      dc->FillSolidRect(&box, kWhite, MDC_TEST_AREA);
      dc->PutBitmap(wd.x + wd.hspace, iy, wd.image, false, nullptr);
      return;
    }
    dc->SetFont(wd.fontId);
    dc->m_u8TextColor = wd.color;
    dc->TextOut(wd.x, baseline, wd.text);
    if ((wd.kind == HTML_KIND_LINK || wd.kind == HTML_KIND_CREF) && wd.element) {
      const i32 s = wd.space, uy = baseline + desc / 2 + 1;
      dc->DrawLine(wd.x - 1 - s / 2, uy, wd.x + wd.w + 1 + s / 2, uy, 0, MDC_TEST_AREA);
    }
  }

  // An embedded control is shown in its place; an area the parent draws is
  // asked for (notification 114) when the whole page is drawn, or when it is
  // the element to update, or when the update of every due element runs.
  void vDrawElement(const PlacedWord& wd, i32 baseline) {
    MRect r = {wd.xleft ? left + wd.xleft : wd.x, baseline - wd.height, 0, baseline + wd.lheight};
    r.right = r.left + wd.width;
    if (wd.type) {
      if (paint) w.ShowControl(static_cast<int>(wd.element), &r);
      return;
    }
    if (!w.m_pParent) return;
    const bool due = !updateOnly || w.m_i64UpdateElement == wd.element ||
                     (w.m_i64UpdateElement == -2 &&
                      w.m_Reader.NeedUpdate(static_cast<int>(wd.element), static_cast<int>(w.m_i64Tick)));
    if (!due) return;
    tagMHTMLDRAW d = {&w,       dc,
                      r.left,   r.top,
                      r.right,  r.bottom,
                      baseline, static_cast<i32>(wd.element),
                      wd.type,  HTML_DRAW_PAINT};
    w.m_pParent->i64SendMsg(MFWMSG_NOTIFY, HTML_NOTIFY_CUSTOMDRAW, reinterpret_cast<i64>(&d));
  }

  MHTMLWnd& w;
  MDC* const dc;
  const bool draw, measure, updateOnly, paint;
  const MRect c;
  const i32 left, right, bottom;
  i32 y;
  const u8* page = nullptr;
  // The reader's position and state in the page.
  tagMHF st;
  int pos = 0;
  bool more = true;
  // A word that did not fit its line starts the next one.
  bool carry = false;
  PlacedWord carried;
  // What the last line's words asked of the next.
  bool paraPending = false, rulePending = false, bulletPending = false;
  bool markFound = false;
  // A floating image: lines beside it start at its right edge.
  bool hasFloat = false;
  i32 floatRight = 0, floatBottom = 0;
  // The words of the current line, its ascent and descent. Per pass, not
  // static: a parent answering 114 may start another pass.
  std::vector<PlacedWord> words;
  int n = 0;
  i32 asc = 0, desc = 0;
};

void MHTMLWnd::ReadHTMLPage(MDC* dc, bool draw, bool measure, bool updateOnly) {
  if (!dc) return;
  m_u8Drawing = draw ? 1 : 0;
  if (draw && !updateOnly) HideControls();
  const i32 oldFont = dc->m_iFontId;
  const i32 oldPen = dc->m_iPenWidth;
  const u32 oldAlign = dc->m_u32TextAlign;
  const MRect oldClip = dc->m_rcClip;
  dc->SetFont(9);
  dc->m_iPenWidth = 1;
  dc->m_u32TextAlign = MFW_TA_LEFT | MFW_TA_BASELINE;
  PagePass pass(*this, dc, draw, measure, updateOnly);
  if (draw) {
    dc->m_rcClip = m_rcClient;
    if (pass.paint) pass.vPaintFrame();
  }

  const u8* page = pu8LoadPage(m_i32Page);
  if (!page && m_i32Page != MHTML_MISSING_PAGE) {
    m_i32Page = MHTML_MISSING_PAGE;
    page = pu8LoadPage(m_i32Page);
  }
  bool ended = true;
  if (page) {
    m_i64ReaderPage = m_i32Page;
    m_Reader.m_pView = this;
    m_Reader.m_pNotifyWnd = m_pParent;
    m_Reader.m_pi64CurrentPage = &m_i64ReaderPage;
    m_Reader.m_pDC = dc;
    m_Reader.m_u8CollectUpdates = measure ? 1 : 0;
    ended = pass.bRun(page);
    pass.vPaintRest();
  }
  // At end: the text ended with its last line inside the window.
  const i32 y = pass.y;
  if (measure) m_i32PageHeight = y + m_i32Offset - kFrame - m_rcClient.top;
  if (measure || pass.paint) m_u8AtEnd = ended && y <= m_rcClient.bottom ? 1 : 0;
  dc->SetFont(oldFont);
  dc->m_iPenWidth = oldPen;
  dc->m_u32TextAlign = oldAlign;
  dc->m_rcClip = oldClip;
  m_u8Drawing = 0;
}
