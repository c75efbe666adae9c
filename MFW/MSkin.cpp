/*
 * Draws and manages the control records of a skin, which live in a fixed array of slots instead of
 * being windows. Adding a control fills the first free slot, and an id of zero or more marks a
 * slot as used. Slot order matters: the window draws from the first slot to the last and hit-tests
 * from the last back, so the control drawn on top gets the pen. Each slot points back to its skin,
 * from which drawing takes the page images, the divisor and the owner window.
 */
#include "MSkin.h"

#include <algorithm>
#include <cstring>

#include "MApplication.h"
#include "MDC.h"
#include "MSkinableWnd.h"
#include "MSystemMgr.h"
#include "MTextLayout.h"

namespace {

// In the order of the MSKC_COL_ indexes. Entry 0 (146) is also what the window fills itself with
// when the skin has no background image.
constexpr u8 kDefaultColors[MSKIN_COLORS] = {146, 158, 219, 146, 219, 0, 146};

// Copies at most MSKIN_TEXT_SIZE - 1 characters.
void vCopyText(u8* dst, const u8* src) {
  size_t n = 0;
  // A null source gives an empty text. With 250 characters the loop stops at n = 199 and the
  // terminator takes the last byte.
  while (src && src[n] && n < MSKIN_TEXT_SIZE - 1) {
    dst[n] = src[n];
    ++n;
  }
  dst[n] = 0;
}

bool bLoaded(const MBitmap& b) { return b.m_Image.width > 0; }

}  // namespace

// ---- one control ---------------------------------------------------------------

MSkinableCtrl::MSkinableCtrl()
    : m_pSkin(nullptr),
      m_i32Id(-1),
      m_u32Style(0),
      m_rcRect{0, 0, 0, 0},
      m_rcSource{0, 0, 0, 0},
      m_au8Text{},
      m_i32ImageId(0),
      m_pNormalBitmap(nullptr),
      m_pPressedBitmap(nullptr),
      m_i32RepeatDelay(0),
      m_i32RepeatCounter(0),
      m_au8Colors{},
      m_i32Font(MSKIN_DEFAULT_FONT),
      m_u32Flags(0) {}

// The default id of -1 is what makes the slot free. The bitmap pointers are dropped, not deleted,
// so the bitmaps stay with whoever supplied them.
void MSkinableCtrl::vFree() {
  // The link to the skin must outlast the reset, since the slot still belongs to that skin.
  MSkin* skin = m_pSkin;
  *this = MSkinableCtrl();
  m_pSkin = skin;
}

bool MSkinableCtrl::bPressedLook() const {
  return !(m_u32Style & MSKC_DISABLED) && (bIsPressed() || (m_u32Style & MSKC_LATCHED));
}

bool MSkinableCtrl::bContains(int x, int y) const { return MfwPtInRect(m_rcRect, x, y); }

// A control with none of these bits paints nothing but can still be pressed, as bCanBePressed does
// not look at them.
void MSkinableCtrl::vRedraw(MDC* dc) {
  if (m_u32Style & MSKC_DRAWN) DrawTextButton(dc);
}

bool MSkinableCtrl::OnDraw(MDC* dc) {
  vRedraw(dc);
  return true;
}

bool MSkinableCtrl::OnPenDown(MDC* dc, int x, int y) {
  if (!bCanBePressed() || !bContains(x, y)) return false;
  m_u32Flags |= MSKC_FLAG_PRESSED;
  vRedraw(dc);
  return true;
}

bool MSkinableCtrl::OnPenUp(MDC* dc, int x, int y) {
  if (!bCanBePressed() || !bIsPressed()) return false;
  m_u32Flags &= ~static_cast<u32>(MSKC_FLAG_PRESSED);
  m_i32RepeatCounter = 0;
  vRedraw(dc);
  // The pressed state is cleared wherever the pen is lifted; only the result tells whether that
  // was inside the control. MSkinableWnd::OnPenUp judges by the point of the press instead.
  return bContains(x, y);
}

