/*
 * Builds a window and its child controls from a dialog template. OnCreate loads the template,
 * settles the window rectangle, then has CreateNewControl make one control per entry, placed
 * relative to that rectangle. The loaded template doubles as the table from ids to control
 * windows, while a separate list of owned controls decides what gets deleted. A language change
 * refreshes the control texts in place, without moving or rebuilding anything. OnDestroy clears
 * both the table's pointers and the list.
 */
#include "MDialogTmplWnd.h"

#include "MApplication.h"
#include "MBitmap.h"
#include "MControlRegistry.h"
#include "MSystemMgr.h"

namespace {
const int kCaptionOffset = 15;  // what a caption adds to the height and to every control's y
const int kLayoutFont = 9;      // dialog units are measured in this font
const int kAlternateLanguage = 13;
const int kLayoutLanguage = 1;  // the normal font set's language used for language 13
}  // namespace

MDialogTmplWnd::MDialogTmplWnd()
    : m_tDlgRsc(), m_pDlgRsc(nullptr), m_u32PlacementFlags(0), m_apOwned(), m_iNoOfOwned(0) {}

MDialogTmplWnd::~MDialogTmplWnd() {
  // A control's own destructor takes it out of the tree quietly.
  for (int i = 0; i < m_iNoOfOwned; ++i) delete m_apOwned[i];
  m_iNoOfOwned = 0;
}

bool MDialogTmplWnd::bLoadTemplate(tagMDLGRSC* dlg) {
  if (m_pu8ResourceBlob) return theSystem.LoadDialogResource(dlg, m_u16Id, m_pu8ResourceBlob);
  return m_pApp && m_pApp->bLoadDialogResource(dlg, m_u16Id);
}

bool MDialogTmplWnd::bLoadControl(tagCTRLRSC* ctrl, int ctrlId) {
  if (m_pu8ResourceBlob) return theSystem.LoadDlgCtrlResource(ctrl, m_u16Id, ctrlId, m_pu8ResourceBlob);
  return m_pApp && m_pApp->bLoadDlgCtrlResource(ctrl, m_u16Id, ctrlId);
}

bool MDialogTmplWnd::bLoadBitmap(MBitmap* bmp, int id) {
  if (m_pu8ResourceBlob) return theSystem.LoadBitmapResource(bmp, id, m_pu8ResourceBlob);
  return m_pApp && m_pApp->bLoadBitmapResource(bmp, id);
}

// Each field is scaled on its own, so right and bottom may hold edges or a width and height. With
// an average character 14 wide and 22 high, {10, 11, 70, 33} becomes {20, 22, 140, 66}. Division
// drops the fraction.
void MDialogTmplWnd::AdjustCoordinates(MRect* r) {
  if (!r) return;
  // Every language lays out with the metrics of the normal font set.
  const bool alternate = theSystem.GetLanguage() == kAlternateLanguage;
  if (alternate) theSystem.SetLanguage(kLayoutLanguage, false);
  const i32 prev = m_DC.SetFont(kLayoutFont, 0);
  const i64 a = m_DC.GetAveCharWidth();
  const i64 h = m_DC.GetTextHeight();
  m_DC.SetFont(prev, 0);
  if (alternate) theSystem.SetLanguage(kAlternateLanguage, false);
  r->left = static_cast<i32>(r->left * a / 7);
  r->right = static_cast<i32>(r->right * a / 7);
  r->top = static_cast<i32>(r->top * h / 11);
  r->bottom = static_cast<i32>(r->bottom * h / 11);
}

