// Starts the host's date and time tool, at most once per 1.5 s counted from
// the moment the tool last returned (a key held down repeats).
#pragma once
#include "LTypes.h"

class CTimePanel {
 public:
  void OpenDialog();

 private:
  u32 m_u32LastStart = 0;
  bool m_bStarted = false;  // no start yet: the first call always runs the tool
};

// The one panel of the run.
CTimePanel& GetTimePanel();
