// The scene record of the data model and the record of one home-screen scene
// key. A scene has 17 slots: slot 0 is the broadcast, slot 1 + g group g.
#pragma once
#include "LTypes.h"

// Colour-mode bits of a group in a scene: the colour kinds its devices offer
// and the one kind preferred.
enum {
  COLORCAP_XY = 0x01,
  COLORCAP_TC = 0x02,
  COLORCAP_RGBWAF = 0x08,
  COLORMODE_XY = 0x10,
  COLORMODE_TC = 0x20,
  COLORMODE_RGBWAF = 0x80,
};

struct tagScene {
  u8 au8Level[17];           // percent 0-100, 255 = not in the scene
  u32 au32Tc[16];            // Kelvin per group, 0xFFFF = none
  u32 au32XY[17];            // x << 16 | y, 0xFFFFFFFF = none
  u32 au32RGB[17];           // 0xRRGGBB, 0xFFFFFF = none
  u32 au32DisplayColor[17];  // swatch colour of the scene editor
  u32 au32WAF[17];           // W << 16 | A << 8 | F, 0xFFFFFF = none
  u8 u8Used;
  u8 au8ColorMode[16];  // COLORCAP_* | COLORMODE_* per group

  // The used flag and the group swatch colours are not compared: they do not
  // change what the scene does.
  bool operator==(tagScene other) const;
  bool operator!=(tagScene other) const { return !(*this == other); }
};

// The control id of the home screen's first scene key; scene key k is
// SCENE_KEY_FIRST + k. The data model keeps the recalled scene as its key's id.
enum { SCENE_KEY_FIRST = 5002 };

// What a home-screen scene key does (tagSceneKeyConfig::i32Action).
enum {
  SKA_NONE = 0,         // it only lights
  SKA_SCENE = 1,        // recalls its scene
  SKA_STEPS = 16,       // steps through a range of scenes
  SKA_STOP = 100,       // stops the running sequence
  SKA_SEQUENCE = 101,   // starts a user sequence (parameter 5)
  SKA_SCHEDULE = 102,   // starts a weekday program (parameter 5)
  SKA_WEEKPLAN = 103,   // starts the weekly plan
  SKA_CIRCADIAN = 104,  // switches the circadian control on or off (parameter 5)
};

// One home-screen scene key (controls 5002-5017). The six parameters belong to
// the main window and its key configuration page.
struct tagSceneKeyConfig {
  i32 i32Action;  // SKA_*
  i32 i32Scene;
  u8 u8Flag;  // cleared after every load
  i32 ai32Param[6];
};
