// Control access by id: every member finds the control the same way (the
// last template entry with the id wins), checks its class where the
// operation belongs to one kind of control, and returns the member's failure
// value (0, -1 or null) for a missing template, an unknown id, a control that
// was not built and a control of another class alike.
#include <algorithm>
#include <cstring>

#include "MBitmapCtrl.h"
#include "MButton.h"
#include "MCheckBox.h"
#include "MColorPickerCtrl.h"
#include "MComboBox.h"
#include "MControlRegistry.h"
#include "MDialogTmplWnd.h"
#include "MListCtrl.h"
#include "MScrollbar.h"
#include "MTextCtrl.h"
#include "MValueCtrl.h"

namespace {
// Class lists for ptItemOfClass. The callers pass the length by hand, so a longer or shorter list
// needs the counts in its calls changed too.
const u16 kButton[] = {MFW_CLASS_BUTTON};
const u16 kCheckable[] = {MFW_CLASS_CHECKBOX, MFW_CLASS_BUTTON};
const u16 kWithBitmap[] = {MFW_CLASS_BUTTON, MFW_CLASS_BITMAPCTRL};
const u16 kBitmapCtrl[] = {MFW_CLASS_BITMAPCTRL};
// The order matters: SetDlgItemMinMax passes a count of 2 to take in just the first two, which
// leaves out the colour picker.
const u16 kValued[] = {MFW_CLASS_SCROLLBAR, MFW_CLASS_VALUE, MFW_CLASS_COLORPICKER};
const u16 kValue[] = {MFW_CLASS_VALUE};
const u16 kScrollbar[] = {MFW_CLASS_SCROLLBAR};
const u16 kListLike[] = {MFW_CLASS_LIST, MFW_CLASS_COMBO};
const u16 kList[] = {MFW_CLASS_LIST};
const u16 kCombo[] = {MFW_CLASS_COMBO};
const u16 kText[] = {MFW_CLASS_STATICTEXT, MFW_CLASS_EDITTEXT};
}  // namespace

// Scans on after a match, so a later duplicate replaces an earlier one. If that later entry has no
// window, the result is null even when the earlier one was built.
MWnd* MDialogTmplWnd::GetDlgItem(int id) {
  // The range check comes before the cast to u16 below: without it, id 65537 would wrap to 1 and
  // find the wrong control.
  if (!m_pDlgRsc || id < 0 || id > 0xFFFF) return nullptr;
  MWnd* found = nullptr;
  // The second bound keeps the index below MFW_MAX_DLG_CONTROLS even if the template's count is
  // larger.
  for (i64 i = 0; i < m_pDlgRsc->i64NoOfControls && i < MFW_MAX_DLG_CONTROLS; ++i)
    if (m_pDlgRsc->atEntries[i].u16Id == static_cast<u16>(id)) found = m_pDlgRsc->atEntries[i].pWnd;
  return found;
}

// Compares the control's class code with the first n entries of classes. The static_casts in the
// callers rest on this check, so a class may be added to a list only if the callers also cast it
// to its real type.
MWnd* MDialogTmplWnd::ptItemOfClass(int id, const u16* classes, int n) {
  MWnd* w = GetDlgItem(id);
  if (!w) return nullptr;
  for (int i = 0; i < n; ++i)
    if (w->m_u16ClassCode == classes[i]) return w;
  return nullptr;
}

// Returns the window's own text buffer, not a copy: its content changes with later SetDlgItemText
// calls, and the pointer is good only while the control exists.
u8* MDialogTmplWnd::GetDlgItemText(int id) {
  MWnd* w = GetDlgItem(id);
  return w ? w->m_au8Text : nullptr;
}

int MDialogTmplWnd::SetDlgItemText(int id, int stringId, bool redraw) {
  MWnd* w = GetDlgItem(id);
  if (!w) return 0;
  w->SetWindowText(stringId, redraw);
  return 1;
}

