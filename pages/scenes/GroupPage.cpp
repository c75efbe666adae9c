/*
 * Keeps an editable copy of one scene and turns button releases, repeat ticks and text presses on
 * four group rows into changes of that copy, most of them sent live to the group at once. A caller
 * picks the scene with SetScene and then fills the copy with LoadScene; Save weighs the copy
 * against the stored record, programs the gear group by group and writes back what was carried.
 * Notifications enter at i64OnPageNotify, which acts directly or posts itself a private code for a
 * modal dialog, then refreshes the rows. The two "set" masks tell Save which values the user
 * chose.
 */
#include "GroupPage.h"

#include <cstdio>
#include <cstring>

#include "LDALI.h"
#include "LDevice.h"
#include "MApplication.h"
#include "MButton.h"
#include "MNumPad.h"
#include "MSystemMgr.h"
#include "MWndColorCanvas.h"
#include "MdimoraAppData.h"
#include "SelectGroupColorMode.h"
#include "SingleColorSceneDlg.h"
#include "XY.h"

namespace {
// Colours of the page and of its value fields, the repeat period given to the step buttons, and
// two font sizes.
enum { BACKGROUND = 146, VALUE_BACKGROUND = 219, REPEAT_MS = 200, TITLE_FONT = 10, VALUE_FONT = 8 };
enum {
  BMP_SAVE_SMALL = 5352,
  BMP_LOAD_SMALL = 5353,
  BMP_PREV_SMALL = 5356,
  BMP_NEXT_SMALL = 5357,
  BMP_JUMP = 5335,
  BMP_JUMP_WAF = 5366,
};
enum { STR_SCENE = 801, STR_CLEAR_COLOR = 5287, STR_CLEAR_TC = 5288 };
// Private notifications: the modal dialogs opened by a text's pen down run
// from the queue, after the pen has left the text.
enum : u16 { OPEN_LEVEL_PAD = 4100, OPEN_TC_PAD = 4101, OPEN_XY = 4102, OPEN_COLOR_MODE = 4103 };
// Stands for "none" in both the RGB and the WAF word. A group counts as without RGBWAF colour only
// when both words hold it, so either one alone differing makes a colour that Save stores.
const u32 kNoColor = 0xFFFFFF;
const u32 kNoDisplayColor = 0x9191AA;
const u32 kNoXy = 0xFFFFFFFF;
// The colour temperature a fresh panel's scenes hold for every group.
const u32 kFactoryTc = 6000;

// One pointer for every GroupPage, null until vSetColorScenePageHook is called, so it is tested
// before use.
GroupPage::COLORSCENEPAGE s_pfnColorScenePage = nullptr;

const u8* U(const char* s) { return reinterpret_cast<const u8*>(s); }

// The mode the editor shows and stores: RGBWAF before Tc before xy.
u8 u8Mode(u8 colorMode) {
  // The order of the tests is the priority: a byte with both the RGBWAF and the Tc bit set yields
  // RGBWAF alone. The result has one bit or none, so callers can compare it with == or switch on
  // it.
  if (colorMode & COLORMODE_RGBWAF) return COLORMODE_RGBWAF;
  if (colorMode & COLORMODE_TC) return COLORMODE_TC;
  if (colorMode & COLORMODE_XY) return COLORMODE_XY;
  return 0;
}
}  // namespace

// The working copy holds no stored scene yet; LoadScene must run before its values mean anything.
GroupPage::GroupPage() : m_u8Scene(0), m_u8FirstGroup(0), m_tWorkScene{}, m_u8RepeatDone(0) {
  m_u8BackgroundColor = BACKGROUND;
}
GroupPage::~GroupPage() = default;

void GroupPage::vSetColorScenePageHook(COLORSCENEPAGE fn) { s_pfnColorScenePage = fn; }

// Indexed by the group itself, unlike the level, RGB, WAF, display colour and xy arrays, where
// group g sits at 1 + g. The mask keeps the index within 0-15 for whatever group is passed.
u8& GroupPage::u8ColorMode(tagScene& scene, int group) { return scene.au8ColorMode[group & 15]; }

