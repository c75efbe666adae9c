// The line layout: a line ends at a newline, at the end of the text or, when
// wrapping, at the last blank before the text gets wider than the format
// rectangle. Words are never split; a word wider than the rectangle stands
// alone on its line.
#include "MTextLayout.h"

#include <string>

namespace {
struct Layout {
  const tagMTEXTLAYOUT& lay;
  const u8* text;
  MTextSink* sink;
  i32 aw;

  i32 Measure(i32 s, i32 n) const {
    i32 w = 0;
    MfwGetTextExtent(lay.pFont, text + s, n, &w, nullptr);
    return w;
  }
  // Width of the drawn characters of s..e (newlines and the end are not drawn).
  i32 LineWidth(i32 s, i32 e) const {
    i32 w = 0;
    for (i32 k = s; k <= e && text[k]; ++k)
      if (text[k] != '\n') w += MfwCharWidth(lay.pFont, text[k]);
    return w;
  }
};
}  // namespace

namespace {
i32 Lines(const tagMTEXTLAYOUT& lay, i32 x, i32 y, const u8* text, MTextSink* sink, i32* pEndX, i32* pStop);

// A text that wraps into more lines than the format rectangle holds: its
// lines up to the one before the last the rectangle holds as they wrap, then
// on the last line as much of the rest as fits beside "...", blanks kept.
// Empty when it fits (or has a frame, whose margins the shortening does not
// measure). A single word wider than the rectangle stands alone and is not
// shortened.
std::string Shortened(const tagMTEXTLAYOUT& lay, const u8* text) {
  if (!(lay.u32Format & MFW_TF_FORMATRECT) || (lay.u32Format & MFW_TF_FRAME)) return {};
  const tagFONT* font = lay.pFont;
  const i32 step = font->u8Height - 2;
  i32 limit = step > 0 ? (lay.i32FormatBottom - 2 - lay.i32FormatTop) / step : 1;
  if (limit < 1) limit = 1;
  const i32 wrapWidth = lay.i32FormatRight - lay.i32FormatLeft;
  tagMTEXTLAYOUT all = lay;
  all.i32FormatBottom = lay.i32FormatTop + (1 << 24);
  const i32 need = Lines(all, 0, 0, text, nullptr, nullptr, nullptr);
  if (need <= limit) return {};
  // Where the last line the rectangle holds starts.
  i32 start = 0;
  if (limit > 1) {
    tagMTEXTLAYOUT head = lay;
    head.i32FormatBottom = lay.i32FormatTop + 2 + (limit - 1) * step;
    Lines(head, 0, 0, text, nullptr, nullptr, &start);
  }
  std::string out(reinterpret_cast<const char*>(text), static_cast<size_t>(start));
  const i32 dots = 3 * MfwCharWidth(font, '.');
  i32 w = 0;
  std::string last;
  for (const u8* p = text + start; *p && *p != '\n'; ++p) {
    const i32 cw = MfwCharWidth(font, *p);
    if (w + cw + dots > wrapWidth) break;
    w += cw;
    last += static_cast<char>(*p);
  }
  while (!last.empty() && last.back() == ' ') last.pop_back();
  return out + last + "...";
}
}  // namespace

i32 MfwFormatTextLines(const tagMTEXTLAYOUT& lay, i32 x, i32 y, const u8* text, MTextSink* sink, i32* pEndX) {
  if (text && *text && lay.pFont) {
    const std::string cut = Shortened(lay, text);
    if (!cut.empty()) return Lines(lay, x, y, reinterpret_cast<const u8*>(cut.c_str()), sink, pEndX, nullptr);
  }
  return Lines(lay, x, y, text, sink, pEndX, nullptr);
}