// Stores the text whether or not it changed, but passes redraw on just when it differs, so setting
// the same text again asks for no painting.
int MDialogTmplWnd::SetDlgItemText(int id, const u8* text, bool redraw) {
  MWnd* w = GetDlgItem(id);
  if (!w) return 0;
  // Compared as the window would store it.
  u8 now[MWND_TEXT_SIZE];
  MWnd::vCopyWindowText(now, text);
  // Must be worked out before SetWindowText replaces the old text.
  const bool differs =
      std::strcmp(reinterpret_cast<const char*>(now), reinterpret_cast<const char*>(w->m_au8Text)) != 0;
  w->SetWindowText(text, redraw && differs);
  return 1;
}

u32 MDialogTmplWnd::GetDlgItemStyle(int id) {
  MWnd* w = GetDlgItem(id);
  return w ? w->m_u32Style : 0;
}

u32 MDialogTmplWnd::SetDlgItemStyle(int id, u32 style) {
  MWnd* w = GetDlgItem(id);
  return w ? w->SetWindowStyle(style) : 0;
}

// The rectangle is copied out. r stays untouched when the result is 0, which a null r gives too.
int MDialogTmplWnd::GetDlgItemClientRect(int id, MRect* r) {
  MWnd* w = GetDlgItem(id);
  if (!w || !r) return 0;
  *r = w->m_rcClient;
  return 1;
}

int MDialogTmplWnd::GetDlgItemWindowRect(int id, MRect* r) {
  MWnd* w = GetDlgItem(id);
  if (!w || !r) return 0;
  *r = w->m_rcWindow;
  return 1;
}

int MDialogTmplWnd::GetDlgItemFont(int id) {
  MWnd* w = GetDlgItem(id);
  return w ? w->m_i32FontId : -1;
}

// Returns the font id that was set before, so a caller can put it back later. The new id is stored
// without a check.
int MDialogTmplWnd::SetDlgItemFont(int id, int font, bool redraw) {
  MWnd* w = GetDlgItem(id);
  if (!w) return -1;
  const int prev = w->m_i32FontId;
  w->m_i32FontId = font;
  if (redraw) w->RedrawWindow();
  return prev;
}

int MDialogTmplWnd::SetDlgItemBorderWidth(int id, int width) {
  MWnd* w = GetDlgItem(id);
  if (!w) return 0;
  w->m_i32BorderWidth = width;
  return 1;
}

int MDialogTmplWnd::SetDlgItemTextColor(int id, u8 colour, bool redraw) {
  MWnd* w = GetDlgItem(id);
  if (!w) return 0;
  w->SetWindowTextColor(colour, redraw);
  return 1;
}

int MDialogTmplWnd::SetDlgItemBorderColor(int id, u8 colour, bool redraw) {
  MWnd* w = GetDlgItem(id);
  if (!w) return 0;
  w->SetWindowBorderColor(colour, redraw);
  return 1;
}

// Passes false for redraw, so the caller has to ask for the painting, for example through
// RepaintDlgItem.
int MDialogTmplWnd::SetDlgItemBkgndColor(int id, u8 colour) {
  MWnd* w = GetDlgItem(id);
  if (!w) return 0;
  w->SetWindowBackgroundColor(colour, false);
  return 1;
}

int MDialogTmplWnd::RepaintDlgItem(int id) {
  MWnd* w = GetDlgItem(id);
  if (!w) return 0;
  w->Repaint();
  return 1;
}

int MDialogTmplWnd::ShowDlgItem(int id, bool redraw) {
  MWnd* w = GetDlgItem(id);
  if (!w) return 0;
  w->ShowWindow(true, redraw);
  return 1;
}

int MDialogTmplWnd::HideDlgItem(int id, bool redraw) {
  MWnd* w = GetDlgItem(id);
  if (!w) return 0;
  w->ShowWindow(false, redraw);
  return 1;
}

int MDialogTmplWnd::MoveDlgItem(int id, MRect* r, bool redraw) {
  MWnd* w = GetDlgItem(id);
  if (!w) return 0;
  w->MoveWindow(r, redraw);
  return 1;
}