// Lists the controls the page works with. Each per-row control has its base id plus the row, so
// the level-down button of row 2 is 1056 + 2 = 1058; a new per-row control needs four free
// consecutive ids. The table is static because the caller keeps using the pointer after the
// return.
const tagPAGECTRL* GroupPage::ptUsedControls(int* count) const {
  static const tagPAGECTRL kCtrls[] = {
      {ID_TITLE, MFW_CLASS_STATICTEXT},
      {ID_LOAD, MFW_CLASS_BUTTON},
      {ID_SAVE, MFW_CLASS_BUTTON},
#define ROW(k)                                                                         \
  {ID_GROUP_NAME + k, MFW_CLASS_STATICTEXT}, {ID_SWATCH + k, MFW_CLASS_BUTTON},        \
      {ID_TC_DOWN + k, MFW_CLASS_BUTTON}, {ID_TC_VALUE + k, MFW_CLASS_STATICTEXT},     \
      {ID_TC_UP + k, MFW_CLASS_BUTTON}, {ID_XY_VALUE + k, MFW_CLASS_STATICTEXT},       \
      {ID_CLEAR + k, MFW_CLASS_BUTTON}, {ID_LEVEL_DOWN + k, MFW_CLASS_BUTTON},         \
      {ID_LEVEL_VALUE + k, MFW_CLASS_STATICTEXT}, {ID_LEVEL_UP + k, MFW_CLASS_BUTTON}, \
      {ID_MASK + k, MFW_CLASS_BUTTON}, {ID_OFF + k, MFW_CLASS_BUTTON}
      ROW(0),
      ROW(1),
      ROW(2),
      ROW(3),
#undef ROW
  };
  *count = static_cast<int>(sizeof kCtrls / sizeof kCtrls[0]);
  return kCtrls;
}

// Changes only the number. The working copy still holds the earlier scene until LoadScene is
// called, and until then SceneChanged compares it with the record of the new number.
u8 GroupPage::SetScene(u8 scene) {
  const u8 old = m_u8Scene;
  m_u8Scene = scene;
  return old;
}

// Steps by 3 and stops at 100: 50 gives 53, 98 gives 100. MASK (255) has no level to step from and
// goes to 100; the stray values 101-254 also end at 100.
u8 GroupPage::u8LevelUp(u8 level) {
  if (level < 100 || level == 255) return static_cast<u8>(level == 255 || level + 3 > 100 ? 100 : level + 3);
  return 100;
}

// Steps by 3 and stops at 0: 50 gives 47, 3 gives 0. MASK goes straight to 0, and 101-254 are
// first brought back to 100.
u8 GroupPage::u8LevelDown(u8 level) {
  if (level == 255) return 0;
  if (level > 100) return 100;
  return static_cast<u8>(level <= 3 ? 0 : level - 3);
}

u32 GroupPage::u32TcTick(u32 kelvin, bool up) {
  if (up) {
    const u32 k = kelvin + 50;
    return k > TC_MAX ? TC_MAX : k;
  }
  // Signed 64-bit arithmetic, so that a value below 50 goes negative and is raised to TC_MIN
  // instead of wrapping round to a huge number. From 1020 the result is 970, hence 1000; from
  // TC_MASK it is 65485, hence 20000.
  const i64 k = static_cast<i64>(kelvin) - 50;
  if (k < TC_MIN) return TC_MIN;
  return k > TC_MAX ? TC_MAX : static_cast<u32>(k);
}

// Steps by 1 K with the same upper limit, so TC_MASK becomes 20000 in either direction. At or
// below TC_MIN a step down leaves the value as it is.
u32 GroupPage::u32TcClick(u32 kelvin, bool up) {
  if (up) return kelvin + 1 > TC_MAX ? TC_MAX : kelvin + 1;
  if (kelvin <= TC_MIN) return kelvin;
  return kelvin - 1 > TC_MAX ? TC_MAX : kelvin - 1;
}

// Discards whatever was edited: the copy is overwritten and both "set" masks are emptied, since
// nothing in the new copy has been chosen by the user yet. With no data model or a scene above 15
// it returns early and leaves the copy and masks untouched.
void GroupPage::LoadScene() {
  MdimoraAppData* data = ptGetAppData();
  if (!data || m_u8Scene > 15) return;
  m_tWorkScene = data->m_atScene[m_u8Scene];
  m_u16LevelSet = m_u16ColourSet = 0;
  const tagScene& s = m_tWorkScene;
  const u16 used = data->u16GetGroupIsUsedMask();
  // The live preview of the scene: no record follows it, the installer sees
  // on the lights whether it arrived, and a save sends every value again.
  for (int g = 0; g < 16; g++) {
    if (!(used & (1u << g))) continue;
    // The raw mode byte is tested bit by bit here, not through u8Mode, so a group with several
    // mode bits gets each of those colours sent.
    const u8 mode = u8ColorMode(m_tWorkScene, g);
    if (mode & COLORMODE_RGBWAF)
      (void)data->i32SetRGBWAF(s.au32RGB[1 + g], s.au32WAF[1 + g], 2, g, true, 255);
    (void)data->i32SetLightLevel(s.au8Level[1 + g], g, 0);
    if (mode & COLORMODE_TC)
      (void)data->i32SetColorTemperature(static_cast<int>(s.au32Tc[g]), 255, 2, g, true);
    if (mode & COLORMODE_XY) (void)data->i32SetXYCoords(s.au32XY[1 + g], 2, g, 255);
  }
  // The scene may be loaded before the page has a window; the swatches are then painted later by
  // UpdateColorControls.
  if (MfwIsWindowAlive(this))
    for (int k = 0; k < ROWS; k++) vUpdateSwatch(k, true);
}

