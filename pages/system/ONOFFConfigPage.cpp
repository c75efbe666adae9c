/*
 * Edits what the ON, OFF or dimming key sends to: nothing, broadcast, chosen groups or zones, or
 * for one template a scene. One class serves several templates, told apart by the window id and
 * the predicates built on it. OnInitDialog turns the stored mode and group mask into check marks,
 * i64OnPageNotify keeps the choices exclusive, and vStore turns the marks back into mode and mask
 * on OK. Between opening and OK the check boxes are the only place where the edit lives.
 */
#include "ONOFFConfigPage.h"

#include <cstdio>
#include <cstring>

#include "MApplication.h"
#include "MListCtrl.h"
#include "MSystemMgr.h"
#include "MTextLayout.h"
#include "MdimoraAppData.h"

namespace {
enum {
  kGroupString = 802,  // "G%d"
  kGroups = 16,
  kScenes = 16,
  kLineAbove = 9,
  // The dimming keys take at most four groups, as the dialog says: each step
  // of a held key sends to every group on both buses.
  kDimGroupsMax = 4,
};
const int kZoneBoxes[4] = {ONOFF_ZONE1, ONOFF_ZONE2, ONOFF_ZONE3, ONOFF_ZONE4};

// The string serves as a printf format for one int, so it is accepted only if its first percent
// sign starts a plain %d and no other follows. Anything else falls back to "G%d".
const char* pszGroupFormat() {
  MApplication* app = theSystem.GetApp();
  const char* s = app ? reinterpret_cast<const char*>(app->LoadStringResource(kGroupString)) : nullptr;
  const char* p = s ? std::strchr(s, '%') : nullptr;
  return p && p[1] == 'd' && !std::strchr(p + 2, '%') ? s : "G%d";
}
}  // namespace

ONOFFConfigPage::ONOFFConfigPage() = default;
ONOFFConfigPage::~ONOFFConfigPage() = default;

// A zone is one of the groups 0..3 plus three of the groups 4..15. Zone 0 has bits 0 and 4 to 6,
// 0x0071; zone 1 has bits 1 and 7 to 9, 0x0382. The four masks do not overlap and together fill
// all 16 bits. Another zone number gives an empty mask.
u16 ONOFFConfigPage::u16ZoneMask(int zone) {
  if (zone < 0 || zone > 3) return 0;
  return static_cast<u16>(1u << zone | 7u << (3 * zone + 4));
}

const tagPAGECTRL* ONOFFConfigPage::ptUsedControls(int* count) const {
  // Every template has the radio boxes and OK and Cancel; the group, zone
  // and scene controls are looked up where the template has them.
  static const tagPAGECTRL kUsed[] = {{ONOFF_NONE, MFW_CLASS_CHECKBOX},
                                      {ONOFF_BROADCAST, MFW_CLASS_CHECKBOX},
                                      {MDLG_OK, MFW_CLASS_BUTTON},
                                      {MDLG_CANCEL, MFW_CLASS_BUTTON}};
  // One static table for each kind of template, refilled on each call, so the returned pointer
  // stays valid. add does not check bounds: a control added below needs a larger array here.
  static tagPAGECTRL s_groups[4 + kGroups + 1];
  static tagPAGECTRL s_zones[4 + 1 + 4];
  static tagPAGECTRL s_off[4 + kGroups + 3];
  tagPAGECTRL* table = nullptr;
  int n = 0;
  auto add = [&](u16 id, u16 cls) { table[n++] = tagPAGECTRL{id, cls}; };
  auto base = [&](tagPAGECTRL* t) {
    table = t;
    n = 0;
    for (const tagPAGECTRL& c : kUsed) add(c.u16Id, c.u16Class);
  };
  auto groups = [&] {
    for (int g = 0; g < kGroups; ++g) add(static_cast<u16>(ONOFF_GROUP_FIRST + g), MFW_CLASS_CHECKBOX);
  };
  if (bZones()) {
    base(s_zones);
    add(ONOFF_SELECTED, MFW_CLASS_CHECKBOX);
    for (int id : kZoneBoxes) add(static_cast<u16>(id), MFW_CLASS_CHECKBOX);
  } else if (bHasSceneBox()) {
    base(s_off);
    groups();
    add(ONOFF_STOP_SCHEDULER, MFW_CLASS_CHECKBOX);
    add(ONOFF_SCENE_BOX, MFW_CLASS_CHECKBOX);
    add(ONOFF_SCENE_LIST, MFW_CLASS_COMBO);
  } else {
    base(s_groups);
    groups();
    add(ONOFF_SELECTED, MFW_CLASS_CHECKBOX);
  }
  *count = n;
  return table;
}

