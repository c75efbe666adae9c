// The timeline settings of a user sequence (template 262 "Timeline:"): its
// duration, stepped by a minute (a click) or five (a repeat tick) around the
// clock or picked with the time picker, and its loop count 0 (endless) to
// 6. The caller sets the members, runs it modally and reads them after OK;
// a length below 20 s is taken as 20 s.
#pragma once
#include "MPageDlg.h"

enum { TIMELINEPAGE_TEMPLATE = 262, TIMELINE_MIN_LENGTH = 20, TIMELINE_CLOSED_MSG = 1005 };

class TimelinePage : public MPageDlg {
 public:
  enum {
    ID_DURATION = 1035,
    ID_DURATION_UP = 1124,
    ID_DURATION_DOWN = 1125,
    ID_LOOPS = 1136,
    ID_LOOPS_UP = 1128,
    ID_LOOPS_DOWN = 1129,
  };

  TimelinePage();
  ~TimelinePage() override;

  bool OnInitDialog() override;
  bool OnDestroy() override;
  bool OnCloseDialog(int) override { return true; }
  const tagPAGECTRL* ptUsedControls(int* count) const override;

  // The texts of the duration ("%02d:%02d") and the loops ("%d", "Loop" for 0).
  void vFieldTexts(char* duration, char* loops, int size);

  i32 m_i32Start = 0;
  i32 m_i32Length = 0;  // seconds
  i32 m_i32GridStep = 0;
  i32 m_i32StepIndex = 0;
  i32 m_i32Loops = 0;  // 0 endless

 protected:
  void vFillControls() override;
  i64 i64OnPageNotify(u16 code, i64 lParam) override;

 private:
  void vPickDuration();
};
