/*
 * Lets the user choose a colour on a property sheet with a palette card (0), a red-green-blue card
 * (1) and, if m_bWhiteCard is set, a card with white as well (2). The choice is held in m_u32Color
 * as 0xWWRRGGBB, which the cards share. A changed value control arrives in OnNotify and a palette
 * release in OnPenUp; both store the colour, bring the display into line through UpdateColor and
 * then tell the parent. Cards have no windows of their own: UpdateControls moves, shows and hides
 * the same four value controls.
 */
#include "MColorPickerCtrl.h"

#include <initializer_list>

#include "MControlRegistry.h"

namespace {
const u8* U(const char* s) { return reinterpret_cast<const u8*>(s); }
const u8 kDisabledBorder = 182;

MWnd* NewColorPicker(u16) { return new MColorPickerCtrl; }

// Packs three levels of 0..7 into one byte, three bits each for red and green and two for blue,
// whose level is halved to fit. Levels 7, 0, 7 give 224 + 0 + 3 = 227. A level above 7 would spill
// into its neighbour's bits.
u8 u8Rgb332(int r, int g, int b) { return static_cast<u8>(r << 5 | g << 2 | b / 2); }
}  // namespace

MColorPickerCtrl::MColorPickerCtrl()
    : m_bPalettePress(0),
      m_au32Palette{},
      m_i32PenDownX(0),
      m_i32PenDownY(0),
      m_u32Color(0),
      m_bWhiteCard(1),
      m_i32Card(0) {
  m_u16ClassCode = MFW_CLASS_COLORPICKER;
  // The cards show their texts; there is no button column.
  m_u32CardStyle = MPSCS_IMAGE;
  m_bCardsShown = 1;
  m_bButtonColumn = 0;
}

MColorPickerCtrl::~MColorPickerCtrl() = default;

bool MColorPickerCtrl::OnCreate() {
  m_bButtonColumn = 0;
  MPropSheet::OnCreate();
  m_i32Card = 0;
  m_bPalettePress = 0;
  struct Spec {
    MValueCtrl* v;
    u16 id;
    u8 background;
  } specs[] = {{&m_vcRed, MCP_ID_RED, 224},
               {&m_vcGreen, MCP_ID_GREEN, 16},
               {&m_vcBlue, MCP_ID_BLUE, 3},
               {&m_vcWhite, MCP_ID_WHITE, 255}};
  for (const Spec& s : specs) {
    s.v->m_i32Min = 0;
    s.v->m_i32Max = 255;
    s.v->m_u32ControlStyle = MVCS_WRAP;
    // Created with an empty rectangle; UpdateControls gives each control its place once a card
    // shows it.
    s.v->Create(this, s.id, 0, 0, 0, 0, U(""), MWS_ENABLED);
    s.v->m_u8BackgroundColor = s.background;
    s.v->m_i32KeyWidth = 30;
    s.v->SetUnit(U("   "));
  }
  vBuildPalette();
  SetActivePage(0, 0, false);
  UpdateControls(false);
  return true;
}

void MColorPickerCtrl::vBuildPalette() {
  // A hue walk over the columns in six phases of seven steps each: blue up,
  // red down, green up, blue down, red up, green down.
  int c3[3] = {7, 0, 0};  // red, green, blue on 0..7
  const int phaseComponent[6] = {2, 0, 1, 2, 0, 1};
  const int phaseStep[6] = {+1, -1, +1, -1, +1, -1};
  // The phase indexes arrays of six entries and each phase takes seven columns, so MCP_COLUMNS
  // must not exceed 42. A column is computed before its step is applied: column 0 is pure red (7,
  // 0, 0) and column 7 is (7, 0, 7).
  for (int col = 0; col < MCP_COLUMNS; ++col) {
    for (int row = 0; row < MCP_ROWS; ++row) {
      const int k = row - 7;  // darker above row 7, lighter below
      int v[3];
      for (int i = 0; i < 3; ++i) {
        // The same shift goes to all three components and is clamped to 0..7. For column 0, row 4
        // (k = -3) gives (4, 0, 0), a darker red, and row 10 (k = 3) gives (7, 3, 3), a paler one;
        // row 0 is black in every column.
        v[i] = c3[i] + k;
        if (v[i] < 0) v[i] = 0;
        if (v[i] > 7) v[i] = 7;
      }
      m_au32Palette[row * MCP_COLUMNS + col] = u8Rgb332(v[0], v[1], v[2]);
    }
    const int phase = col / 7;
    int& comp = c3[phaseComponent[phase]];
    comp += phaseStep[phase];
    if (comp < 0) comp = 0;
    if (comp > 7) comp = 7;
  }
}

