// Control access by id: every member finds the control the same way (the
// last template entry with the id wins), checks its class where the
// operation belongs to one kind of control, and returns the member's failure
// value (0, -1 or null) for a missing template, an unknown id, a control that
// was not built and a control of another class alike.
#include <cstring>

#include "MDialogTmplWnd.h"

MWnd* MDialogTmplWnd::GetDlgItem(int id) {
  if (!m_pDlgRsc || id < 0 || id > 0xFFFF) return nullptr;
  MWnd* found = nullptr;
  for (i64 i = 0; i < m_pDlgRsc->i64NoOfControls && i < MFW_MAX_DLG_CONTROLS; ++i)
    if (m_pDlgRsc->atEntries[i].u16Id == static_cast<u16>(id)) found = m_pDlgRsc->atEntries[i].pWnd;
  return found;
}

MWnd* MDialogTmplWnd::ptItemOfClass(int id, const u16* classes, int n) {
  MWnd* w = GetDlgItem(id);
  if (!w) return nullptr;
  for (int i = 0; i < n; ++i)
    if (w->m_u16ClassCode == classes[i]) return w;
  return nullptr;
}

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

int MDialogTmplWnd::SetDlgItemText(int id, const u8* text, bool redraw) {
  MWnd* w = GetDlgItem(id);
  if (!w) return 0;
  // Compared as the window would store it.
  u8 now[MWND_TEXT_SIZE];
  MWnd::vCopyWindowText(now, text);
  const bool differs = std::strcmp(reinterpret_cast<const char*>(now), reinterpret_cast<const char*>(w->m_au8Text)) != 0;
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

int MDialogTmplWnd::EnableDlgItem(int id, bool enable, bool redraw) {
  MWnd* w = GetDlgItem(id);
  if (!w) return 0;
  const bool was = w->IsWindowEnabled();
  w->EnableWindow(enable, false);
  if (redraw && was != enable) w->RedrawWindow();
  return 1;
}
