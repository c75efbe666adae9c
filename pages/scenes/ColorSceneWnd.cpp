/*
 * Lets the user give sixteen lighting scenes a colour, for one group or for all groups. The values
 * live in the application's scene table, where slot 0 holds the entry for all groups and slot 1 +
 * g that of group g. A tap on a scene key remembers its values and shows them on the lamps; edits
 * from the canvas and the header keys then go straight into the table. A second tap on the same
 * key programs the gear, while a tap on another key or leaving the page puts the remembered values
 * back. The sheet around the page handles the footer keys and shares the selected scene with it.
 */
#include "ColorSceneWnd.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "GroupSelect.h"
#include "MApplication.h"
#include "MDC.h"
#include "MSystemMgr.h"
#include "MTextLayout.h"
#include "MWndList.h"
#include "MdimoraAppData.h"
#include "RgbTargets.h"
#include "RgbWafDlg.h"

// The scene being edited, 0-15, or -1 for none. It lies outside the page because the sheet also
// clears it on the back key; the page's OnCreate starts it afresh.
i32 cur_selected_Scene = -1;

namespace {
enum { BACKGROUND = 146, BORDER = 219, WHITE = 255, BLACK = 0 };
enum { BMP_LOAD_SMALL = 5353, BMP_TRASH_SMALL = 5358, BMP_PLUS = 5370 };
enum { STR_SELECT_GROUP = 5289, STR_RESET = 5290, STR_MORE = 5301, STR_ALL = 5303, STR_GROUP = 5304 };
enum {
  SCENE_W = 84,
  SCENE_H = 78,
  SCENE_STEP = 96,
  SCENE_X = 20,
  ROW0_Y = 50,
  ROW1_Y = 316,
  REPEAT_MS = 1000
};
enum { ALIGN_LEFT_VCENTER = 72, ALIGN_RIGHT = 32, ALIGN_CENTER = 16, TOP_LEFT = 9, TOP_CENTRE = 17 };
enum { STYLE_SHOWN = MWS_VISIBLE | MWS_ENABLED, STYLE_LABEL = MWS_VISIBLE | MWS_NOBORDER };
// Marks "nothing remembered" or "nothing chosen". A 24-bit colour cannot reach this value, whereas
// kNoColor is a regular content of an entry.
const u32 kAllOnes = 0xFFFFFFFF;
// An RGB or WAF word that is not set, 255 in each of its three bytes. It doubles as the mask that
// cuts the level byte off an LWAF word.
const u32 kNoColor = 0xFFFFFF;
// The key face for a colour that is not set or that the canvas does not contain.
const u32 kNoDisplayColor = 0x9191AA;
const u8 kStriped[] = "IDB_SCENE_STRIPPED.png";
const u8 kCardText[] = "TEST";

ColorSceneWnd::BACKTOEDITOR s_pfnBack = nullptr;

const u8* U(const char* s) { return reinterpret_cast<const u8*>(s); }
const u8* pu8String(int id, const char* fallback) {
  MApplication* app = theSystem.GetApp();
  const u8* s = app ? app->LoadStringResource(id) : nullptr;
  return s ? s : U(fallback);
}
}  // namespace

u8 ColorScene_find_next_address_with_DT8_RGB_device(u8 group, u16 mask) {
  return u8NextRgbTarget(group, mask);
}
u8 ColorScene_find_prev_address_with_DT8_RGB_device(u8 group, u16 mask) {
  return u8PrevRgbTarget(group, mask);
}

// ---- MMyButton -------------------------------------------------------------

MMyButton::MMyButton() = default;
MMyButton::~MMyButton() = default;

// Cuts the text to CORNER_TEXT characters, so the target needs one byte more. A null text becomes
// an empty one, and OnDraw skips an empty corner.
void MMyButton::vSet(char* to, const char* text, bool redraw) {
  std::snprintf(to, CORNER_TEXT + 1, "%s", text ? text : "");
  if (redraw) RedrawWindow();
}
void MMyButton::SetMMyButtonBottomRightText(const char* t, bool redraw) { vSet(m_szBottomRight, t, redraw); }
void MMyButton::SetMMyButtonTopRightText(const char* t, bool redraw) { vSet(m_szTopRight, t, redraw); }
void MMyButton::SetMMyButtonTopLeftText(const char* t, bool redraw) { vSet(m_szTopLeft, t, redraw); }