void MSkinableCtrl::vDrawBackground(MDC* dc, bool pressedLook, u8 colour) {
  if (!(m_u32Style & MSKC_BACKGROUND)) {
    if (!(m_u32Style & MSKC_NOFILL)) dc->FillSolidRect(&m_rcRect, colour, MDC_TEST_AREA);
    return;
  }
  // The part of the page's images under the control, at the control.
  const i32 d = m_pSkin ? m_pSkin->m_i32Divisor : 1;
  // Control rectangles are stored already divided, so this goes back to image scale: with a
  // divisor of 2, a control from 10 to 50 takes image columns 20 to 100.
  MRect part{m_rcRect.left * d, m_rcRect.top * d, m_rcRect.right * d, m_rcRect.bottom * d};
  if (m_pSkin && bLoaded(m_pSkin->m_Background)) {
    dc->PutBitmap(part.left, part.top, &m_pSkin->m_Background, &part, d != 1);
    if (bLoaded(m_pSkin->m_BackgroundLayer))
      dc->PutBitmap(part.left, part.top, &m_pSkin->m_BackgroundLayer, &part, d != 1);
  } else {
    dc->FillSolidRect(&m_rcRect, colour, MDC_TEST_AREA);
  }
  // Without MSKC_VISIBLE only the plain page is painted, so hiding a MSKC_BACKGROUND control and
  // redrawing it wipes it off the screen.
  if (m_pSkin && (m_u32Style & MSKC_VISIBLE) && !(m_u32Style & MSKC_NOOVERLAY)) {
    MBitmap& overlay = pressedLook ? m_pSkin->m_PressedOverlay : m_pSkin->m_Overlay;
    if (bLoaded(overlay)) dc->PutBitmap(part.left, part.top, &overlay, &part, d != 1);
  }
}

void MSkinableCtrl::vDrawImage(MDC* dc, bool pressedLook) {
  // A source rectangle of no size, as AddControl stores it, stands for the whole image.
  const bool whole = m_rcSource.right == m_rcSource.left && m_rcSource.bottom == m_rcSource.top;
  MRect srcRect = m_rcSource;
  MRect* src = whole ? nullptr : &srcRect;
  // Without a pressed bitmap the normal one serves both states; without either, the image id is
  // drawn.
  MBitmap* bmp = pressedLook && m_pPressedBitmap ? m_pPressedBitmap : m_pNormalBitmap;
  // Tested first, so a control with text ignores MSKC_OWNERDRAW and MSKC_NOFILL for its image.
  if (m_u32Style & MSKC_TEXT) {
    // Beside the text: moved right by 10, left-aligned, centred vertically.
    MRect r{m_rcRect.left + 10, m_rcRect.top, m_rcRect.right + 10, m_rcRect.bottom};
    if (bmp) {
      dc->PutBitmap(&r, bmp, MDC_BMP_FIT | MFW_TA_LEFT | MFW_TA_VCENTER, 0, src);
    } else {
      dc->PutBitmap(&r, m_i32ImageId, MDC_BMP_FIT | MFW_TA_LEFT | MFW_TA_VCENTER, 0, src);
    }
    return;
  }
  if (m_u32Style & MSKC_OWNERDRAW) {
    if (m_pSkin && m_pSkin->m_pOwner) {
      tagMSKINDRAW draw{m_i32Id, dc, m_rcRect.left, m_rcRect.top, m_rcRect.right, m_rcRect.bottom};
      // Sent, not posted, because draw lives on this stack frame. The owner paints while the clip
      // is still narrowed to the control.
      m_pSkin->m_pOwner->i64SendMsg(MFWMSG_NOTIFY, NN_SKW_OWNERDRAW, reinterpret_cast<i64>(&draw));
    }
    return;
  }
  MRect r = m_rcRect;
  if (!bmp) {
    dc->PutBitmap(&r, m_i32ImageId, MDC_BMP_FIT | MFW_TA_CENTER | MFW_TA_VCENTER, 0, src);
  } else if (m_u32Style & MSKC_NOFILL) {
    // Placed by its top left corner in doubled coordinates, whatever the skin's divisor: left 30
    // is passed as 60.
    dc->PutBitmap(2 * static_cast<i64>(r.left), 2 * static_cast<i64>(r.top), bmp, src, true);
  } else {
    // 255: the darkening raster operation, so white parts stay see-through.
    dc->PutBitmap(&r, bmp, MDC_BMP_FIT | MFW_TA_CENTER | MFW_TA_VCENTER, 255, src);
  }
}