u16 ONOFFConfigPage::u16StoredMask() const {
  MdimoraAppData* d = ptGetAppData();
  if (!d) return 0;
  if (bOnKey()) return d->m_u16OnKeyGroupMask;
  if (bOffKey()) return d->m_u16OffKeyGroupMask;
  return static_cast<u16>(d->m_u32DimKeyGroupMask & 0xFFFF);
}

// One of the radio boxes (1231, 1230 or the scene box; 0 none) checked and
// the others cleared.
void ONOFFConfigPage::vSetRadio(int checked, bool redraw) {
  SetDlgItemCheck(ONOFF_NONE, checked == ONOFF_NONE, redraw);
  SetDlgItemCheck(ONOFF_BROADCAST, checked == ONOFF_BROADCAST, redraw);
  if (bHasSceneBox()) SetDlgItemCheck(ONOFF_SCENE_BOX, checked == ONOFF_SCENE_BOX, redraw);
}

bool ONOFFConfigPage::OnInitDialog() {
  MdimoraAppData* d = ptGetAppData();
  int mode = KEYMODE_NONE;
  if (d) {
    if (bOnKey())
      mode = d->m_i32OnKeyMode;
    else if (bOffKey())
      mode = d->m_i32OffKeyMode;
    else
      mode = d->m_i32DimKeyMode == KEYMODE_NONE ? KEYMODE_BROADCAST : d->m_i32DimKeyMode;
  }
  // The dimming key has no "none" choice: a stored KEYMODE_NONE was turned into broadcast above,
  // and its box is hidden here.
  if (m_u16Id == ONOFF_DIM) HideDlgItem(ONOFF_NONE, false);
  for (int g = 0; g < kGroups; ++g) SetDlgItemCheck(ONOFF_GROUP_FIRST + g, false, false);
  switch (mode) {
    case KEYMODE_BROADCAST:
      vSetRadio(ONOFF_BROADCAST, false);
      break;
    case KEYMODE_GROUPS: {
      vSetRadio(0, false);
      const u16 mask = u16StoredMask();
      for (int g = 0; g < kGroups; ++g) SetDlgItemCheck(ONOFF_GROUP_FIRST + g, (mask >> g & 1) != 0, false);
      break;
    }
    case KEYMODE_SCENE:
      vSetRadio(ONOFF_SCENE_BOX, false);
      break;
    default:
      vSetRadio(ONOFF_NONE, false);
      break;
  }
  // In the zone dialogs "Zone 100%" is the choice of the zones: it shows a
  // stored zone mode, and the zone boxes follow it.
  if (bZones()) SetDlgItemCheck(ONOFF_SELECTED, mode == KEYMODE_GROUPS, false);
  const char* format = pszGroupFormat();
  const int first = d && d->m_u32NumberingFromOne == 1 ? 1 : 0;
  for (int g = 0; g < kGroups; ++g) {
    char text[20];
    std::snprintf(text, sizeof text, format, g + first);
    SetDlgItemText(ONOFF_GROUP_FIRST + g, reinterpret_cast<const u8*>(text), false);
  }
  if (m_u16Id == ONOFF_OFF_GROUPS && d) {
    SetDlgItemCheck(ONOFF_STOP_SCHEDULER, d->m_bOffKeyStopsScheduler != 0, false);
    SetDlgItemNumberOfColumns(ONOFF_SCENE_LIST, 1);
    SetDlgItemColumnWidth(ONOFF_SCENE_LIST, 0, MLIST_AUTO_WIDTH);
    DlgItemSetRowHeight(ONOFF_SCENE_LIST, -1);
    SetDlgItemGridLines(ONOFF_SCENE_LIST, true, false);
    SetDlgItemNumberOfItems(ONOFF_SCENE_LIST, kScenes);
    if (d->m_i32OffKeyScene >= 0 && d->m_i32OffKeyScene < kScenes)
      DlgItemScrollToListItem(ONOFF_SCENE_LIST, d->m_i32OffKeyScene, true, false);
  }
  // This must follow the setting of the boxes, because UpdateControls reads them to decide what to
  // clear or enable.
  UpdateControls(false);
  MPageDlg::OnInitDialog();
  return true;
}