bool MColorPickerCtrl::OnDraw(MDC* dc) {
  MPropSheet::OnDraw(dc);
  if (!dc || m_i32Card != 0) return true;
  const MRect& p = m_rcPage;
  const int w = p.right - p.left, h = p.bottom - p.top;
  for (int r = 0; r < MCP_ROWS; ++r)
    for (int c = 0; c < MCP_COLUMNS; ++c) {
      // Multiplying before dividing spreads the rounding remainder over the fields, so they leave
      // no gap. OnPenUp inverts this formula; change both together.
      MRect f{p.left + c * w / MCP_COLUMNS, p.top + r * h / MCP_ROWS, p.left + (c + 1) * w / MCP_COLUMNS,
              p.top + (r + 1) * h / MCP_ROWS};
      dc->FillSolidRect(&f, static_cast<u8>(m_au32Palette[r * MCP_COLUMNS + c]), MDC_TEST_AREA);
    }
  return true;
}

// The sheet's background covers the value controls, so they are drawn again after it.
bool MColorPickerCtrl::OnEraseBkGnd(MDC* dc) {
  MPropSheet::OnEraseBkGnd(dc);
  UpdateControls(true);
  return true;
}

i64 MColorPickerCtrl::OnNotify(u16 code, i64 lParam) {
  if (code != NN_VALUECHANGED) return 0;
  MWnd* sender = reinterpret_cast<MWnd*>(lParam);
  int shift = -1;
  if (sender == &m_vcRed)
    shift = 16;
  else if (sender == &m_vcGreen)
    shift = 8;
  else if (sender == &m_vcBlue)
    shift = 0;
  else if (sender == &m_vcWhite)
    shift = 24;
  // Only the sender's byte is replaced: with 0x00102030 stored, green set to 255 gives 0x0010FF30.
  // For an unknown sender the colour stays, yet the parent is still notified.
  if (shift >= 0) {
    const u32 byte = static_cast<u32>(static_cast<MValueCtrl*>(sender)->GetValue()) & 0xFF;
    m_u32Color = (m_u32Color & ~(0xFFu << shift)) | byte << shift;
  }
  UpdateColor(true);
  vNotifyParent();
  return 0;
}

// The message is sent, not posted, so the parent handles it inside this call; the new colour must
// be stored beforehand.
void MColorPickerCtrl::vNotifyParent() {
  if (m_pParent) m_pParent->i64SendMsg(MFWMSG_NOTIFY, NN_CLICKED, reinterpret_cast<i64>(this));
}

bool MColorPickerCtrl::OnPenDown(int x, int y) {
  const bool taken = MPropSheet::OnPenDown(x, y);
  // The sheet gets the press first. What it leaves counts as a palette press only on card 0 of an
  // enabled picker; the field is chosen on release, so the pen may still slide to another one.
  if (taken || m_i32Card != 0 || !IsWindowEnabled()) return taken;
  m_i32PenDownX = x;
  m_i32PenDownY = y;
  m_bPalettePress = 1;
  return true;
}

void MColorPickerCtrl::OnPenUp(int x, int y) {
  MPropSheet::OnPenUp(x, y);
  // A release without a palette press before it must not change the colour.
  if (!m_bPalettePress) return;
  m_bPalettePress = 0;
  const MRect& p = m_rcPage;
  const int w = p.right - p.left, h = p.bottom - p.top;
  // A release outside the palette chooses nothing.
  if (w >= 1 && (x < p.left || x >= p.right)) return;
  if (h >= 1 && (y < p.top || y >= p.bottom)) return;
  // The field drawn at the point: field k spans from left + k * w / n
  // (rounded down) to the next field's start, so its first pixel row and
  // column belong to it, not to the field before.
  const int col = w < 1 ? 0 : ((x - p.left + 1) * MCP_COLUMNS - 1) / w;
  // With a height of 10 and, say, 3 rows, fields start at 0, 3 and 6: offset 2 gives (3 * 3 - 1) /
  // 10 = 0 and offset 3 gives (4 * 3 - 1) / 10 = 1. An empty page gives 0 instead of dividing by
  // zero.
  const int row = h < 1 ? 0 : ((y - p.top + 1) * MCP_ROWS - 1) / h;
  if (col < 0 || col >= MCP_COLUMNS || row < 0 || row >= MCP_ROWS) return;
  const u8 field = static_cast<u8>(m_au32Palette[row * MCP_COLUMNS + col]);
  // The palette has no white, so the white byte is kept.
  m_u32Color = (m_u32Color & 0xFF000000u) | (MDC::Color2RGB(field) & 0x00FFFFFFu);
  UpdateColor(true);
  vNotifyParent();
}

void MColorPickerCtrl::OnPenMove(int, int) {}
void MColorPickerCtrl::OnDrawCaption(MDC*, MRect*) {}