void MSkinableCtrl::DrawTextButton(MDC* dc) {
  if (!dc) return;
  // The control draws into its own rectangle, as a control window does.
  const MRect oldClip = dc->m_rcClip;
  // Intersected with the caller's clip, so the control cannot paint outside it: a clip of 0 to 100
  // and a control from 80 to 130 leave 80 to 100.
  dc->m_rcClip = MRect{std::max(oldClip.left, m_rcRect.left), std::max(oldClip.top, m_rcRect.top),
                       std::min(oldClip.right, m_rcRect.right), std::min(oldClip.bottom, m_rcRect.bottom)};
  const i32 oldFont = dc->SetFont(m_i32Font);
  u8 back, text;
  bool pressedLook = false;
  // Disabled wins over pressed and latched, and latched looks the same as pressed.
  if (m_u32Style & MSKC_DISABLED) {
    back = m_au8Colors[MSKC_COL_DISABLED];
    text = m_au8Colors[MSKC_COL_TEXTDISABLED];
  } else if (bPressedLook()) {
    back = m_au8Colors[MSKC_COL_PRESSED];
    text = m_au8Colors[MSKC_COL_TEXTPRESSED];
    pressedLook = true;
  } else {
    back = m_au8Colors[(m_u32Style & MSKC_HIGHLIGHT) ? MSKC_COL_HIGHLIGHT : MSKC_COL_NORMAL];
    text = m_au8Colors[MSKC_COL_TEXT];
  }
  vDrawBackground(dc, pressedLook, back);
  if (m_u32Style & MSKC_VISIBLE) {
    if (m_u32Style & MSKC_TEXT) {
      u32 format = MFW_TF_TRANSPARENT;
      // Left wins if both side bits are set; with neither, the text is centred.
      format |= (m_u32Style & MSKC_TEXTLEFT)    ? static_cast<u32>(MFW_TA_LEFT)
                : (m_u32Style & MSKC_TEXTRIGHT) ? static_cast<u32>(MFW_TA_RIGHT)
                                                : static_cast<u32>(MFW_TA_CENTER);
      format |= MFW_TA_VCENTER;
      if (m_u32Style & MSKC_TEXTTOP) format |= MFW_TA_TOP;
      // The text stays inside the pixels the background repaints (the
      // rectangle's right and bottom edge lie just outside them), so a
      // changed text leaves nothing of the old one.
      MRect r{m_rcRect.left, m_rcRect.top, m_rcRect.right - 1, m_rcRect.bottom - 1};
      const MRect clip = dc->m_rcClip;
      dc->m_rcClip =
          MRect{clip.left, clip.top, std::min(clip.right, r.right), std::min(clip.bottom, r.bottom)};
      dc->TextOut(&r, m_au8Text, format, text);
      // The image drawn next may use the whole control again.
      dc->m_rcClip = clip;
    }
    if (m_u32Style & MSKC_IMAGE) vDrawImage(dc, pressedLook);
  }
  dc->SetFont(oldFont);
  dc->m_rcClip = oldClip;
}

// ---- the skin ----------------------------------------------------------------------

MSkin::MSkin() : m_pOwner(nullptr), m_i32Divisor(1), m_i32Count(0) {
  std::memcpy(m_au8DefaultColors, kDefaultColors, sizeof m_au8DefaultColors);
  // Drawing reads the skin through this pointer, which is also why a skin cannot be copied.
  for (MSkinableCtrl& c : m_aControls) c.m_pSkin = this;
}

// If the window goes first, its vReleaseSkin has already cleared m_pOwner. Otherwise
// SetSkin(nullptr) makes the window drop both the skin and its pressed control, which points into
// m_aControls.
MSkin::~MSkin() {
  // A window still showing this skin must not draw it any more.
  if (m_pOwner && m_pOwner->GetSkin() == this) m_pOwner->SetSkin(nullptr, false);
}

i32 MSkin::AddControlInt(int id, u32 style, int x, int y, int w, int h, const u8* text, int imageId,
                         int repeatDelay, int srcX, int srcY, int srcW, int srcH, MBitmap* normal,
                         MBitmap* pressed) {
  MSkinableCtrl* slot = nullptr;
  // A freed slot is reused before later ones, so a control added after a removal may be drawn
  // beneath older controls.
  for (MSkinableCtrl& c : m_aControls)
    if (!c.bIsUsed()) {
      slot = &c;
      break;
    }
  // When all slots are taken nothing is stored, and the caller can tell only by the count not
  // having risen.
  if (!slot) return m_i32Count;
  const i32 d = m_i32Divisor > 0 ? m_i32Divisor : 1;
  slot->m_i32Id = id;
  slot->m_u32Style = style | MSKC_VISIBLE;
  // The edges are divided, not the width, so neighbours still meet: with a divisor of 2, x = 5 and
  // w = 5 give 2 to 5, and the next control at x = 10 starts at 5. Set the divisor before adding
  // controls, as stored rectangles are not rescaled.
  slot->m_rcRect = MRect{x / d, y / d, (x + w) / d, (y + h) / d};
  slot->m_rcSource = MRect{srcX, srcY, srcX + srcW, srcY + srcH};
  slot->m_pNormalBitmap = normal;
  slot->m_pPressedBitmap = pressed;
  slot->m_i32RepeatDelay = repeatDelay;
  slot->m_i32RepeatCounter = 0;
  // A copy, so later changes to the skin's default colours reach only controls added afterwards.
  std::memcpy(slot->m_au8Colors, m_au8DefaultColors, sizeof slot->m_au8Colors);
  slot->m_pSkin = this;
  vCopyText(slot->m_au8Text, text);
  // Without an image id the control's own id is used: control 859 with image 0 draws image 859.
  slot->m_i32ImageId = imageId > 0 ? imageId : id;
  // Counts additions, not slots in use: the Remove methods leave it alone.
  return ++m_i32Count;
}

