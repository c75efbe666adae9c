// The sequence status display: the status field of the scheduler page
// (layout 12), the play or pause image of its start key, the sequence
// selector's text and the status fields of the user-page keys of sequence,
// schedule and weekly-plan type. The texts come from the sequencer.
#pragma once
#include "HomeScreenHost.h"
#include "LTypes.h"

class MdimoraAppData;
struct structKey;

class MSequenceStatus {
 public:
  enum {
    ID_SELECTOR = 5142,
    ID_START_PAUSE = 5147,
    ID_STATUS_FIELD = 5198,
    IMG_PLAY = 371,
    IMG_PAUSE = 372,
    LAYOUT_SCHEDULER = 12,
    USER_STATUS_NAME = 32,  // id offset of a user key's name field
    USER_STATUS_TEXT = 64,  // id offset of its status field
    USER_LOW_KEY = 56,      // keys lower than this show the fields side by side
    USER_STATUS_ROW = 28,   // height of the status row of a taller key
    USER_STATUS_FONT = 7,
    USER_STATUS_COLOUR = 219,
    UNFORCED_PERIOD = 5,  // an unforced user-key update runs every 5th call
  };
  // The text of a sequence number as the sequence chooser shows it (0-98
  // SQ, 99-105 SDL, 106 the weekly plan); installed by the chooser's module.
  typedef void (*SEQUENCESTRINGFN)(u8* text, u32 size, u16 number);

  explicit MSequenceStatus(MHomeScreenHost& host);

  // The active sequence's text to the scheduler page's status field (layout
  // 12) or to the user keys (layouts 32-64); written without redraw when it
  // did not change. Nothing while a system-modal window is open; the text
  // is then marked as behind, for the page's catch-up once it closes.
  void vSetSequenceText(bool redraw);
  bool m_bTextBehind = false;
  // The status fields of the user keys; an unforced call updates on every
  // fifth call only.
  void vSetSequenceTextUserKeys(bool force);
  // Start key image: play (371) when true, pause (372) otherwise; then the text.
  void vUpdateSchedulerButtons(bool play);
  // The selector shows the active sequence's number and name.
  void vRedrawSequenceComboBox(bool redraw);

  static void vSetSequenceStringFn(SEQUENCESTRINGFN fn);
  // A status text cleaned for one line: CR and LF become blanks, "-" becomes
  // ",", "(" and ")" are dropped.
  static void vCleanText(const u8* in, char* out, u32 size);

  // The sequencer's tick hook (ctx is the MSequenceStatus), also run after a
  // start, pause or rewind: the start key and the status text follow.
  static void vOnSequencerTick(void* ctx);

 private:
  // On the scheduler page the start key shows what a tap does next: pause
  // while a sequence runs, play otherwise.
  void vShowSchedulerState();
  void vUpdateUserKey(MdimoraAppData& data, structKey& key);
  MHomeScreenHost& m_tHost;
  char m_szOldText[200];
  u8 m_u8TimerFlag;
};
