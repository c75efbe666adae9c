// Text of the drawing context: font choice, measuring, glyph output and the
// TextOut family with its alignment and format flags. The line layout itself
// is MTextLayout's; the context draws its glyphs, underlines and frames.
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "LDisplay.h"
#include "MApplication.h"
#include "MDC.h"
#include "MSystemMgr.h"
#include "MTextLayout.h"
#include "MWnd.h"

namespace {
// Draws the layout's glyphs, underlines and frames on a context.
class DCTextSink : public MTextSink {
 public:
  DCTextSink(MDC* dc, bool bClip) : m_pDC(dc), m_bClip(bClip) {}
  i32 DrawGlyph(u8 ch, i32 x, i32 y) override { return m_pDC->DrawPrintChar(ch, x, y, m_bClip); }
  void DrawUnderline(i32 x1, i32 x2, i32 y) override {
    const u8 pen = m_pDC->m_u8PenColor;
    m_pDC->m_u8PenColor = m_pDC->m_u8TextColor;
    m_pDC->m_ptCurPos = {x1, y};
    m_pDC->LineTo(x2, y, m_bClip ? MDC_TEST_PIXELS : MDC_NO_TEST);
    m_pDC->m_u8PenColor = pen;
  }
  void DrawFrame(i32 left, i32 top, i32 right, i32 bottom) override {
    const u8 pen = m_pDC->m_u8PenColor;
    m_pDC->m_u8PenColor = m_pDC->m_u8TextColor;
    MRect rc = {left, top, right, bottom};
    m_pDC->FrameRect(&rc, 0);
    m_pDC->m_u8PenColor = pen;
  }

 private:
  MDC* m_pDC;
  bool m_bClip;
};

MfwTextFitObserver s_pfnTextFit = nullptr;

// Collects the inked pixels of the laid-out glyphs: the blank columns and
// rows of a glyph cell show nothing of the text, so only set bits can be cut
// off. Glyphs of one line share their row y; the widest line's ink is kept.
class FitSink : public MTextSink {
 public:
  explicit FitSink(const tagFONT* font) : m_pFont(font) {}
  i32 DrawGlyph(u8 ch, i32 x, i32 y) override {
    const int index = MfwGlyphIndex(m_pFont, ch);
    if (index < 0) return 0;
    const MGlyphTable g(m_pFont->pu8GlyphTable, static_cast<u8>(index));
    const int bpr = (g.m_u8Width + 7) / 8;
    const u8* bits = m_pFont->pu8Bitmaps + g.m_u16Offset;
    if (y != m_iLineY) {
      if (m_iLineY != INT_MIN) m_shown += '\n';
      m_iLineY = y;
      m_iLineLeft = INT_MAX;
      m_iLineRight = INT_MIN;
    }
    for (int r = 0; r < m_pFont->u8Height; ++r)
      for (int c = 0; c < g.m_u8Width; ++c)
        if ((bits[r * bpr + c / 8] >> (7 - c % 8)) & 1) vInk(x + c, y + r);
    m_shown += static_cast<char>(ch);
    return g.m_u8Width;
  }
  void DrawUnderline(i32, i32, i32) override {}
  void DrawFrame(i32, i32, i32, i32) override {}

