/*
 * Cuts a help page, a NUL-terminated byte string with HTML-like tags, into words and measures
 * them. ReadHtmlWord returns one word per call, while the caller's tagMHF carries bold, size, list
 * and link state from call to call. Tags on the way go through bReadTagAt and vReadAttributes,
 * which change that state; vMeasure then sizes the word with the font that SetHtmlFont selected on
 * m_pDC. Custom-drawn elements can also be entered in an update table, which NeedUpdate checks
 * against a tick count.
 */
#include "MHtmlReader.h"

#include <cstdint>
#include <cstring>

#include "MApplication.h"
#include "MBitmap.h"
#include "MCmdTarget.h"
#include "MDC.h"
#include "MSystemMgr.h"
#include "MWnd.h"

namespace {

enum { TAG_OTHER, TAG_FONT, TAG_IMG, TAG_A };

// A tab does not separate words in the text, but it does separate names and attributes inside
// tags, where the function below is used.
bool bBlank(u8 c) { return c == ' ' || c == '\n' || c == '\r'; }
bool bBlankOrTab(u8 c) { return bBlank(c) || c == '\t'; }

// Decimal value of the leading digits; saturates instead of overflowing.
i64 i64Decimal(const u8* s) {
  i64 v = 0;
  for (; *s >= '0' && *s <= '9'; ++s) {
    // Checks for room for one more digit before multiplying, so a number that is too long ends as
    // INT64_MAX.
    if (v > (INT64_MAX - 9) / 10) return INT64_MAX;
    v = v * 10 + (*s - '0');
  }
  return v;
}
// Sizes, counts and intervals from a page: bounded so that the sums the
// reader and the view form from them (x + width, 2 x hspace) cannot overflow.
enum { kAttrMax = 1000000 };
i32 i32Decimal(const u8* s) {
  const i64 v = i64Decimal(s);
  return v > kAttrMax ? kAttrMax : static_cast<i32>(v);
}

bool bEq(const u8* a, const char* b) { return std::strcmp(reinterpret_cast<const char*>(a), b) == 0; }

// Entities of the 8-bit letters; the fonts are 8-bit, so each is one byte.
struct EntityLetter {
  const char* pszName;
  u8 u8Code;
};
const EntityLetter kLetters[] = {
    {"nbsp", ' '},  {"amp", '&'},   {"quot", '"'},  {"Auml", 0xC4}, {"auml", 0xE4},
    {"ouml", 0xF6}, {"Ouml", 0xD6}, {"uuml", 0xFC}, {"Uuml", 0xDC}, {"szlig", 0xDF},
};

}  // namespace

HTMLAccess::HTMLAccess()
    : m_u8CollectUpdates(0),
      m_pView(nullptr),
      m_pNotifyWnd(nullptr),
      m_pi64CurrentPage(nullptr),
      m_u8SkipMeasuring(0),
      m_pDC(nullptr) {
  InitCDUpdate();
}

void HTMLAccess::InitControlInfo(tagMFWCTRLINFO* info, u16) {
  if (!info) return;
  info->szCaption[0] = 0;
  info->u8Flag1 = 1;
  info->u8Flag2 = 1;
  info->iItems = 1;
  info->iColumns = 1;
  info->u8HGrid = 1;
  info->u8VGrid = 1;
}

// Bold has font ids of its own in sizes 3 and 4 (10 and 12 instead of 9 and 11); sizes 1, 2, 5 and
// 6 use the same id either way.
bool HTMLAccess::SetHtmlFont(tagMHF* state, MDC* dc) {
  if (!dc || !state) return true;
  int id;
  switch (state->iSize) {
    case 1:
      id = 5;
      break;
    case 2:
      id = 7;
      break;
    case 4:
      id = state->u8Bold ? 12 : 11;
      break;
    case 5:
    case 6:
      id = 13;
      break;
    default:
      id = state->u8Bold ? 10 : 9;
      break;
  }
  dc->SetFont(id);
  dc->m_u8TextColor = static_cast<u8>(state->u32Color & 0xFF);
  return true;
}

