// What the bus-monitor reactions and the sequence status display need of the
// home screen's main window: its skinnable window, the layout shown, the page
// brought up to date with what was heard and a scene key's own action.
#pragma once
#include "LTypes.h"

class MSkinableWnd;

class MHomeScreenHost {
 public:
  virtual ~MHomeScreenHost() {}
  // The window whose skin holds the home page's keys and fields.
  virtual MSkinableWnd* ptGetHomeWnd() = 0;
  virtual u32 u32GetCurLayout() = 0;
  // The page shown brought up to date with the status just heard: its keys,
  // texts and images in place, so that what the user chose on it stays.
  virtual void vRefreshLayout() = 0;
  // Scene key id's own action (as its release carries it out) runs in the
  // next pass, after the reaction that asked for it.
  virtual void vRunSceneKeyActionLater(int id) = 0;
};
