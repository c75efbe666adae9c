// The emergency group page: assigns the emergency units of both buses to the
// six test groups G1-G6 (DALI groups 10-15). A selector steps over the units
// (lighting the one shown alone); its label is dragged onto one of six lists;
// rows are removed at once with "remove" (REMOVE FROM GROUP goes out
// immediately); "save" writes the other differences to the units. Units in
// none of the six groups when the page opens are placed by their address
// (short address mod 6) and the page counts as changed.
#pragma once
#include "DeviceSet.h"
#include "MPageDlg.h"
#include "MdimoraAppData.h"

enum {
  EZONEPAGE_TEMPLATE = 948,
  EZONEPAGE_ID_PREV = 1145,
  EZONEPAGE_ID_NEXT = 1146,
  EZONEPAGE_ID_SELECTOR = 1096,
  EZONEPAGE_ID_REMOVE = 1154,
  EZONEPAGE_ID_EDIT_NAME = 1155,
  EZONEPAGE_ID_LIST_FIRST = 1090,   // 1090-1095: G1-G6
  EZONEPAGE_ID_LABEL_FIRST = 1200,  // 1200-1205: "G1:" .. "G6:"
  EZONEPAGE_ID_SAVE = 5034,
  EZONEPAGE_SAVE_STRING = 5279,
  EZONEPAGE_SAVE_STYLE = 0x233,
  EZONEPAGE_GROUPS = 6,
  EZONEPAGE_FIRST_GROUP = 10,
  EZONEPAGE_IMAGE_SAVE = 5417,
  EZONEPAGE_IMAGE_RIGHT = 5024,
  EZONEPAGE_IMAGE_WHITERECT = 5413,
};

class eZonePage : public MPageDlg {
 public:
  eZonePage();
  ~eZonePage() override;

  bool OnInitDialog() override;
  bool OnDraw(MDC* dc) override;
  bool OnPenDown(int x, int y) override;
  void OnPenMove(int x, int y) override;
  void OnPenUp(int x, int y) override;
  bool OnCloseDialog(int) override { return true; }
  const tagPAGECTRL* ptUsedControls(int* count) const override;

  void UpdateControls(bool redraw);
  void DrawAddrSelector(MDC* dc, bool redraw);
  void DrawDraggedAddr(MDC* dc, int width, int height);
  // Footer slot 1: save (5034); slot 2: the indicator-lamp page (5037).
  bool ExtButtons(int index, u32* id, u32* style, const u8** text, u32* image) const;

  // The working sets of the test groups (k = 0-5).
  void ClearGroupArray();
  int GetNoOfAddr(int k) const;
  int GetAddr(u8 index, int k) const;
  bool IsAddrInGroupArray(MDALIBusEx* bus, int k, int address) const;
  void AddAddrInGroupArray(MDALIBusEx* bus, int k, int address);
  void DeleteAddrInGroupArray(int k, int device);

  // The device number (0-127) the selector shows, -1 when none.
  int i32Selected() const;

  u8 m_bModified;
  tagDEVSET m_atGroupSet[EZONEPAGE_GROUPS];
  i32 m_ai32Drag[4];  // pen x, y; offset of the pen from the label's centre x, y
  MRect m_rcSelector;
  u8 m_bDragging;
  DALIDEVPOS m_tPos;

 protected:
  i64 i64OnPageNotify(u16 code, i64 lParam) override;
  int i32AnswerLeave() override { return i32Leave(); }

 private:
  DALIBallast* ptStep(bool next);
  void vShowUnit(DALIBallast* previous);
  void vRowCounts(bool redraw);
  void vDeselectAll(int except);
  int i32SelectedList(int* row);
  void vRemove();
  void vSave();
  int i32Leave();
  void vLabel(int device, char* text, size_t size);
};