// Copies up to HTML_TOKEN_MAX bytes, so token needs one more for the NUL. Blanks, a quote and the
// page's end stop it, in mode 6 also '#' and '>'. *pos is left on the stopping byte for the caller
// to look at.
bool HTMLAccess::ReadTag(const u8* page, int* pos, u8* token, int mode) {
  int n = 0;
  int p = *pos;
  while (n < HTML_TOKEN_MAX) {
    const u8 c = page[p];
    if (c == 0 || bBlankOrTab(c) || c == '"') break;
    if (mode == 6 && (c == '#' || c == '>')) break;
    token[n++] = c;
    ++p;
  }
  token[n] = 0;
  *pos = p;
  return true;
}

// The sign of a position is a flag: *next is negative once the end of the page is reached, and a
// negative *pos is taken by its absolute value. word must hold HTML_WORD_MAX + 1 bytes; with null
// the word is measured but not handed out.
bool HTMLAccess::ReadHtmlWord(const u8* page, int* pos, int* next, tagMRECT* line, tagMRECT* size, tagMRECT*,
                              tagMHF* state, u8* word) {
  u8 buf[HTML_WORD_MAX + 1];
  u8* w = word ? word : buf;
  int len = 0;
  w[0] = 0;
  int p = *pos < 0 ? -*pos : *pos;
  if (p < 0) p = 0;  // -INT_MIN

  SetHtmlFont(state, m_pDC);
  // A link opened in an earlier call still covers this word, so its target is copied before new
  // tags are read.
  state->i64Element = state->i64TargetPage;
  state->i64ElementMark = state->i64TargetMark;
  state->iElementKind = state->iParseKind;
  // iPlaced is kept while a custom-drawn element goes on, so vMeasure sizes it once and not again
  // for its later words.
  if (state->iElementKind != HTML_KIND_CDRW) state->iPlaced = 0;
  // What belongs to one word only.
  state->u8LineBreak = 0;
  state->u8Paragraph = 0;
  state->u8Rule = 0;
  state->iImage = 0;
  state->iHSpace = 0;
  state->iVSpace = 0;

  while (bBlank(page[p])) ++p;

  bool ended = false;
  while (!ended && len < HTML_WORD_MAX) {
    const u8 c = page[p];
    if (c == 0 || bBlank(c)) break;
    if (c == '&') {
      int q = p + 1;
      u8 name[HTML_TOKEN_MAX + 1];
      int n = 0;
      while (n < HTML_TOKEN_MAX && page[q] && page[q] != ';' && !bBlankOrTab(page[q])) name[n++] = page[q++];
      name[n] = 0;
      // Without a closing ';' the '&' is plain text: in "AT&T" followed by a blank it is stored,
      // and reading goes on with the second T.
      if (page[q] != ';') {
        if (len == 0) SetHtmlFont(state, m_pDC);
        w[len++] = '&';
        ++p;
        continue;
      }
      // An unknown entity leaves code at -1 and is dropped from the text, ';' included. A known
      // one goes straight into the word, so the blank of nbsp does not end it: 10 and km joined by
      // nbsp are one word of five characters.
      int code = -1;
      for (const EntityLetter& e : kLetters)
        if (bEq(name, e.pszName)) code = e.u8Code;
      // len < 49 holds here, so a one-byte entity always fits.
      if (code >= 0) {
        if (len == 0) SetHtmlFont(state, m_pDC);
        w[len++] = static_cast<u8>(code);
      }
      p = q + 1;
      continue;
    }
    if (c == '<') {
      bool endsWord = false;
      // On false p still stands at the '<', so the next call begins with that tag.
      if (!bReadTagAt(page, &p, state, len > 0, &endsWord)) break;
      if (state->iImage) {
        // An image is a word of its own.
        ended = true;
        break;
      }
      // A line break, paragraph or rule set by the tag thus belongs to the word just read, or to
      // an empty word if no character came before it.
      if (endsWord) ended = true;
      continue;
    }
    // Tags before the first character choose the word's font; later ones
    // only change the state for the next word.
    if (len == 0) SetHtmlFont(state, m_pDC);
    w[len++] = c;
    ++p;
  }
  w[len] = 0;
  if (len == 0) SetHtmlFont(state, m_pDC);

  // m_pDC still has the font chosen before the first character, so a bold word directly followed
  // by a closing b tag is measured bold, although the state no longer is.
  vMeasure(w, len, line, size, state);
  *next = page[p] == 0 ? -p : p;
  return true;
}

