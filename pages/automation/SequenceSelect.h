// The chooser of a sequence SQ1-SQ99, a weekday programme SDL1-SDL7 or the
// weekly plan SDLL (template 250 "Select sequence"), for loading and saving
// in the sequence editor and for choosing what a key starts. The entries are
// numbered over the kinds offered: the sequences first, then the
// programmes, then the plan. The caller sets the index, the caption mode and
// the kinds, runs it modally and reads the index after OK.
#pragma once
#include "MPageDlg.h"

enum { SEQUENCESELECT_TEMPLATE = 250 };

class SequenceSelect : public MPageDlg {
 public:
  enum { ID_FORWARD = 1131, ID_BACK = 1133, ID_TEXT = 1157, CAPTION_LOAD = 0, CAPTION_SAVE = 1 };

  SequenceSelect();
  ~SequenceSelect() override;

  bool OnInitDialog() override;
  bool OnCloseDialog(int) override { return true; }
  const u8* GetCaptionText() override;
  const tagPAGECTRL* ptUsedControls(int* count) const override;

  // The number of entries offered.
  int i32Total() const;
  // Writes the entry of index as "%s:\n%s" (its short name and its name)
  // into text; index 65535 leaves text untouched, an index past the
  // offered entries writes the empty text (or the plan's entry when the plan
  // is offered).
  static void GetSequenceString(char* text, int size, u16 index, bool schedules, bool sequences, bool plan);

  u16 m_u16Index = 0;
  u8 m_u8CaptionMode = CAPTION_LOAD;
  bool m_bSchedules = false;
  bool m_bSequences = true;
  bool m_bPlan = false;

 protected:
  void vFillControls() override;
  i64 i64OnPageNotify(u16 code, i64 lParam) override;

 private:
  char m_szCaption[64] = {};
};