// The base class draws the key first and the corner texts go over it; in the other order the face
// would cover them.
bool MMyButton::OnDraw(MDC* dc) {
  MButton::OnDraw(dc);
  if (!dc) return true;
  const i32 oldFont = dc->m_iFontId;
  // Font ids above 4 are lowered by 4 for the corners: 8 becomes 4, while 4 stays 4.
  dc->SetFont(m_i32FontId > 4 ? m_i32FontId - 4 : m_i32FontId);
  const MRect& w = m_rcWindow;
  const u32 transparent = MFW_TF_TRANSPARENT;
  const u8 colour = m_u8TextColor;
  if (m_szTopLeft[0]) {
    MRect r{w.left + 3, w.top + 2, w.right, w.bottom};
    dc->TextOut(&r, reinterpret_cast<u8*>(m_szTopLeft), TOP_LEFT | transparent, colour);
  }
  if (m_szTopRight[0]) {
    MRect r{w.left + 48, w.top + 2, w.right, w.bottom};
    dc->TextOut(&r, reinterpret_cast<u8*>(m_szTopRight), TOP_CENTRE | transparent, colour);
  }
  if (m_szBottomRight[0]) {
    // The text starts four fifths down the key: a height of 78 puts it 62 pixels below the top.
    MRect r{w.left + 48, w.top + (w.bottom - w.top) * 4 / 5, w.right, w.bottom};
    dc->TextOut(&r, reinterpret_cast<u8*>(m_szBottomRight), TOP_CENTRE | transparent, colour);
  }
  dc->SetFont(oldFont);
  return true;
}

// ---- ColorSceneDlg ---------------------------------------------------------

ColorSceneDlg::ColorSceneDlg() { m_u8BackgroundColor = BACKGROUND; }
ColorSceneDlg::~ColorSceneDlg() = default;

bool ColorSceneDlg::OnCreate() {
  MdimoraAppData* data = ptGetAppData();
  cur_ColorScene_addr = 255;
  cur_selected_Scene = -1;
  m_u32OrigRGB = m_u32OrigDisplayColor = m_u32OrigLWAF = kAllOnes;
  m_u8Blink = 0;

  // Changes the captions only: 1 gives S1 to S16, 0 gives S0 to S15. Ids and table indices count
  // from 0 either way.
  const int numbering = data ? data->m_u32NumberingFromOne : 0;
  for (int k = 0; k < 16; k++) {
    char t[8];
    std::snprintf(t, sizeof t, "S%d", k + numbering);
    MMyButton& b = m_atScene[k];
    // Eight keys to a row: k = 9 lands in column 1 of the lower row, at x = 20 + 96 = 116, y =
    // 316.
    b.Create(this, static_cast<u16>(SCENE_FIRST + k), SCENE_X + SCENE_STEP * (k % 8), k < 8 ? ROW0_Y : ROW1_Y,
             SCENE_W, SCENE_H, U(t), STYLE_SHOWN);
    b.SetMButtonBorderColor(BORDER, false);
    b.SetRoundButton(false, false);
    b.SetAutoRepeat(REPEAT_MS);
  }
  m_tCanvas.bCreateIn(this);
  m_tCanvas.m_u32Color = m_tCanvas.m_u32PixelColor = kAllOnes;

  m_tGroupLabel.Create(this, ID_GROUP_LABEL, 5, 15, 375, 26, U("Group:"), STYLE_LABEL);
  m_tGroupLabel.SetMButtonTextColor(BLACK, false);
  m_tGroupLabel.SetTextAlign(ALIGN_LEFT_VCENTER);
  m_tGroupLabel.SetMButtonTextFont(10, false);
  m_tGroupLabel.SetMButtonBackgroundColor(BACKGROUND, false);

  // 190 wide in every language: its caption lies beside its icon, and the
  // texts of no language fit beside it in 160. 30 high, as the reset and
  // more keys beside it: the captions' capitals and descenders keep a pixel
  // free inside the frames.
  m_tSelectGroup.Create(this, ID_SELECT_GROUP, 380, 13, 190, 30, pu8String(STR_SELECT_GROUP, "select group"),
                        STYLE_SHOWN);
  m_tSelectGroup.SetBitmap(BMP_LOAD_SMALL, 0, false);
  m_tSelectGroup.SetRoundButton(false, false);
  m_tSelectGroup.SetMButtonTextFont(8, false);
  m_tSelectGroup.SetTextAlign(ALIGN_RIGHT);

  m_tReset.Create(this, ID_RESET, 580, 13, 115, 30, pu8String(STR_RESET, "reset"), STYLE_SHOWN);
  m_tReset.SetBitmap(BMP_TRASH_SMALL, 0, false);
  // Font 8 for the row's three keys: "reset" and "more" leave a margin
  // beside their icons inside the frame in every language.
  m_tReset.SetMButtonTextFont(8, false);
  m_tReset.SetTextAlign(ALIGN_CENTER);
  m_tMore.Create(this, ID_MORE, 710, 13, 80, 30, pu8String(STR_MORE, "  more"), STYLE_SHOWN);
  m_tMore.SetBitmap(BMP_PLUS, 0, false);
  m_tMore.SetMButtonTextFont(8, false);
  m_tMore.SetTextAlign(ALIGN_RIGHT);
  // Both keys work on a selected scene, so they stay hidden until vSelect shows them.
  m_tReset.ShowWindow(false, false);
  m_tMore.ShowWindow(false, false);

  // The strip's number is a label (it takes no tap, so it is drawn as a
  // disabled key: its text half-way to the face); black gives it a dark grey
  // that reads on the white field.
  m_tStripNumber.Create(this, ID_STRIP, 685, 427, 30, 31, U("1"), STYLE_LABEL);
  m_tStripNumber.SetMButtonBackgroundColor(WHITE, false);
  m_tStripNumber.SetMButtonTextColor(BLACK, false);
  m_tStripNumber.SetMButtonBorderColor(WHITE, false);

  // A hand-over from the group scene editor: its group and scene, used once
  // and kept for the way back.
  if (data && data->m_u32PageHandOver != -1) {
    const u32 v = static_cast<u32>(data->m_u32PageHandOver);
    // The low byte is the group, the next one the scene: 0x0305 means group 5, scene 3. A group
    // out of range becomes 255 (all groups), a scene out of range -1 (none).
    const u8 g = static_cast<u8>(v & 0xFF), s = static_cast<u8>((v >> 8) & 0xFF);
    cur_ColorScene_addr = g < 16 ? g : 255;
    cur_selected_Scene = s < 16 ? s : -1;
    data->m_i32PageHandOverB = static_cast<i32>(v);
    data->m_u32PageHandOver = -1;
    // The scene arrives selected without a tap, so the values that vSelect would remember are
    // taken here; vStore compares with them and restore_Scene_Color writes them back.
    if (s < 16) {
      const tagScene& e = data->m_atScene[s];
      const int slot = iSlot();
      m_tCanvas.m_u32Color = m_u32OrigRGB = e.au32RGB[slot];
      m_tCanvas.m_u32PixelColor = m_u32OrigDisplayColor = e.au32DisplayColor[slot];
      // The level goes into the top byte above the three WAF bytes: level 80 with WAF 0x102030
      // gives 0x50102030.
      m_tCanvas.m_u32LWAF = m_u32OrigLWAF =
          static_cast<u32>(e.au8Level[slot]) << 24 | (e.au32WAF[slot] & kNoColor);
      // vBlink overwrites the key's caption, so the plain one is kept for the end of the edit.
      std::snprintf(m_szSelectedLabel, sizeof m_szSelectedLabel, "%s",
                    reinterpret_cast<const char*>(m_atScene[s].m_au8Text));
    }
  }
  if (data && cur_ColorScene_addr < 255) {
    // Only the edited group is lit fully.
    data->u32SendDALICommand(DALI_BUS_BOTH, DALI_RECALL_MIN_LEVEL, 0, ADDR_BROADCAST, 255,
                             DALI_FLAG_STANDARD);
    // This must follow the broadcast, which would otherwise pull the edited group down to its
    // minimum as well.
    data->u32SendDALICommand(DALI_BUS_BOTH, DALI_RECALL_MAX_LEVEL, 0, ADDR_GROUP, cur_ColorScene_addr,
                             DALI_FLAG_STANDARD);
    if (cur_selected_Scene >= 0) {
      const tagScene& e = data->m_atScene[cur_selected_Scene];
      data->i32SetRGBWAF(e.au32RGB[iSlot()], e.au32WAF[iSlot()], 2, cur_ColorScene_addr, true, 255);
    }
  }
  UpdateControls(cur_ColorScene_addr, -1, false);
  vGroupLabel(false);
  const bool ok = MWnd::OnCreate();
  if (cur_selected_Scene >= 0 && m_tCanvas.i32PlaceMarkerOnColor(m_tCanvas.m_u32Color, false))
    ColorScene_canvas_number_text_insert();
  return ok;
}