int MDialogTmplWnd::IsDlgItemEnabled(int id) {
  MWnd* w = GetDlgItem(id);
  return w && w->IsWindowEnabled() ? 1 : 0;
}

// Enables without drawing and then redraws once, just when the state really changed.
int MDialogTmplWnd::EnableDlgItem(int id, bool enable, bool redraw) {
  MWnd* w = GetDlgItem(id);
  if (!w) return 0;
  const bool was = w->IsWindowEnabled();
  w->EnableWindow(enable, false);
  if (redraw && was != enable) w->RedrawWindow();
  return 1;
}

// ---- buttons and check boxes ---------------------------------------------------------
int MDialogTmplWnd::GetDlgItemCheck(int id) {
  MWnd* w = ptItemOfClass(id, kCheckable, 2);
  if (!w) return 0;
  if (w->m_u16ClassCode == MFW_CLASS_CHECKBOX) return static_cast<MCheckBox*>(w)->GetCheck() ? 1 : 0;
  return static_cast<MButton*>(w)->GetCheck() ? 1 : 0;
}

// For a button the result is the state before the call, so 0 can mean that it was unchecked or
// that no such control exists. For a check box it is what SetCheck itself returns.
int MDialogTmplWnd::SetDlgItemCheck(int id, bool state, bool redraw) {
  MWnd* w = ptItemOfClass(id, kCheckable, 2);
  if (!w) return 0;
  if (w->m_u16ClassCode == MFW_CLASS_CHECKBOX) {
    MCheckBox* box = static_cast<MCheckBox*>(w);
    // The redraw argument is worked out before SetCheck runs, so GetCheck still gives the old
    // state there: setting true on a checked box passes false.
    return box->SetCheck(state, redraw && box->GetCheck() != state) ? 1 : 0;
  }
  MButton* button = static_cast<MButton*>(w);
  // Set without drawing, because the old state that decides about the redraw comes back only from
  // this call.
  const bool prev = button->SetCheck(state, false);
  if (redraw && prev != state) button->RedrawWindow();
  return prev ? 1 : 0;
}

int MDialogTmplWnd::GetDlgItemAutoRepeat(int id) {
  MWnd* w = ptItemOfClass(id, kButton, 1);
  return w ? static_cast<MButton*>(w)->GetAutoRepeat() : -1;
}

// Returns the previous setting, which has to be fetched before SetAutoRepeat overwrites it.
int MDialogTmplWnd::SetDlgItemAutoRepeat(int id, int ms) {
  MWnd* w = ptItemOfClass(id, kButton, 1);
  if (!w) return -1;
  MButton* button = static_cast<MButton*>(w);
  const int prev = button->GetAutoRepeat();
  button->SetAutoRepeat(ms);
  return prev;
}

// Takes a bitmap object, whereas the overload below takes an id. The result reports that a control
// was found, not that the bitmap could be set.
int MDialogTmplWnd::SetDlgItemBitmap(int id, MBitmap* bmp, int position, bool redraw) {
  MWnd* w = ptItemOfClass(id, kWithBitmap, 2);
  if (!w) return 0;
  if (w->m_u16ClassCode == MFW_CLASS_BITMAPCTRL)
    static_cast<MBitmapCtrl*>(w)->SetBitmap(bmp, position, redraw);
  else
    static_cast<MButton*>(w)->SetBitmap(bmp, position, redraw);
  return 1;
}

int MDialogTmplWnd::SetDlgItemBitmap(int id, int bitmapId, int position, bool redraw) {
  MWnd* w = ptItemOfClass(id, kWithBitmap, 2);
  if (!w) return 0;
  if (w->m_u16ClassCode == MFW_CLASS_BITMAPCTRL)
    static_cast<MBitmapCtrl*>(w)->SetBitmap(bitmapId, position, redraw);
  else
    static_cast<MButton*>(w)->SetBitmap(bitmapId, position, redraw);
  return 1;
}

int MDialogTmplWnd::SetDlgItemTransparency(int id, bool on, u8 colour) {
  MWnd* w = ptItemOfClass(id, kBitmapCtrl, 1);
  if (!w) return 0;
  static_cast<MBitmapCtrl*>(w)->SetTransparency(on, colour);
  return 1;
}