// Compares the whole record, so an edit undone by hand counts as no change. It compares with the
// record of m_u8Scene, so a save under another number does not by itself make the page unchanged.
bool GroupPage::SceneChanged() {
  MdimoraAppData* data = ptGetAppData();
  return data && m_u8Scene < 16 && m_tWorkScene != data->m_atScene[m_u8Scene];
}

// Looks only at the mode that u8Mode picks; values left over from another mode do not count. For
// Tc, 6000 K counts only when the group's bit in m_u16ColourSet is set, while 5000 K counts either
// way and TC_MASK never does.
bool GroupPage::bHoldsColour(const tagScene& s, int g) const {
  switch (u8Mode(s.au8ColorMode[g & 15])) {
    case COLORMODE_RGBWAF:
      return s.au32RGB[1 + g] != 0xFFFFFF || s.au32WAF[1 + g] != 0xFFFFFF;
    case COLORMODE_TC:
      return s.au32Tc[g] != TC_MASK && (s.au32Tc[g] != kFactoryTc || (m_u16ColourSet & (1u << g)));
    case COLORMODE_XY:
      return s.au32XY[1 + g] != 0xFFFFFFFF;
    default:
      return false;
  }
}

GroupPage::SaveResult GroupPage::Save(u8 n) {
  MdimoraAppData* data = ptGetAppData();
  if (!data || n > 15) return SAVE_NOTHING_SET;
  // A reference, not a copy: the levels filled in further down change the page's working copy as
  // well.
  tagScene& s = m_tWorkScene;
  // A group the user set here goes to the bus also when no search has found
  // gear in it: the frames reach whatever gear it holds.
  const u16 used = data->u16GetGroupIsUsedMask() | m_u16LevelSet | m_u16ColourSet;
  // A group goes into the scene when it holds a level (loaded with the scene
  // or set here) or a colour. A colour is one stored before or set here: the
  // colour temperature a fresh panel gives every scene is none, so a group
  // left at MASK with it holds nothing and its gear keep MASK. When the
  // scene stored so far held a level for such a group, its gear are taken
  // out of the scene instead.
  u16 store = 0, remove = 0;
  // Sorts each group into store, remove or neither, never both. Take a group at MASK with an
  // untouched 6000 K: if the stored level is 40 it goes into remove, and if the stored level is
  // 255 too, nothing is sent for it.
  for (int g = 0; g < 16; g++) {
    const u16 bit = static_cast<u16>(1u << g);
    if (!(used & bit)) continue;
    if (bHoldsColour(s, g) || s.au8Level[1 + g] != 255 || (m_u16LevelSet & bit))
      store |= bit;
    else if (data->m_atScene[n].au8Level[1 + g] != 255)
      remove |= bit;
  }
  if (!store && !remove) return SAVE_NOTHING_SET;
  // Without an interface (or with both buses closed) nothing would reach the
  // gear: the scene stays as stored, so scene and gear keep agreeing.
  const bool reachable = DALIPort.m_u8PortOpen && DALIPort.bInterfacePresent() &&
                         (data->m_tDALIBusA.m_u8Open || data->m_tDALIBusB.m_u8Open);
  if (!reachable) return SAVE_NOT_SENT;
  // Each group's frames on both buses; its part of the scene record follows
  // only when every one of them was carried. A colour at level MASK goes in
  // with the gear's level: the working copy takes it first, so the scene
  // stored and the page agree.
  m_u16NotTaken = 0;
  for (int g = 0; g < 16; g++) {
    const u16 bit = static_cast<u16>(1u << g);
    // r gathers the outcome of every step for this group through i32DALIThen, so the single test
    // at the end of the loop body speaks for the group's whole part. A new step must be chained in
    // the same way or its failure would go unnoticed.
    i32 r = DALI_RES_NO_ANSWER;
    if (remove & bit) r = data->i32RemoveFromScene(n, 2, g);
    if (store & bit) {
      if (bHoldsColour(s, g)) {
        i32 lit = DALI_RES_NO_ANSWER;
        s.au8Level[1 + g] = data->u8ColourSceneLevel(s.au8Level[1 + g], g, &lit);
        r = i32DALIThen(r, lit);
      }
      // Read only after the colour branch above, which may have replaced MASK by a level obtained
      // from the gear. Reading it earlier would store the old MASK.
      const u8 level = s.au8Level[1 + g];
      switch (u8Mode(u8ColorMode(s, g))) {
        case COLORMODE_RGBWAF:
          r = i32DALIThen(
              r, data->i32StoreRGBWAFScene(n, s.au32RGB[1 + g], s.au32WAF[1 + g], 2, g, false, level == 255));
          break;
        case COLORMODE_TC:
          // A cleared temperature can still get here when the group holds a level. The group is
          // then taken out of the scene before the temperature and level are sent.
          if (s.au32Tc[g] == TC_MASK) r = i32DALIThen(r, data->i32RemoveFromScene(n, 2, g));
          // Two steps in a fixed order: the temperature is handed over first, then i32SaveScene
          // stores the scene with the level.
          r = i32DALIThen(r, data->i32SetColorTemperature(static_cast<int>(s.au32Tc[g]), 255, 2, g, false));
          r = i32DALIThen(r, data->i32SaveScene(n, g, level));
          break;
        case COLORMODE_XY:
          r = i32DALIThen(r, data->i32StoreXYScene(n, s.au32XY[1 + g], 2, g, level == 255));
          break;
        default:
          r = i32DALIThen(r, data->i32SaveScene(n, g, level));
          break;
      }
      SysWait(20);
    }
    if (!bDALICarried(r)) m_u16NotTaken |= bit;
  }
  // The scene record as the gear hold it: the working copy, but a group whose
  // gear did not take their part keeps what the record held. The working
  // copy keeps the edit, so the scene counts as changed and the next save
  // sends it again.
  tagScene stored = s;
  // Refers to the record about to be overwritten, so the groups not taken must be copied from it
  // before the assignment below.
  const tagScene& old = data->m_atScene[n];
  for (int g = 0; g < 16; g++) {
    // Every per-group field has to be put back here; one left out would record a value the gear
    // never received. Temperature and colour mode are indexed by g, the others by 1 + g.
    if (!(m_u16NotTaken & (1u << g))) continue;
    stored.au8Level[1 + g] = old.au8Level[1 + g];
    stored.au32Tc[g] = old.au32Tc[g];
    stored.au32XY[1 + g] = old.au32XY[1 + g];
    stored.au32RGB[1 + g] = old.au32RGB[1 + g];
    stored.au32DisplayColor[1 + g] = old.au32DisplayColor[1 + g];
    stored.au32WAF[1 + g] = old.au32WAF[1 + g];
    stored.au8ColorMode[g] = old.au8ColorMode[g];
  }
  data->m_atScene[n] = stored;
  // Save may also run when the controls do not exist; the MASK button of the first row serves as
  // the test. The refresh shows levels that were filled in during the save.
  if (GetDlgItem(ID_MASK)) UpdateControls(true);
  if (!m_u16NotTaken) return SAVE_STORED;
  // Compares the failures with everything attempted. With store 0x0005 and remove 0x0002, failures
  // of 0x0007 mean nothing was taken, and 0x0001 means part was.
  return (m_u16NotTaken & (store | remove)) == (store | remove) ? SAVE_NOT_TAKEN : SAVE_PART_TAKEN;
}

