// What a scene key or the power-up action starts: the text of one entry of
// the sequences (SQ1-SQ99), the weekday programmes (SDL1-SDL7) and the
// weekly plan (SDLL), and the modal chooser that picks an entry.
//
// STAND-IN: the sequence chooser dialog (template 250) and its entry text are
// built beside the sequence editor. Until they are in this tree, the text is
// formed here and the chooser is a hook that opens nothing (a test installs
// its own). This is the one place that changes when the chooser lands:
// vSequenceText calls its text function and bChooseSequence runs it.
#pragma once
#include "LTypes.h"

class MWnd;

// One run of the chooser: the entry it opens on and returns after OK, the
// caption mode (0 load, 1 save), the kinds it offers and its placement flags.
struct tagSEQCHOICE {
  u16 u16Index = 0;
  u8 u8CaptionMode = 0;
  bool bSchedules = false;
  bool bSequences = true;
  bool bPlan = false;
  u32 u32Flags = 8;
};

// The entry's text ("SQ%d:\n%s", "SDL%d:\n%s" or "SDLL%d :\nSchedule list
// (SDLL)") over the offered kinds, numbered sequences, schedules, plan; an
// index past the offered entries gives the plan entry when the plan is
// offered, else an empty text; 65535 leaves buf as it is.
void vSequenceText(char* buf, int size, u16 index, bool schedules, bool sequences, bool plan);

// Runs the chooser over owner; true after OK with the chosen entry in
// choice.u16Index.
bool bChooseSequence(MWnd* owner, tagSEQCHOICE& choice);

typedef bool (*SEQUENCECHOOSER)(MWnd* owner, tagSEQCHOICE& choice);
// Installs the chooser bChooseSequence runs (null: none, nothing opens).
void vSetSequenceChooser(SEQUENCECHOOSER chooser);
