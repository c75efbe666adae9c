/*
 * Shows one of three strip images and turns pen positions on it into two colours: the image mean
 * for display and the formula colour for the gear. Pen down and pen move clamp the row, store the
 * marker, redraw and update both colours; pen up does the same and also sends the formula colour.
 * OnDraw paints the strip and then the marker, reading the image again instead of using the stored
 * colours. The current strip number is shared state: it picks the image, shifts the column of the
 * formula and decides whether the marker is visible.
 */
#include "MWndColorCanvas.h"

#include <cstdlib>

#include "LDisplay.h"
#include "LPath.h"
#include "MDC.h"
#include "MdimoraAppData.h"

// The start value 255 makes a release go to all groups until a group number below 16 is set here.
u8 cur_ColorScene_addr = 255;

namespace {
const char* const color_canvas_file[3] = {"colorstrip_1.png", "colorstrip_2.png", "colorstrip_3.png"};
const int kStripColumns = 2400;
const int kStripRows = 163;
const int kHalfSquare = 5;  // the 11 x 11 square of the display colour
const int kDrawCopy = 13;
const int kMarkerRadius = 7;
const u32 kNoDisplayColor = 0x9191AA;
const int kSearchLimit = 9;

u32 u32Pack(int r, int g, int b) {
  return static_cast<u32>(r) << 16 | static_cast<u32>(g) << 8 | static_cast<u32>(b);
}
}  // namespace

// Searches the whole virtual strip by brute force and leaves X and Y untouched when it returns 0.
// Black is refused up front, which also keeps the sum s from being a zero divisor below.
int calculate_coordinate_from_color(u32 colour, u16& X, u16& Y) {
  const int r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
  if (r == 255 || g == 255 || b == 255 || (colour & 0xFFFFFF) == 0) return 0;
  // Compared with the strip by hue and brightness: the channels scaled to
  // the strip's sum of 254.
  const int s = r + g + b;
  // For the colour (100, 70, 50) the sum is 220, and integer division gives (115, 80, 57).
  const int nr = (254 * r) / s, ng = (254 * g) / s, nb = (254 * b) / s;
  int best = 1 << 30, bx = 0, by = 0;
  for (int x = 7; x < kStripColumns; ++x) {
    for (int y = 7; y <= kStripRows; ++y) {
      const u32 f = u32ColorStripFormula(x, y);
      const int d = std::abs(static_cast<int>((f >> 16) & 0xFF) - nr) +
                    std::abs(static_cast<int>((f >> 8) & 0xFF) - ng) +
                    std::abs(static_cast<int>(f & 0xFF) - nb);
      // Nothing can beat a distance of 0. Setting x to the limit ends the outer loop as well, so
      // the point has to be stored first.
      if (d == 0) {
        best = 0, bx = x, by = y;
        x = kStripColumns;
        break;
      }
      // The strict comparison keeps the first of equally near points: the lowest column, then the
      // lowest row.
      if (d < best) best = d, bx = x, by = y;
    }
  }
  // The limit holds for the three channel differences added together, so (3, 3, 3) passes and (4,
  // 3, 3) does not.
  if (best > kSearchLimit) return 0;
  X = static_cast<u16>(bx);
  Y = static_cast<u16>(by <= 7 ? 41 : by);
  return 1;
}

MWndColorCanvas::MWndColorCanvas() = default;
MWndColorCanvas::~MWndColorCanvas() = default;

bool MWndColorCanvas::bCreateIn(MWnd* owner) {
  return Create(owner, CANVAS_ID, CANVAS_X, CANVAS_Y, CANVAS_W, CANVAS_H, nullptr, MWS_VISIBLE | MWS_ENABLED);
}

// The attempt is noted before loading, so an image that fails to load is not tried again at each
// draw or pen event. A strip number above 2 falls back to the first image.
const LBITMAP* MWndColorCanvas::ptStrip() {
  const int s = m_u8Strip < 3 ? m_u8Strip : 0;
  if (!m_abTried[s]) {
    m_abTried[s] = true;
    char name[512];
    snprintf(name, sizeof name, "%s", color_canvas_file[s]);
    if (SysAddResourcePath(name, sizeof name)) m_atStrip[s].LoadFromFile(reinterpret_cast<const u8*>(name));
  }
  return m_atStrip[s].bIsEmpty() ? nullptr : &m_atStrip[s];
}

