/*
 * Keeps the class codes and their maker functions in a fixed, unsorted table that is searched
 * linearly. Each public table function first makes sure the framework's own controls are
 * registered, and GetNewWindow builds a control through the entry it finds.
 */
#include "MControlRegistry.h"

#include "MWnd.h"

// ---- the framework's control modules --------------------------------------------
// Each control module declares its registration function here and calls it
// below (one line each).
void MfwRegisterButtonClasses();
void MfwRegisterCheckBoxClass();
void MfwRegisterTextCtrlClasses();
void MfwRegisterValueCtrlClass();
void MfwRegisterScrollbarClass();
void MfwRegisterListCtrlClass();
void MfwRegisterComboBoxClass();
void MfwRegisterBitmapCtrlClass();
void MfwRegisterColorPickerClass();

void MfwRegisterFrameworkControls() {
  MfwRegisterButtonClasses();
  MfwRegisterCheckBoxClass();
  MfwRegisterTextCtrlClasses();
  MfwRegisterValueCtrlClass();
  MfwRegisterScrollbarClass();
  MfwRegisterListCtrlClass();
  MfwRegisterComboBoxClass();
  MfwRegisterBitmapCtrlClass();
  MfwRegisterColorPickerClass();
}

// ---- the table --------------------------------------------------------------------
namespace {
tagMCONTROLCLASS s_atClasses[MFW_CONTROL_CLASS_SLOTS];
int s_iNoOfClasses = 0;
bool s_bListRun = false;

void vRunListOnce() {
  if (s_bListRun) return;
  // Set before the list runs, because every registration in it comes back through vRunListOnce and
  // would otherwise recurse without end.
  s_bListRun = true;
  MfwRegisterFrameworkControls();
}

tagMCONTROLCLASS* ptFind(u16 code) {
  for (int i = 0; i < s_iNoOfClasses; ++i)
    if (s_atClasses[i].u16ClassCode == code) return &s_atClasses[i];
  return nullptr;
}
}  // namespace

bool MfwRegisterControlClass(const tagMCONTROLCLASS& cls) {
  // The framework's classes go in first, so a caller's entry with the same code replaces the
  // built-in one and is not overwritten later.
  vRunListOnce();
  if (!cls.pfnNew) return false;
  if (tagMCONTROLCLASS* e = ptFind(cls.u16ClassCode)) {
    *e = cls;
    return true;
  }
  if (s_iNoOfClasses >= MFW_CONTROL_CLASS_SLOTS) return false;
  s_atClasses[s_iNoOfClasses++] = cls;
  return true;
}

// Fills the gap with the last entry, so the order changes and a pointer obtained earlier from
// MfwFindControlClass may now describe another class.
bool MfwUnregisterControlClass(u16 code) {
  vRunListOnce();
  tagMCONTROLCLASS* e = ptFind(code);
  if (!e) return false;
  *e = s_atClasses[--s_iNoOfClasses];
  return true;
}

const tagMCONTROLCLASS* MfwFindControlClass(u16 code) {
  vRunListOnce();
  return ptFind(code);
}

MWnd* GetNewWindow(u16 code) {
  const tagMCONTROLCLASS* e = MfwFindControlClass(code);
  return e ? e->pfnNew(code) : nullptr;
}

int DeleteWindow(MWnd* w) {
  if (w) {
    // Done while the object is still whole, since virtual calls made from the base destructor no
    // longer reach the derived class.
    w->DestroyWindow();
    delete w;
  }
  return 1;
}