// The children are members of this object, so their windows are destroyed here but nothing is
// deleted.
bool ColorSceneDlg::OnDestroy() {
  for (MMyButton& b : m_atScene) b.DestroyWindow();
  for (MWnd* w : std::initializer_list<MWnd*>{&m_tCanvas, &m_tGroupLabel, &m_tStripNumber, &m_tSelectGroup,
                                              &m_tReset, &m_tMore})
    w->DestroyWindow();
  return MWnd::OnDestroy();
}

// The string resource for a group serves as the format, so a translation must keep exactly one %s
// for the group name. A long name is cut to fit the buffer.
void ColorSceneDlg::vGroupLabel(bool redraw) {
  MdimoraAppData* data = ptGetAppData();
  char t[160];
  if (data && cur_ColorScene_addr < 16)
    std::snprintf(t, sizeof t, reinterpret_cast<const char*>(pu8String(STR_GROUP, "Group:%s")),
                  data->m_au8GroupName[cur_ColorScene_addr]);
  else
    std::snprintf(t, sizeof t, "%s", reinterpret_cast<const char*>(pu8String(STR_ALL, "Group: All")));
  m_tGroupLabel.SetWindowText(U(t), redraw);
}

// Strips count from 0 in the canvas and from 1 on the label. Call this after a change of strip, as
// the label does not follow by itself.
void ColorSceneDlg::ColorScene_canvas_number_text_insert() {
  char t[8];
  std::snprintf(t, sizeof t, "%d", m_tCanvas.m_u8Strip + 1);
  m_tStripNumber.SetWindowText(U(t), true);
}

