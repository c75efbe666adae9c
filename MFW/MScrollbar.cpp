/*
 * Draws a scroll bar and turns pen input into a clamped position. OnDraw comes first: it stores
 * the track rectangle and whether the range can scroll, and the pen handlers and thumb arithmetic
 * work from those. A press becomes a hit part, which bApplyHitPart turns into a move and OnTimer
 * repeats; a press on the thumb starts a drag instead, which OnPenMove maps straight to a
 * position. The parent hears of pen moves as NN_VALUECHANGED, the notification window by the hit
 * part's code, or on release. Their handlers may destroy the bar, so it is looked up again before
 * further use.
 */
#include "MScrollbar.h"

#include <algorithm>

#include "MControlRegistry.h"
#include "MSystemMgr.h"

namespace {

enum {
  kImageDown = 1010,
  kImageUp = 1011,
  kImageTrackV = 1012,
  kImageTrackH = 1013,
  kImageRight = 1014,
  kImageLeft = 1015,
  kImageSize = 20,
  kMinThumb = 10,
  kRepeatDelayTicks = 3,
};

MWnd* NewScrollbar(u16) { return new MScrollbar; }

bool bIsArrow(i32 part) { return part == NN_SB_LINEDOWN || part == NN_SB_LINEUP; }

}  // namespace

void MfwRegisterScrollbarClass() {
  MfwRegisterControlClass(tagMCONTROLCLASS{MFW_CLASS_SCROLLBAR, &NewScrollbar, nullptr, nullptr});
}

MScrollbar::MScrollbar()
    : m_i32Pos(0),
      m_i32Min(0),
      m_i32Max(1),
      m_i32PageLength(1),
      m_i32LineStep(1),
      m_i32PosAtPenDown(0),
      m_i32PageStep(1),
      m_bActive(0),
      m_bSbPressed(0),
      m_i32RepeatPeriod(100),
      m_i32RepeatDelay(0),
      m_i32HitPart(0),
      m_bHorizontal(0),
      m_pNotifyWnd(nullptr),
      m_rcTrack{0, 0, 0, 0},
      m_bDragging(0) {
  m_u16ClassCode = MFW_CLASS_SCROLLBAR;
}

bool MScrollbar::CheckPos(bool) {
  const i32 old = m_i32Pos;
  // The upper limit first, so an empty interval ends at the minimum.
  const i64 upper = static_cast<i64>(m_i32Max) + 1 - m_i32PageLength;
  // With a range of 0..99 and a page of 10 the last position is 90, where entries 90 to 99 fill
  // the page.
  if (m_i32Pos > upper) m_i32Pos = static_cast<i32>(upper);
  if (m_i32Pos < m_i32Min) m_i32Pos = m_i32Min;
  return old == m_i32Pos;
}

bool MScrollbar::GetMinMax(int* min, int* max) const {
  if (min) *min = m_i32Min;
  if (max) *max = m_i32Max;
  return min && max;
}

void MScrollbar::vRepaintIfShown() {
  if (bShownAndEnabled()) Repaint();
}

void MScrollbar::SetPageLength(int len, bool redraw) {
  if (len == m_i32PageLength && !redraw) return;
  m_i32PageLength = len;
  CheckPos();
  if (redraw) vRepaintIfShown();
}

void MScrollbar::SetScrollPos(int pos, bool redraw) {
  // No notification is sent from here, so a window can set the position while it handles one
  // without being called in return.
  m_i32Pos = pos;
  CheckPos();
  if (redraw) vRepaintIfShown();
}

bool MScrollbar::SetNotificationWindow(MWnd* w) {
  m_pNotifyWnd = w;
  if (!w) return true;
  // The record lives in this stack frame, so the receiver must take what it needs before it
  // answers. OnCreate reads m_bHorizontal from the style; until then it holds the constructor's 0
  // and the bar announces itself as vertical.
  tagMSCROLLATTACH rec{this, static_cast<u16>(m_bHorizontal ? MSB_HORIZONTAL : MSB_VERTICAL)};
  // The answer may have destroyed a bar in the tree; one not yet created
  // stays usable.
  const MWnd* self = this;
  const bool wasInTree = MfwIsWindowAlive(self);
  const i64 taken = w->i64SendMsg(MFWMSG_NOTIFY, NN_SB_ATTACH, reinterpret_cast<i64>(&rec));
  if (taken == 0 && (!wasInTree || MfwIsWindowAlive(self))) {
    m_i32Min = 0;
    m_i32Max = 0;
    m_i32PageLength = 0;
    CheckPos();
    vRepaintIfShown();
  }
  return true;
}