void ONOFFConfigPage::UpdateControls(bool redraw) {
  if (bZones()) {
    const u16 mask = u16StoredMask();
    const bool editable = GetDlgItemCheck(ONOFF_SELECTED) != 0;
    for (int z = 0; z < 4; ++z) {
      const u16 zm = u16ZoneMask(z);
      // A zone counts as chosen only if all four of its groups are stored. With mask 0x0070 zone 0
      // stays unchecked, since 0x0071 also needs bit 0.
      SetDlgItemCheck(kZoneBoxes[z], (mask & zm) == zm, redraw);
      EnableDlgItem(kZoneBoxes[z], editable, redraw);
    }
    return;
  }
  const bool radio = GetDlgItemCheck(ONOFF_NONE) || GetDlgItemCheck(ONOFF_BROADCAST) ||
                     (bHasSceneBox() && GetDlgItemCheck(ONOFF_SCENE_BOX));
  // A checked radio box excludes single groups, so their marks go and vStore then writes an empty
  // mask with that mode.
  if (radio)
    for (int g = 0; g < kGroups; ++g) SetDlgItemCheck(ONOFF_GROUP_FIRST + g, false, redraw);
}

// Reads the boxes back into the model. With no radio box checked the mode is groups, even if no
// group is marked. The mask is written with every mode.
void ONOFFConfigPage::vStore() {
  MdimoraAppData* d = ptGetAppData();
  if (!d) return;
  int mode = KEYMODE_GROUPS;
  if (GetDlgItemCheck(ONOFF_NONE))
    mode = KEYMODE_NONE;
  else if (GetDlgItemCheck(ONOFF_BROADCAST))
    mode = KEYMODE_BROADCAST;
  else if (bHasSceneBox() && GetDlgItemCheck(ONOFF_SCENE_BOX))
    mode = KEYMODE_SCENE;
  u16 mask = 0;
  if (bZones()) {
    for (int z = 0; z < 4; ++z)
      if (GetDlgItemCheck(kZoneBoxes[z])) mask |= u16ZoneMask(z);
  } else {
    for (int g = 0; g < kGroups; ++g)
      if (GetDlgItemCheck(ONOFF_GROUP_FIRST + g)) mask |= static_cast<u16>(1u << g);
  }
  if (bOnKey()) {
    d->m_u16OnKeyGroupMask = mask;
    d->m_i32OnKeyMode = mode;
  } else if (bOffKey()) {
    d->m_u16OffKeyGroupMask = mask;
    d->m_i32OffKeyMode = mode;
    // Only the OFF group dialog offers the scene and the scheduler stop; the
    // zone dialog leaves them as they are.
    if (m_u16Id == ONOFF_OFF_GROUPS) {
      d->m_i32OffKeyScene = GetDlgItemSelectedItem(ONOFF_SCENE_LIST);
      d->m_bOffKeyStopsScheduler = GetDlgItemCheck(ONOFF_STOP_SCHEDULER) ? 1 : 0;
    }
  } else {
    // The field has 32 bits; storing the 16-bit mask clears its upper half, which u16StoredMask
    // does not read either.
    d->m_u32DimKeyGroupMask = mask;
    d->m_i32DimKeyMode = mode;
  }
}