// ---- scroll bars and value controls -------------------------------------------------
int MDialogTmplWnd::GetDlgItemValue(int id) {
  // One result for three kinds of control: the scroll position, the colour as an int, or the value
  // control's value. Since 0 can be a real value, it does not prove that the control is missing.
  MWnd* w = ptItemOfClass(id, kValued, 3);
  if (!w) return 0;
  if (w->m_u16ClassCode == MFW_CLASS_SCROLLBAR) return static_cast<MScrollbar*>(w)->GetScrollPos();
  if (w->m_u16ClassCode == MFW_CLASS_COLORPICKER)
    return static_cast<int>(static_cast<MColorPickerCtrl*>(w)->GetColor());
  return static_cast<MValueCtrl*>(w)->GetValue();
}

// Differs from GetDlgItemValue for value controls alone: it reads m_i32RequestedValue directly
// instead of calling GetValue.
int MDialogTmplWnd::GetDlgItemUnlimitedValue(int id) {
  MWnd* w = ptItemOfClass(id, kValued, 3);
  if (!w) return 0;
  if (w->m_u16ClassCode == MFW_CLASS_SCROLLBAR) return static_cast<MScrollbar*>(w)->GetScrollPos();
  if (w->m_u16ClassCode == MFW_CLASS_COLORPICKER)
    return static_cast<int>(static_cast<MColorPickerCtrl*>(w)->GetColor());
  return static_cast<MValueCtrl*>(w)->m_i32RequestedValue;
}

// The result depends on the class: a value control or colour picker hands back what its own setter
// returns, while a scroll bar gives -1, which tells it apart from the 0 for failure.
int MDialogTmplWnd::SetDlgItemValue(int id, int value, bool redraw) {
  MWnd* w = ptItemOfClass(id, kValued, 3);
  if (!w) return 0;
  if (w->m_u16ClassCode == MFW_CLASS_VALUE) return static_cast<MValueCtrl*>(w)->SetValue(value, redraw);
  if (w->m_u16ClassCode == MFW_CLASS_COLORPICKER)
    return static_cast<int>(static_cast<MColorPickerCtrl*>(w)->SetColor(static_cast<u32>(value), redraw));
  MScrollbar* bar = static_cast<MScrollbar*>(w);
  const int before = bar->GetScrollPos();
  bar->SetScrollPos(value, false);
  // Compares positions read back from the bar, not the argument, so a value that leaves the bar
  // where it was causes no redraw.
  if (redraw && bar->GetScrollPos() != before) bar->RedrawWindow();
  return -1;
}

int MDialogTmplWnd::SetDlgItemMinMax(int id, int min, int max) {
  MWnd* w = ptItemOfClass(id, kValued, 2);
  if (!w) return 0;
  if (w->m_u16ClassCode == MFW_CLASS_VALUE) {
    MValueCtrl* v = static_cast<MValueCtrl*>(w);
    v->m_i32Min = min;
    v->m_i32Max = max;
    return 1;
  }
  MScrollbar* bar = static_cast<MScrollbar*>(w);
  bar->m_i32Min = min;
  bar->m_i32Max = max;
  // Runs after both limits are in place, so the position is checked against the new range and not
  // a half-changed one.
  bar->CheckPos();
  return 1;
}

// Value controls only; the unnamed second parameter is ignored. A scroll bar gives 0 here, even
// though SetDlgItemMinMax can set its limits.
int MDialogTmplWnd::GetDlgItemMin(int id, int) {
  MWnd* w = ptItemOfClass(id, kValue, 1);
  return w ? static_cast<MValueCtrl*>(w)->m_i32Min : 0;
}

int MDialogTmplWnd::GetDlgItemMax(int id, int) {
  MWnd* w = ptItemOfClass(id, kValue, 1);
  return w ? static_cast<MValueCtrl*>(w)->m_i32Max : 0;
}

