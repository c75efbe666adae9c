// The window class codes of the framework, in one place: the codes a dialog
// template names its controls by, and the codes of the framework's own
// window classes that pages test before they cast.
#pragma once

enum {
  // Controls of the dialog templates.
  MFW_CLASS_STATICTEXT = 21,
  MFW_CLASS_EDITTEXT = 22,
  MFW_CLASS_BUTTON = 23,
  MFW_CLASS_LIST = 24,
  MFW_CLASS_BITMAPCTRL = 26,
  MFW_CLASS_CHECKBOX = 27,
  MFW_CLASS_VALUE = 28,
  MFW_CLASS_COMBO = 29,
  MFW_CLASS_SCROLLBAR = 30,
  MFW_CLASS_COLORPICKER = 35,
  // Windows the framework builds itself.
  MFW_CLASS_DIALOG = 50,
  MFW_CLASS_KEYBOARD = 51,
  MFW_CLASS_MESSAGEBOX = 52,
  MFW_CLASS_PROPSHEET = 53,
  MFW_CLASS_SCROLLWND = 54,
};