i64 ONOFFConfigPage::i64OnPageNotify(u16 code, i64 lParam) {
  switch (code) {
    case NN_CHECKCHANGED: {
      MWnd* w = reinterpret_cast<MWnd*>(lParam);
      if (!MfwIsWindowAlive(w)) return 0;
      const int id = w->m_u16Id;
      if (id == ONOFF_BROADCAST || id == ONOFF_NONE || (bHasSceneBox() && id == ONOFF_SCENE_BOX)) {
        vSetRadio(id, true);
        if (bZones()) SetDlgItemCheck(ONOFF_SELECTED, false, true);
      } else if (!bZones() && id >= ONOFF_GROUP_FIRST && id <= ONOFF_GROUP_LAST) {
        // The count includes the box just checked, so a fifth group gives 5 > 4 and is cleared
        // again. Unchecking skips the test, so a stored mask with more groups can still be
        // reduced.
        if (m_u16Id == ONOFF_DIM && GetDlgItemCheck(id)) {
          int checked = 0;
          for (int g = 0; g < kGroups; ++g) checked += GetDlgItemCheck(ONOFF_GROUP_FIRST + g) != 0;
          if (checked > kDimGroupsMax) {
            // A fifth group is not taken.
            SetDlgItemCheck(id, false, true);
            return 0;
          }
        }
        // The radio boxes must be cleared before UpdateControls runs, or it would find one checked
        // and wipe the group just chosen.
        vSetRadio(0, true);
      } else if (bZones() && id == ONOFF_SELECTED) {
        vSetRadio(0, true);
        // Checks the box again if the click switched it off; only "none" or broadcast leaves the
        // zone choice.
        SetDlgItemCheck(ONOFF_SELECTED, true, true);
      } else {
        // Clicks on the zone boxes end here. UpdateControls would set them back to the stored mask
        // and undo the click.
        return 0;
      }
      UpdateControls(true);
      return 0;
    }
    case NN_DRAWITEM:
    case NN_DRAWCOMBOTEXT: {
      tagMLISTCELL* c = reinterpret_cast<tagMLISTCELL*>(lParam);
      MdimoraAppData* d = ptGetAppData();
      if (!c || !c->pDC || !d || c->u32Id != ONOFF_SCENE_LIST || c->i32Row < 0 || c->i32Row >= kScenes)
        return 0;
      MDC* dc = c->pDC;
      // Alignment and format rectangle are put back after the text, so later drawing on this
      // context finds them unchanged.
      const u32 oldAlign = dc->m_u32TextAlign;
      const MRect oldFormat = dc->m_rcFormat;
      MRect rc = c->rect;
      rc.left += 2;
      dc->TextOut(&rc, reinterpret_cast<u8*>(d->m_au8SceneName[c->i32Row]),
                  MFW_TA_LEFT | MFW_TA_VCENTER | MFW_TF_TRANSPARENT, dc->m_u8TextColor);
      dc->m_u32TextAlign = oldAlign;
      dc->m_rcFormat = oldFormat;
      return 0;
    }
    case NN_CLICKED: {
      MWnd* w = reinterpret_cast<MWnd*>(lParam);
      // The boxes are read before the base class gets the click. Cancel does not store, so the
      // model keeps its old values.
      if (MfwIsWindowAlive(w) && w->m_u16Id == MDLG_OK) vStore();
      break;
    }
    default:
      break;
  }
  return MPageDlg::i64OnPageNotify(code, lParam);
}

bool ONOFFConfigPage::OnDraw(MDC* dc) {
  MPageDlg::OnDraw(dc);
  MRect r;
  // The line is drawn only where the template has the scheduler box, 9 pixels above its top edge.
  if (dc && GetDlgItemWindowRect(ONOFF_STOP_SCHEDULER, &r)) {
    const i64 y = r.top - kLineAbove;
    dc->DrawLine(m_rcClient.left, y, m_rcClient.right, y, m_u8BorderColor, MDC_TEST_AREA);
  }
  return true;
}