int MDialogTmplWnd::SetDlgItemMin(int id, int min) {
  MWnd* w = ptItemOfClass(id, kValue, 1);
  if (!w) return 0;
  static_cast<MValueCtrl*>(w)->m_i32Min = min;
  return 1;
}

int MDialogTmplWnd::SetDlgItemMax(int id, int max) {
  MWnd* w = ptItemOfClass(id, kValue, 1);
  if (!w) return 0;
  static_cast<MValueCtrl*>(w)->m_i32Max = max;
  return 1;
}

int MDialogTmplWnd::GetDlgItemIncrement(int id) {
  MWnd* w = ptItemOfClass(id, kValue, 1);
  return w ? static_cast<MValueCtrl*>(w)->m_i32Step : 0;
}

// Has no result, so an id without a value control is passed over silently.
void MDialogTmplWnd::SetDlgItemIncrement(int id, int step) {
  if (MWnd* w = ptItemOfClass(id, kValue, 1)) static_cast<MValueCtrl*>(w)->m_i32Step = step;
}

u32 MDialogTmplWnd::GetDlgItemControlStyle(int id) {
  MWnd* w = ptItemOfClass(id, kValue, 1);
  return w ? static_cast<MValueCtrl*>(w)->m_u32ControlStyle : 0;
}

// Uses GetDlgItem, not ptItemOfClass: with redraw set, a control of another class is still
// redrawn, though the result is 0 and no style is stored.
int MDialogTmplWnd::SetDlgItemControlStyle(int id, u32 style, bool redraw) {
  MWnd* w = GetDlgItem(id);
  if (!w) return 0;
  const bool isValue = w->m_u16ClassCode == MFW_CLASS_VALUE;
  if (isValue) static_cast<MValueCtrl*>(w)->m_u32ControlStyle = style;
  if (redraw) w->RedrawWindow();
  return isValue ? 1 : 0;
}

int MDialogTmplWnd::SetDlgItemUnit(int id, const u8* unit) {
  MWnd* w = ptItemOfClass(id, kValue, 1);
  if (!w) return 0;
  static_cast<MValueCtrl*>(w)->SetUnit(unit);
  return 1;
}

void MDialogTmplWnd::SetDlgItemMagicValue(int id, int value, const u8* text) {
  if (MWnd* w = ptItemOfClass(id, kValue, 1)) static_cast<MValueCtrl*>(w)->SetMagicValue(value, text);
}

int MDialogTmplWnd::GetDlgItemScrollIncrement(int id) {
  MWnd* w = ptItemOfClass(id, kScrollbar, 1);
  return w ? static_cast<MScrollbar*>(w)->m_i32LineStep : -1;
}

// Returns 1 on success, not the previous step in the way SetDlgItemAutoRepeat does.
int MDialogTmplWnd::SetDlgItemScrollIncrement(int id, int step) {
  MWnd* w = ptItemOfClass(id, kScrollbar, 1);
  if (!w) return -1;
  static_cast<MScrollbar*>(w)->m_i32LineStep = step;
  return 1;
}

int MDialogTmplWnd::GetDlgItemFastScrollIncrement(int id) {
  MWnd* w = ptItemOfClass(id, kScrollbar, 1);
  return w ? static_cast<MScrollbar*>(w)->m_i32PageStep : -1;
}

int MDialogTmplWnd::SetDlgItemFastScrollIncrement(int id, int step) {
  MWnd* w = ptItemOfClass(id, kScrollbar, 1);
  if (!w) return -1;
  static_cast<MScrollbar*>(w)->m_i32PageStep = step;
  return 1;
}

// ---- lists and the lists of combo boxes ---------------------------------------------
MListCtrl* MDialogTmplWnd::ptListOf(int id) {
  // Turns an id into the list to work on, so that the members built on it need not know whether
  // they got a list control or a combo box.
  MWnd* w = ptItemOfClass(id, kListLike, 2);
  if (!w) return nullptr;
  // The address of a member: the combo box owns this list, and the pointer is good just as long as
  // the combo box.
  if (w->m_u16ClassCode == MFW_CLASS_COMBO) return &static_cast<MComboBox*>(w)->m_List;
  return static_cast<MListCtrl*>(w);
}