namespace {
// The layout itself; *pStop (when given) gets the position where the scan
// stopped at the line limit, or the end of the text.
i32 Lines(const tagMTEXTLAYOUT& lay, i32 x, i32 y, const u8* text, MTextSink* sink, i32* pEndX, i32* pStop) {
  if (pStop) *pStop = 0;
  if (!text || !*text || !lay.pFont) {
    if (pEndX) *pEndX = x;
    return 0;
  }
  const tagFONT* font = lay.pFont;
  const Layout L{lay, text, sink, MfwCharWidth(font, 'a')};
  const i32 h = font->u8Height;
  const i32 step = h - 2;
  const bool wrap = (lay.u32Format & MFW_TF_FORMATRECT) != 0;
  const bool frame = (lay.u32Format & MFW_TF_FRAME) != 0;
  const i32 wrapWidth = lay.i32FormatRight - lay.i32FormatLeft;
  i32 limit = step > 0 ? (lay.i32FormatBottom - 2 - lay.i32FormatTop) / step : 1;
  if (limit < 1) limit = 1;

  i32 len = 0;
  while (text[len]) ++len;
  i32 s = 0, b = 0, i = 0, lines = 0, lineY = y, rightEnd = x;
  i32 lastX = x, lastY = y, lastEnd = x;  // the last line's start, row and drawn end
  bool stoppedAtLimit = false;
  bool brk = false;  // the line has a break position at b

  while (i < len && text[i]) {
    if (wrap && lines >= limit) {
      stoppedAtLimit = true;
      break;
    }
    const u8 c = text[i];
    const bool last = text[i + 1] == 0;
    if (c != '\n' && !last && !(c == ' ' && wrap)) {
      ++i;
      continue;
    }
    i32 e = -1;           // the line s..e that ends here
    i32 next = i + 1;     // where the scan goes on after it
    i32 examined = i;     // the position whose follower may be a blank to skip
    bool single = false;  // the line is the one-character word s
    if (!wrap) {
      e = c == '\n' ? i : i + 1;
    } else if (L.Measure(s, last ? i - s + 1 : i - s) > wrapWidth) {
      // Too wide: break at the last blank, or end an overlong word here.
      if (b != s || brk) {
        e = b;
        next = b + 1;
        examined = b;
        single = b == s;
      } else {
        e = last ? i : i - 1;
        if (e < s) {
          ++i;
          continue;
        }
      }
    } else {
      b = i - 1 > s ? i - 1 : s;
      // A blank after a one-character word is a break too, though b equals s.
      if (c == ' ' && i - 1 >= s) brk = true;
      if (c == '\n') {
        e = i;
      } else if (last) {
        e = i + 1;
      } else {
        ++i;
        continue;
      }
    }

    // An empty line (only its newline) is no line: its newline belongs to the next.
    if (e == s && !single) {
      i = next;
      continue;
    }
    i32 w = L.LineWidth(s, e);
    if (frame) w += 2 * L.aw;
    i32 lineX = x;
    if (lay.u32Align & MFW_TA_LEFT)
      lineX = x;
    else if (lay.u32Align & MFW_TA_CENTER)
      lineX = x + 1 - w / 2;
    else if (lay.u32Align & MFW_TA_RIGHT)
      lineX = x + 1 - w;
    i32 cx = frame ? lineX + L.aw : lineX;
    for (i32 k = s; k <= e && text[k]; ++k) {
      if (text[k] == '\n') continue;
      cx += sink ? sink->DrawGlyph(text[k], cx, lineY) : MfwCharWidth(font, text[k]);
    }
    if (sink && (lay.u32Format & MFW_TF_UNDERLINE)) sink->DrawUnderline(lineX, cx, lineY + h - 1);
    lastX = lineX;
    lastY = lineY;
    lastEnd = cx;
    rightEnd = lineX > cx ? lineX : cx;
    ++lines;
    lineY += step;
    // One blank after the line is dropped, unless it is the last character.
    if (examined + 2 <= len && text[examined + 1] == ' ' && text[examined + 2] != 0) ++next;
    if (next > len) next = len;
    s = b = i = next;
    brk = false;
  }

  if (stoppedAtLimit && i < len && lines > 0 && sink) {
    // The ellipsis: up to four more characters, then "...".
    i32 cx = lastEnd;
    for (i32 k = s; k < s + 4 && text[k] && text[k] != '\n'; ++k) cx += sink->DrawGlyph(text[k], cx, lastY);
    for (int k = 0; k < 3; ++k) cx += sink->DrawGlyph('.', cx, lastY);
  }
  if (sink && frame && lines > 0) {
    rightEnd += L.aw;
    sink->DrawFrame(lastX, lastY, rightEnd, lastY + step + 1);
  }
  if (pEndX) *pEndX = rightEnd;
  if (pStop) *pStop = s;
  return lines;
}
}  // namespace
