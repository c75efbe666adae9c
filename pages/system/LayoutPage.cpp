/*
 * Ties the low bits of the data model's page mask and the dimming option to check boxes.
 * OnInitDialog fills the boxes, captions and preview from the model; after that a check change
 * reaches vToggled, which rebuilds the bits from all the boxes instead of flipping one. Between
 * the two the boxes hold the state, so a box that is not filled correctly would be written back at
 * the next toggle of another one.
 */
#include "LayoutPage.h"

#include <cstdio>

#include "MSystemMgr.h"
#include "MdimoraAppData.h"
#include "ONOFFConfigPage.h"

namespace {
enum {
  kPreviewPosition = 2,
  kDimOption = 1,
  kColourScenesBit = 6,
  kSchedulerBit = 12,
};
}  // namespace

// The index is the bit number, so the order must match stored masks: 1181 at index 6 belongs to
// kColourScenesBit, 5142 at index 12 to kSchedulerBit.
const int LayoutPage::s_ai32PageBox[LAYOUTPAGE_PAGES] = {1173, 1174, 1175, 1176, 1179, 1180, 1181, 1182,
                                                         1183, 1184, 1185, 945,  5142, 5144, 1272};

LayoutPage::LayoutPage() = default;
LayoutPage::~LayoutPage() = default;

const tagPAGECTRL* LayoutPage::ptUsedControls(int* count) const {
  static tagPAGECTRL s_used[LAYOUTPAGE_PAGES + 3];
  int n = 0;
  for (int id : s_ai32PageBox) s_used[n++] = {static_cast<u16>(id), MFW_CLASS_CHECKBOX};
  s_used[n++] = {LAYOUTPAGE_DIM, MFW_CLASS_CHECKBOX};
  s_used[n++] = {LAYOUTPAGE_SITE_NUMBERS, MFW_CLASS_CHECKBOX};
  s_used[n++] = {LAYOUTPAGE_PREVIEW, MFW_CLASS_BITMAPCTRL};
  *count = n;
  return s_used;
}

bool LayoutPage::OnInitDialog() {
  MdimoraAppData* d = ptGetAppData();
  // Added to each range below: the row {1174, 'S', 4, 4} reads S4..S7 when numbering starts at 0
  // and S5..S8 when it starts at 1.
  const int n = d && d->m_u32NumberingFromOne == 1 ? 1 : 0;
  // The scene pages of four and of eight scenes and the group pages of four.
  const struct {
    int id;
    char kind;
    int first, count;
  } texts[] = {{1173, 'S', 0, 4}, {1174, 'S', 4, 4}, {1175, 'S', 8, 4}, {1176, 'S', 12, 4},
               {1179, 'S', 0, 8}, {1180, 'S', 8, 8}, {1182, 'G', 0, 4}, {1183, 'G', 4, 4},
               {1184, 'G', 8, 4}, {1185, 'G', 12, 4}};
  for (const auto& t : texts) {
    char text[40];
    std::snprintf(text, sizeof text, "%c%d..%c%d", t.kind, n + t.first, t.kind, n + t.first + t.count - 1);
    SetDlgItemText(t.id, reinterpret_cast<const u8*>(text), false);
  }
  const u64 mask = d ? d->m_u64PageMask : 0;
  // The shift binds before the &, so bit b is tested: a mask of 0x1001 checks boxes 1173 and 5142.
  for (int b = 0; b < LAYOUTPAGE_PAGES; ++b) SetDlgItemCheck(s_ai32PageBox[b], (mask >> b & 1) != 0, false);
  const bool dim = d && (d->m_u32FeatureFlags & kDimOption);
  SetDlgItemCheck(LAYOUTPAGE_DIM, dim, false);
  // The two pictures of the four-scene page replace each other whole.
  SetDlgItemTransparency(LAYOUTPAGE_PREVIEW, false, 0);
  SetDlgItemBitmap(LAYOUTPAGE_PREVIEW, dim ? LAYOUTPAGE_PREVIEW_DIM_BITMAP : LAYOUTPAGE_PREVIEW_BITMAP,
                   kPreviewPosition, false);
  SetDlgItemCheck(LAYOUTPAGE_SITE_NUMBERS, d && d->bGetPageNumberingVisibiliety(), false);
  // Hidden, but its check state was set from bit 6 above, so vToggled can carry that bit over in
  // the COLOR application.
  HideDlgItem(LAYOUTPAGE_COLOUR_SCENES, false);
  MPageDlg::OnInitDialog();
  return true;
}

void LayoutPage::vToggled(int id) {
  MdimoraAppData* d = ptGetAppData();
  if (!d) return;
  // The low word of the mask and the options are rebuilt from the boxes;
  // the user pages' bits 32-63 stay.
  d->m_u64PageMask &= ~static_cast<u64>(0xFFFFFFFFu);
  d->m_u32FeatureFlags = 0;
  const bool dim = GetDlgItemCheck(LAYOUTPAGE_DIM) != 0;
  if (id == LAYOUTPAGE_DIM && dim) {
    d->m_u32FeatureFlags = kDimOption;
    if (d->m_u32ApplicationType == APPTYPE_BASIC) {
      ONOFFConfigPage dlg;
      dlg.CreateModal(this, ONOFF_DIM, ONOFF_FLAGS, nullptr);
      if (!MfwIsWindowAlive(this)) return;
    }
  }
  // Needed for toggles of the other boxes: the flags were cleared above, so a dim box that is
  // still checked must set its bit again.
  if (dim) d->m_u32FeatureFlags |= kDimOption;
  if (id == LAYOUTPAGE_DIM)
    SetDlgItemBitmap(LAYOUTPAGE_PREVIEW, dim ? LAYOUTPAGE_PREVIEW_DIM_BITMAP : LAYOUTPAGE_PREVIEW_BITMAP,
                     kPreviewPosition, true);
  for (int b = 0; b < LAYOUTPAGE_PAGES; ++b) {
    // These two bits have conditions or side effects of their own and are handled after the loop.
    if (b == kColourScenesBit || b == kSchedulerBit) continue;
    if (GetDlgItemCheck(s_ai32PageBox[b])) d->m_u64PageMask |= u64(1) << b;
  }
  if (GetDlgItemCheck(LAYOUTPAGE_SCHEDULER)) {
    d->m_u64PageMask |= u64(1) << kSchedulerBit;
  } else {
    // Without the scheduler page the active sequence cannot be watched:
    // it is stopped and rewound.
    d->vStopSequence(static_cast<u16>(APP_ACTIVE_SEQUENCE));
    d->vResetSequence(static_cast<u16>(APP_ACTIVE_SEQUENCE));
  }
  if (GetDlgItemCheck(LAYOUTPAGE_COLOUR_SCENES) && d->m_u32ApplicationType == APPTYPE_COLOR)
    d->m_u64PageMask |= u64(1) << kColourScenesBit;
  if (id == LAYOUTPAGE_SITE_NUMBERS)
    d->vSetPageNumberingVisibiliety(GetDlgItemCheck(LAYOUTPAGE_SITE_NUMBERS) != 0);
}

i64 LayoutPage::i64OnPageNotify(u16 code, i64 lParam) {
  if (code == NN_CHECKCHANGED) {
    MWnd* w = reinterpret_cast<MWnd*>(lParam);
    if (MfwIsWindowAlive(w)) vToggled(w->m_u16Id);
    return 0;
  }
  return MPageDlg::i64OnPageNotify(code, lParam);
}