int MDialogTmplWnd::GetDlgItemNumberOfItems(int id) {
  MListCtrl* l = ptListOf(id);
  return l ? l->m_i32Items : -1;
}

int MDialogTmplWnd::SetDlgItemNumberOfItems(int id, int n) {
  MListCtrl* l = ptListOf(id);
  if (!l) return -1;
  const int prev = l->m_i32Items;
  l->m_i32Items = n;
  // Comes after the assignment so that the scroll bar is worked out from the new count.
  l->RecalculateScrollBar();
  return prev;
}

int MDialogTmplWnd::GetDlgItemNumberOfColumns(int id) {
  MListCtrl* l = ptListOf(id);
  return l ? l->m_i32Columns : -1;
}

// Keeps the count within 1..MLIST_MAX_COLUMNS: 0 becomes 1, and a number above the maximum becomes
// the maximum. The result is the previous count, so it does not tell the caller that the number
// was changed.
int MDialogTmplWnd::SetDlgItemNumberOfColumns(int id, int n) {
  MListCtrl* l = ptListOf(id);
  if (!l) return -1;
  const int prev = l->m_i32Columns;
  // The width tables hold MLIST_MAX_COLUMNS columns; a list has at least one.
  l->m_i32Columns = std::max(1, std::min<int>(n, MLIST_MAX_COLUMNS));
  l->CalculateColumnWidth();
  return prev;
}

int MDialogTmplWnd::GetDlgItemColumnWidth(int id, int column) {
  MListCtrl* l = ptListOf(id);
  return l ? l->GetColumnWidth(column) : -1;
}

// Three results: -1 without a list, 0 when SetColumnWidth reports false, 1 when it reports true.
int MDialogTmplWnd::SetDlgItemColumnWidth(int id, int column, int width) {
  MListCtrl* l = ptListOf(id);
  return l ? (l->SetColumnWidth(column, width) ? 1 : 0) : -1;
}

int MDialogTmplWnd::GetDlgItemSelectedItem(int id) {
  MListCtrl* l = ptListOf(id);
  return l ? l->GetSelectedItem() : -1;
}

// Repeats SelectItem's answer as 1 or 0, where 0 also stands for no list. The redraw does not
// depend on that answer.
int MDialogTmplWnd::DlgItemSelectItem(int id, int item, bool redraw) {
  MListCtrl* l = ptListOf(id);
  if (!l) return 0;
  const bool result = l->SelectItem(item);
  // Looks the id up again because l may be the list inside a combo box, while the outer control is
  // what gets redrawn. ptListOf found a control under this id, so the result is used without a
  // test.
  if (redraw) GetDlgItem(id)->RedrawWindow();  // the list control or the combo box
  return result ? 1 : 0;
}

int MDialogTmplWnd::DlgItemScrollToListItem(int id, int item, bool select, bool redraw) {
  MListCtrl* l = ptListOf(id);
  if (!l) return 0;
  l->ScrollToListItem(item, select, redraw);
  return 1;
}

// The distance from one row to the next, gap included: a row height of 16 with a gap of 2 gives
// 18.
int MDialogTmplWnd::GetDlgItemRowHeight(int id) {
  MListCtrl* l = ptListOf(id);
  return l ? l->m_i32RowHeight + l->m_i32RowGap : -1;
}

int MDialogTmplWnd::DlgItemSetRowHeight(int id, int height) {
  MListCtrl* l = ptListOf(id);
  if (!l) return 0;
  l->SetRowHeight(height);
  return 1;
}

int MDialogTmplWnd::GetDlgItemHeaderStatus(int id) {
  MListCtrl* l = ptListOf(id);
  return l && l->m_bHeaderShown ? 1 : 0;
}

int MDialogTmplWnd::SetDlgItemHeaderStatus(int id, bool show) {
  MListCtrl* l = ptListOf(id);
  return l && l->SetHeaderStatus(show) ? 1 : 0;
}