// Without an installed dialog the answer is false, that is, not stored.
bool GroupPage::bSaveChanges() { return m_pfnSaveDialog && m_pfnSaveDialog(m_pSaveSheet); }

// The live preview of an edit (as LoadScene's): only a save stores it.
void GroupPage::SendValueToGroup(int group) {
  if (MdimoraAppData* data = ptGetAppData())
    (void)data->i32SetLightLevel(m_tWorkScene.au8Level[1 + group], group, 255);
}

void GroupPage::SendColorTempToGroup(int group, int kelvin) {
  if (MdimoraAppData* data = ptGetAppData()) (void)data->i32SetColorTemperature(kelvin, 255, 2, group, true);
}

// Clears both marks as soon as a step moves the level. The UpdateControls that follows the
// notification sets one again if the step ended at 0.
void GroupPage::UpdateMaskAndOff(int row) {
  SetDlgItemCheck(ID_MASK + row, false, true);
  SetDlgItemCheck(ID_OFF + row, false, true);
}

bool GroupPage::OnInitDialog() {
  const bool ok = MPageDlg::OnInitDialog();
  UpdateColorControls();
  // Starts with no tick pending, so the first release of a step button counts as a click.
  m_u8RepeatDone = 0;
  return ok;
}

// Fits each row to its group's colour mode. It must run again after a mode change, because
// UpdateControls only fills in values and does not show or hide anything. Almost everything is set
// without redraw, so a caller on a visible page repaints afterwards, as vColorMode does.
void GroupPage::UpdateColorControls() {
  MdimoraAppData* data = ptGetAppData();
  SetDlgItemBitmap(ID_LOAD, BMP_LOAD_SMALL, MDC_BMP_CENTRED, false);
  SetDlgItemBitmap(ID_SAVE, BMP_SAVE_SMALL, MDC_BMP_CENTRED, false);
  for (int k = 0; k < ROWS; k++) {
    const int g = iGroup(k);
    if (data && g < 16) SetDlgItemText(ID_GROUP_NAME + k, U(data->m_au8GroupName[g]), false);
    // All colour controls of the row are hidden first, then the branch for the mode shows its own.
    // Without this the controls of the previous mode would stay on the page.
    for (int id : {ID_SWATCH, ID_TC_DOWN, ID_TC_VALUE, ID_TC_UP, ID_CLEAR, ID_XY_VALUE})
      HideDlgItem(id + k, false);
    SetDlgItemBitmap(ID_LEVEL_DOWN + k, BMP_PREV_SMALL, MDC_BMP_CENTRED, false);
    SetDlgItemBitmap(ID_LEVEL_UP + k, BMP_NEXT_SMALL, MDC_BMP_CENTRED, false);
    SetDlgItemAutoRepeat(ID_LEVEL_DOWN + k, REPEAT_MS);
    SetDlgItemAutoRepeat(ID_LEVEL_UP + k, REPEAT_MS);
    SetDlgItemBorderColor(ID_LEVEL_VALUE + k, VALUE_BACKGROUND, false);
    // One font size down: "100 %" fits the narrow value field on one line.
    SetDlgItemFont(ID_LEVEL_VALUE + k, VALUE_FONT, false);
    SetDlgItemBkgndColor(ID_LEVEL_VALUE + k, VALUE_BACKGROUND);
    const u8 mode = g < 16 ? u8Mode(u8ColorMode(m_tWorkScene, g)) : 0;
    if (mode == COLORMODE_RGBWAF) {
      ShowDlgItem(ID_SWATCH + k, false);
      SetDlgItemBorderColor(ID_SWATCH + k, VALUE_BACKGROUND, false);
      vUpdateSwatch(k, false);
      ShowDlgItem(ID_CLEAR + k, false);
      SetDlgItemText(ID_CLEAR + k, STR_CLEAR_COLOR, false);
    } else if (mode == COLORMODE_TC) {
      for (int id : {ID_TC_DOWN, ID_TC_UP, ID_TC_VALUE, ID_CLEAR}) ShowDlgItem(id + k, false);
      SetDlgItemBitmap(ID_TC_DOWN + k, BMP_PREV_SMALL, MDC_BMP_CENTRED, false);
      SetDlgItemBitmap(ID_TC_UP + k, BMP_NEXT_SMALL, MDC_BMP_CENTRED, false);
      SetDlgItemAutoRepeat(ID_TC_DOWN + k, REPEAT_MS);
      SetDlgItemAutoRepeat(ID_TC_UP + k, REPEAT_MS);
      SetDlgItemBkgndColor(ID_TC_VALUE + k, VALUE_BACKGROUND);
      SetDlgItemBorderColor(ID_TC_VALUE + k, VALUE_BACKGROUND, false);
      SetDlgItemText(ID_CLEAR + k, STR_CLEAR_TC, false);
    } else if (mode == COLORMODE_XY) {
      ShowDlgItem(ID_XY_VALUE + k, false);
      ShowDlgItem(ID_CLEAR + k, false);
      SetDlgItemBkgndColor(ID_XY_VALUE + k, VALUE_BACKGROUND);
      SetDlgItemBorderColor(ID_XY_VALUE + k, VALUE_BACKGROUND, false);
      SetDlgItemText(ID_CLEAR + k, U("Reset xy"), false);
    }
    // The toggle style is added to the existing style bits, so the others survive.
    for (int id : {ID_MASK, ID_OFF}) SetDlgItemStyle(id + k, GetDlgItemStyle(id + k) | MBS_TOGGLE);
  }
  UpdateControls(false);
  SetDlgItemFont(ID_TITLE, TITLE_FONT, false);
}

