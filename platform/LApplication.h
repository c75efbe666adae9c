// The platform's application object: the GTK host forwards the window's
// life, its passes of the system loop, the pen and the keys to it. The
// framework's application object derives from it and turns them into
// framework calls and messages.
#pragma once
#include "LString.h"
#include "LTypes.h"

typedef struct _GtkWidget GtkWidget;

class LApplication {
 public:
  LApplication();
  virtual ~LApplication();

  virtual void OnAppInit();
  virtual void OnAppStart();
  virtual void OnAppRun();
  virtual void OnAppExit();
  // The program's loop has ended and the process is about to end: what is
  // still to be stored is stored (the data files refuse writes once a
  // reboot is under way).
  virtual void OnAppShutdown();
  virtual void OnIdle();
  virtual void OnTap(int x, int y);
  virtual void OnTapMove(int x, int y);
  virtual void OnTapRelease(int x, int y);
  virtual void OnChar(unsigned key, unsigned flags);
  virtual void OnTimer(int id);

  struct tagCLIENTRECT {
    i32 left, top, right, bottom;
  };

  GtkWidget* m_pWidget = nullptr;  // the application window (set by main)
  tagCLIENTRECT m_rcClient = {0, 0, 800, 480};
  LString m_strTitle;
};

// The one application object of the program; defined beside it.
LApplication* LGetApplication();
