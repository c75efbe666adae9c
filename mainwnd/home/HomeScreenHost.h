// What the bus-monitor reactions and the sequence status display need of the
// home screen's main window: its skinnable window, the layout shown, the
// composition of that layout and a scene key's own action.
#pragma once
#include "LTypes.h"

class MSkinableWnd;

class MHomeScreenHost {
 public:
  virtual ~MHomeScreenHost() {}
  // The window whose skin holds the home page's keys and fields.
  virtual MSkinableWnd* ptGetHomeWnd() = 0;
  virtual u32 u32GetCurLayout() = 0;
  // The current layout composed again, with redraw; while a key of the page
  // is held, after its release, so that a heard frame never cancels a press.
  virtual void vRecomposeLayout() = 0;
  // Scene key id's own action (as its release carries it out) runs in the
  // next pass, after the reaction that asked for it.
  virtual void vRunSceneKeyActionLater(int id) = 0;
};