bool MScrollbar::OnCreate() {
  m_bHorizontal = (m_u32Style & MSBS_HORIZONTAL) ? 1 : 0;
  // A window set before creation is kept. The parent becomes the default without being sent
  // NN_SB_ATTACH.
  if (!m_pNotifyWnd) m_pNotifyWnd = m_pParent;
  m_bDragging = 0;
  return MWnd::OnCreate();
}

void MScrollbar::vStopRepeat() {
  bKillTimer(MSCROLLBAR_TIMER_REPEAT);
  m_i32RepeatDelay = 0;
}

bool MScrollbar::OnDestroy() {
  // Always, not only with a period above 0: a period cleared while the pen
  // was held must not leave a timer aimed at this window.
  vStopRepeat();
  return MWnd::OnDestroy();
}

void MScrollbar::OnDrawCaption(MDC*, MRect*) {}
void MScrollbar::OnDrawWindowBorder(MDC*, MRect*) {}

i32 MScrollbar::i32ArrowSize() const {
  const MRect& w = m_rcWindow;
  return m_bHorizontal ? (2 * (w.bottom - w.top)) / 3 : (2 * (w.right - w.left)) / 3;
}

MRect MScrollbar::rcTrackOf() const {
  const MRect& w = m_rcWindow;
  const i32 a = i32ArrowSize();
  if (m_bHorizontal) return MRect{w.left + a, w.top, w.right - a, w.bottom};
  return MRect{w.left, w.top + a, w.right, w.bottom - a};
}

// Works from m_rcTrack, so OnDraw must have set that first. For a track of 200, range 0..99, page
// 10 and position 45, n is 100, the length 20 and the start 90 past the track's start. A page of 2
// would give a length of 4, which is raised to kMinThumb.
MScrollbar::Thumb MScrollbar::tThumb() const {
  const i64 n = static_cast<i64>(m_i32Max) - m_i32Min + 1;
  const i32 len = i32TrackEnd() - i32TrackStart();
  if (n <= 0) return Thumb{i32TrackStart(), kMinThumb};
  i32 length = static_cast<i32>(len * (static_cast<double>(m_i32PageLength) / static_cast<double>(n)));
  if (length < kMinThumb) length = kMinThumb;
  const i32 start =
      i32TrackStart() + static_cast<i32>(len * (static_cast<double>(m_i32Pos) / static_cast<double>(n)));
  return Thumb{start, length};
}

MRect MScrollbar::rcArrowArea(i32 part) const {
  const MRect& w = m_rcWindow;
  if (m_bHorizontal) {
    if (part == NN_SB_LINEUP) return MRect{w.left, w.top, m_rcTrack.left, w.bottom};
    return MRect{m_rcTrack.right + 1, w.top, w.right, w.bottom};
  }
  if (part == NN_SB_LINEUP) return MRect{w.left, w.top, w.right, m_rcTrack.top};
  return MRect{w.left, m_rcTrack.bottom + 1, w.right, w.bottom};
}

