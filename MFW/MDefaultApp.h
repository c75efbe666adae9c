// The framework's own minimal application, linked into the program until
// the panel's application object takes its place: one full-screen main
// window that receives the pen and the keys.
#pragma once
#include "MApplication.h"
#include "MWnd.h"

class MDefaultApp : public MApplication {
 public:
  bool bOnInitApplication() override;
  MWnd m_MainWnd;
};
