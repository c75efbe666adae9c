/*
 * Lets the user pick one of three colour modes for a group and hands the result back in a single
 * byte. bChoose is the way in: it copies the caller's byte into a dialog on the stack, runs it
 * modally and writes the byte back only after OK. In between, the opening sets the boxes from that
 * byte, and touching a box changes the dialog's own copy.
 */
#include "SelectGroupColorMode.h"

#include <cstdio>

#include "MSystemMgr.h"
#include "MdimoraAppData.h"

namespace {
enum { ID_TITLE = 1371, ID_RGB = 1369, ID_TC = 1370, ID_XY = 1386, WINDOW_COLOUR = 146 };
struct tagMODEBOX {
  u16 u16Id;
  u8 u8Mode;
  u8 u8Cap;
};
const tagMODEBOX kBoxes[3] = {{ID_RGB, COLORMODE_RGBWAF, COLORCAP_RGBWAF},
                              {ID_TC, COLORMODE_TC, COLORCAP_TC},
                              {ID_XY, COLORMODE_XY, COLORCAP_XY}};
}  // namespace

SelectGroupColorMode::SelectGroupColorMode() = default;
SelectGroupColorMode::~SelectGroupColorMode() = default;

const tagPAGECTRL* SelectGroupColorMode::ptUsedControls(int* count) const {
  static const tagPAGECTRL kCtrls[] = {{ID_TITLE, MFW_CLASS_STATICTEXT}, {ID_RGB, MFW_CLASS_CHECKBOX},
                                       {ID_TC, MFW_CLASS_CHECKBOX},      {ID_XY, MFW_CLASS_CHECKBOX},
                                       {100, MFW_CLASS_BUTTON},          {101, MFW_CLASS_BUTTON}};
  *count = 6;
  return kCtrls;
}

bool SelectGroupColorMode::bChoose(MWnd* owner, u8 group, u8 scene, u8& colorMode) {
  SelectGroupColorMode dlg;
  dlg.m_u8Group = group;
  dlg.m_u8Scene = scene;
  dlg.m_u8ColorMode = colorMode;
  if (dlg.CreateModal(owner, TEMPLATE_ID, MDLG_CENTER, nullptr) != MDLG_OK || dlg.m_u8ColorMode == colorMode)
    return false;
  colorMode = dlg.m_u8ColorMode;
  return true;
}

bool SelectGroupColorMode::OnInitDialog() {
  const bool ok = MPageDlg::OnInitDialog();
  SetWindowBackgroundColor(WINDOW_COLOUR, false);
  MdimoraAppData* data = ptGetAppData();
  char t[128];
  // The name is cut at 100 characters, so number and name fit in t. A group of 16 or more gets its
  // number but no name.
  snprintf(t, sizeof t, "G%d: %.100s", m_u8Group + (data ? data->m_u32NumberingFromOne : 0),
           data && m_u8Group < 16 ? data->m_au8GroupName[m_u8Group] : "");
  SetDlgItemText(ID_TITLE, reinterpret_cast<const u8*>(t), false);
  for (const tagMODEBOX& b : kBoxes) {
    SetDlgItemCheck(b.u16Id, (m_u8ColorMode & b.u8Mode) != 0, false);
    // A box can be used only if its capability bit is set in the same byte that holds the mode.
    EnableDlgItem(b.u16Id, (m_u8ColorMode & b.u8Cap) != 0, false);
  }
  return ok;
}

bool SelectGroupColorMode::OnCloseDialog(int) { return true; }

i64 SelectGroupColorMode::i64OnPageNotify(u16 code, i64 lParam) {
  MWnd* sender = reinterpret_cast<MWnd*>(lParam);
  if (code == NN_CHECKCHANGED && MfwIsWindowAlive(sender)) {
    for (const tagMODEBOX& b : kBoxes) {
      if (b.u16Id != sender->m_u16Id) continue;
      // One mode at a time; the touched box stays checked.
      for (const tagMODEBOX& o : kBoxes) SetDlgItemCheck(o.u16Id, o.u16Id == b.u16Id, true);
      // The low four bits stay as they were. The high four are cleared first, or bits set there
      // earlier would stay beside the new mode.
      m_u8ColorMode = static_cast<u8>((m_u8ColorMode & 0x0F) | b.u8Mode);
    }
  }
  return MPageDlg::i64OnPageNotify(code, lParam);
}