bool MScrollbar::OnDraw(MDC* dc) {
  if (!dc) return true;
  const MRect& w = m_rcWindow;
  // Active only when the range holds more entries than one page: 0..9 has ten, so a page of 9
  // scrolls and a page of 10 does not. OnPenDown relies on this flag, so a changed range or page
  // reaches it only with the next paint.
  m_bActive = m_i32PageLength >= 1 && static_cast<i64>(m_i32Max) - m_i32Min >= m_i32PageLength;
  const i32 a = i32ArrowSize();
  m_rcTrack = rcTrackOf();

  // One temporary bitmap for the framework's images.
  MBitmap bmp;
  auto put = [&](i32 id, i32 x, i32 y) {
    if (theSystem.LoadBitmapResource(&bmp, id, nullptr)) dc->PutBitmap(x, y, &bmp, nullptr, false);
  };
  const MRect oldClip = dc->m_rcClip;
  // The track's tiles are clipped to the track inside the bar's own
  // rectangle: a bar whose template rectangle is too flat for its arrows has
  // an empty track and draws no tile beyond itself. The last tile is cut
  // where the track ends.
  const MRect trackClip = {std::max(m_rcTrack.left, oldClip.left), std::max(m_rcTrack.top, oldClip.top),
                           std::min(m_rcTrack.right, oldClip.right),
                           std::min(m_rcTrack.bottom, oldClip.bottom)};
  if (m_bHorizontal) {
    const i32 y = w.top + 1 + (w.bottom - w.top - 22) / 2;
    put(kImageLeft, w.left + 1 + (a - kImageSize) / 2, y);
    dc->m_rcClip = trackClip;
    if (theSystem.LoadBitmapResource(&bmp, kImageTrackH, nullptr))
      for (i32 x = w.left + a; x < w.right - a; x += kImageSize) dc->PutBitmapCut(x, y, &bmp);
    dc->m_rcClip = oldClip;
    put(kImageRight, w.right - 21 - (a - kImageSize) / 2, y);
    if (m_bActive) {
      Thumb t = tThumb();
      // The minimum length can push the thumb past the end: on a track of 200, position 98 of 100
      // starts at 196 and would end at 206, so it moves back to 190. The start is corrected last
      // and therefore wins on a track shorter than the thumb.
      if (t.start + t.length > m_rcTrack.right) t.start = m_rcTrack.right - t.length;
      if (t.start < m_rcTrack.left) t.start = m_rcTrack.left;
      MRect r{t.start, y + 1, t.start + t.length, y + kImageSize};
      dc->FillSolidRect(&r, 0, MDC_TEST_AREA);
    }
  } else {
    const i32 x = w.left + 1 + (w.right - w.left - 22) / 2;
    put(kImageUp, x, w.top + 1 + (a - kImageSize) / 2);
    dc->m_rcClip = trackClip;
    if (theSystem.LoadBitmapResource(&bmp, kImageTrackV, nullptr))
      for (i32 y = w.top + a; y < w.bottom - a; y += kImageSize) dc->PutBitmapCut(x, y, &bmp);
    dc->m_rcClip = oldClip;
    put(kImageDown, x, w.bottom - 21 - (a - kImageSize) / 2);
    if (m_bActive) {
      Thumb t = tThumb();
      if (t.start + t.length > m_rcTrack.bottom) t.start = m_rcTrack.bottom - t.length;
      if (t.start < m_rcTrack.top) t.start = m_rcTrack.top;
      MRect r{x + 1, t.start, x + kImageSize, t.start + t.length};
      dc->FillSolidRect(&r, 0, MDC_TEST_AREA);
    }
  }
  bmp.m_Image.Destroy();
  // The images above show the arrow unpressed, so each repaint while it is held has to invert it
  // again.
  if (m_bSbPressed && bIsArrow(m_i32HitPart)) {
    MRect r = rcArrowArea(m_i32HitPart);
    dc->InvertRect(&r);
  }
  return true;
}

i32 MScrollbar::i32Step(i32 part) const {
  // Paging keeps one entry of the old page in view: a page of 10 moves by 9. A page of 1 would not
  // move at all that way, hence the separate m_i32PageStep.
  const i32 page = m_i32PageLength < 2 ? m_i32PageStep : m_i32PageLength - 1;
  switch (part) {
    case NN_SB_LINEDOWN:
      return m_i32LineStep;
    case NN_SB_LINEUP:
      return -m_i32LineStep;
    case NN_SB_PAGEDOWN:
      return page;
    case NN_SB_PAGEUP:
      return -page;
    default:
      return 0;
  }
}

bool MScrollbar::bApplyHitPart() {
  const i32 old = m_i32Pos;
  // The sum is taken in 64 bits and cut to the i32 range, so a large step cannot wrap round before
  // CheckPos clamps it.
  const i64 moved = static_cast<i64>(m_i32Pos) + i32Step(m_i32HitPart);
  m_i32Pos = static_cast<i32>(std::max<i64>(INT32_MIN, std::min<i64>(INT32_MAX, moved)));
  CheckPos();
  return m_i32Pos != old;
}

void MScrollbar::vNotifyBar(u16 code, bool post) {
  if (!MfwIsWindowAlive(m_pNotifyWnd)) return;
  if (post)
    m_pNotifyWnd->vPostMsg(MFWMSG_NOTIFY, code, reinterpret_cast<i64>(this));
  else
    m_pNotifyWnd->i64SendMsg(MFWMSG_NOTIFY, code, reinterpret_cast<i64>(this));
}

bool MScrollbar::bNotifyValueChanged() {
  if (!m_pParent) return true;
  const MWnd* self = this;
  m_pParent->i64SendMsg(MFWMSG_NOTIFY, NN_VALUECHANGED, reinterpret_cast<i64>(this));
  // The handler may have deleted this bar, so only its saved address is looked up; callers must
  // not touch a member after false.
  return MfwIsWindowAlive(self);
}