// Applies the tag at *pos to state. Names must match exactly, in lower case; unknown ones are
// skipped without effect. An img or a tag inside a started word gives false and changes nothing.
bool HTMLAccess::bReadTagAt(const u8* page, int* pos, tagMHF* state, bool wordStarted, bool* endsWord) {
  int p = *pos + 1;
  u8 name[HTML_TOKEN_MAX + 1];
  int n = 0;
  while (n < HTML_TOKEN_MAX && page[p] && page[p] != '>' && !bBlankOrTab(page[p])) name[n++] = page[p++];
  name[n] = 0;

  int tag = TAG_OTHER;
  if (bEq(name, "img") || bEq(name, "a")) {
    if (wordStarted) return false;  // left for the next word
    tag = bEq(name, "img") ? TAG_IMG : TAG_A;
  } else if (bEq(name, "font")) {
    tag = TAG_FONT;
  } else if (bEq(name, "b") || bEq(name, "strong")) {
    state->u8Bold = 1;
  } else if (bEq(name, "/b") || bEq(name, "/strong")) {
    state->u8Bold = 0;
  } else if (bEq(name, "big") || bEq(name, "/small")) {
    if (state->iSize < 6) ++state->iSize;
  } else if (bEq(name, "/big") || bEq(name, "small")) {
    if (state->iSize > 1) --state->iSize;
  } else if (bEq(name, "/font")) {
    // Goes back to size 3, not to the size before the font tag; nesting is not tracked.
    state->iSize = 3;
  } else if (bEq(name, "blockquote")) {
    state->u8Blockquote = 1;
  } else if (bEq(name, "/blockquote")) {
    state->u8Blockquote = 0;
  } else if (bEq(name, "br")) {
    state->u8LineBreak = 1;
    *endsWord = true;
  } else if (bEq(name, "p") || bEq(name, "/p")) {
    state->u8LineBreak = 1;
    state->u8Paragraph = 1;
    *endsWord = true;
  } else if (bEq(name, "ul")) {
    state->u8Paragraph = 1;
    state->u8InList = 1;
    *endsWord = true;
  } else if (bEq(name, "/ul")) {
    state->u8InList = 0;
    state->u8Bullet = 0;
    *endsWord = true;
  } else if (bEq(name, "li")) {
    if (state->u8InList) {
      state->u8LineBreak = 1;
      state->u8Paragraph = 1;
      state->u8Bullet = 1;
      *endsWord = true;
    }
  } else if (bEq(name, "hr")) {
    state->u8Rule = 1;
    *endsWord = true;
  } else if (bEq(name, "/a")) {
    state->u32Color = 0;
    state->i64TargetPage = 0;
    state->i64TargetMark = 0;
    state->iParseKind = HTML_KIND_NONE;
    state->iActive = 1;
    // Inside a word the element still holds for that word's characters.
    if (!wordStarted) {
      state->i64Element = 0;
      state->i64ElementMark = 0;
      state->iElementKind = HTML_KIND_NONE;
    }
  }

  if (tag != TAG_OTHER) vReadAttributes(page, &p, state, tag, wordStarted);

  // The rest of the tag; a '<' there starts the next tag.
  while (page[p] && page[p] != '>' && page[p] != '<') ++p;
  if (page[p] == '>') ++p;
  *pos = p;
  return true;
}

