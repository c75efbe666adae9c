// The program's platform application object: it turns the GTK host's start,
// passes, pen and keys into the window framework's entry points and
// system messages.
#pragma once
#include "LApplication.h"

class CSimuApp : public LApplication {
 public:
  void OnAppInit() override;
  void OnAppStart() override;
  void OnAppRun() override;
  void OnAppExit() override;
  void OnAppShutdown() override;
  void OnIdle() override;
  void OnTap(int x, int y) override;
  void OnTapMove(int x, int y) override;
  void OnTapRelease(int x, int y) override;
  void OnChar(unsigned key, unsigned flags) override;
};

extern CSimuApp theApp;