void GroupPage::vUpdateSwatch(int row, bool redraw) {
  const int g = iGroup(row);
  // Rows past group 15 and rows in another mode have no swatch to paint.
  if (g > 15 || u8Mode(u8ColorMode(m_tWorkScene, g)) != COLORMODE_RGBWAF) return;
  SetDlgItemBkgndColor(ID_SWATCH + row, MDC::RGB2Color(m_tWorkScene.au32DisplayColor[1 + g]));
  // The pressed background gets the same colour, so the swatch keeps showing it while the pen is
  // down.
  if (MButton* b = ptCtrl<MButton>(ID_SWATCH + row))
    b->SetMButtonPressBackgroundColor(MDC::RGB2Color(m_tWorkScene.au32DisplayColor[1 + g]), false);
  // The picture tells whether a WAF part is set. Only the low 24 bits are compared, so anything in
  // the top byte does not matter.
  SetDlgItemBitmap(ID_SWATCH + row,
                   (m_tWorkScene.au32WAF[1 + g] & kNoColor) == kNoColor ? BMP_JUMP : BMP_JUMP_WAF,
                   MDC_BMP_CENTRED, redraw);
}

// Writes the working copy into the title and rows; the copy itself is not changed. The buffer t is
// reused for one text after another, so each must be handed to its control before the next is
// formatted.
void GroupPage::UpdateControls(bool redraw) {
  MdimoraAppData* data = ptGetAppData();
  MApplication* app = theSystem.GetApp();
  char t[160];
  const u8* fmt = app ? app->LoadStringResource(STR_SCENE) : nullptr;
  if (fmt && data && m_u8Scene < 16) {
    char label[16];
    // The loaded string is itself the printf format and is given one integer. The number shown
    // depends on the setting: scene 0 appears as 1 when numbering starts from one, else as 0.
    snprintf(label, sizeof label, reinterpret_cast<const char*>(fmt),
             m_u8Scene + (data->m_u32NumberingFromOne == 1 ? 1 : 0));
    snprintf(t, sizeof t, "%s: %s", label, data->m_au8SceneName[m_u8Scene]);
  } else {
    snprintf(t, sizeof t, "-");
  }
  SetDlgItemText(ID_TITLE, U(t), redraw);
  for (int k = 0; k < ROWS; k++) {
    const int g = iGroup(k);
    // The card may reach past the last group: with a first group of 14, rows 2 and 3 would be 16
    // and 17 and are left alone.
    if (g > 15) continue;
    const u8 level = m_tWorkScene.au8Level[1 + g];
    // MASK and OFF follow from the level alone: 255 checks MASK and leaves the field empty, 0
    // checks OFF and shows "0 %", and 40 checks neither.
    SetDlgItemCheck(ID_MASK + k, level == 255, redraw);
    SetDlgItemCheck(ID_OFF + k, level == 0, redraw);
    if (level == 255)
      t[0] = 0;
    else
      snprintf(t, sizeof t, "%d %%", level);
    SetDlgItemText(ID_LEVEL_VALUE + k, U(t), redraw);
    const u8 mode = u8Mode(u8ColorMode(m_tWorkScene, g));
    if (mode == COLORMODE_TC) {
      const u32 tc = m_tWorkScene.au32Tc[g];
      if (tc == TC_MASK)
        snprintf(t, sizeof t, " MASK\nTc");
      else
        snprintf(t, sizeof t, "%u Tc", static_cast<unsigned>(tc));
      SetDlgItemText(ID_TC_VALUE + k, U(t), redraw);
    } else if (mode == COLORMODE_RGBWAF) {
      vUpdateSwatch(k, redraw);
    } else if (mode == COLORMODE_XY) {
      const u32 xy = m_tWorkScene.au32XY[1 + g];
      if (xy != kNoXy) {
        // The xy dialog's conversion of the packed word, without showing it.
        const XY conv(m_u8Scene, static_cast<u8>(g), xy, level);
        float x = 0, y = 0;
        conv.GetXYValues(x, y);
        snprintf(t, sizeof t, "   x:%1.3f\ny:%1.3f", static_cast<double>(x), static_cast<double>(y));
      } else {
        snprintf(t, sizeof t, "  MASK\nxy");
      }
      SetDlgItemText(ID_XY_VALUE + k, U(t), redraw);
    }
  }
}