// Repaints one scene key, or all sixteen when scene is negative. A group above 15 stands for all
// groups and shows slot 0, or stripes where a group with colour gear deviates from it. skipCheck
// suppresses the stripes, so that a scene being edited shows its own colour.
void ColorSceneDlg::UpdateControls(u8 group, int scene, bool skipCheck) {
  MdimoraAppData* data = ptGetAppData();
  if (!data) return;
  const int from = scene < 0 ? 0 : scene, to = scene < 0 ? 15 : scene;
  const u16 rgbMask = data->u16GetGroupContainRgbDeviceMask();
  for (int s = from; s <= to && s < 16; s++) {
    const tagScene& e = data->m_atScene[s];
    MMyButton& b = m_atScene[s];
    if (group > 15 && !skipCheck) {
      bool differs = false;
      // Groups without colour gear do not count: a mask of 0x0005 compares slots 1 and 3 with slot
      // 0. The loop ends at the first difference.
      for (int k = 0; k < 16 && !differs; k++)
        differs =
            (rgbMask & (1u << k)) && (e.au32RGB[1 + k] != e.au32RGB[0] ||
                                      e.au8Level[1 + k] != e.au8Level[0] || e.au32WAF[1 + k] != e.au32WAF[0]);
      if (differs) {
        b.SetBitmap(kStriped, 5, 2, 1);
        b.SetMButtonBackgroundColor(BACKGROUND, false);
        b.SetMButtonTextColor(MDC::u8TextColorOn(BACKGROUND), false);
        b.RedrawWindow();
        continue;
      }
    }
    const int slot = group < 16 ? 1 + group : 0;
    // The key may still carry the striped image from an earlier pass.
    b.m_PassiveBitmap.LoadFromFile(nullptr, 0);
    b.m_PressedBitmap.LoadFromFile(nullptr, 0);
    const u32 shown = e.au32DisplayColor[slot];
    // The key's name in black or white, whichever reads on its colour.
    b.SetMButtonBackgroundColor(MDC::RGB2Color(shown), false);
    b.SetMButtonTextColor(MDC::u8TextColorOn(MDC::RGB2Color(shown)), false);
    char t[12] = "";
    // Levels are percentages; 255, a level not set, leaves the corner blank.
    if (e.au8Level[slot] <= 100) std::snprintf(t, sizeof t, "%d%%", e.au8Level[slot]);
    b.SetMMyButtonTopRightText(t, false);
    // The word is below 0xFFFFFF as soon as one of its three bytes differs from 255.
    b.SetMMyButtonTopLeftText((e.au32WAF[slot] & kNoColor) < kNoColor ? "WAF" : "", false);
    b.RedrawWindow();
  }
}

// Writes the remembered values back to the table and the gear, and does nothing without a selected
// scene or remembered values. It finds its slot through the current group and scene, so call it
// before either of them changes.
void ColorSceneDlg::restore_Scene_Color() {
  MdimoraAppData* data = ptGetAppData();
  if (!data || cur_selected_Scene < 0 || cur_selected_Scene > 15 || m_u32OrigRGB == kAllOnes) return;
  const int s = cur_selected_Scene, slot = iSlot();
  tagScene& e = data->m_atScene[s];
  e.au32RGB[slot] = m_u32OrigRGB;
  e.au8Level[slot] = static_cast<u8>(m_u32OrigLWAF >> 24);
  e.au32WAF[slot] = m_u32OrigLWAF & kNoColor;
  e.au32DisplayColor[slot] = m_u32OrigDisplayColor;
  // An entry whose colour was never set has nothing in the gear to put back.
  if (m_u32OrigRGB != kNoColor || (m_u32OrigLWAF & kNoColor) != kNoColor) vProgramEntry(s);
  // Ends the edit: a second call finds nothing remembered and returns at once.
  m_u32OrigRGB = m_u32OrigDisplayColor = kAllOnes;
  m_atScene[s].SetWindowText(U(m_szSelectedLabel), false);
  UpdateControls(cur_ColorScene_addr, s, false);
}