// Reads name="value" pairs up to the end of the tag. No blank may stand around the '=', and an
// attribute without a quoted value has no effect.
void HTMLAccess::vReadAttributes(const u8* page, int* pos, tagMHF* state, int tag, bool wordStarted) {
  int p = *pos;
  bool gotElement = false;
  int autoUpdate = -1;
  if (tag == TAG_A) {
    state->u32Color = 0;
    state->iActive = 1;
    state->iXLeft = state->iHeight = state->iWidth = state->iLHeight = 0;
    state->iType = 0;
    InitControlInfo(&state->tCtrl, 0);
  }
  for (;;) {
    while (bBlankOrTab(page[p])) ++p;
    if (page[p] == 0 || page[p] == '>' || page[p] == '<') break;
    u8 attr[HTML_TOKEN_MAX + 1];
    int n = 0;
    while (page[p] && page[p] != '=' && page[p] != '>' && page[p] != '<' && !bBlankOrTab(page[p])) {
      if (n < HTML_TOKEN_MAX) attr[n++] = page[p];
      ++p;
    }
    attr[n] = 0;
    if (page[p] != '=') continue;
    ++p;
    if (page[p] != '"') {
      // Values must be quoted: an unquoted one is skipped.
      while (page[p] && page[p] != '>' && page[p] != '<' && !bBlankOrTab(page[p])) ++p;
      continue;
    }
    ++p;
    u8 value[HTML_TOKEN_MAX + 1];
    u8 mark[HTML_TOKEN_MAX + 1] = {0};
    bool hasMark = false;
    if (tag == TAG_A && bEq(attr, "href")) {
      // "12#3" gives page 12 and mark 3; "#3" leaves value empty, which below selects the current
      // page.
      ReadTag(page, &p, value, 6);
      if (page[p] == '#') {
        ++p;
        ReadTag(page, &p, mark, 6);
        hasMark = true;
      }
    } else {
      ReadTag(page, &p, value, 1);
    }
    // The rest of an over-long value, then the closing quote.
    while (page[p] && page[p] != '"' && page[p] != '>' && page[p] != '<') ++p;
    if (page[p] == '"') ++p;

    if (tag == TAG_FONT) {
      if (bEq(attr, "size") && value[0] >= '1' && value[0] <= '6' && value[1] == 0)
        state->iSize = value[0] - '0';
    } else if (tag == TAG_IMG) {
      if (bEq(attr, "src"))
        state->iImage = i32Decimal(value);
      else if (bEq(attr, "hspace"))
        state->iHSpace = i32Decimal(value);
      else if (bEq(attr, "vspace"))
        state->iVSpace = i32Decimal(value);
    } else if (bEq(attr, "href")) {
      if (value[0] == 0 && hasMark)
        state->i64TargetPage = m_pi64CurrentPage ? *m_pi64CurrentPage : 0;
      else
        state->i64TargetPage = i64Decimal(value);
      state->i64TargetMark = hasMark ? i64Decimal(mark) : 0;
      state->iParseKind = HTML_KIND_LINK;
      gotElement = true;
    } else if (bEq(attr, "cref") || bEq(attr, "cdrw")) {
      state->i64TargetPage = i64Decimal(value);
      state->i64TargetMark = 0;
      state->iParseKind = bEq(attr, "cref") ? HTML_KIND_CREF : HTML_KIND_CDRW;
      if (state->iParseKind == HTML_KIND_CDRW) {
        // This clears the geometry, so xleft, height, width and lheight count only if they come
        // after cdrw in the tag.
        state->iXLeft = state->iHeight = state->iWidth = state->iLHeight = 0;
        state->iPlaced = 0;
      }
      gotElement = true;
    } else if (bEq(attr, "name")) {
      state->i64Name = i64Decimal(value);
    } else if (bEq(attr, "xleft")) {
      state->iXLeft = i32Decimal(value);
    } else if (bEq(attr, "height")) {
      state->iHeight = i32Decimal(value);
    } else if (bEq(attr, "width")) {
      state->iWidth = i32Decimal(value);
    } else if (bEq(attr, "lheight")) {
      state->iLHeight = i32Decimal(value);
    } else if (bEq(attr, "active")) {
      state->iActive = value[0] == '0' ? 0 : 1;
    } else if (bEq(attr, "autoupdate")) {
      autoUpdate = i32Decimal(value);
    } else if (bEq(attr, "type")) {
      state->iType = i32Decimal(value);
    } else if (bEq(attr, "caption")) {
      std::memcpy(state->tCtrl.szCaption, value, sizeof value);  // 20 bytes, NUL-terminated
    } else if (bEq(attr, "items")) {
      state->tCtrl.iItems = i32Decimal(value);
    } else if (bEq(attr, "columns")) {
      state->tCtrl.iColumns = i32Decimal(value);
    } else if (bEq(attr, "hgrid") || bEq(attr, "vgrid")) {
      const u8 on = bEq(value, "true") || bEq(value, "True");
      (attr[0] == 'h' ? state->tCtrl.u8HGrid : state->tCtrl.u8VGrid) = on;
    }
  }
  if (gotElement && !wordStarted) {
    state->i64Element = state->i64TargetPage;
    state->i64ElementMark = state->i64TargetMark;
    state->iElementKind = state->iParseKind;
  }
  // Done after the loop because autoupdate may stand before cdrw in the tag. An id already in the
  // table keeps its first interval.
  if (autoUpdate >= 0 && m_u8CollectUpdates && state->iParseKind == HTML_KIND_CDRW &&
      state->i64TargetPage != 0) {
    const int id = static_cast<int>(state->i64TargetPage);
    if (!IsCDUpdateElement(id)) AddCDUpdate(id, autoUpdate);
  }
  *pos = p;
}