i32 MSkin::AddControl(int id, u32 style, int x, int y, int w, int h, const u8* text, int imageId,
                      int repeatDelay) {
  return AddControlInt(id, style, x, y, w, h, text, imageId, repeatDelay, 0, 0, 0, 0, nullptr, nullptr);
}

i32 MSkin::AddControl(int id, u32 style, int x, int y, int w, int h, int textId, int imageId,
                      int repeatDelay) {
  const u8* text = nullptr;
  if (textId >= 1) {
    // Before SetSkin has given the skin an owner, the strings come from the system's application.
    MApplication* app = m_pOwner && m_pOwner->m_pApp ? m_pOwner->m_pApp : theSystem.GetApp();
    if (app) text = app->LoadStringResource(textId);
  }
  return AddControl(id, style, x, y, w, h, text, imageId, repeatDelay);
}

i32 MSkin::AddBitmapControl(int id, u32 style, int x, int y, int w, int h, MBitmap* normal, MBitmap* pressed,
                            tagMRECT* src, int repeatDelay) {
  // A null source becomes an empty rectangle, which vDrawImage takes as the whole image.
  const MRect s = src ? *src : MRect{0, 0, 0, 0};
  return AddControlInt(id, style, x, y, w, h, nullptr, 0, repeatDelay, s.left, s.top, s.right - s.left,
                       s.bottom - s.top, normal, pressed);
}

i32 MSkin::AddBitmapControl(int id, u32 style, int x, int y, int w, int h, int imageId, tagMRECT* src,
                            int repeatDelay) {
  const MRect s = src ? *src : MRect{0, 0, 0, 0};
  return AddControlInt(id, style, x, y, w, h, nullptr, imageId, repeatDelay, s.left, s.top, s.right - s.left,
                       s.bottom - s.top, nullptr, nullptr);
}

i32 MSkin::RemoveAllControls() {
  for (MSkinableCtrl& c : m_aControls) c.vFree();
  return 1;
}

i32 MSkin::RemoveControlID(int id) {
  // Goes on after a match, so duplicates of the id are all freed, whereas ptFindControl returns
  // just the first.
  for (MSkinableCtrl& c : m_aControls)
    if (c.bIsUsed() && c.m_i32Id == id) c.vFree();
  return 1;
}

i32 MSkin::RemoveControlIndex(int index) {
  if (index >= 0 && index < MSKIN_CONTROLS) m_aControls[index].vFree();
  return 1;
}

i32 MSkin::GetIndexOfControlID(int id) {
  for (int i = 0; i < MSKIN_CONTROLS; ++i)
    if (m_aControls[i].bIsUsed() && m_aControls[i].m_i32Id == id) return i;
  return -1;
}

int MSkin::i32IndexOf(const MSkinableCtrl* c) const {
  if (!bIsSlot(c)) return -1;
  return static_cast<int>(c - m_aControls);
}

// Compares addresses without reading through c, so an old pointer may be passed. A slot freed or
// refilled since still matches, so callers must also check bIsUsed.
bool MSkin::bIsSlot(const MSkinableCtrl* c) const {
  for (const MSkinableCtrl& s : m_aControls)
    if (&s == c) return true;
  return false;
}

MSkinableCtrl* MSkin::GetFirstControl() {
  for (MSkinableCtrl& c : m_aControls)
    if (c.bIsUsed()) return &c;
  return nullptr;
}

MSkinableCtrl* MSkin::GetNextControl(MSkinableCtrl* c) {
  const int at = i32IndexOf(c);
  // Needed because -1 + 1 would start again at slot 0 for a pointer that is not a slot.
  if (at < 0) return nullptr;
  for (int i = at + 1; i < MSKIN_CONTROLS; ++i)
    if (m_aControls[i].bIsUsed()) return &m_aControls[i];
  return nullptr;
}

MSkinableCtrl* MSkin::GetLastControl() {
  for (int i = MSKIN_CONTROLS - 1; i >= 0; --i)
    if (m_aControls[i].bIsUsed()) return &m_aControls[i];
  return nullptr;
}

MSkinableCtrl* MSkin::GetPreviousControl(MSkinableCtrl* c) {
  const int at = i32IndexOf(c);
  // For a pointer that is not a slot, i starts at -2 and the loop does not run.
  for (int i = at - 1; i >= 0; --i)
    if (m_aControls[i].bIsUsed()) return &m_aControls[i];
  return nullptr;
}

MSkinableCtrl* MSkin::ptFindControl(int id) {
  const int i = GetIndexOfControlID(id);
  return i < 0 ? nullptr : &m_aControls[i];
}

bool MSkin::LoadSkinBackgroundBitmap(const u8* name, u8 mode) {
  // The layer goes: a new background never shows the old page's layer.
  m_BackgroundLayer.m_Image.Destroy();
  return m_Background.LoadFromFile(name, mode);
}