// Sends scene s from the group slots 1 + g, never from slot 0. For all groups the caller must
// therefore have copied slot 0 into them first, as vStore does. The callers have already checked
// the application data for null.
void ColorSceneDlg::vProgramEntry(int s) {
  MdimoraAppData* data = ptGetAppData();
  tagScene& e = data->m_atScene[s];
  // One group, or for all groups each group with colour gear on its own
  // entry: gear without colour keep their scene levels. A colour goes in with
  // a level (MASK only with the colour not set, which takes the gear out).
  const u16 targets = cur_ColorScene_addr < 16 ? static_cast<u16>(1u << cur_ColorScene_addr)
                                               : data->u16GetGroupContainRgbDeviceMask();
  for (int g = 0; g < 16; g++) {
    if (!(targets & (1u << g))) continue;
    const bool colour = e.au32RGB[1 + g] != kNoColor || (e.au32WAF[1 + g] & kNoColor) != kNoColor;
    // The adjusted level goes back into the table, so that the key shows the level that was sent.
    if (colour) e.au8Level[1 + g] = data->u8ColourSceneLevel(e.au8Level[1 + g], g);
    data->i32StoreRGBWAFScene(s, e.au32RGB[1 + g], e.au32WAF[1 + g], 2, g, false, e.au8Level[1 + g] == 255);
  }
  // The broadcast entry shows the level the colour gear took.
  if (cur_ColorScene_addr > 15 && e.au8Level[0] == 255)
    for (int g = 0; g < 16; g++)
      if (targets & (1u << g)) {
        e.au8Level[0] = e.au8Level[1 + g];
        break;
      }
}

void ColorSceneDlg::vClearCanvasChoice() {
  m_tCanvas.m_i32PenX = m_tCanvas.m_i32PenY = -1;
  m_tCanvas.m_u8PenDownStrip = m_tCanvas.m_u8Strip;
  m_tCanvas.RedrawWindow();
}

// The restore comes first because it needs the scene number that the next line clears.
void ColorSceneDlg::vDeselect() {
  restore_Scene_Color();
  cur_selected_Scene = -1;
  m_tCanvas.m_u32LWAF = kNoColor;
  m_tCanvas.m_u32Color = kNoColor;
  // Tells vSelect that no colour is waiting on the canvas.
  m_tCanvas.m_u32PixelColor = kAllOnes;
  vClearCanvasChoice();
}

void ColorSceneDlg::vHideResetAndMore() {
  m_tReset.ShowWindow(false, false);
  m_tMore.ShowWindow(false, false);
  MRect band{580, 15, 800, 41};
  if (MWndList* list = theSystem.GetWndList()) list->PostUpdateMessage(&band, this);
}

// Shows the scene on the lamps and remembers its values before any edit can touch the entry.
// vStore needs them to detect a change, restore_Scene_Color to undo it.
void ColorSceneDlg::vSelect(int k) {
  MdimoraAppData* data = ptGetAppData();
  if (!data) return;
  m_tReset.ShowWindow(true, true);
  m_tMore.ShowWindow(true, true);
  cur_selected_Scene = k;
  tagScene& e = data->m_atScene[k];
  const u8 g = cur_ColorScene_addr;
  if (g < 16) {
    data->i32SetRGBWAF(e.au32RGB[1 + g], e.au32WAF[1 + g], 2, g, true, 255);
    data->i32SetLightLevel(e.au8Level[1 + g], g, 255);
    m_u32OrigRGB = e.au32RGB[1 + g];
    m_u32OrigDisplayColor = e.au32DisplayColor[1 + g];
    m_u32OrigLWAF = static_cast<u32>(e.au8Level[1 + g]) << 24 | (e.au32WAF[1 + g] & kNoColor);
    m_tCanvas.m_u32LWAF = m_u32OrigLWAF;
  } else {
    data->i32SetRGBWAF(e.au32RGB[0], e.au32WAF[0], 255, 255, true, 255);
    data->i32SetLightLevel(e.au8Level[0], 255, 255);
    m_u32OrigRGB = e.au32RGB[0];
    m_u32OrigDisplayColor = e.au32DisplayColor[0];
    m_u32OrigLWAF = static_cast<u32>(e.au8Level[0]) << 24 | (e.au32WAF[0] & kNoColor);
    // A colour chosen on the canvas before the scene becomes its colour.
    if (m_tCanvas.m_u32PixelColor != kAllOnes) {
      // The old colour was remembered just above, so vStore sees a change and dropping the edit
      // still brings the old colour back.
      e.au32DisplayColor[0] = m_tCanvas.m_u32PixelColor;
      e.au32RGB[0] = m_tCanvas.m_u32Color;
    }
    m_tCanvas.m_u32LWAF = static_cast<u32>(e.au8Level[0]) << 24 | (e.au32WAF[0] & kNoColor);
  }
  std::snprintf(m_szSelectedLabel, sizeof m_szSelectedLabel, "%s",
                reinterpret_cast<const char*>(m_atScene[k].m_au8Text));
  UpdateControls(g, k, true);
  // A point the user picked beforehand keeps its place; otherwise the marker goes to the scene's
  // own colour.
  if (m_tCanvas.m_u32PixelColor == kAllOnes && m_tCanvas.i32PlaceMarkerOnColor(m_u32OrigRGB, true))
    ColorScene_canvas_number_text_insert();
}

