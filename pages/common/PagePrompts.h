// The prompts the pages share: the PIN asked on the framework's numeric pad
// (the screen saver, the settings lock, the lock pages, linked user pages).
#pragma once
#include "LTypes.h"
#include "MDialogTmplWnd.h"

class MWnd;

enum {
  PIN_CAPTION_STRING = 5242,    // "PIN %d"
  PIN_PAD_FLAGS = MDLG_CENTER,  // centred over the dimmed owner
};

// Opens the numeric pad (template 176) modally over owner with the value 0,
// integer entry and the caption format of the application's string
// captionId, masked (the caption keeps its text and shows a star for each
// digit typed, never the digits). firstDigitReplaces:
// the first digit typed replaces the shown value. True with the typed number
// when the pad ended with OK; false (pin untouched) for any other end. A PIN
// has 1 to 7 digits and is never 0: OK on an empty pad, on 0 or after more
// than seven digits gives 0, which opens no lock and is no new PIN.
bool bAskPin(MWnd* owner, u32* pin, int captionId = PIN_CAPTION_STRING, bool firstDigitReplaces = false);
