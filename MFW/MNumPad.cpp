#include "MNumPad.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "MKeybWnd.h"
#include "MScrollbar.h"
#include "MSystemMgr.h"

namespace {
const double kMaxInteger = 9999999.0;

// One caption buffer for all pads: only one pad runs at a time.
char s_acCaption[MNUMPAD_CAPTION_SIZE];

// What the one conversion of a caption format takes: 'i' an int, 'd' a
// double, 0 a format that is not exactly one plain int or double conversion
// (it is then not printed at all).
char cConversionOf(const char* fmt) {
  char kind = 0;
  for (const char* p = fmt; *p; ++p) {
    if (*p != '%') continue;
    if (p[1] == '%') {
      ++p;
      continue;
    }
    if (kind) return 0;
    ++p;
    while (*p && std::strchr("-+ #0", *p)) ++p;
    while (*p >= '0' && *p <= '9') ++p;
    if (*p == '.') {
      ++p;
      while (*p >= '0' && *p <= '9') ++p;
    }
    if (*p && std::strchr("diouxXc", *p))
      kind = 'i';
    else if (*p && std::strchr("fFeEgGaA", *p))
      kind = 'd';
    else
      return 0;
  }
  return kind;
}

}  // namespace

int MNumPad::i32Truncated(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(v);
}

MNumPad::MNumPad()
    : m_dValue(0),
      m_pszFormat("%d"),
      m_bDecimalMode(false),
      m_i32DecimalDigits(0),
      m_dStartValue(0),
      m_bFresh(true),
      m_bMasked(false),
      m_bFirstDigitTyped(false),
      m_i32MaskedDigits(0),
      m_bPinEntry(false),
      m_bTooLong(false) {}

MNumPad::~MNumPad() {
  // A secret's digits do not stay in the shared caption buffer.
  if (m_bMasked) std::memset(s_acCaption, 0, sizeof s_acCaption);
}

void MNumPad::vAppendDigit(int d) {
  if (m_bDecimalMode) {
    ++m_i32DecimalDigits;
    double f = d;
    for (int i = 0; i < m_i32DecimalDigits && f != 0.0; ++i) f /= 10.0;
    m_dValue += f;
  } else if (m_bPinEntry && m_i32MaskedDigits >= MNUMPAD_PIN_DIGITS) {
    m_bTooLong = true;
    return;
  } else {
    m_dValue = m_dValue * 10.0 + d;
    ++m_i32MaskedDigits;
    // Past seven digits the number starts again from 0, and so do the stars.
    if (m_dValue > kMaxInteger) {
      m_dValue = 0;
      m_i32MaskedDigits = 0;
    }
  }
  if (m_bDecimalMode) ++m_i32MaskedDigits;
  m_bFresh = false;
  vRedrawCaption();
}

void MNumPad::vRedrawCaption() {
  if (!IsWindowVisible() || !MfwIsWindowAlive(this)) return;
  const MRect saved = m_DC.m_rcClip;
  // Inside the border: the strip is drawn before the border when the whole
  // pad is drawn, and alone it would cover the border's inner line.
  const MRect& w = m_rcWindow;
  const i32 bw = m_i32BorderWidth;
  m_DC.m_rcClip = MRect{w.left + bw, w.top + bw, w.right - bw - 1, w.bottom - bw - 1};
  vDrawCaptionStrip(&m_DC);
  m_DC.m_rcClip = saved;
}