// Ends an edit by programming the gear. Edits are already in the table, so comparing the entry
// with the remembered values tells whether anything changed. An unchanged scene of one group sends
// nothing; for all groups the values are written out even then, which brings deviating groups back
// into line with slot 0.
void ColorSceneDlg::vStore(int s) {
  MdimoraAppData* data = ptGetAppData();
  if (!data) return;
  tagScene& e = data->m_atScene[s];
  const u8 g = cur_ColorScene_addr;
  MWndColorCanvas& c = m_tCanvas;
  if (g < 16) {
    const u32 lwaf = static_cast<u32>(e.au8Level[1 + g]) << 24 | (e.au32WAF[1 + g] & kNoColor);
    const bool unchanged = e.au32RGB[1 + g] == m_u32OrigRGB && lwaf == m_u32OrigLWAF &&
                           e.au32DisplayColor[1 + g] == m_u32OrigDisplayColor;
    if (!unchanged) {
      e.au32RGB[1 + g] = c.m_u32Color;
      e.au32DisplayColor[1 + g] = c.m_u32PixelColor;
      e.au32WAF[1 + g] = c.m_u32LWAF & kNoColor;
      e.au8Level[1 + g] = static_cast<u8>(c.m_u32LWAF >> 24);
      vProgramEntry(s);
    }
  } else {
    const u32 lwaf = static_cast<u32>(e.au8Level[0]) << 24 | (e.au32WAF[0] & kNoColor);
    if (e.au32RGB[0] == m_u32OrigRGB && lwaf == m_u32OrigLWAF &&
        e.au32DisplayColor[0] == m_u32OrigDisplayColor) {
      // The loop below copies from the canvas, which need not hold the values of an untouched
      // scene, so they are loaded into it first.
      c.m_u32Color = e.au32RGB[0];
      c.m_u32PixelColor = e.au32DisplayColor[0];
      c.m_u32LWAF = lwaf;
    }
    const u16 rgbMask = data->u16GetGroupContainRgbDeviceMask();
    for (int slot = 0; slot < 17; slot++) {
      // Slot 0 is always written, a group's slot only if the group has colour gear: mask 0x0004
      // writes slots 0 and 3.
      if (slot > 0 && !(rgbMask & (1u << (slot - 1)))) continue;
      e.au32RGB[slot] = c.m_u32Color;
      e.au32DisplayColor[slot] = c.m_u32PixelColor;
      e.au32WAF[slot] = c.m_u32LWAF & kNoColor;
      e.au8Level[slot] = static_cast<u8>(c.m_u32LWAF >> 24);
    }
    vProgramEntry(s);
  }
  UpdateControls(g, s, false);
  // Replaces the blinking "Save" text with the plain caption.
  m_atScene[s].SetWindowText(U(m_szSelectedLabel), true);
  cur_selected_Scene = -1;
  c.m_u32Color = c.m_u32PixelColor = kAllOnes;
  vClearCanvasChoice();
}

// A tap on a key other than the selected one only drops the edit. With scene 3 selected, a tap on
// scene 5 restores 3 and leaves none selected; the next tap on 5 selects it.
void ColorSceneDlg::vSceneReleased(int k) {
  // Hidden in all three cases; vSelect shows the two keys again.
  vHideResetAndMore();
  if (cur_selected_Scene == k)
    vStore(k);
  else if (cur_selected_Scene >= 0)
    vDeselect();
  else
    vSelect(k);
}

void ColorSceneDlg::vSelectGroup() {
  u8 sel = cur_ColorScene_addr;
  if (GroupSelect::bChoose(this, GROUPSELECT_RGB_GROUP, &sel)) {
    // Must come before the group changes, or the remembered values would go into the new group's
    // slot.
    vDeselect();
    cur_ColorScene_addr = sel;
    UpdateControls(sel, -1, false);
    vGroupLabel(true);
    vClearCanvasChoice();
    m_tReset.ShowWindow(false, false);
    m_tMore.ShowWindow(false, false);
  }
  RedrawWindow();
  for (MMyButton& b : m_atScene) b.RedrawWindow();
}

// Marks the selected scene as not set, in the group's own slot or in all 17 slots for all groups.
// Nothing is sent here: the gear follows when a second tap on the scene key stores it.
void ColorSceneDlg::vReset() {
  MdimoraAppData* data = ptGetAppData();
  if (!data || cur_selected_Scene < 0) return;
  const int s = cur_selected_Scene;
  m_tCanvas.m_u32Color = kNoColor;
  m_tCanvas.m_u32PixelColor = kNoDisplayColor;
  // Level 255 and WAF not set in one word, matching what the loop writes into the entry.
  m_tCanvas.m_u32LWAF = kAllOnes;
  tagScene& e = data->m_atScene[s];
  for (int slot = 0; slot < 17; slot++) {
    if (cur_ColorScene_addr < 16 && slot != iSlot()) continue;
    e.au32RGB[slot] = kNoColor;
    e.au32DisplayColor[slot] = kNoDisplayColor;
    e.au32WAF[slot] = kNoColor;
    e.au8Level[slot] = 255;
  }
  UpdateControls(cur_ColorScene_addr, s, false);
}

