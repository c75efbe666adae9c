#include "PageLooks.h"

#include <cstring>

MPageLooks::MPageLooks(MSkinableWnd& w) : m_tWnd(w), m_pSkin(w.GetSkin()), m_atLook{} {
  if (!m_pSkin) return;
  for (int i = 0; i < MSKIN_CONTROLS; i++) vTake(m_pSkin->m_aControls[i], m_atLook[i]);
}

void MPageLooks::vTake(const MSkinableCtrl& c, tagLOOK& look) {
  look.i32Id = c.m_i32Id;
  look.u32Style = c.m_u32Style;
  look.i32Image = c.m_i32ImageId;
  look.pBitmap = c.m_pNormalBitmap;
  look.i32Font = c.m_i32Font;
  std::memcpy(look.au8Colors, c.m_au8Colors, sizeof look.au8Colors);
  std::memcpy(look.au8Text, c.m_au8Text, sizeof look.au8Text);
}

bool MPageLooks::bSame(const tagLOOK& a, const tagLOOK& b) {
  return a.i32Id == b.i32Id && a.u32Style == b.u32Style && a.i32Image == b.i32Image &&
         a.pBitmap == b.pBitmap && a.i32Font == b.i32Font &&
         std::memcmp(a.au8Colors, b.au8Colors, sizeof a.au8Colors) == 0 &&
         std::strncmp(reinterpret_cast<const char*>(a.au8Text), reinterpret_cast<const char*>(b.au8Text),
                      sizeof a.au8Text) == 0;
}

void MPageLooks::vRedrawChanged() {
  // Another skin attached meanwhile is drawn by whoever attached it.
  if (!m_pSkin || m_tWnd.GetSkin() != m_pSkin) return;
  // The skin draws its controls in slot order: a control drawn again covers
  // the later ones that lie over it (a user key's status fields), so they
  // are drawn again after it.
  bool redrawn[MSKIN_CONTROLS] = {};
  for (int i = 0; i < MSKIN_CONTROLS; i++) {
    const MSkinableCtrl& c = m_pSkin->m_aControls[i];
    if (!c.bIsUsed()) continue;
    tagLOOK now;
    vTake(c, now);
    bool redraw = !bSame(now, m_atLook[i]);
    for (int j = 0; j < i && !redraw; j++)
      redraw = redrawn[j] && bOverlap(m_pSkin->m_aControls[j].m_rcRect, c.m_rcRect);
    if (!redraw) continue;
    redrawn[i] = true;
    m_tWnd.RedrawControl(c.m_i32Id);
  }
}

bool MPageLooks::bOverlap(const MRect& a, const MRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

void MPageLooks::vShowStyle(MSkinableWnd& w, int id, u32 bits, bool set) {
  MSkin* s = w.GetSkin();
  const MSkinableCtrl* c = s ? s->ptFindControl(id) : nullptr;
  if (!c || c->bIsPressed()) return;
  if (set)
    w.SetControlStyle(id, bits, false);
  else
    w.RemoveControlStyle(id, bits, false);
}
