// A control that shows one image, unscaled at its top-left corner.
#pragma once
#include "MBitmap.h"
#include "MWnd.h"

class MBitmapCtrl : public MWnd {
 public:
  MBitmapCtrl();
  ~MBitmapCtrl() override;

  bool OnDraw(MDC* dc) override;
  bool OnEraseBkGnd(MDC* dc) override;
  bool OnDestroy() override;
  void OnDrawCaption(MDC* dc, MRect* rect) override;
  void OnDrawWindowBorder(MDC* dc, MRect* rect) override;

  // A resource image (the window's blob, else through its application);
  // without either only the mode is stored and the result is false.
  bool SetBitmap(int id, int mode, bool redraw);
  // A copy of bmp (the control keeps its own reference to the picture).
  bool SetBitmap(MBitmap* bmp, int mode, bool redraw);
  void SetTransparency(bool on, u8 key) {
    m_bTransparent = on ? 1 : 0;
    m_u8TransparencyKey = key;
  }

  MBitmap m_Bitmap;
  u32 m_u32DrawMode;
  u8 m_bTransparent;
  u8 m_u8TransparencyKey;
};

// Registers class 26 with the template factory.
void MfwRegisterBitmapCtrlClass();
