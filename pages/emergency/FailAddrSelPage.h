// The indicator-lamp page: the bus-A short addresses of the two lamps the
// test tick drives (lamp 1 lights while every unit is fine, lamp 2 while a
// unit is faulty). Each lamp has a previous and a next key that step over the
// installed devices of type 0 on bus A; the device chosen is the only one
// lit. Leaving the page stores and saves both addresses. Without a device of
// type 0 on bus A the displays show "-", nothing is lit and the stored
// addresses stay as they were.
#pragma once
#include "MPageDlg.h"
#include "MdimoraAppData.h"

enum {
  FAILADDR_TEMPLATE = 945,
  FAILADDR_ID_TITLE = 1236,
  FAILADDR_ID_OK_LABEL = 1228,
  FAILADDR_ID_FAIL_LABEL = 1229,
  FAILADDR_ID_PREV1 = 1230,
  FAILADDR_ID_SHOW1 = 1231,
  FAILADDR_ID_NEXT1 = 1232,
  FAILADDR_ID_PREV2 = 1233,
  FAILADDR_ID_NEXT2 = 1234,
  FAILADDR_ID_SHOW2 = 1235,
  FAILADDR_IMAGE_WHITERECT = 5413,
  FAILADDR_IMAGE_PRESSED = 5412,
  FAILADDR_IMAGE_PREV = 224,
  FAILADDR_IMAGE_NEXT = 223,
  FAILADDR_FONT = 12,
  FAILADDR_WALK = 10,  // the second cursor slot, wrapping
};

class FailAddrSelPage : public MPageDlg {
 public:
  FailAddrSelPage();
  ~FailAddrSelPage() override;

  bool OnInitDialog() override;
  bool OnDraw(MDC* dc) override;
  bool OnCloseDialog(int) override { return true; }
  const tagPAGECTRL* ptUsedControls(int* count) const override;

  void DrawAddrSelector(MDC* dc, int id);
  void UpdateControls(bool redraw);
  // Footer slot 2: 5038 back to the group page; the other slots are empty.
  bool ExtButtons(int index, u32* id, u32* style, const u8** text, u32* image) const;

  // Lamp k's chosen address (0-63), -1 when bus A has no device of type 0.
  int i32LampAddress(int k) const { return m_ai32Addr[k]; }

 protected:
  i64 i64OnPageNotify(u16 code, i64 lParam) override;
  // Home and settings leave after the addresses are stored.
  int i32AnswerLeave() override {
    vStore();
    return 1;
  }

 private:
  MDALIBusEx* ptBusA();
  // The first installed device of type 0 at or above address, wrapping; -1 none.
  int i32FirstFrom(int address);
  void vStep(int k, bool next);
  void vLight(int address);
  void vStore();

  DEVPOS m_atPos[2];
  int m_ai32Addr[2];
  MRect m_rcDrawn;
  u8 m_u8Flag;
};