void MColorPickerCtrl::OnDrawWindowBorder(MDC* dc, MRect* rect) {
  if (!dc || !rect || !IsWindowVisible() || (m_u32Style & MWS_NOBORDER)) return;
  const u8 saved = dc->m_u8PenColor;
  dc->m_u8PenColor = IsWindowEnabled() ? m_u8BorderColor : kDisabledBorder;
  dc->FrameRect(rect, MDC_NO_TEST);
  dc->m_u8PenColor = saved;
}

// The card number is stored first because UpdateControls reads it to decide which controls to
// show. Null is returned since a card has no page window.
MWnd* MColorPickerCtrl::OnCreatePropPage(int page, int) {
  m_i32Card = page;
  UpdateControls(true);
  return nullptr;
}

bool MColorPickerCtrl::ValidatePageIndex(int page, int sub) {
  return sub == 0 && page >= 0 && page < GetNumberOfPages();
}

int MColorPickerCtrl::GetNumberOfPages() { return m_bWhiteCard ? 3 : 2; }
int MColorPickerCtrl::GetNumberOfSubPages(int) { return 0; }

const u8* MColorPickerCtrl::GetCardText(int page, int, int*) {
  if (page == 0 || page == 1) return U("RGB");
  if (page == 2) return U("RGBW");
  return U("");
}

// The parent is not notified of a colour set here. Without redraw the colour is only stored, and
// the value controls take it at the next UpdateColor.
u32 MColorPickerCtrl::SetColor(u32 colour, bool redraw) {
  m_u32Color = colour;
  if (redraw) RedrawWindow();
  return m_u32Color;
}

// Bits are only added, never cleared. OnCreate assigns the control style afresh, so a call before
// creation has no lasting effect.
void MColorPickerCtrl::SetPickerStyle(u32 bits) {
  for (MValueCtrl* v : {&m_vcRed, &m_vcGreen, &m_vcBlue, &m_vcWhite}) v->m_u32ControlStyle |= bits;
}

void MColorPickerCtrl::UpdateControls(bool redraw) {
  const MRect& p = m_rcPage;
  // The controls share the right half of the page in equal rows. On card 2 with a page 120 high,
  // each row is 30 high: the controls start 6, 36, 66 and 96 below the top and are 25 high.
  const int n = m_i32Card == 2 ? 4 : 3;
  const int h = (p.bottom - p.top) / n;
  const int x = p.left + (p.right - p.left) / 2, w = (p.right - p.left) / 2 - 10;
  MValueCtrl* controls[4] = {&m_vcRed, &m_vcGreen, &m_vcBlue, &m_vcWhite};
  for (int i = 0; i < 4; ++i) {
    const bool shown = i < 3 ? (m_i32Card == 1 || m_i32Card == 2) : m_i32Card == 2;
    if (shown) controls[i]->MoveWindow(x, p.top + 6 + i * h, w, h - 5, false);
    if (controls[i]->IsWindowVisible() != shown) controls[i]->ShowWindow(shown, false);
    // A shown control is drawn whole every time: the sheet's background has
    // just been painted over it, and a value alone would leave it without
    // its key column, frame and arrows.
    if (shown && redraw) controls[i]->RedrawWindow();
  }
  UpdateColor(redraw);
}

void MColorPickerCtrl::UpdateColor(bool redraw) {
  const u32 c = m_u32Color;
  // The swatch lies beside the value controls; on the palette card it would
  // cover half the palette, whose fields must stay visible to be aimed at.
  if (redraw && IsWindowVisible() && m_i32Card != 0) {
    const MRect& p = m_rcPage;
    MRect swatch{p.left, p.top + 1 + ((p.bottom - p.top) / 5) / 5, p.left - 5 + (p.right - p.left) / 2,
                 p.bottom};
    // Keeps the top three bits of red and green and the top two of blue: 0xFF8040 gives 224 + 16 +
    // 1 = 241. White does not affect the swatch.
    const u8 rgb332 = static_cast<u8>((c >> 16 & 0xE0) | (c >> 11 & 0x1C) | (c >> 6 & 0x03));
    const MRect savedClip = m_DC.m_rcClip;
    m_DC.m_rcClip = m_rcWindow;
    m_DC.FillSolidRect(&swatch, rgb332, MDC_TEST_AREA);
    m_DC.m_rcClip = savedClip;
  }
  // The values are set on every card and without redraw too, so hidden controls already hold the
  // colour when their card is shown.
  m_vcRed.SetValue(static_cast<int>(c >> 16 & 0xFF), redraw);
  m_vcGreen.SetValue(static_cast<int>(c >> 8 & 0xFF), redraw);
  m_vcBlue.SetValue(static_cast<int>(c & 0xFF), redraw);
  m_vcWhite.SetValue(static_cast<int>(c >> 24 & 0xFF), redraw);
}

void MfwRegisterColorPickerClass() {
  MfwRegisterControlClass(tagMCONTROLCLASS{MFW_CLASS_COLORPICKER, &NewColorPicker, nullptr, nullptr});
}