bool MScrollbar::OnPenDown(int x, int y) {
  MWnd::OnPenDown(x, y);
  m_i32PosAtPenDown = m_i32Pos;
  if (!m_bActive || !IsWindowEnabled()) {
    Repaint();
    return false;
  }
  const Thumb t = tThumb();
  const MRect& w = m_rcWindow;
  const i32 along = m_bHorizontal ? x : y;
  const i32 across = m_bHorizontal ? y : x;
  const i32 acrossLo = m_bHorizontal ? w.top : w.left;
  const i32 acrossHi = m_bHorizontal ? w.bottom : w.right;
  const i32 lo = m_bHorizontal ? w.left : w.top;
  const i32 hi = m_bHorizontal ? w.right : w.bottom;
  const bool inAcross = across >= acrossLo && across <= acrossHi;

  m_bSbPressed = 1;
  m_i32HitPart = 0;
  if (inAcross && along >= lo && along <= i32TrackStart()) {
    m_i32HitPart = NN_SB_LINEUP;
  } else if (inAcross && along >= i32TrackEnd() + 1 && along <= hi) {
    m_i32HitPart = NN_SB_LINEDOWN;
  } else if (along < t.start) {
    m_i32HitPart = NN_SB_PAGEUP;
  } else if (along < t.start + t.length) {
    // A drag leaves m_i32HitPart at 0, so bApplyHitPart moves nothing, and neither the
    // notification nor the repeat timer below is started.
    m_bDragging = 1;
  } else {
    m_i32HitPart = NN_SB_PAGEDOWN;
  }
  const bool changed = bApplyHitPart();

  if (bIsArrow(m_i32HitPart)) {
    const MRect oldClip = m_DC.m_rcClip;
    m_DC.m_rcClip = m_rcWindow;
    MRect r = rcArrowArea(m_i32HitPart);
    m_DC.InvertRect(&r);
    m_DC.m_rcClip = oldClip;
  }
  if (changed && m_pNotifyWnd) {
    vNotifyBar(static_cast<u16>(m_i32HitPart), true);
    if (m_i32RepeatPeriod > 0) {
      bSetTimer(MSCROLLBAR_TIMER_REPEAT, static_cast<u32>(m_i32RepeatPeriod));
      // The first three ticks only count this down; the fourth makes the first repeated step.
      m_i32RepeatDelay = kRepeatDelayTicks;
    }
  }
  if (bNotifyValueChanged()) Repaint();
  return changed;
}

void MScrollbar::OnTimer(u16 id) {
  if (id != MSCROLLBAR_TIMER_REPEAT) return;
  if (m_i32RepeatDelay > 0) {
    --m_i32RepeatDelay;
    return;
  }
  // The repeat ends by itself once the position reaches a limit or the bar is hidden or disabled:
  // control then falls through to the kill below.
  if (bShownAndEnabled() && bApplyHitPart()) {
    const MWnd* self = this;
    vNotifyBar(static_cast<u16>(m_i32HitPart), false);
    if (!MfwIsWindowAlive(self) || !bNotifyValueChanged()) return;
    Repaint();
    return;
  }
  bKillTimer(MSCROLLBAR_TIMER_REPEAT);
}

void MScrollbar::OnPenMove(int x, int y) {
  const MRect& w = m_rcWindow;
  if (!m_bDragging) {
    m_bSbPressed = MfwPtInRect(w, x, y);
    return;
  }
  if (m_i32Max == m_i32Min) return;
  // A bar too short to have a track has nothing to drag along.
  const i32 len = i32TrackEnd() - i32TrackStart();
  if (len <= 0) return;
  const i64 along = m_bHorizontal ? x : y;
  // The reverse of tThumb's start: 90 past the start of a track of 200, over 100 entries, gives 90
  // * 100 / 200 = 45. Multiplying first keeps the fraction that dividing first would lose.
  const i64 pos = (along - i32TrackStart()) * (static_cast<i64>(m_i32Max) + 1 - m_i32Min) / len;
  m_i32Pos = static_cast<i32>(std::max<i64>(INT32_MIN, std::min<i64>(INT32_MAX, pos)));
  CheckPos();
  vRepaintIfShown();
  bNotifyValueChanged();
}

void MScrollbar::OnPenUp(int x, int y) {
  MWnd::OnPenUp(x, y);
  // Read before m_i32HitPart is cleared, since the redraw below depends on it.
  const bool arrow = bIsArrow(m_i32HitPart);
  m_bSbPressed = 0;
  m_i32HitPart = 0;
  vStopRepeat();
  m_bDragging = 0;
  // The pressed arrow turns back at once: drawn anew rather than inverted
  // again, so a repaint in between cannot leave it inverted.
  if (arrow && IsWindowVisible()) RedrawClientArea();
  // The attached window hears of a drag only now.
  vNotifyBar(NN_SB_RELEASED, false);
}
