// The home screen's layout tables: which layout is which page, the keys of
// each home page with their rectangles, styles and auto-repeat delays, and
// the overlay images they are cut from. The main window composes its pages
// from these tables and the image generator draws the key faces from the
// same ones, so a key and its picture cannot drift apart. Header only and
// free of GUI code.
#pragma once
#include <cstdint>

#include "SceneRecord.h"

namespace homelayout {

enum : std::uint32_t {
  LAYOUT_SCENE4_FIRST = 0,
  LAYOUT_SCENE4_LAST = 3,
  LAYOUT_SCENE8_FIRST = 4,
  LAYOUT_SCENE8_LAST = 5,
  LAYOUT_COLOUR_SCENES = 6,
  LAYOUT_GROUP4_FIRST = 7,
  LAYOUT_GROUP4_LAST = 10,
  LAYOUT_STATUS = 11,
  LAYOUT_SCHEDULER = 12,
  LAYOUT_CLEANING = 13,
  LAYOUT_DT8 = 14,
  LAYOUT_USER_FIRST = 32,
  LAYOUT_USER_LAST = 63,
  LAYOUT_SETTINGS = 65,
  LAYOUT_ADDRESSING = 66,
  LAYOUT_SCENES = 67,
  LAYOUT_SEQUENCES = 68,
  LAYOUT_SCHEDULES = 69,
  LAYOUT_CONFIGURATION = 70,
  LAYOUT_WEEKLY_PLAN = 71,
  LAYOUT_COLOUR_SCENE_PAGE = 73,
  LAYOUT_COMBINED_LAMP = 74,
  LAYOUT_CIRCADIAN = 75,
  LAYOUT_DEVICE_SEARCH = 76,
  LAYOUT_EMBEDDED_FIRST = 66,
  LAYOUT_EMBEDDED_LAST = 76,
  LAYOUT_BEFORE_FIRST = 0xFFFFFFFFu,
  NO_POSITION = 255,
};

// Skin control styles of the home pages.
enum : std::uint32_t {
  ST_FACE = 0x1,
  ST_FACE_TEXT = 0x3,
  ST_LABEL = 0x40003,
  ST_FACE_REPEAT = 0x10000001,
  ST_FACE_TEXT_REPEAT = 0x10000003,
  ST_LIT = 0x20000,
  ST_ENABLED = 0x80000,
};

// Control ids of the home screen.
enum : int {
  ID_SCENE_FIRST = SCENE_KEY_FIRST,  // scene key k is 5002 + k
  ID_SCENE_LAST = 5017,
  ID_DIM_UP = 5042,
  ID_DIM_DOWN = 5043,
  ID_GROUP_FIRST = 5044,  // group key g is 5044 + g
  ID_GROUP_LAST = 5059,
  ID_UP_FIRST = 5061,  // up key of group g
  ID_UP_LAST = 5076,
  ID_DOWN_FIRST = 5077,  // down key of group g
  ID_DOWN_LAST = 5092,
  ID_OFF = 1024,
  ID_SELECTOR = 5142,
  ID_SEQ_STATUS = 5198,
  ID_START_PAUSE = 5147,
  ID_STOP = 5148,
  ID_CLEAN = 375,
  ID_DATE_TIME_KEY = 1121,
  ID_HOME = 5030,
  ID_SETTINGS = 5032,
  ID_RUNNING = 5039,
  ID_PREV = 5031,
  ID_NEXT = 5024,
  ID_PAGE_NUMBER = 10124,
  ID_FOOTER_BAR = 10109,
  ID_DIAGNOSTIC = 10107,
  ID_FOOTER_SWITCH = 10125,
  ID_DATE_TIME = 10000,
  ID_BACK = 10105,
  ID_FOOTER_NEXT = 5037,
  ID_FOOTER_PREV = 5038,
  // Settings menu keys.
  ID_MENU_CIRCADIAN = 5040,
  ID_MENU_WEEKLY_PLAN = 5301,
  ID_MENU_SCHEDULES = 5026,
  ID_MENU_SEQUENCES = 853,
  ID_MENU_SCENES = 5027,
  ID_MENU_COLOUR_SCENES = 5060,
  ID_MENU_ADDRESSING = 5028,
  ID_MENU_CONFIGURATION = 5029,
  // The combined-lamp addressing page (layout 74).
  ID_COMBINED_LAMP_PAGE = 5041,  // a released key with this id shows the page
  ID_CL_SAVE = 5034,
  ID_CL_BACK = 5327,
  ID_CL_NAME = 5314,
  ID_CL_PREV_LAMP = 5315,
  ID_CL_NEXT_LAMP = 5316,
  ID_CL_PREV_FIRST = 5317,  // previous address of the red, green, blue channel
  ID_CL_NEXT_FIRST = 5320,  // next address of the red, green, blue channel
  ID_CL_TEXT_FIRST = 5323,  // the channel's address text; pressed: the next kind
  ID_CL_LAST = 5327,
  BMP_CL_BACK = 297,
  // Running-indicator images.
  BMP_RUNNING = 369,
  BMP_RUNNING1 = 370,
  BMP_RUNNING_INHIBIT = 375,
  BMP_PLAY = 371,
  BMP_PAUSE = 372,
};

// One skin control of a page. textId > 0 names the application string.
struct tagHOMEKEY {
  int iId;
  std::uint32_t u32Style;
  int x, y, w, h;
  int iDelay;
  int iTextId;
};

// The home bar: 68 x 53 keys at y 416 and the page-number box.
constexpr int kBarY = 416, kBarW = 68, kBarH = 53;
constexpr tagHOMEKEY kHomeBar[] = {
    {ID_HOME, ST_FACE, 25, kBarY, kBarW, kBarH, 0, 0},
    {ID_SETTINGS, ST_FACE, 142, kBarY, kBarW, kBarH, 0, 0},
    {ID_RUNNING, ST_FACE, 290, kBarY, kBarW, kBarH, 0, 0},
    {ID_PREV, ST_FACE, 598, kBarY, kBarW, kBarH, 0, 0},
    {ID_NEXT, ST_FACE, 731, kBarY, kBarW, kBarH, 0, 0},
};
constexpr tagHOMEKEY kPageNumber = {ID_PAGE_NUMBER, 0x10000003, 671, 426, 58, 33, 0, 0};
constexpr tagHOMEKEY kFooterBar = {ID_FOOTER_BAR, 0x40001, 0, 405, 800, 75, 0, 0};
constexpr tagHOMEKEY kOffKey = {ID_OFF, ST_FACE_TEXT_REPEAT, 7, 63, 82, 328, 20, 0};

// The combined-lamp addressing page: keys repeat at once while held.
constexpr std::uint32_t ST_CL_KEY = 0x10000003;
constexpr tagHOMEKEY kCombinedLampKeys[] = {
    {ID_CL_PREV_LAMP, ST_CL_KEY, 294, 38, 64, 52, 1, 0},
    {ID_CL_NAME, 0x40003, 365, 42, 57, 44, 1, 0},
    {ID_CL_NEXT_LAMP, ST_CL_KEY, 429, 38, 64, 52, 1, 0},
    {ID_CL_PREV_FIRST, ST_CL_KEY, 504, 169, 63, 52, 1, 0},
    {ID_CL_PREV_FIRST + 1, ST_CL_KEY, 504, 236, 63, 52, 1, 0},
    {ID_CL_PREV_FIRST + 2, ST_CL_KEY, 504, 300, 63, 52, 1, 0},
    {ID_CL_TEXT_FIRST, ST_FACE_TEXT, 574, 173, 57, 44, 1, 0},
    {ID_CL_TEXT_FIRST + 1, ST_FACE_TEXT, 574, 240, 57, 44, 1, 0},
    {ID_CL_TEXT_FIRST + 2, ST_FACE_TEXT, 574, 304, 57, 44, 1, 0},
    {ID_CL_NEXT_FIRST, ST_CL_KEY, 639, 169, 63, 52, 1, 0},
    {ID_CL_NEXT_FIRST + 1, ST_CL_KEY, 639, 236, 63, 52, 1, 0},
    {ID_CL_NEXT_FIRST + 2, ST_CL_KEY, 639, 300, 63, 52, 1, 0},
};
constexpr tagHOMEKEY kCombinedLampSave = {ID_CL_SAVE, 260, 504, 428, 128, 30, 1, 0};
constexpr tagHOMEKEY kCombinedLampBack = {ID_CL_BACK, 260, 670, 425, 128, 30, 1, 0};

// Settings-menu key texts: the application's strings of this block.
enum : int {
  STR_MENU_CIRCADIAN = 19001,
  STR_MENU_WEEKLY_PLAN = 19002,
  STR_MENU_SCHEDULES = 19003,
  STR_MENU_SEQUENCES = 19004,
  STR_MENU_SCENES = 19005,
  STR_MENU_COLOUR_SCENES = 19006,
  STR_MENU_ADDRESSING = 19007,
  STR_MENU_CONFIGURATION = 19008,
};

constexpr tagHOMEKEY kSettingsMenu[] = {
    {ID_MENU_CIRCADIAN, ST_FACE_TEXT, 89, 63, 347, 82, 0, STR_MENU_CIRCADIAN},
    {ID_MENU_WEEKLY_PLAN, ST_FACE_TEXT, 449, 63, 345, 82, 0, STR_MENU_WEEKLY_PLAN},
    {ID_MENU_SCHEDULES, ST_FACE_TEXT, 89, 145, 347, 82, 0, STR_MENU_SCHEDULES},
    {ID_MENU_SEQUENCES, ST_FACE_TEXT, 449, 145, 345, 82, 0, STR_MENU_SEQUENCES},
    {ID_MENU_SCENES, ST_FACE_TEXT, 89, 227, 347, 82, 0, STR_MENU_SCENES},
    {ID_MENU_COLOUR_SCENES, ST_FACE_TEXT, 449, 227, 345, 82, 0, STR_MENU_COLOUR_SCENES},
    {ID_MENU_ADDRESSING, ST_FACE_TEXT, 89, 309, 347, 82, 0, STR_MENU_ADDRESSING},
    {ID_MENU_CONFIGURATION, ST_FACE_TEXT, 449, 309, 345, 82, 0, STR_MENU_CONFIGURATION},
    {ID_DATE_TIME_KEY, ST_FACE, 7, 63, 82, 328, 0, 0},
};

constexpr tagHOMEKEY kScheduler[] = {
    {ID_SELECTOR, ST_FACE_TEXT, 89, 63, 704, 246, 0, 0},
    {ID_SEQ_STATUS, ST_LABEL, 89, 227, 624, 82, 0, 0},
    {ID_START_PAUSE, ST_FACE, 89, 309, 352, 82, 0, 0},
    {ID_STOP, ST_FACE, 441, 309, 352, 82, 0, 0},
};

constexpr tagHOMEKEY kCleaning = {ID_CLEAN, ST_FACE, 440, 309, 353, 82, 0, 0};

// The keys of a scene, group or status page, the OFF key included, written to
// out (room for 33). Returns how many; 0 for a layout that is not one of these.
inline int iHomePageKeys(std::uint32_t layout, bool dimOption, tagHOMEKEY* out) {
  int n = 0;
  auto add = [&](int id, std::uint32_t st, int x, int y, int w, int h, int d) {
    out[n++] = {id, st, x, y, w, h, d, 0};
  };
  if (layout <= LAYOUT_SCENE4_LAST) {
    const int w = dimOption ? 616 : 704;
    for (int i = 0; i < 4; i++)
      add(ID_SCENE_FIRST + 4 * static_cast<int>(layout) + i, ST_FACE_TEXT_REPEAT, 89, 63 + 82 * i, w, 82, 20);
    if (dimOption) {
      add(ID_DIM_UP, ST_FACE_REPEAT, 705, 63, 88, 164, 1);
      add(ID_DIM_DOWN, ST_FACE_REPEAT, 705, 227, 88, 164, 1);
    }
  } else if (layout <= LAYOUT_SCENE8_LAST) {
    for (int i = 0; i < 8; i++)
      add(ID_SCENE_FIRST + 8 * static_cast<int>(layout - 4) + i, ST_FACE_TEXT_REPEAT, i < 4 ? 89 : 441,
          63 + 82 * (i % 4), 352, 82, 20);
  } else if (layout >= LAYOUT_GROUP4_FIRST && layout <= LAYOUT_GROUP4_LAST) {
    for (int i = 0; i < 4; i++) {
      const int g = 4 * static_cast<int>(layout - 7) + i, y = 63 + 82 * i;
      add(ID_UP_FIRST + g, ST_FACE_REPEAT, 617, y, 88, 82, 1);
      add(ID_DOWN_FIRST + g, ST_FACE_REPEAT, 705, y, 88, 82, 1);
      add(ID_GROUP_FIRST + g, ST_FACE_TEXT, 89, y, 528, 82, 0);
    }
  } else if (layout == LAYOUT_STATUS) {
    static constexpr int kX[4] = {89, 265, 441, 617};
    for (int g = 0; g < 16; g++)
      add(ID_GROUP_FIRST + g, ST_FACE_TEXT_REPEAT, kX[g / 4], 63 + 82 * (g % 4), 176, 82, 1);
  } else {
    return 0;
  }
  out[n++] = kOffKey;
  return n;
}

// The overlay images of a home page: A at rest, B pressed or lit. Null for
// a layout without its own pair.
inline const char* pszOverlay(std::uint32_t layout, bool dimOption, bool pressed) {
  if (layout <= LAYOUT_SCENE4_LAST)
    return dimOption ? (pressed ? "SCENE4_DIM_B.png" : "SCENE4_DIM_A.png")
                     : (pressed ? "SCENE4_B.png" : "SCENE4_A.png");
  if (layout <= LAYOUT_SCENE8_LAST) return pressed ? "SCENE8_B.png" : "SCENE8_A.png";
  if (layout >= LAYOUT_GROUP4_FIRST && layout <= LAYOUT_GROUP4_LAST)
    return pressed ? "GROUP4_B.png" : "GROUP4_A.png";
  if (layout == LAYOUT_STATUS) return pressed ? "GROUP16_B.png" : "GROUP16_A.png";
  if (layout == LAYOUT_SCHEDULER) return pressed ? "SEQUENCER_B.png" : "SEQUENCER_A.png";
  if (layout == LAYOUT_CLEANING) return pressed ? "ONOFF_B.png" : "ONOFF_A.png";
  if (layout == LAYOUT_SETTINGS) return pressed ? "SETTINGS_B.png" : "SETTINGS_A.png";
  return nullptr;
}

// The background file of a background style; the first is the fallback.
inline const char* pszBackground(std::uint32_t style) {
  switch (style) {
    case 1:
      return "Background_002.png";
    case 2:
      return "Background_003.png";
    case 3:
      return "background.png";
    default:
      return "Background_001.png";
  }
}

}  // namespace homelayout
