// The main window of the emergency edition (application mode 3). It does not
// poll the bus monitor's mailbox.
#pragma once
#include "MWnd.h"

class MVarnixWnd : public MWnd {
 public:
  MVarnixWnd();
  ~MVarnixWnd() override;
};