// Sets the colour of the current mode to "none" in the working copy. The level stays, and nothing
// is sent to the group, so its lights do not change until a later send.
void GroupPage::vClear(int row) {
  const int g = iGroup(row);
  switch (u8Mode(u8ColorMode(m_tWorkScene, g))) {
    case COLORMODE_RGBWAF:
      m_tWorkScene.au32WAF[1 + g] = kNoColor;
      m_tWorkScene.au32RGB[1 + g] = kNoColor;
      m_tWorkScene.au32DisplayColor[1 + g] = kNoDisplayColor;
      SetDlgItemBkgndColor(ID_SWATCH + row, BACKGROUND);
      SetDlgItemBitmap(ID_SWATCH + row, BMP_JUMP, MDC_BMP_CENTRED, true);
      break;
    case COLORMODE_TC:
      m_tWorkScene.au32Tc[g] = TC_MASK;
      break;
    case COLORMODE_XY:
      m_tWorkScene.au32XY[1 + g] = kNoXy;
      break;
    default:
      break;
  }
}

// The caller has checked that the row's group is at most 15, as for the other dialog methods
// below.
void GroupPage::vLevelPad(int row) {
  const int g = iGroup(row);
  MNumPad pad;
  pad.m_dValue = pad.m_dStartValue = m_tWorkScene.au8Level[1 + g];
  pad.m_pszFormat = "%d";
  if (pad.CreateModal(this, MNUMPAD_TEMPLATE, MDLG_CENTER, nullptr) == MDLG_OK) {
    const int v = MNumPad::i32Truncated(pad.m_dValue);
    // Anything outside 0-100 is ignored. A group at MASK opens the pad on 255, so confirming that
    // unchanged leaves it at MASK and not marked as set.
    if (v >= 0 && v <= 100) {
      m_tWorkScene.au8Level[1 + g] = static_cast<u8>(v);
      m_u16LevelSet |= static_cast<u16>(1u << g);
    }
  }
  // Sent after a cancel as well, which repeats the level the copy already holds.
  SendValueToGroup(g);
}

