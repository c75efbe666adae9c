/*
 * Runs a modal dialog around a colour canvas that is both its input and its result: the caller's
 * colours go in through the canvas's members and come out there. The opening creates the canvas
 * window inside the dialog and OnDestroy takes it down again. The buttons turn the canvas through
 * its three strips, close the dialog, or go through vMore, which refines the colour in a second
 * dialog and then ends this one.
 */
#include "SingleColorSceneDlg.h"

#include <cstdio>

#include "MApplication.h"
#include "MSystemMgr.h"
#include "MdimoraAppData.h"
#include "RgbWafDlg.h"

namespace {
enum { ID_TITLE = 1297, STR_TITLE = 5302, STR_MORE = 5301, TITLE_FONT = 10 };
enum { BMP_GOBACK = 10106, BMP_PREV = 224, BMP_NEXT = 223, BMP_PLUS = 5370 };
const u32 kNoDisplayColor = 0x9191AA;
}  // namespace

SingleColorSceneDlg::SingleColorSceneDlg() = default;
SingleColorSceneDlg::~SingleColorSceneDlg() = default;

const tagPAGECTRL* SingleColorSceneDlg::ptUsedControls(int* count) const {
  static const tagPAGECTRL kCtrls[] = {{ID_TITLE, MFW_CLASS_STATICTEXT},
                                       {ID_BACK, MFW_CLASS_BUTTON},
                                       {ID_MORE, MFW_CLASS_BUTTON},
                                       {ID_STRIP_FORWARD, MFW_CLASS_BUTTON},
                                       {ID_STRIP_BACK, MFW_CLASS_BUTTON}};
  *count = 5;
  return kCtrls;
}

bool SingleColorSceneDlg::OnInitDialog() {
  const bool ok = MColourDlg::OnInitDialog();
  // Cleared at the opening, so only a pass through vMore in this run leaves it set.
  m_u8Reopen = 0;
  SetMDialogBorderWidth(1, false);
  MdimoraAppData* data = ptGetAppData();
  MApplication* app = theSystem.GetApp();
  const u8* fmt = app ? app->LoadStringResource(STR_TITLE) : nullptr;
  char title[160];
  snprintf(title, sizeof title, fmt ? reinterpret_cast<const char*>(fmt) : "G%d:%s",
           cur_ColorScene_addr + (data ? data->m_u32NumberingFromOne : 0),
           data && m_u8Group < 16 ? data->m_au8GroupName[m_u8Group] : "");
  SetDlgItemText(ID_TITLE, reinterpret_cast<const u8*>(title), false);
  SetDlgItemTextColor(ID_TITLE, 255, false);
  SetDlgItemFont(ID_TITLE, TITLE_FONT, false);
  SetDlgItemBitmap(ID_BACK, BMP_GOBACK, MDC_BMP_CENTRED, false);
  SetDlgItemBitmap(ID_STRIP_FORWARD, BMP_PREV, MDC_BMP_CENTRED, false);
  SetDlgItemBitmap(ID_STRIP_BACK, BMP_NEXT, MDC_BMP_CENTRED, false);
  SetDlgItemBitmap(ID_MORE, BMP_PLUS, MDC_BMP_CENTRED, false);
  const u8* more = app ? app->LoadStringResource(STR_MORE) : nullptr;
  if (more) SetDlgItemText(ID_MORE, more, false);
  // The caller's colours survive the canvas's creation.
  const u32 pixel = m_tCanvas.m_u32PixelColor, rgb = m_tCanvas.m_u32Color, lwaf = m_tCanvas.m_u32LWAF;
  m_tCanvas.bCreateIn(this);
  m_tCanvas.m_u32PixelColor = pixel, m_tCanvas.m_u32Color = rgb, m_tCanvas.m_u32LWAF = lwaf;
  // Uses the restored RGB value, so it has to come after the assignments above.
  m_tCanvas.i32PlaceMarkerOnColor(rgb, false);
  return ok;
}

bool SingleColorSceneDlg::OnDestroy() {
  // The canvas is not in the ptUsedControls table; its window was made by bCreateIn and is ended
  // here, before the base class's own teardown.
  m_tCanvas.DestroyWindow();
  return MColourDlg::OnDestroy();
}

void SingleColorSceneDlg::vMore() {
  RgbWafDlg dlg;
  dlg.m_u8Scene = m_u8Scene;
  dlg.m_u8Group = m_u8Group;
  dlg.SetRgbLWafValues(m_tCanvas.m_u32Color, m_tCanvas.m_u32LWAF);
  if (dlg.CreateModal(this, RgbWafDlg::TEMPLATE_ID, MDLG_CENTER, nullptr) == MDLG_OK) {
    const u8* v = dlg.m_au8Value;
    // Seven values are packed into two words: 255, 128, 0, 10, 20, 30, 100 give rgb 0xFF8000 and
    // lwaf 0x640A141E, with the last value in the top byte.
    const u32 rgb = static_cast<u32>(v[0]) << 16 | static_cast<u32>(v[1]) << 8 | v[2];
    const u32 lwaf =
        static_cast<u32>(v[6]) << 24 | static_cast<u32>(v[3]) << 16 | static_cast<u32>(v[4]) << 8 | v[5];
    if (rgb != m_tCanvas.m_u32Color || lwaf != m_tCanvas.m_u32LWAF) {
      m_tCanvas.m_u32LWAF = lwaf;
      m_tCanvas.m_u32Color = rgb;
      // The pixel colour is what the canvas shows at the marker, so it is read back only if the
      // marker found a place for the RGB value; otherwise the marker goes too.
      if (m_tCanvas.i32PlaceMarkerOnColor(rgb, false)) {
        m_tCanvas.m_u32PixelColor = m_tCanvas.u32GetPixelColorFromCoordinates(
            static_cast<short>(m_tCanvas.m_i32PenX), static_cast<short>(m_tCanvas.m_i32PenY));
      } else {
        m_tCanvas.m_u32PixelColor = kNoDisplayColor;
        m_tCanvas.vClearMarker(false);
      }
      m_tCanvas.RedrawWindow();
    }
  }
  // Set after OK and after a cancel alike, and before the dialog ends.
  m_u8Reopen = 1;
  EndDialog(ID_MORE);
}

i64 SingleColorSceneDlg::i64OnPageNotify(u16 code, i64 lParam) {
  MWnd* sender = reinterpret_cast<MWnd*>(lParam);
  if (code == NN_CLICKED && MfwIsWindowAlive(sender)) {
    switch (sender->m_u16Id) {
      case ID_STRIP_BACK:
        // Strips run from 0 to 2 and wrap: back from 0 gives 2, forward from 2 gives 0.
        m_tCanvas.m_u8Strip = m_tCanvas.m_u8Strip == 0 ? 2 : static_cast<u8>(m_tCanvas.m_u8Strip - 1);
        m_tCanvas.RedrawWindow();
        break;
      case ID_STRIP_FORWARD:
        m_tCanvas.m_u8Strip = m_tCanvas.m_u8Strip >= 2 ? 0 : static_cast<u8>(m_tCanvas.m_u8Strip + 1);
        m_tCanvas.RedrawWindow();
        break;
      case ID_BACK:
        EndDialog(ID_BACK);
        break;
      case ID_MORE:
        vMore();
        // vMore has already ended the dialog, so the click is not passed on to the base class.
        return 0;
      default:
        break;
    }
  }
  return MColourDlg::i64OnPageNotify(code, lParam);
}
