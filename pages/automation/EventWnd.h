// The event editor: time, target and fade of one event of a sequence, for
// scene events (template 264), sequence events (920) and, opened by the
// zone colour window, the time and fade (274) or the fade alone (290) of a
// colour event. The caller fills the members, runs it modally and reads
// them back after OK. Arrows and typed values keep the time within 0 and
// the sequence's length.
#pragma once
#include "MPageDlg.h"

enum {
  EVENTWND_SCENE = 264,
  EVENTWND_SEQUENCE = 920,
  EVENTWND_TIME_FADE = 274,
  EVENTWND_FADE = 290,
  FADE_INDEX_NONE = 16,  // no fade time is sent
  FADE_INDEXES = 17,
};

// The fade times in ms shown for the indexes 0-15; index 16 holds -1 and
// stands for no fade time.
extern const i32 FADINGTABLE[FADE_INDEXES];

class EventWnd : public MPageDlg {
 public:
  enum {
    ID_HOURS = 1143,
    ID_MINUTES = 1144,
    ID_SECONDS = 1145,
    ID_HOURS_UP = 1134,
    ID_MINUTES_UP = 1135,
    ID_SECONDS_UP = 1136,
    ID_HOURS_DOWN = 1140,
    ID_MINUTES_DOWN = 1141,
    ID_SECONDS_DOWN = 1142,
    ID_TARGET = 1132,
    ID_TARGET_UP = 1131,
    ID_TARGET_DOWN = 1133,
    ID_FADE = 1138,
    ID_FADE_UP = 1137,
    ID_FADE_DOWN = 1139,
  };

  EventWnd();
  ~EventWnd() override;

  bool OnInitDialog() override;
  bool OnCloseDialog(int) override { return true; }
  const tagPAGECTRL* ptUsedControls(int* count) const override;

  // The texts the fields show: "%02d" of hours, minutes, seconds of time +
  // offset; the target in the panel's numbering; the fade "%g s" or "-".
  void vFieldTexts(char hms[3][8], char* target, char* fade, int size) const;

  u32 m_u32Target = 0;      // scene 0-15 or sequence 0-98
  i32 m_i32Time = 0;        // seconds from the sequence start
  u8 m_u8Fade = 0;          // fade index 0-16
  i32 m_i32TimeOffset = 0;  // added for display: the start time of day of a time-of-day sequence
  i32 m_i32MaxTime = 0;     // the sequence's length
  u8 m_bSequence = 0;       // the target is a sequence

 protected:
  void vFillControls() override;
  i64 i64OnPageNotify(u16 code, i64 lParam) override;

 private:
  void vStep(int id);
  void vTypeTime(int field);
  void vTypeTarget();
  i32 i32ClampTime(i32 t) const;
};