void GroupPage::vTcPad(int row) {
  const int g = iGroup(row);
  MNumPad pad;
  pad.m_dValue = pad.m_dStartValue = m_tWorkScene.au32Tc[g];
  pad.m_pszFormat = "%d";
  if (pad.CreateModal(this, MNUMPAD_TEMPLATE, MDLG_CENTER, nullptr) == MDLG_OK) {
    const int v = MNumPad::i32Truncated(pad.m_dValue);
    if (v >= static_cast<int>(TC_MIN) && v <= static_cast<int>(TC_MAX))
      m_tWorkScene.au32Tc[g] = static_cast<u32>(v);
    else if (v == 0)
      m_tWorkScene.au32Tc[g] = TC_MASK;
    // OK marks the colour as chosen even when the number is unchanged. That is how a confirmed
    // 6000 K becomes a colour that Save stores, while an untouched 6000 K does not.
    m_u16ColourSet |= static_cast<u16>(1u << g);
  }
  SendColorTempToGroup(g, static_cast<int>(m_tWorkScene.au32Tc[g]));
}

void GroupPage::vSwatch(int row) {
  const int g = iGroup(row);
  tagScene& s = m_tWorkScene;
  SingleColorSceneDlg dlg;
  // The group is also passed through this global, which the colour scene page uses as its edited
  // group.
  cur_ColorScene_addr = static_cast<u8>(g);
  dlg.m_u8Group = static_cast<u8>(g);
  dlg.m_u8Scene = m_u8Scene;
  // Level in the top byte, WAF in the lower three: level 50 (0x32) with WAF 0x102030 gives
  // 0x32102030. The same word is kept to detect a change after the dialog and is taken apart the
  // same way.
  const u32 word = static_cast<u32>(s.au8Level[1 + g]) << 24 | (s.au32WAF[1 + g] & kNoColor);
  dlg.m_tCanvas.m_u32PixelColor = s.au32DisplayColor[1 + g];
  dlg.m_tCanvas.m_u32Color = s.au32RGB[1 + g];
  dlg.m_tCanvas.m_u32LWAF = word;
  dlg.CreateModal(this, SingleColorSceneDlg::TEMPLATE_ID, MDLG_CENTER, nullptr);
  // The way the dialog was closed is not asked; a changed canvas is what counts. Only then are the
  // values copied and both masks marked, so looking without choosing leaves the group as it was.
  if (dlg.m_tCanvas.m_u32PixelColor != s.au32DisplayColor[1 + g] || dlg.m_tCanvas.m_u32LWAF != word) {
    s.au32DisplayColor[1 + g] = dlg.m_tCanvas.m_u32PixelColor;
    s.au32RGB[1 + g] = dlg.m_tCanvas.m_u32Color;
    s.au32WAF[1 + g] = dlg.m_tCanvas.m_u32LWAF & kNoColor;
    s.au8Level[1 + g] = static_cast<u8>(dlg.m_tCanvas.m_u32LWAF >> 24);
    m_u16ColourSet |= static_cast<u16>(1u << g);
    m_u16LevelSet |= static_cast<u16>(1u << g);
  }
  // Closed by its more button: it opens again with the values just chosen.
  if (dlg.m_u8Reopen)
    if (MWnd* swatch = GetDlgItem(ID_SWATCH + row))
      vPostMsg(MFWMSG_NOTIFY, NN_CLICKED, reinterpret_cast<i64>(swatch));
}

void GroupPage::vXy(int row) {
  const int g = iGroup(row);
  XY dlg(m_u8Scene, static_cast<u8>(g), m_tWorkScene.au32XY[1 + g], m_tWorkScene.au8Level[1 + g]);
  if (dlg.CreateModal(this, XY::TEMPLATE_ID, MDLG_CENTER, nullptr) == MDLG_OK) {
    m_tWorkScene.au32XY[1 + g] = dlg.GetXYValues();
    m_tWorkScene.au8Level[1 + g] = dlg.GetLevelValue();
    m_u16ColourSet |= static_cast<u16>(1u << g);
    m_u16LevelSet |= static_cast<u16>(1u << g);
  }
}

void GroupPage::vColorMode(int row) {
  const int g = iGroup(row);
  u8 mode = u8ColorMode(m_tWorkScene, g);
  if (SelectGroupColorMode::bChoose(this, static_cast<u8>(g), m_u8Scene, mode)) {
    // Only the mode byte changes; the values of the other modes stay in the copy and show again if
    // the mode is switched back.
    u8ColorMode(m_tWorkScene, g) = mode;
    UpdateColorControls();
    vRedrawPage();
  }
}