// Column 0 and row 0 count as outside. Near an edge the square is cropped: at (2, 2) it covers 8 x
// 8 pixels and n is 64. The centre is inside the image, so n is at least 1. rgb is written only on
// success.
bool MWndColorCanvas::bMeanAt(int x, int row, u32* rgb) {
  const LBITMAP* bmp = ptStrip();
  if (!bmp || !(x > 0 && x < bmp->width && row > 0 && row < bmp->height)) return false;
  const u8* data = bmp->pu8GetData();
  const int stride = bmp->i32GetStride();
  if (!data || stride <= 0) return false;
  u32 sum[3] = {0, 0, 0}, n = 0;
  for (int yy = row - kHalfSquare; yy <= row + kHalfSquare; ++yy) {
    if (yy < 0 || yy >= bmp->height) continue;
    // The stride counts bytes, so it is applied before the cast to 32-bit pixels.
    const u32* line = reinterpret_cast<const u32*>(data + static_cast<size_t>(yy) * stride);
    for (int xx = x - kHalfSquare; xx <= x + kHalfSquare; ++xx) {
      if (xx < 0 || xx >= bmp->width) continue;
      const u32 p = line[xx];
      sum[0] += (p >> 16) & 0xFF, sum[1] += (p >> 8) & 0xFF, sum[2] += p & 0xFF;
      ++n;
    }
  }
  *rgb = u32Pack(sum[0] / n, sum[1] / n, sum[2] / n);
  return true;
}

int MWndColorCanvas::i32ClampY(int y) const {
  if (y < m_rcWindow.top) return m_rcWindow.top;
  if (y > m_rcWindow.bottom) return m_rcWindow.bottom;
  return y;
}

// Outside the valid area each colour keeps its previous value, and with send that earlier formula
// colour still goes out. On strip 1, screen point (100, 200) is virtual column 900, row 60.
void MWndColorCanvas::SetColor(int x, int y, bool send) {
  const int row = y - CANVAS_Y;
  u32 shown;
  if (bMeanAt(x, row, &shown)) m_u32PixelColor = shown;
  const int X = x + STRIP_W * m_u8Strip;
  if (X != 0 && X < kStripColumns && row != 0 && row <= kStripRows && X > 0 && row > 0)
    m_u32Color = u32ColorStripFormula(X, row);
  if (!send) return;
  MdimoraAppData* data = ptGetAppData();
  if (!data) return;
  // The colour played live: no record follows it, the lights show it.
  if (cur_ColorScene_addr < 16)
    (void)data->i32SetRGB(m_u32Color, 2, cur_ColorScene_addr, true, 255);
  else
    (void)data->i32SetRGB(m_u32Color, 255, 255, true, 255);
}

u32 MWndColorCanvas::u32GetPixelColorFromCoordinates(short x, short y) {
  int row = y - CANVAS_Y;
  // bMeanAt refuses column 0 and row 0, so both are moved to 1 to give the edge a colour too.
  if (x == 0) x = 1;
  if (row == 0) row = 1;
  u32 rgb;
  return bMeanAt(x, row, &rgb) ? rgb : kNoDisplayColor;
}

// Virtual column 1700 becomes strip 2 with pen column 100, and row 50 becomes screen row 190. Both
// strip numbers must be equal, or OnDraw hides the marker. The stored colours are not updated.
int MWndColorCanvas::i32PlaceMarkerOnColor(u32 rgb, bool redraw) {
  u16 X = 0, Y = 0;
  if (!calculate_coordinate_from_color(rgb, X, Y)) return 0;
  m_u8Strip = m_u8PenDownStrip = static_cast<u8>(X / STRIP_W);
  m_i32PenX = X % STRIP_W;
  m_i32PenY = Y + CANVAS_Y;
  if (redraw) RedrawWindow();
  return 1;
}

