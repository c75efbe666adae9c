/*
 * Unpacks a sheet's constant footer table into separate outputs and picks out the key release that
 * asks to leave a page.
 */
#include "PageFooter.h"

#include "MCmdTarget.h"

const tagSHEETFOOTER g_tFooterNone = {};

const tagSHEETFOOTER g_tFooterCards = {{
    {0, 0, nullptr, 0, 0, 0},
    {FOOTER_KEY_PREV_CARD, FOOTER_CARD_STYLE, nullptr, FOOTER_IMAGE_LEFT, FOOTER_IMAGE_LEFT_PRESSED,
     FOOTER_SLOT_X_LEFT},
    {FOOTER_KEY_NEXT_CARD, FOOTER_CARD_STYLE, nullptr, FOOTER_IMAGE_RIGHT, FOOTER_IMAGE_RIGHT_PRESSED,
     FOOTER_SLOT_X_RIGHT},
}};

bool bFooterSlot(const tagSHEETFOOTER& footer, int slot, u32* id, u32* style, const u8** text, u32* image,
                 u32* pressedImage, i32* x) {
  static const tagFOOTERSLOT kNone = {};
  const bool known = slot >= 0 && slot < FOOTER_SLOTS;
  // An unknown slot reads from the all-zero slot, so outputs asked for are still written.
  const tagFOOTERSLOT& s = known ? footer.atSlot[slot] : kNone;
  if (id) *id = s.u32Id;
  if (style) *style = s.u32Style;
  if (text) *text = s.pu8Text;
  if (image) *image = s.u32Image;
  if (pressedImage) *pressedImage = s.u32PressedImage;
  if (x) *x = s.i32X;
  return known;
}

u32 u32FooterLeaveKey(u16 code, i64 lParam) {
  // A release with lParam 5030 gives 5030; 0x10000 + 5030 has the upper word 1 and gives 0.
  if (code != NN_SKW_RELEASED || (lParam >> 16) != 0) return 0;
  const u32 key = static_cast<u32>(lParam & 0xFFFF);
  return key == FOOTER_KEY_HOME || key == FOOTER_KEY_SETTINGS ? key : 0;
}