// Bits 0x10 and 0x20 work in opposite senses: 0x10 set disables, 0x20 clear removes the border. A
// check box with 0x12 becomes visible, disabled, borderless, right-aligned and self-toggling.
u32 MDialogTmplWnd::u32TemplateStyleToWindowStyle(u16 classCode, u32 t) {
  u32 s = MWS_VISIBLE;
  if (!(t & 0x10)) s |= MWS_ENABLED;
  if (!(t & 0x20)) s |= MWS_NOBORDER;
  switch (t & 3) {
    case 3:
      s |= MWS_TEXT_CENTER;
      break;
    case 2:
      s |= MWS_TEXT_RIGHT;
      break;
    default:
      s |= MWS_TEXT_LEFT;
      break;
  }
  if (t & 0x40) s |= MWS_OWNERDRAWVALUE;
  if (t & 0x10000) s |= MWS_KEYBOARD_MODE1;
  if (t & 0x20000) s |= MWS_TEMPLATE_0x20000;
  if (classCode == MFW_CLASS_STATICTEXT || classCode == MFW_CLASS_EDITTEXT || classCode == MFW_CLASS_BUTTON)
    s |= MWS_TEXT_WRAPPED;
  if (classCode == MFW_CLASS_CHECKBOX) s |= MWS_SELFTOGGLE;
  // Buttons always have a border.
  if (classCode == MFW_CLASS_BUTTON) s &= ~static_cast<u32>(MWS_NOBORDER);
  return s;
}

bool MDialogTmplWnd::OnCreate() {
  m_pDlgRsc = &m_tDlgRsc;
  if (!bLoadTemplate(m_pDlgRsc)) {
    m_pDlgRsc = nullptr;
    return false;
  }
  const u32 flags = m_u32PlacementFlags;
  MRect r;
  if (flags & MDLG_KEEP_RECT) {
    r = m_rcWindow;
  } else {
    r = MRect{static_cast<i32>(m_tDlgRsc.i64Left), static_cast<i32>(m_tDlgRsc.i64Top),
              static_cast<i32>(m_tDlgRsc.i64Right), static_cast<i32>(m_tDlgRsc.i64Bottom)};
    AdjustCoordinates(&r);
  }
  // Added after scaling, so the 15 is in pixels; CreateNewControl shifts the controls down by the
  // same amount.
  if (bHasCaption()) r.bottom += kCaptionOffset;
  const i32 W = static_cast<i32>(m_DC.GetDeviceCaps(4));
  const i32 H = static_cast<i32>(m_DC.GetDeviceCaps(5));
  // On an 800 by 480 screen a 300 by 200 window goes to left 250, top 140; the bottom variant
  // keeps left and spans 279 to 479.
  if (flags & (MDLG_CENTER | MDLG_BOTTOM_CENTER)) {
    const i32 w = r.right - r.left, h = r.bottom - r.top;
    r.left = (W - w) / 2;
    r.top = (H - h) / 2;
    r.right = r.left + w;
    r.bottom = r.top + h;
    if (flags & MDLG_BOTTOM_CENTER) {
      r.bottom = H - 1;
      r.top = H - 1 - h;
    }
  }
  // Comes after the centring, so full screen wins when both are asked for.
  if (flags & MDLG_FULL_SCREEN) r = MRect{0, 0, W - 1, H - 1};
  // Must precede the control loop, because controls take their origin from m_rcWindow. With
  // MDLG_KEEP_RECT the rectangle computed above is not applied.
  if (!(flags & MDLG_KEEP_RECT)) MoveWindow(&r, false);
  SetWindowText(m_tDlgRsc.pu8Caption, false);
  // Results are ignored: an entry that cannot be built is skipped and the rest still appear.
  for (int i = 0; i < m_tDlgRsc.i64NoOfControls; ++i) CreateNewControl(m_pDlgRsc, i);
  return MWnd::OnCreate();
}