// The buttons of the rows: steps on a tick and on a release without one,
// MASK, OFF, clear and the swatch. True when the id was a row's button.
bool GroupPage::bRowButton(u16 code, int id) {
  for (int k = 0; k < ROWS; k++) {
    const int g = iGroup(k);
    if (g > 15) continue;
    // References into the working copy, so the assignments below edit the scene directly.
    u8& level = m_tWorkScene.au8Level[1 + g];
    u32& tc = m_tWorkScene.au32Tc[g];
    const bool tick = code == NN_BUTTONREPEAT;
    const u16 bit = static_cast<u16>(1u << g);
    // Marked before the button acts, so that even a choice leaving the value the same, such as
    // MASK on a group already at MASK, counts as set by the user.
    if (id == ID_LEVEL_UP + k || id == ID_LEVEL_DOWN + k || id == ID_MASK + k || id == ID_OFF + k)
      m_u16LevelSet |= bit;
    if (id == ID_TC_UP + k || id == ID_TC_DOWN + k || id == ID_CLEAR + k) m_u16ColourSet |= bit;
    if (id == ID_LEVEL_UP + k || id == ID_LEVEL_DOWN + k) {
      // A release after ticks must not add a step of its own. Held from 50 for two ticks, the
      // level goes to 53 and 56 and the release only clears the flag; a short press has no tick,
      // so its release makes the step to 53.
      if (tick || !m_u8RepeatDone) {
        level = id == ID_LEVEL_UP + k ? u8LevelUp(level) : u8LevelDown(level);
        SendValueToGroup(g);
        UpdateMaskAndOff(k);
      }
      m_u8RepeatDone = tick ? 1 : 0;
      return true;
    }
    if (id == ID_TC_UP + k || id == ID_TC_DOWN + k) {
      const bool up = id == ID_TC_UP + k;
      if (tick) {
        // A tick moves 50 K and a release without ticks 1 K, so holding the button covers a wide
        // range and tapping it sets the exact value.
        tc = u32TcTick(tc, up);
        SendColorTempToGroup(g, static_cast<int>(tc));
        m_u8RepeatDone = 1;
      } else {
        if (!m_u8RepeatDone) {
          tc = u32TcClick(tc, up);
          SendColorTempToGroup(g, static_cast<int>(tc));
        }
        m_u8RepeatDone = 0;
      }
      return true;
    }
    if (tick) {
      // A tick of a swatch would open the colour scene page on the group;
      // no swatch is given a repeat period.
      if (id == ID_SWATCH + k) {
        // Group in the low byte, scene above it: group 3 of scene 5 gives 0x503. It is written
        // before the hook runs, so the page that opens can read it.
        if (MdimoraAppData* data = ptGetAppData()) data->m_u32PageHandOver = g | m_u8Scene << 8;
        if (s_pfnColorScenePage) s_pfnColorScenePage();
        return true;
      }
      continue;
    }
    if (id == ID_MASK + k) {
      level = 255;
      SendValueToGroup(g);
      return true;
    }
    if (id == ID_OFF + k) {
      level = 0;
      SendValueToGroup(g);
      return true;
    }
    if (id == ID_CLEAR + k) {
      vClear(k);
      return true;
    }
    if (id == ID_SWATCH + k) {
      vSwatch(k);
      return true;
    }
  }
  return false;
}

i64 GroupPage::i64OnPageNotify(u16 code, i64 lParam) {
  // These codes carry a row number in lParam, not a window, so they must be dealt with before the
  // cast to MWnd below. The row is checked again because the card may have changed while the
  // message was queued.
  if (code >= OPEN_LEVEL_PAD && code <= OPEN_COLOR_MODE) {
    const int row = static_cast<int>(lParam);
    if (row < 0 || row >= ROWS || iGroup(row) > 15) return 0;
    if (code == OPEN_LEVEL_PAD) vLevelPad(row);
    if (code == OPEN_TC_PAD) vTcPad(row);
    if (code == OPEN_XY) vXy(row);
    if (code == OPEN_COLOR_MODE) vColorMode(row);
    UpdateControls(true);
    return 0;
  }
  MWnd* sender = reinterpret_cast<MWnd*>(lParam);
  // A sender that no longer exists gets -1, which matches no control id.
  const int id = MfwIsWindowAlive(sender) ? sender->m_u16Id : -1;
  bool handled = false;
  if (code == NN_CLICKED && (id == ID_LOAD || id == ID_SAVE)) {
    // Loading and saving belong to the sheet: the button is reported to the parent as the release
    // of the matching key.
    if (m_pParent) m_pParent->vPostMsg(MFWMSG_NOTIFY, NN_SKW_RELEASED, id == ID_LOAD ? KEY_LOAD : KEY_SAVE);
    handled = true;
  } else if (code == NN_CLICKED || code == NN_BUTTONREPEAT) {
    handled = bRowButton(code, id);
  } else if (code == NN_TEXTPRESSED) {
    for (int k = 0; k < ROWS; k++) {
      u16 open = 0;
      if (id == ID_LEVEL_VALUE + k) open = OPEN_LEVEL_PAD;
      if (id == ID_TC_VALUE + k) open = OPEN_TC_PAD;
      if (id == ID_XY_VALUE + k) open = OPEN_XY;
      if (id == ID_GROUP_NAME + k) open = OPEN_COLOR_MODE;
      if (open) {
        vPostMsg(MFWMSG_NOTIFY, open, k);
        handled = true;
      }
    }
  }
  // One refresh here covers every direct edit, so the row methods need not update the texts and
  // marks themselves.
  if (handled) UpdateControls(true);
  return MPageDlg::i64OnPageNotify(code, lParam);
}