  bool m_bInk = false;
  MRect m_rcInk{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  i32 m_iWidest = 0;
  std::string m_shown;  // the characters laid out, lines joined by '\n'

 private:
  void vInk(i32 x, i32 y) {
    m_bInk = true;
    m_rcInk = MRect{std::min(m_rcInk.left, x), std::min(m_rcInk.top, y), std::max(m_rcInk.right, x),
                    std::max(m_rcInk.bottom, y)};
    m_iLineLeft = std::min(m_iLineLeft, x);
    m_iLineRight = std::max(m_iLineRight, x);
    m_iWidest = std::max(m_iWidest, m_iLineRight - m_iLineLeft + 1);
  }
  const tagFONT* m_pFont;
  i32 m_iLineY = INT_MIN, m_iLineLeft = INT_MAX, m_iLineRight = INT_MIN;
};

bool FormatRectMode(const MDC& dc) {
  return (dc.m_u32TextFormat & MFW_TF_FORMATRECT) &&
         (dc.m_rcFormat.left != 0 || dc.m_rcFormat.top != 0 || dc.m_rcFormat.right != 0);
}

i32 FormatAnchorX(const MDC& dc) {
  const u32 a = dc.m_u32TextAlign;
  if (a & MFW_TA_LEFT) return dc.m_rcFormat.left;
  if (a & MFW_TA_CENTER) return (dc.m_rcFormat.left + dc.m_rcFormat.right) / 2;
  if (a & MFW_TA_RIGHT) return dc.m_rcFormat.right;
  return dc.m_rcFormat.left;
}

// Where a drawing shows: the context's rectangle, within its window's (a
// canvas context draws in its own coordinates, not the window's).
MRect ShowArea(const MDC& dc) {
  const MRect& c = dc.m_rcClip;
  MRect avail{std::min(c.left, c.right), std::min(c.top, c.bottom), std::max(c.left, c.right),
              std::max(c.top, c.bottom)};
  if (dc.m_pWnd && dc.m_iMode != 1) {
    const MRect& w = dc.m_pWnd->m_rcWindow;
    avail = MRect{std::max(avail.left, w.left), std::max(avail.top, w.top), std::min(avail.right, w.right),
                  std::min(avail.bottom, w.bottom)};
  }
  return avail;
}

// A string of the owner's blob, or of its application (application blob,
// then the framework's); null without an owner or string.
const u8* OwnerString(MWnd* wnd, i32 id) {
  if (!wnd) return nullptr;
  if (wnd->m_pu8ResourceBlob) return theSystem.LoadStringResource(id, wnd->m_pu8ResourceBlob);
  return wnd->m_pApp ? wnd->m_pApp->LoadStringResource(id) : nullptr;
}
}  // namespace

MfwTextFitObserver MfwSetTextFitObserver(MfwTextFitObserver fn) {
  const MfwTextFitObserver prev = s_pfnTextFit;
  s_pfnTextFit = fn;
  return prev;
}

void MDC::vCheckTextFit(i32 ax, i32 ay, const u8* text) {
  if (!s_pfnTextFit || !m_Font.pu8GlyphTable) return;
  tagMTEXTLAYOUT lay{&m_Font,        m_u32TextAlign,   m_u32TextFormat,  m_rcFormat.left,
                     m_rcFormat.top, m_rcFormat.right, m_rcFormat.bottom};
  FitSink ink(&m_Font);
  const i32 lines = MfwFormatTextLines(lay, ax, ay, text, &ink, nullptr);

  const MRect avail = ShowArea(*this);
  const i32 inkHeight = ink.m_bInk ? ink.m_rcInk.bottom - ink.m_rcInk.top + 1 : 0;
  tagMTEXTFIT fit{text, avail, ink.m_rcInk, ink.m_iWidest, inkHeight, false, m_pWnd, true, MFW_FIT_TEXT,
                  {},   0};
  const size_t shown = std::min(ink.m_shown.size(), sizeof fit.au8Shown - 1);
  std::memcpy(fit.au8Shown, ink.m_shown.data(), shown);
  fit.au8Shown[shown] = 0;
  fit.i32Font = m_iFontId;
  // Any inked pixel outside the rectangle is cut off or drawn over a
  // neighbour: one row of a descender or an accent counts as much as a column.
  bool report = ink.m_bInk && (ink.m_rcInk.left < avail.left || ink.m_rcInk.right > avail.right ||
                               ink.m_rcInk.top < avail.top || ink.m_rcInk.bottom > avail.bottom);
  if (lay.u32Format & MFW_TF_FORMATRECT) {
    // Wrapped text: the lines it takes without the format rectangle's line
    // limit, against the lines the rectangle holds.
    tagMTEXTLAYOUT all = lay;
    all.i32FormatBottom = lay.i32FormatTop + INT_MAX / 4;
    const i32 need = MfwFormatTextLines(all, ax, ay, text, nullptr, nullptr);
    if (need > lines) {
      const i32 step = m_Font.u8Height - 2;
      fit.rcAvail = m_rcFormat;
      fit.i32NeedHeight = need * step + 2;
      fit.bLinesCut = true;
      report = true;
    }
  }
  fit.bFits = !report;
  if (ink.m_bInk || report) s_pfnTextFit(&fit);
}

void MDC::vReportImage(const MRect& dst, u32 flags, i32 w, i32 h) {
  if (!s_pfnTextFit || w <= 0 || h <= 0) return;
  // Placed as the platform places it: by the alignment flags within dst.
  auto align = [](i32 lo, i32 hi, i32 size, int how) {
    if (lo + size >= hi) return lo;
    return how == 1 ? lo + (hi - lo - size) / 2 : how == 2 ? hi - size : lo;
  };
  const int hAlign = (flags & 0x10) ? 1 : (flags & 0x20) ? 2 : 0;
  const int vAlign = (flags & 0x40) ? 1 : (flags & 0x06) ? 2 : 0;
  const i32 x = align(dst.left, dst.right, w, hAlign), y = align(dst.top, dst.bottom, h, vAlign);
  const MRect avail = ShowArea(*this);
  const MRect px{x, y, x + w - 1, y + h - 1};
  const bool fits =
      px.left >= avail.left && px.right <= avail.right && px.top >= avail.top && px.bottom <= avail.bottom;
  tagMTEXTFIT fit{nullptr, avail, px, w, h, false, m_pWnd, fits, MFW_FIT_IMAGE, {}, 0};
  s_pfnTextFit(&fit);
}

i32 MDC::SetFont(i32 id, u8 set) {
  const i32 prev = m_iFontId;
  const int want = MfwMapFontId(id, set);
  MfwSelectFont(&m_Font, id, set);
  m_iFontId = m_Font.u16Id == want ? id : MFW_FONT_FALLBACK;
  return prev;
}

i32 MDC::GetTextHeight() { return m_Font.u8Height; }
i32 MDC::GetTextAscent() { return m_Font.u8Ascent; }
i32 MDC::GetAveCharWidth() { return m_Font.u8AveWidth; }

i32 MDC::GetTextLength(const u8* text) { return m_Font.pu8GlyphTable ? MfwGetTextLength(&m_Font, text) : 0; }

void MDC::GetTextExtent(const u8* text, i32 n, i32* w, i32* h) {
  if (!m_Font.pu8GlyphTable) {
    if (w) *w = 0;
    if (h) *h = 0;
    return;
  }
  MfwGetTextExtent(&m_Font, text, n, w, h);
}

i32 MDC::DrawPrintChar(u8 ch, i64 x, i64 y, bool bClip) {
  if (!m_Font.pu8GlyphTable) return 0;
  const int index = MfwGlyphIndex(&m_Font, ch);
  if (index < 0) return 0;
  const MGlyphTable g(m_Font.pu8GlyphTable, static_cast<u8>(index));
  const int bpr = (g.m_u8Width + 7) / 8;
  const u8* bits = m_Font.pu8Bitmaps + g.m_u16Offset;
  // The whole cell: set bits in the text colour, clear ones in the background
  // colour unless the text is transparent.
  for (int r = 0; r < m_Font.u8Height; ++r) {
    const u8* row = bits + r * bpr;
    const auto bSet = [row](int c) { return (row[c / 8] >> (7 - c % 8)) & 1; };
    if (bClip) {
      for (int c = 0; c < g.m_u8Width; ++c) {
        const i64 px = x + c, py = y + r;
        if (!CheckClipping(px, py)) continue;
        if (bSet(c))
          LCDSetPixel(px, py, m_u8TextColor, m_iRop);
        else if (!m_bTransparentText)
          LCDSetPixel(px, py, m_u8BkColor, m_iRop);
      }
      continue;
    }
    // Unclipped rows go out as runs of set and clear bits.
    for (int c = 0; c < g.m_u8Width;) {
      const int start = c;
      const bool bOn = bSet(c);
      while (c < g.m_u8Width && bSet(c) == bOn) ++c;
      if (bOn)
        LCDSetPixelRun(x + start, y + r, c - start, false, m_u8TextColor, m_iRop);
      else if (!m_bTransparentText)
        LCDSetPixelRun(x + start, y + r, c - start, false, m_u8BkColor, m_iRop);
    }
  }
  return g.m_u8Width;
}

i32 MDC::FormatTextLines(i32 x, i32 y, const u8* text, bool bDraw, i32* pEndX, bool bClip) {
  const tagMTEXTLAYOUT lay{m_Font.pu8GlyphTable ? &m_Font : nullptr,
                           m_u32TextAlign,
                           m_u32TextFormat,
                           m_rcFormat.left,
                           m_rcFormat.top,
                           m_rcFormat.right,
                           m_rcFormat.bottom};
  DCTextSink sink(this, bClip);
  return MfwFormatTextLines(lay, x, y, text, bDraw ? &sink : nullptr, pEndX);
}

i32 MDC::GetNumberOfLines(u8* text) {
  i32 x = 0, y = 0;
  if (FormatRectMode(*this)) {
    // The format rectangle moves down by the ascent, and stays there: callers
    // save and restore the rectangle around the call.
    m_rcFormat.top += m_Font.u8Ascent;
    x = FormatAnchorX(*this);
    y = m_rcFormat.top;
  }
  return FormatTextLines(x, y, text, false, nullptr, false);
}

void MDC::vTextAnchor(i32 x, i32 y, i32 lines, i32* ax, i32* ay) const {
  const i32 h = m_Font.u8Height;
  const i32 extra = lines > 1 ? 2 * (1 - lines) : 0;
  const u32 a = m_u32TextAlign;
  *ax = x;
  if (FormatRectMode(*this)) {
    *ax = FormatAnchorX(*this);
    if (a & (MFW_TA_BASELINE | MFW_TA_TOP))
      *ay = m_rcFormat.top;
    else if (a & MFW_TA_BOTTOM)
      *ay = m_rcFormat.bottom + lines * (1 - h);
    else if (a & MFW_TA_VCENTER)
      *ay = (m_rcFormat.top + m_rcFormat.bottom) / 2 - (extra + (h - 1) * lines) / 2;
    else
      *ay = m_rcFormat.top;
  } else if (a & MFW_TA_BASELINE) {
    *ay = y + 1 - m_Font.u8Ascent;
  } else if (a & MFW_TA_BOTTOM) {
    *ay = y + (1 - h) * lines;
  } else if (a & MFW_TA_VCENTER) {
    *ay = y - (extra + (h - 1) * lines) / 2;
  } else if (a & MFW_TA_TOP) {
    *ay = y;
  } else {
    *ay = y + 1 - m_Font.u8Ascent;
  }
}

MRect MDC::GetTextInk(i32 x, i32 y, const u8* text) {
  MRect none{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  if (!text || !*text || !m_Font.pu8GlyphTable) return none;
  i32 ax = 0, ay = 0;
  vTextAnchor(x, y, FormatTextLines(x, y, text, false, nullptr, false), &ax, &ay);
  const tagMTEXTLAYOUT lay{&m_Font,        m_u32TextAlign,   m_u32TextFormat,  m_rcFormat.left,
                           m_rcFormat.top, m_rcFormat.right, m_rcFormat.bottom};
  FitSink ink(&m_Font);
  MfwFormatTextLines(lay, ax, ay, text, &ink, nullptr);
  return ink.m_bInk ? ink.m_rcInk : none;
}

i32 MDC::TextOut(i32 x, i32 y, const u8* text) {
  if (!text || !*text) return 0;
  const i32 lines = FormatTextLines(x, y, text, false, nullptr, false);
  const i32 h = m_Font.u8Height;
  i32 ax = x, ay = y;
  bool bClip = true;
  vTextAnchor(x, y, lines, &ax, &ay);
  if (FormatRectMode(*this)) {
    if (!m_bTransparentText) FillSolidRect(&m_rcFormat, 255, MDC_TEST_AREA);
    // The covering list for the point tests comes from this text's own area
    // (the rectangle, and the lines where they run past it), not from
    // whatever was drawn last; transparent text has no fill to build it.
    const i32 w = GetTextLength(text);
    CheckClippingArea(std::min(m_rcFormat.left, ax - w), std::min(m_rcFormat.top, ay),
                      std::max(m_rcFormat.right, ax + w), std::max(m_rcFormat.bottom, ay + lines * h));
  } else {
    bClip = CheckClippingArea(x, ay, x + GetTextLength(text), ay + h);
  }
  i32 endX = 0;
  FormatTextLines(ax, ay, text, true, &endX, bClip);
  vCheckTextFit(ax, ay, text);
  return endX;
}

i32 MDC::TextOut(MRect* rc, u8* text, u32 format, u8 colour) {
  if (!rc) return 0;
  const u32 align = m_u32TextAlign, fmt = m_u32TextFormat;
  const MRect rcFormat = m_rcFormat;
  const u8 textColour = m_u8TextColor;
  const i32 transparent = m_bTransparentText;
  m_u32TextAlign = format & 0xFFF;
  m_u32TextFormat = (format & 0xEF000) | MFW_TF_FORMATRECT;
  m_rcFormat = *rc;
  m_u8TextColor = colour;
  m_bTransparentText = (format & MFW_TF_TRANSPARENT) ? 1 : 0;
  const i32 r = TextOut(0, 0, text);
  m_u32TextAlign = align;
  m_u32TextFormat = fmt;
  m_rcFormat = rcFormat;
  m_u8TextColor = textColour;
  m_bTransparentText = transparent;
  return r;
}

i32 MDC::TextOut(MRect* rc, i32 id, u32 format, u8 colour) {
  const u8* text = OwnerString(m_pWnd, id);
  return text ? TextOut(rc, const_cast<u8*>(text), format, colour) : 0;
}

i32 MDC::TextOut(i32 x, i32 y, i32 id) {
  const u8* text = OwnerString(m_pWnd, id);
  return text ? TextOut(x, y, text) : x;
}
