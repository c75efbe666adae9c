// The control factory of the dialog templates. A template entry names its
// control by class code; each control's module registers the class codes it
// builds, so a template builds whatever controls exist and skips the codes
// nobody registered.
//
// A control module adds itself in two steps:
//   1. in its own source, a function that registers its classes, e.g.
//        void MfwRegisterButtonClasses() {
//          MfwRegisterControlClass(tagMCONTROLCLASS{MFW_CLASS_BUTTON, &NewButton, &PrepareButton, nullptr});
//        }
//   2. one line calling it in MfwRegisterFrameworkControls (MControlRegistry.cpp).
// The list runs once, before the first lookup, so a class never depends on
// whether its object file happens to be linked for some other reason.
#pragma once
#include "LTypes.h"
#include "MClassCodes.h"

class MWnd;
struct tagCTRLRSC;

enum { MFW_CONTROL_CLASS_SLOTS = 32 };

// What the factory knows of one class code.
struct tagMCONTROLCLASS {
  u16 u16ClassCode;
  // A new control object (allocated with new, owned by the template window);
  // gets the code so one maker can serve several codes (21 and 22).
  MWnd* (*pfnNew)(u16 u16ClassCode);
  // Optional: called with the loaded record after the template window has set
  // the control's style, font and place, just before MWnd::Create.
  void (*pfnBeforeCreate)(MWnd* pCtrl, const tagCTRLRSC* pRec);
  // Optional: called after MWnd::Create (e.g. a bitmap control loads its
  // bitmap by the record's bitmap id).
  void (*pfnAfterCreate)(MWnd* pCtrl, const tagCTRLRSC* pRec);
};

// Registers a class, replacing an earlier entry of the same code. False for
// a null maker or when all MFW_CONTROL_CLASS_SLOTS entries are taken.
bool MfwRegisterControlClass(const tagMCONTROLCLASS& cls);
// Removes a class (tests); true when it was registered.
bool MfwUnregisterControlClass(u16 u16ClassCode);
// The entry of a class code, null for an unknown code.
const tagMCONTROLCLASS* MfwFindControlClass(u16 u16ClassCode);

// Registers the framework's own control modules (the list in
// MControlRegistry.cpp); runs once, on the first lookup or registration.
void MfwRegisterFrameworkControls();

// The factory: a new control of the class, or null for an unknown code.
MWnd* GetNewWindow(u16 u16ClassCode);
// Destroys (MWnd::DestroyWindow) and deletes a window; null is fine. Returns 1.
int DeleteWindow(MWnd* pWnd);
