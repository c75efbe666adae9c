// The combined-lamp addressing page of the main window (layout 74): the lamp
// shown and its three channels, lit while they are chosen, with save and
// back to the group assignment.
#include <cstdio>

#include "HomeLayouts.h"
#include "MdimoraAppData.h"
#include "MdimoraWnd.h"

using namespace homelayout;

namespace {
const u32 kRecallMax = 5, kRecallMin = 6;

// The lamp's channels and name: normal, and while the lamp is edited.
const int kAddressFont = 7;

void vTextColours(MdimoraWnd& w, int id, bool learn, bool redraw) {
  if (learn)
    w.SetControlTextColor(id, 146, 255, 146, redraw);
  else
    w.SetControlTextColor(id, 255, 109, 146, redraw);
}

void vLampCommand(MCombinedLamp& lamp, MdimoraAppData& d, u32 cmd) {
  lamp.vSendCmdRgbToCurrentCombinedLamp(d, static_cast<u16>(cmd), static_cast<u16>(cmd),
                                        static_cast<u16>(cmd), 0, 0, 0);
}
}  // namespace

void MdimoraWnd::vComposeCombinedLampAddrPage(MdimoraAppData* d) {
  if (!d) return;
  MSkin& s = m_tHomeSkin;
  s.LoadSkinBackgroundBitmap(MfwText("IDB_COMBINED_LAMP_BGND.png"), 1);
  s.m_Overlay.LoadFromFile(MfwText("IDB_COMBINED_LAMP_A.png"), 1);
  s.m_PressedOverlay.LoadFromFile(MfwText("IDB_COMBINED_LAMP_B.png"), 1);
  for (const tagHOMEKEY& k : kCombinedLampKeys)
    s.AddControl(k.iId, k.u32Style, k.x, k.y, k.w, k.h, MfwText(""), 0, k.iDelay);
  // The address keys are narrow: their texts ("A63", "n.a.") keep a margin
  // to the frame in a smaller font.
  for (int ch = 0; ch < 3; ch++) SetControlFont(ID_CL_TEXT_FIRST + ch, kAddressFont, false);
  // The save key shows its face from the page's images (at rest and lit):
  // the footer's save picture, drawn to fit the flat key, would leave most of
  // it bare. The back key's picture is made for it. Both images cover the
  // key's rectangle with its right and bottom edge pixels, drawn unscaled, so
  // none of the key's white fill shows.
  const tagHOMEKEY& save = kCombinedLampSave;
  MRect face{save.x, save.y, save.x + save.w + 1, save.y + save.h + 1};
  s.AddBitmapControl(save.iId, save.u32Style, save.x, save.y, save.w, save.h, &s.m_Overlay,
                     &s.m_PressedOverlay, &face, save.iDelay);
  const tagHOMEKEY& back = kCombinedLampBack;
  s.AddControl(back.iId, back.u32Style, back.x, back.y, back.w, back.h, MfwText(""), BMP_CL_BACK,
               back.iDelay);
  MRect whole{0, 0, back.w + 1, back.h + 1};
  SetControlBitmap(back.iId, BMP_CL_BACK, &whole, false);
  m_tCombinedLamp.m_u8CombinedLamp = 0;
  m_tCombinedLamp.m_u8CombinedLampLearn = 0;
  vLampCommand(m_tCombinedLamp, *d, kRecallMax);
  vRefreshTextsCombinedLampPage(d);
}

void MdimoraWnd::vRefreshTextsCombinedLampPage(MdimoraAppData* d) {
  if (!d) return;
  const u32 offset = d->m_u32NumberingFromOne == 1 ? 1 : 0;
  const bool learn = m_tCombinedLamp.m_u8CombinedLampLearn != 0;
  const bool redraw = IsWindowVisible();
  char text[16];
  vGenerateLampTextCombinedLampPage(m_tCombinedLamp.m_u8CombinedLamp, offset, text, sizeof text);
  SetControlText(ID_CL_NAME, MfwText(text), false);
  vTextColours(*this, ID_CL_NAME, learn, redraw);
  for (int ch = 0; ch < 3; ch++) {
    vGenerateSubaddressTextCombinedLampPage(
        MCombinedLamp::u8Channel(*d, m_tCombinedLamp.m_u8CombinedLamp, ch), offset, text, sizeof text);
    SetControlText(ID_CL_TEXT_FIRST + ch, MfwText(text), false);
    vTextColours(*this, ID_CL_TEXT_FIRST + ch, learn, redraw);
  }
}

void MdimoraWnd::vExecuteKeyPressOverPageCombinedLampAddressing(MdimoraAppData* d, int id, short code) {
  if (!d || code == -1) return;
  MCombinedLamp& lamp = m_tCombinedLamp;
  if (id == ID_CL_PREV_LAMP || id == ID_CL_NEXT_LAMP) {
    vLampCommand(lamp, *d, kRecallMin);
    lamp.vExitLearnModeCombinedLamp(*d, 0);
    lamp.m_u8CombinedLamp = static_cast<u8>((lamp.m_u8CombinedLamp + (id == ID_CL_NEXT_LAMP ? 1 : 3)) % 4);
    vLampCommand(lamp, *d, kRecallMax);
  } else if (id >= ID_CL_PREV_FIRST && id < ID_CL_TEXT_FIRST + 3) {
    lamp.vEnterLearnModeCombinedLamp(*d);
    const int ch = (id - ID_CL_PREV_FIRST) % 3;
    if (id < ID_CL_NEXT_FIRST)
      lamp.vPrevSubaddressCombinedLamp(*d, ch);
    else if (id < ID_CL_TEXT_FIRST)
      lamp.vNextSubaddressCombinedLamp(*d, ch);
    else
      lamp.vChangeSubaddressTypeCombinedLamp(*d, ch);
  } else if (id == ID_CL_SAVE) {
    lamp.vExitLearnModeCombinedLamp(*d, 1);
  } else if (id == ID_CL_BACK) {
    lamp.vExitLearnModeCombinedLamp(*d, 0);
    m_u32CurLayout = LAYOUT_ADDRESSING;
    vSetPageContent(m_u32CurLayout, true);
    return;
  }
  vRefreshTextsCombinedLampPage(d);
}