// Loads the bitmap just to read its size, from the window's own resource blob if it has one and
// otherwise through the application. On failure both sizes are 0.
bool HTMLAccess::bBitmapSize(int id, i32* w, i32* h) {
  *w = *h = 0;
  if (!m_pDC || !m_pDC->m_pWnd || id <= 0 || id > 0xFFFF) return false;
  MWnd* wnd = m_pDC->m_pWnd;
  MBitmap bmp;
  bool ok = false;
  if (wnd->m_pu8ResourceBlob)
    ok = theSystem.LoadBitmapResource(&bmp, id, wnd->m_pu8ResourceBlob);
  else if (wnd->m_pApp)
    ok = wnd->m_pApp->bLoadBitmapResource(&bmp, id);
  if (!ok || bmp.m_Image.bIsEmpty()) return false;
  *w = bmp.m_Image.width;
  *h = bmp.m_Image.height;
  return true;
}

// The result is no plain rectangle: left holds a position, right a width, top the rows above the
// baseline and bottom the rows below it.
void HTMLAccess::vMeasure(const u8* word, int len, tagMRECT* line, tagMRECT* size, tagMHF* state) {
  tagMRECT r = {0, 0, 0, 0};
  MDC* dc = m_pDC;
  const i32 fh = dc ? dc->GetTextHeight() : 0;
  const i32 fa = dc ? dc->GetTextAscent() : 0;
  if (state->iImage) {
    i32 w = 0, h = 0;
    bBitmapSize(state->iImage, &w, &h);
    r.right = w + 2 * state->iHSpace;
  } else if (state->iElementKind == HTML_KIND_CDRW && !state->iPlaced && !m_u8SkipMeasuring) {
    state->iPlaced = 1;
    if (state->iType) {
      r.left = state->iXLeft;
      r.right = state->iWidth;
      // With a height of 40, a text height of 16 and an ascent of 12, top is 36 and bottom 4, so
      // the element takes 40 rows when lheight is 0.
      r.top = state->iHeight ? state->iHeight - (fh - fa) : fa;
      r.bottom = state->iLHeight + fh - fa;
    } else {
      // The notified window may change these edges, which start from the tag or, where xleft,
      // height or lheight is 0, from the line and font. d lives on the stack, so the receiver must
      // not keep its address.
      tagMHTMLDRAW d;
      d.pView = m_pView;
      d.pDC = dc;
      d.left = state->iXLeft ? state->iXLeft : (line ? line->left : 0);
      d.top = line ? line->top : 0;
      d.right = d.left + state->iWidth;
      d.iBaseline = d.top + (state->iHeight ? state->iHeight : fa);
      d.bottom = d.iBaseline + (state->iLHeight ? state->iLHeight : fh - fa);
      d.iId = static_cast<i32>(state->i64Element);
      d.iType = state->iType;
      d.u8Action = HTML_DRAW_MEASURE;
      if (m_pNotifyWnd)
        m_pNotifyWnd->i64SendMsg(MFWMSG_NOTIFY, HTML_NOTIFY_CUSTOMDRAW, reinterpret_cast<i64>(&d));
      r.left = d.left;
      r.right = d.right - d.left;
      r.top = d.iBaseline - d.top;
      r.bottom = d.bottom - d.iBaseline;
      if (r.bottom == 0) r.bottom = fh - fa;
    }
  } else if (len > 0 && dc) {
    i32 w = 0, h = 0;
    dc->GetTextExtent(word, 0, &w, &h);
    r.right = w;
    r.top = fa;
    r.bottom = fh - fa;
  }
  if (size) *size = r;
}

