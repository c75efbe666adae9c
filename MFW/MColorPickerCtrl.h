// The colour picker: a sheet of cards holding one 0xWWRRGGBB colour (white
// in the top byte). Card 0 is a palette of 15 x 42 fields to tap, card 1 has
// value controls for red, green and blue, the optional card 2 adds white. A
// swatch at the left shows the colour; every change is told to the parent
// with notification 3.
#pragma once
#include "MPropSheet.h"
#include "MValueCtrl.h"

enum {
  MCP_ROWS = 15,
  MCP_COLUMNS = 42,
  MCP_ID_RED = 0x3039,
  MCP_ID_GREEN = 0x303A,
  MCP_ID_BLUE = 0x303B,
  MCP_ID_WHITE = 0x303C,
};

class MColorPickerCtrl : public MPropSheet {
 public:
  MColorPickerCtrl();
  ~MColorPickerCtrl() override;

  bool OnDraw(MDC* dc) override;
  bool OnEraseBkGnd(MDC* dc) override;
  bool OnCreate() override;
  i64 OnNotify(u16 code, i64 lParam) override;
  bool OnPenDown(int x, int y) override;
  void OnPenUp(int x, int y) override;
  void OnPenMove(int x, int y) override;
  void OnDrawCaption(MDC* dc, MRect* rect) override;
  void OnDrawWindowBorder(MDC* dc, MRect* rect) override;
  MWnd* OnCreatePropPage(int page, int sub) override;
  bool ValidatePageIndex(int page, int sub) override;
  int GetNumberOfPages() override;
  int GetNumberOfSubPages(int page) override;
  const u8* GetCardText(int page, int sub, int* extra) override;

  u32 SetColor(u32 colour, bool redraw);
  u32 GetColor() const { return m_u32Color; }
  void SetPickerStyle(u32 bits);
  void UpdateControls(bool redraw);
  void UpdateColor(bool redraw);

  u8 m_bPalettePress;
  u32 m_au32Palette[MCP_ROWS * MCP_COLUMNS];
  i32 m_i32PenDownX;
  i32 m_i32PenDownY;
  u32 m_u32Color;
  u8 m_bWhiteCard;
  MValueCtrl m_vcRed;
  MValueCtrl m_vcGreen;
  MValueCtrl m_vcBlue;
  MValueCtrl m_vcWhite;
  i32 m_i32Card;

 private:
  void vBuildPalette();
  void vNotifyParent();
};

// Registers class 35 with the template factory.
void MfwRegisterColorPickerClass();