bool MDialogTmplWnd::CreateNewControl(tagMDLGRSC* tmpl, int index) {
  // The index is also held to the table's capacity, in case the template's count exceeds it.
  if (!tmpl || index < 0 || index >= tmpl->i64NoOfControls || index >= MFW_MAX_DLG_CONTROLS) return false;
  if (m_iNoOfOwned >= MFW_MAX_DLG_CONTROLS) return false;
  tagMDLGENTRY& entry = tmpl->atEntries[index];
  const u16 cls = entry.u16Class;
  const tagMCONTROLCLASS* maker = MfwFindControlClass(cls);
  MWnd* ctrl = maker ? maker->pfnNew(cls) : nullptr;
  if (!ctrl) return false;
  if (cls != MFW_CLASS_BUTTON) ctrl->SetWindowBackgroundColor(m_u8BackgroundColor, false);

  tagCTRLRSC rec;
  if (!bLoadControl(&rec, entry.u16Id)) {
    // The control is not on the owned list yet, so it has to be released here.
    DeleteWindow(ctrl);
    return false;
  }
  // From here right and bottom carry a width and height, which is why only left and top are offset
  // by the window's origin.
  MRect g{static_cast<i32>(rec.i64X), static_cast<i32>(rec.i64Y), static_cast<i32>(rec.i64Width),
          static_cast<i32>(rec.i64Height)};
  AdjustCoordinates(&g);
  g.left += m_rcWindow.left;
  g.top += m_rcWindow.top;
  if (cls == MFW_CLASS_BITMAPCTRL) {
    // The bitmap's own size wins over the template's.
    MBitmap bmp;
    if (bLoadBitmap(&bmp, rec.u16BitmapId) && !bmp.m_Image.bIsEmpty()) {
      g.right = bmp.m_Image.width;
      g.bottom = bmp.m_Image.height;
    }
  }
  if (bHasCaption()) g.top += kCaptionOffset;
  const u32 style = u32TemplateStyleToWindowStyle(cls, static_cast<u32>(rec.i64Style));
  ctrl->m_i32FontId = kLayoutFont;
  if (maker->pfnBeforeCreate) maker->pfnBeforeCreate(ctrl, &rec);
  // Owned before Create: a control whose creation destroys the dialog is still freed once.
  m_apOwned[m_iNoOfOwned++] = ctrl;
  ctrl->Create(this, entry.u16Id, g.left, g.top, g.right, g.bottom, rec.pu8Text, style);
  if (maker->pfnAfterCreate) maker->pfnAfterCreate(ctrl, &rec);
  entry.pWnd = ctrl;
  return true;
}

// Only bit 0 of flags matters here. Window pointers carry over where the same index still holds
// the same id, and this must happen before the old table is overwritten.
void MDialogTmplWnd::OnSysSettingsChanged(u16 flags) {
  if (!(flags & 1) || !m_pDlgRsc) return;
  tagMDLGRSC fresh;
  if (!bLoadTemplate(&fresh)) return;
  const i64 oldCount = m_tDlgRsc.i64NoOfControls;
  for (i64 i = 0; i < fresh.i64NoOfControls && i < oldCount; ++i)
    if (fresh.atEntries[i].u16Id == m_tDlgRsc.atEntries[i].u16Id)
      fresh.atEntries[i].pWnd = m_tDlgRsc.atEntries[i].pWnd;
  m_tDlgRsc = fresh;
  for (i64 i = 0; i < m_tDlgRsc.i64NoOfControls; ++i) {
    tagCTRLRSC rec;
    if (!bLoadControl(&rec, m_tDlgRsc.atEntries[i].u16Id) || !rec.pu8Text) continue;
    if (MWnd* w = GetDlgItem(m_tDlgRsc.atEntries[i].u16Id)) w->SetWindowText(rec.pu8Text, false);
  }
}

void MDialogTmplWnd::vDestroyControls() {
  // Taken off the list first: a control's destroy handler may reach this window.
  while (m_iNoOfOwned > 0) {
    // The count drops before the delete, so a nested call sees a consistent list and cannot delete
    // this control again. Controls go in reverse order of creation.
    MWnd* ctrl = m_apOwned[--m_iNoOfOwned];
    m_apOwned[m_iNoOfOwned] = nullptr;
    DeleteWindow(ctrl);
  }
}

bool MDialogTmplWnd::OnDestroy() {
  const bool result = MWnd::OnDestroy();
  // Pointers are cleared before the controls are deleted, so a destroy handler finds no table
  // entry pointing at a freed window.
  if (m_pDlgRsc)
    for (tagMDLGENTRY& e : m_tDlgRsc.atEntries) e.pWnd = nullptr;
  vDestroyControls();
  m_pDlgRsc = nullptr;
  return result;
}