// A secret entry keeps the caption's own text ("PIN ", "[1/3] PIN old:")
// and shows one star for each digit typed in place of the number, so the
// user sees the step and the count but no digit. The number's place is
// where the format's conversion stands.
void MNumPad::vMaskCaption() {
  const char* conv = m_pszFormat;
  while ((conv = std::strchr(conv, '%')) && conv[1] == '%') conv += 2;
  std::string prefix(m_pszFormat, conv ? static_cast<size_t>(conv - m_pszFormat) : std::strlen(m_pszFormat));
  std::string suffix;
  if (conv) {
    const char* end = conv + 1;
    while (*end && !std::strchr("diouxXcfFeEgGaA", *end)) ++end;
    if (*end) suffix = end + 1;
  }
  // The literal texts around the number as printf shows them ("%%" is "%").
  auto literal = [](const std::string& t) {
    std::string out;
    for (size_t i = 0; i < t.size(); ++i) {
      if (t[i] == '%' && i + 1 < t.size() && t[i + 1] == '%') ++i;
      out += t[i];
    }
    return out;
  };
  std::string text = literal(prefix);
  int stars = m_bFresh ? 0 : m_i32MaskedDigits;
  if (stars > MNUMPAD_MAX_STARS) stars = MNUMPAD_MAX_STARS;
  if (stars > 0 && !text.empty() && text.back() != ' ') text += ' ';
  text.append(static_cast<size_t>(stars), '*');
  text += literal(suffix);
  std::snprintf(s_acCaption, sizeof s_acCaption, "%s", text.c_str());
}

void MNumPad::AddChar(u8 ch) {
  if (ch >= '0' && ch <= '9') vAppendDigit(ch - '0');
}

void MNumPad::RemoveChar() {
  m_dValue = 0;
  m_i32MaskedDigits = 0;
  m_bTooLong = false;
  m_bFresh = false;
  vRedrawCaption();
}

i64 MNumPad::OnNotify(u16 code, i64 lParam) {
  MWnd* sender = reinterpret_cast<MWnd*>(lParam);
  if (code == NN_CLICKED && MfwIsWindowAlive(sender)) {
    // Keys keep arriving at the pad after a touch.
    theSystem.SetFocus(this);
    const int id = sender->m_u16Id;
    if (id == MNUMPAD_ID_COMMA) {
      m_bDecimalMode = true;
      m_bFresh = false;
    } else if (id >= MNUMPAD_ID_DIGIT0 && id <= MNUMPAD_ID_DIGIT0 + 9) {
      // The first digit replaces the number the pad was opened with.
      if (!m_bFirstDigitTyped) {
        m_dValue = 0;
        m_dStartValue = 0;
        m_bFresh = true;
        m_bFirstDigitTyped = true;
        m_i32MaskedDigits = 0;
        m_bTooLong = false;
      }
      vAppendDigit(id - MNUMPAD_ID_DIGIT0);
    }
  }
  return MDialog::OnNotify(code, lParam);
}

void MNumPad::OnChar(u16 flags, u32 key) {
  if (!(flags & 1)) return;
  if (key >= '0' && key <= '9') {
    AddChar(static_cast<u8>(key));
  } else if (key == '.' || key == ',') {
    m_bDecimalMode = true;
    m_bFresh = false;
  } else if (key == MKEY_RETURN) {
    EndDialog(MDLG_OK);
  } else if (key == MKEY_ESCAPE) {
    EndDialog(MDLG_CANCEL);
  } else if (key == MKEY_BACKSPACE || key == MKEY_DELETE) {
    RemoveChar();
  }
}

bool MNumPad::OnInitDialog() {
  m_bFresh = true;
  return true;
}

bool MNumPad::OnCloseDialog(int) {
  if (m_bFresh) m_dValue = m_dStartValue;
  return true;
}

const u8* MNumPad::GetCaptionText() {
  if (!m_pszFormat) return m_au8Text;
  const double shown = m_bFresh ? m_dStartValue : m_dValue;
  // The number goes to the format as the type its conversion takes: a comma
  // typed on a pad with an integer format must not hand a double to "%d".
  int n = 0;
  const char kind = cConversionOf(m_pszFormat);
  if (kind == 'd') {
    n = std::snprintf(s_acCaption, sizeof s_acCaption, m_pszFormat, shown);
  } else if (kind == 'i') {
    // Integer mode truncates; a decimal value goes through the same int.
    n = std::snprintf(s_acCaption, sizeof s_acCaption, m_pszFormat, i32Truncated(shown));
  } else {
    s_acCaption[0] = 0;
  }
  if (n < 0) n = 0;
  if (n > static_cast<int>(sizeof s_acCaption) - 1) n = sizeof s_acCaption - 1;
  if (m_bMasked) vMaskCaption();
  return reinterpret_cast<const u8*>(s_acCaption);
}
