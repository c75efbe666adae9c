#include "PagePrompts.h"

#include "MApplication.h"
#include "MNumPad.h"
#include "MSystemMgr.h"

bool bAskPin(MWnd* owner, u32* pin, int captionId, bool firstDigitReplaces) {
  if (!pin) return false;
  MApplication* app = theSystem.GetApp();
  const u8* caption = app ? app->LoadStringResource(captionId) : nullptr;
  MNumPad pad;
  pad.m_dValue = 0;
  pad.m_dStartValue = 0;
  pad.m_pszFormat = caption && *caption ? reinterpret_cast<const char*>(caption) : "PIN %d";
  pad.SetDigitBehindComma(false);
  // A PIN is a secret: the pad shows stars, never the digits typed.
  pad.m_bMasked = true;
  pad.m_bFirstDigitTyped = !firstDigitReplaces;
  pad.m_bPinEntry = true;
  if (pad.CreateModal(owner, MNUMPAD_TEMPLATE, PIN_PAD_FLAGS, nullptr) != MDLG_OK) return false;
  // Only digits can be typed; a negative value (never typed) is no PIN.
  const int typed = MNumPad::i32Truncated(pad.m_dValue);
  if (typed < 0) return false;
  // An empty pad and more than seven digits give no PIN (0).
  *pin = pad.m_bFresh || pad.m_bTooLong ? 0 : static_cast<u32>(typed);
  return true;
}