// Edits colour, level and WAF as numbers in a dialog. The result goes into the entry and the
// canvas, and the gear is programmed later by vStore.
void ColorSceneDlg::vMore() {
  MdimoraAppData* data = ptGetAppData();
  if (!data || cur_selected_Scene < 0) return;
  const int s = cur_selected_Scene, slot = iSlot();
  tagScene& e = data->m_atScene[s];
  const u32 rgb = e.au32RGB[slot];
  const u32 lwaf = static_cast<u32>(e.au8Level[slot]) << 24 | (e.au32WAF[slot] & kNoColor);
  // vStore takes its values from the canvas, so the canvas is brought into line with the entry
  // first.
  m_tCanvas.m_u32Color = rgb;
  m_tCanvas.m_u32LWAF = lwaf;
  RgbWafDlg dlg;
  dlg.m_u8Scene = static_cast<u8>(s);
  dlg.m_u8Group = cur_ColorScene_addr;
  dlg.SetRgbLWafValues(rgb, lwaf);
  if (dlg.CreateModal(this, RgbWafDlg::TEMPLATE_ID, MDLG_CENTER, nullptr) == MDLG_OK) {
    const u8* v = dlg.m_au8Value;
    // Red 255, green 128 and blue 0 give 0xFF8000. In the next word, level 50 with the bytes 0, 16
    // and 255 gives 0x320010FF.
    const u32 nrgb = static_cast<u32>(v[RgbWafDlg::VAL_R]) << 16 |
                     static_cast<u32>(v[RgbWafDlg::VAL_G]) << 8 | v[RgbWafDlg::VAL_B];
    const u32 nlwaf = static_cast<u32>(v[RgbWafDlg::VAL_LEVEL]) << 24 |
                      static_cast<u32>(v[RgbWafDlg::VAL_W]) << 16 |
                      static_cast<u32>(v[RgbWafDlg::VAL_A]) << 8 | v[RgbWafDlg::VAL_F];
    if (nrgb != rgb || nlwaf != lwaf) {
      m_tCanvas.m_u32LWAF = nlwaf;
      m_tCanvas.m_u32Color = nrgb;
      // An entered colour need not occur on the canvas. If it does, the key takes the colour of
      // the pixel under the marker; if not, it takes the neutral face and the marker goes.
      if (m_tCanvas.i32PlaceMarkerOnColor(nrgb, false)) {
        m_tCanvas.m_u32PixelColor = m_tCanvas.u32GetPixelColorFromCoordinates(
            static_cast<short>(m_tCanvas.m_i32PenX), static_cast<short>(m_tCanvas.m_i32PenY));
      } else {
        m_tCanvas.m_u32PixelColor = kNoDisplayColor;
        m_tCanvas.vClearMarker(false);
      }
      e.au32DisplayColor[slot] = m_tCanvas.m_u32PixelColor;
      e.au32RGB[slot] = nrgb;
      e.au8Level[slot] = static_cast<u8>(nlwaf >> 24);
      e.au32WAF[slot] = nlwaf & kNoColor;
    }
  }
  UpdateControls(cur_ColorScene_addr, s, true);
  RedrawWindow();
  for (MMyButton& b : m_atScene) b.RedrawWindow();
}

// Carries a canvas choice into the selected entry at once, leaving level and WAF alone. Without a
// selected scene the choice stays on the canvas, where vSelect picks it up when all groups are
// edited.
void ColorSceneDlg::vCanvasChanged() {
  MdimoraAppData* data = ptGetAppData();
  if (!data || cur_selected_Scene < 0) return;
  tagScene& e = data->m_atScene[cur_selected_Scene];
  e.au32RGB[iSlot()] = m_tCanvas.m_u32Color;
  e.au32DisplayColor[iSlot()] = m_tCanvas.m_u32PixelColor;
  MMyButton& b = m_atScene[cur_selected_Scene];
  b.SetMButtonBackgroundColor(MDC::RGB2Color(m_tCanvas.m_u32PixelColor), false);
  b.SetMButtonTextColor(MDC::u8TextColorOn(MDC::RGB2Color(m_tCanvas.m_u32PixelColor)), true);
}

// A parent may carry the flag instead of the page, so the whole chain is searched.
bool ColorSceneDlg::bDimmed() const {
  for (const MWnd* w = this; w; w = w->m_pParent)
    if (w->m_bDimmed) return true;
  return false;
}

// Runs on the canvas's tick and alternates the selected key between its caption with and without
// "Save", the hint that another tap stores the scene. It pauses while the page or a parent is
// dimmed.
void ColorSceneDlg::vBlink() {
  if (cur_selected_Scene < 0 || bDimmed()) return;
  m_u8Blink ^= 1;
  char t[40];
  std::snprintf(t, sizeof t, m_u8Blink ? "   %s \nSave" : "   %s \n    ", m_szSelectedLabel);
  m_atScene[cur_selected_Scene].SetWindowText(U(t), true);
}