bool HTMLAccess::InitCDUpdate() {
  for (tagMCDUPDATE& e : m_atUpdate) e = {-1, 0};
  return true;
}

// Intervals are kept in ticks of 100 ms, rounded down but at least 1: 50 gives 1 and 250 gives 2.
// 0 or less is stored as 0, which is due on each tick. False means that the table is full.
bool HTMLAccess::AddCDUpdate(int id, int intervalMs) {
  for (int i = 0; i < HTML_UPDATE_ENTRIES; ++i) {
    if (m_atUpdate[i].iId != -1) continue;
    m_atUpdate[i].iId = id;
    m_atUpdate[i].iInterval = intervalMs <= 0 ? 0 : intervalMs < 100 ? 1 : intervalMs / 100;
    // An id of -1 ends the list, so the end mark moves one place on. A full table has no mark,
    // which is why the loops also stop at HTML_UPDATE_ENTRIES.
    if (i + 1 < HTML_UPDATE_ENTRIES) m_atUpdate[i + 1] = {-1, 0};
    return true;
  }
  return false;
}

bool HTMLAccess::IsCDUpdateElement(int id) {
  for (int i = 0; i < HTML_UPDATE_ENTRIES && m_atUpdate[i].iId != -1; ++i)
    if (m_atUpdate[i].iId == id) return true;
  return false;
}

// True if at least one entry is due: interval 2 matches ticks 0, 2 and 4. Interval 0 is tested
// first because the remainder would divide by zero.
bool HTMLAccess::NeedUpdate(int tick) {
  for (int i = 0; i < HTML_UPDATE_ENTRIES && m_atUpdate[i].iId != -1; ++i)
    if (m_atUpdate[i].iInterval == 0 || tick % m_atUpdate[i].iInterval == 0) return true;
  return false;
}

bool HTMLAccess::NeedUpdate(int id, int tick) {
  for (int i = 0; i < HTML_UPDATE_ENTRIES && m_atUpdate[i].iId != -1; ++i)
    if (m_atUpdate[i].iId == id && (m_atUpdate[i].iInterval == 0 || tick % m_atUpdate[i].iInterval == 0))
      return true;
  return false;
}
