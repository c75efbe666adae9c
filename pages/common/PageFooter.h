// The footer of the main window while it shows a configuration page or sheet:
// the ids of its keys, the three slots a sheet fills (its ExtButtons, from a
// constant table per sheet) and the one answer to the main window's
// leave-or-stay question (notification 302 with the released key's id).
#pragma once
#include "LTypes.h"

enum {
  FOOTER_KEY_NEXT = 5024,  // next home page
  FOOTER_KEY_HOME = 5030,
  FOOTER_KEY_PREV = 5031,  // previous home page
  FOOTER_KEY_SETTINGS = 5032,
  FOOTER_KEY_NEXT_CARD = 5037,       // a sheet's next card
  FOOTER_KEY_PREV_CARD = 5038,       // a sheet's previous card
  FOOTER_KEY_RUNNING = 5039,         // the running indicator
  FOOTER_KEY_TEST_LOG = 5110,        // the emergency edition's test-log key
  FOOTER_KEY_COMBINED_LAMPS = 5041,  // the combined-lamp addressing page (from the group pages)
  FOOTER_IMAGE_COMBINED_LAMPS = 7290,
  FOOTER_IMAGE_COMBINED_LAMPS_PRESSED = 7291,
  FOOTER_IMAGE_LEFT = 5031,
  FOOTER_IMAGE_RIGHT = 5024,
  FOOTER_IMAGE_LEFT_PRESSED = 5338,
  FOOTER_IMAGE_RIGHT_PRESSED = 5337,
  FOOTER_SLOT_X_LEFT = 598,
  FOOTER_SLOT_X_RIGHT = 731,
  FOOTER_SLOTS = 3,
  FOOTER_CARD_STYLE = 260,
};

// One footer slot: id 0 adds no button.
struct tagFOOTERSLOT {
  u32 u32Id;
  u32 u32Style;
  const u8* pu8Text;
  u32 u32Image;
  u32 u32PressedImage;
  i32 i32X;
};

// The three slots of one sheet, a constant of the sheet.
struct tagSHEETFOOTER {
  tagFOOTERSLOT atSlot[FOOTER_SLOTS];
};

// No footer buttons of the sheet's own.
extern const tagSHEETFOOTER g_tFooterNone;
// Previous and next card in slots 1 and 2 (5038 and 5037 with the arrows).
extern const tagSHEETFOOTER g_tFooterCards;

// A sheet's ExtButtons from its table: fills the outputs (any may be null)
// for slot 0, 1 or 2; false, with id 0, for another slot.
bool bFooterSlot(const tagSHEETFOOTER& footer, int slot, u32* id, u32* style, const u8** text, u32* image,
                 u32* pressedImage, i32* x);

// The footer key that asks to leave the page: the id when the notification
// is the release (302) of the home or settings key with an upper word of 0,
// else 0.
u32 u32FooterLeaveKey(u16 code, i64 lParam);

// The answer to the main window's footer notification: 1 lets it leave, 0
// keeps the page. The release of home or settings asks mayLeave (the page's
// own decision, e.g. after asking to save); the release of the previous-page
// key and every other notification keep the page.
template <class F>
i64 i64AnswerFooter(u16 code, i64 lParam, F mayLeave) {
  if (!u32FooterLeaveKey(code, lParam)) return 0;
  return mayLeave() ? 1 : 0;
}