// Canvas messages and scene taps end here; the other clicks go on to the base class after they are
// handled.
i64 ColorSceneDlg::OnNotify(u16 code, i64 lParam) {
  MWnd* sender = reinterpret_cast<MWnd*>(lParam);
  // lParam may be read as a window only once it is known to be a live one.
  if (!MfwIsWindowAlive(sender)) return MWnd::OnNotify(code, lParam);
  const int id = sender->m_u16Id;
  if (sender == &m_tCanvas) {
    if (code == NN_PRESSED || code == NN_PENMOVED || code == NN_RELEASED) vCanvasChanged();
    if (code == NN_TICK) vBlink();
    return 0;
  }
  if (code == NN_CLICKED) {
    if (id >= SCENE_FIRST && id <= SCENE_LAST) {
      vSceneReleased(id - SCENE_FIRST);
      return 0;
    }
    if (id == ID_SELECT_GROUP) vSelectGroup();
    if (id == ID_RESET) vReset();
    if (id == ID_MORE) vMore();
  }
  return MWnd::OnNotify(code, lParam);
}

// ---- ColorSceneWnd ---------------------------------------------------------

ColorSceneWnd::ColorSceneWnd() : MOnePageSheet(kCardText, 0) {
  m_u32CardStyle = MPSCS_IMAGE;
  // The page's controls lie at screen positions: it fills the whole area.
  m_bCardsShown = 0;
  m_bButtonColumn = 0;
}
ColorSceneWnd::~ColorSceneWnd() = default;

void ColorSceneWnd::vSetBackHook(BACKTOEDITOR fn) { s_pfnBack = fn; }

bool ColorSceneWnd::OnCreate() {
  m_bCardsShown = 0;
  return MOnePageSheet::OnCreate();
}

// Hands back a page created on the heap, or null after destroying and deleting one whose window
// could not be created.
MWnd* ColorSceneWnd::ptCreatePage(const MRect& rect) {
  auto* page = new ColorSceneDlg;
  if (!page->Create(this, ColorSceneDlg::WINDOW_ID, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, nullptr, 11)) {
    page->DestroyWindow();
    delete page;
    return nullptr;
  }
  return page;
}

// The cast holds because ptCreatePage makes no other kind of page. OnNotify tests the result for
// null before using it.
ColorSceneDlg* ColorSceneWnd::ptPage() const { return static_cast<ColorSceneDlg*>(GetPageWnd()); }

bool ColorSceneWnd::bCreateEmbedded(MWnd* parent) {
  if (!Create(parent, SHEET_ID, 0, 0, 800, 405, kCardText, 11)) return false;
  SetActivePage(0, 0, true);
  return true;
}

// Footer keys arrive with their key code in lParam. Home and settings answer 1; every key but back
// also reaches the base class.
i64 ColorSceneWnd::OnNotify(u16 code, i64 lParam) {
  i64 answer = 0;
  ColorSceneDlg* page = ptPage();
  MdimoraAppData* data = ptGetAppData();
  if (code == NN_SKW_RELEASED && page) {
    switch (lParam) {
      case FOOTER_KEY_PREV_CARD:
      case FOOTER_KEY_NEXT_CARD: {
        MWndColorCanvas& c = page->m_tCanvas;
        // The three strips form a ring: back from 0 leads to 2, on from 2 leads to 0.
        if (lParam == FOOTER_KEY_PREV_CARD)
          c.m_u8Strip = c.m_u8Strip == 0 ? 2 : static_cast<u8>(c.m_u8Strip - 1);
        else
          c.m_u8Strip = c.m_u8Strip >= 2 ? 0 : static_cast<u8>(c.m_u8Strip + 1);
        c.RedrawWindow();
        page->ColorScene_canvas_number_text_insert();
        break;
      }
      case FOOTER_KEY_HOME:
      case FOOTER_KEY_SETTINGS:
        // Must precede the save, or colours that were only being tried out would be saved with the
        // table.
        page->restore_Scene_Color();
        if (data) data->bSaveAll();
        answer = 1;
        break;
      case KEY_BACK:
        page->restore_Scene_Color();
        cur_selected_Scene = -1;
        // A kept hand-over means the page was opened from the group scene editor. It is handed
        // back so that the editor can find its group and scene, and the copy is cleared so that it
        // serves once.
        if (data && data->m_i32PageHandOverB != -1) {
          data->m_u32PageHandOver = data->m_i32PageHandOverB;
          data->m_i32PageHandOverB = -1;
        }
        // The main window recomposes itself: this sheet is destroyed there.
        if (s_pfnBack) s_pfnBack();
        // After the hook neither this sheet nor its page may be touched, so the base class call
        // below is bypassed.
        return 0;
      default:
        break;
    }
  }
  MOnePageSheet::OnNotify(code, lParam);
  return answer;
}
