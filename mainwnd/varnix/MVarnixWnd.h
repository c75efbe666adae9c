// The main window of the emergency edition (application mode 3). It does not
// poll the bus monitor's mailbox.
#pragma once
#include "MSkinableWnd.h"

class MVarnixWnd : public MSkinableWnd {
 public:
  MVarnixWnd();
  ~MVarnixWnd() override;
};
