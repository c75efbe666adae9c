// The weekly plan page (template 944, layout 71): one weekday programme
// SDL1-SDL7 or "OFF" for each day of the week, and the plan's run switch.
// Leaving the page stores the seven choices; the switch starts the plan as
// the page shows it (today's programme) or stops and rewinds every sequence
// and programme.
#pragma once
#include "MPageDlg.h"

enum { SCHEDULELIST_TEMPLATE = 944 };

class ScheduleList : public MPageDlg {
 public:
  enum {
    ID_MONDAY = 1201,  // 1201-1206 Monday to Saturday
    ID_SUNDAY = 1207,
    ID_ACTIVE = 1282,
    ITEM_OFF = 7,
    ITEMS = 8,
  };

  ScheduleList();
  ~ScheduleList() override;

  bool OnInitDialog() override;
  const tagPAGECTRL* ptUsedControls(int* count) const override;
  // The plan byte a combo box shows: 1201-1206 bytes 1-6 (Monday to
  // Saturday), 1207 byte 0 (Sunday).
  static int i32PlanByte(int comboId);
  // The texts of item 0-7: "SDL%d" and the programme's name, or "OFF".
  static void vItemTexts(int item, char* number, char* name, int size);

 protected:
  i64 i64OnPageNotify(u16 code, i64 lParam) override;
  int i32AnswerLeave() override;

 private:
  void vTakePlan();
  void vStorePlan();
  void vRunSwitch(bool on);
};