void MWndColorCanvas::vClearMarker(bool redraw) {
  m_i32PenX = m_i32PenY = -1;
  m_u8Strip = m_u8PenDownStrip = 0;
  if (redraw) RedrawWindow();
}

bool MWndColorCanvas::OnCreate() {
  m_i32PenX = m_i32PenY = -1;
  m_u8Strip = m_u8PenDownStrip = 0;
  bSetTimer(TICK_TIMER, TICK_MS);
  return MWnd::OnCreate();
}

bool MWndColorCanvas::OnDestroy() {
  bKillTimer(TICK_TIMER);
  return MWnd::OnDestroy();
}

void MWndColorCanvas::OnTimer(u16 id) {
  if (id == TICK_TIMER && m_pParent && IsWindowVisible() && IsWindowEnabled())
    m_pParent->vPostMsg(MFWMSG_NOTIFY, NN_TICK, reinterpret_cast<i64>(this));
  MWnd::OnTimer(id);
}

bool MWndColorCanvas::OnPenDown(int x, int y) {
  y = i32ClampY(y);
  m_u8PenDownStrip = m_u8Strip;
  m_i32PenX = x, m_i32PenY = y;
  RedrawWindow();
  SetColor(x, y, false);
  MWnd::OnPenDown(x, y);
  return true;
}

// The colours are updated before the notification is posted, so the owner finds the new values
// when it handles it.
void MWndColorCanvas::OnPenMove(int x, int y) {
  y = i32ClampY(y);
  m_i32PenX = x, m_i32PenY = y;
  RedrawWindow();
  SetColor(x, y, false);
  if (m_pParent && IsWindowVisible() && IsWindowEnabled())
    m_pParent->vPostMsg(MFWMSG_NOTIFY, NN_PENMOVED, reinterpret_cast<i64>(this));
  MWnd::OnPenMove(x, y);
}

void MWndColorCanvas::OnPenUp(int x, int y) {
  y = i32ClampY(y);
  m_i32PenX = x, m_i32PenY = y;
  RedrawWindow();
  SetColor(x, y, true);
  MWnd::OnPenUp(x, y);
}

bool MWndColorCanvas::OnDraw(MDC* dc) {
  const LBITMAP* bmp = ptStrip();
  if (bmp) {
    LCDSetClipRect(0, 0, 800, 480);
    LCDDrawBitmap(m_rcWindow.left, m_rcWindow.top, m_rcWindow.left + bmp->width - 1,
                  m_rcWindow.top + bmp->height - 1, 0, bmp, kDrawCopy, nullptr);
  }
  // The marker belongs to the strip the pen went down on and stays hidden while another strip is
  // shown; a position of -1 means no marker.
  if (!dc || m_i32PenX < 0 || m_i32PenY < 0 || m_u8PenDownStrip != m_u8Strip) return true;
  u32 under = 0;
  if (!bMeanAt(m_i32PenX, m_i32PenY - CANVAS_Y, &under)) under = 0;
  // Kept inside the canvas near its top and bottom edges.
  int y = m_i32PenY;
  // With the pen 3 rows below the top edge, the circle's centre moves to 10 rows below it.
  if (y < m_rcWindow.top + kMarkerRadius)
    y += kMarkerRadius;
  else if (y > m_rcWindow.bottom - kMarkerRadius)
    y -= kMarkerRadius;
  if (y < m_rcWindow.top || y > m_rcWindow.bottom) return true;
  // The pen settings belong to the caller's device context and are put back after the circle.
  const u8 oldColour = dc->m_u8PenColor;
  const i32 oldWidth = dc->m_iPenWidth;
  dc->m_u8PenColor = convert_RGB32_to_inverted_gray(under);
  dc->m_iPenWidth = 2;
  dc->Circle(m_i32PenX, y, kMarkerRadius, 0);
  dc->m_u8PenColor = oldColour;
  dc->m_iPenWidth = oldWidth;
  return true;
}

void MWndColorCanvas::OnDrawCaption(MDC*, MRect*) {}
void MWndColorCanvas::OnDrawWindowBorder(MDC*, MRect*) {}