// Without a list GetGridLines is not called and the two output flags stay untouched, so check the
// result before reading them.
int MDialogTmplWnd::GetDlgItemGridLines(int id, bool* horizontal, bool* vertical) {
  MListCtrl* l = ptListOf(id);
  return l && l->GetGridLines(horizontal, vertical) ? 1 : 0;
}

int MDialogTmplWnd::SetDlgItemGridLines(int id, bool horizontal, bool vertical) {
  MListCtrl* l = ptListOf(id);
  if (!l) return 0;
  l->SetGridLines(horizontal, vertical);
  return 1;
}

// Takes list controls alone: a combo box gives -1 although ptListOf would reach its list. The
// members from here to SetDlgItemOwnerInvert share this limit.
int MDialogTmplWnd::GetDlgItemScrollPos(int id) {
  MWnd* w = ptItemOfClass(id, kList, 1);
  return w ? static_cast<MListCtrl*>(w)->m_i32TopIndex : -1;
}

int MDialogTmplWnd::GetDlgItemItemsPerPage(int id) {
  MWnd* w = ptItemOfClass(id, kList, 1);
  return w ? static_cast<MListCtrl*>(w)->GetItemsPerPage() : -1;
}

int MDialogTmplWnd::SetDlgItemGridColor(int id, u8 colour) {
  MWnd* w = ptItemOfClass(id, kList, 1);
  if (!w) return 0;
  static_cast<MListCtrl*>(w)->m_u8GridColor = colour;
  return 1;
}

int MDialogTmplWnd::SetDlgItemClearCellBkgnd(int id, bool on) {
  MWnd* w = ptItemOfClass(id, kList, 1);
  if (!w) return 0;
  static_cast<MListCtrl*>(w)->m_bClearCells = on ? 1 : 0;
  return 1;
}

int MDialogTmplWnd::SetDlgItemOwnerInvert(int id, bool on) {
  MWnd* w = ptItemOfClass(id, kList, 1);
  if (!w) return 0;
  static_cast<MListCtrl*>(w)->m_bOwnerInvert = on ? 1 : 0;
  return 1;
}

int MDialogTmplWnd::GetDlgItemListHeight(int id) {
  MWnd* w = ptItemOfClass(id, kCombo, 1);
  return w ? static_cast<MComboBox*>(w)->m_i32ListHeightLimit : -1;
}

// Sets the field and returns its previous value; nothing is called on the combo box, so no redraw
// comes from here.
int MDialogTmplWnd::SetDlgItemListHeight(int id, int height) {
  MWnd* w = ptItemOfClass(id, kCombo, 1);
  if (!w) return -1;
  MComboBox* combo = static_cast<MComboBox*>(w);
  const int prev = combo->m_i32ListHeightLimit;
  combo->m_i32ListHeightLimit = height;
  return prev;
}

int MDialogTmplWnd::GetDlgItemListDown(int id) {
  MWnd* w = ptItemOfClass(id, kCombo, 1);
  return w && static_cast<MComboBox*>(w)->IsListShown() ? 1 : 0;
}

int MDialogTmplWnd::DlgItemRedrawText(int id) {
  MWnd* w = ptItemOfClass(id, kCombo, 1);
  return w && static_cast<MComboBox*>(w)->RedrawText(false) ? 1 : 0;
}

// ---- text controls --------------------------------------------------------------------
int MDialogTmplWnd::DlgItemMakeEditable(int id, bool editable) {
  // Static and edit texts are both cast to MTextCtrl, so both class codes must belong to objects
  // of that type.
  MWnd* w = ptItemOfClass(id, kText, 2);
  if (!w) return 0;
  static_cast<MTextCtrl*>(w)->MakeEditable(editable);
  return 1;
}

int MDialogTmplWnd::SetDlgItemTriggerMode(int id, bool on) {
  MWnd* w = ptItemOfClass(id, kText, 2);
  if (!w) return 0;
  static_cast<MTextCtrl*>(w)->SetTriggerMode(on);
  return 1;
}
