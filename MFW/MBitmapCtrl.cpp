/*
 * Registers the bitmap control with the template factory and implements its loading and drawing.
 * Both SetBitmap overloads fill m_Bitmap, and OnDraw paints it from there. The control paints no
 * background, caption or border of its own, so the picture is all it adds to the window below.
 */
#include "MBitmapCtrl.h"

#include "MApplication.h"
#include "MControlRegistry.h"
#include "MResource.h"
#include "MSystemMgr.h"

namespace {

enum {
  kAlignLeftTop = 0x11,
  kTopLeft = 9,
  kTemplateKey = 255,
};

MWnd* NewBitmapCtrl(u16) { return new MBitmapCtrl; }

// Template bitmap controls let their white show the dialog through.
void PrepareTemplateBitmap(MWnd* ctrl, const tagCTRLRSC*) {
  // The cast holds because registration pairs this function with NewBitmapCtrl.
  static_cast<MBitmapCtrl*>(ctrl)->SetTransparency(true, kTemplateKey);
}

void LoadTemplateBitmap(MWnd* ctrl, const tagCTRLRSC* rec) {
  // Without a record the bitmap stays empty and OnDraw paints nothing.
  if (rec) static_cast<MBitmapCtrl*>(ctrl)->SetBitmap(rec->u16BitmapId, 2, false);
}

}  // namespace

void MfwRegisterBitmapCtrlClass() {
  MfwRegisterControlClass(
      tagMCONTROLCLASS{MFW_CLASS_BITMAPCTRL, &NewBitmapCtrl, &PrepareTemplateBitmap, &LoadTemplateBitmap});
}

MBitmapCtrl::MBitmapCtrl() : m_u32DrawMode(2), m_bTransparent(0), m_u8TransparencyKey(0) {
  m_u16ClassCode = MFW_CLASS_BITMAPCTRL;
}

MBitmapCtrl::~MBitmapCtrl() { m_Bitmap.m_Image.Destroy(); }

bool MBitmapCtrl::OnEraseBkGnd(MDC*) { return true; }
bool MBitmapCtrl::OnDestroy() { return MWnd::OnDestroy(); }
void MBitmapCtrl::OnDrawCaption(MDC*, MRect*) {}
void MBitmapCtrl::OnDrawWindowBorder(MDC*, MRect*) {}

bool MBitmapCtrl::OnDraw(MDC* dc) {
  // This return comes before the context is touched, so there is nothing to restore.
  if (!dc || m_Bitmap.m_Image.width <= 0) return true;
  // The caller goes on using this context, so the five settings changed below are saved here and
  // put back at the end; a return added in between must restore them too.
  const i32 oldTransparentText = dc->m_bTransparentText;
  const u32 oldAlign = dc->m_u32TextAlign;
  const i32 oldFont = dc->m_iFontId;
  const u8 oldBmpTransparent = dc->m_bBmpTransparent;
  const u8 oldBmpKey = dc->m_u8BmpTransColor;
  dc->m_bTransparentText = 1;
  dc->m_u32TextAlign = kAlignLeftTop;
  dc->SetFont(m_i32FontId);
  dc->m_bBmpTransparent = m_bTransparent;
  dc->m_u8BmpTransColor = m_u8TransparencyKey;
  // Unscaled at the top-left corner; a transparent image hands its key to
  // the drawing context, where a key of 255 lets white show what lies below.
  MRect box{m_rcWindow.left, m_rcWindow.top, m_rcWindow.left + m_Bitmap.m_Image.width,
            m_rcWindow.top + m_Bitmap.m_Image.height};
  // An opaque control passes key 0 here, whatever key SetTransparency stored.
  dc->PutBitmap(&box, &m_Bitmap, kTopLeft, m_bTransparent ? m_u8TransparencyKey : 0, nullptr);
  dc->m_bBmpTransparent = oldBmpTransparent;
  dc->m_u8BmpTransColor = oldBmpKey;
  dc->SetFont(oldFont);
  dc->m_u32TextAlign = oldAlign;
  dc->m_bTransparentText = oldTransparentText;
  return true;
}

bool MBitmapCtrl::SetBitmap(int id, int mode, bool redraw) {
  // The mode is stored before the lookup, so it changes even when the load fails.
  m_u32DrawMode = static_cast<u32>(mode);
  bool loaded = false;
  if (m_pu8ResourceBlob)
    loaded = theSystem.LoadBitmapResource(&m_Bitmap, id, m_pu8ResourceBlob);
  else if (m_pApp)
    loaded = m_pApp->bLoadBitmapResource(&m_Bitmap, id);
  else
    return false;
  // A failed load asks for no redraw, and neither does a hidden window.
  if (loaded && redraw && IsWindowVisible()) RedrawWindow();
  return loaded;
}

bool MBitmapCtrl::SetBitmap(MBitmap* bmp, int mode, bool redraw) {
  // A null bitmap leaves both the picture and the mode as they were.
  if (!bmp) return false;
  // LBITMAP copies share the picture by reference count.
  m_Bitmap = *bmp;
  m_u32DrawMode = static_cast<u32>(mode);
  if (redraw && IsWindowVisible()) RedrawWindow();
  return true;
}
