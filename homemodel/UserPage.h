// The user pages: up to 16 home-screen pages whose 32 keys an installer
// describes in an XML file. This module holds the key table the main window
// draws from and the keys' functions read.
#pragma once
#include <string>

#include "LTypes.h"

class TiXmlNode;

class MdimoraAppData;

// Function types of a user key (structKey::func_type).
enum {
  UKT_TOGGLE = 0,
  UKT_DIM = 1,
  UKT_TOGGLE_AND_DIM = 2,
  UKT_SEQUENCE = 3,
  UKT_WEEKDAY_PROGRAMME = 4,
  UKT_WEEKLY_PLAN = 5,
  UKT_PUSH_BUTTON = 6,
  UKT_TUNABLE_WHITE = 7,
  UKT_CIRCADIAN = 8,
  UKT_RGB_PLUS_MINUS = 9,
  UKT_MACRO = 17,
  UKT_NONE = 255,  // a key without a function
};

// Modes of a sequence, weekday-programme or weekly-plan key (structKey::mode).
enum {
  UKM_STOP = 0,
  UKM_START = 1,
  UKM_PAUSE = 2,
  UKM_START_OR_STOP = 3,   // start unless running, else stop
  UKM_START_OR_PAUSE = 4,  // start unless running, else pause
  UKM_NONE = 5,
};
// Modes of a circadian key; 3 to 5 show the control's state on the key.
enum {
  UKM_CIRCADIAN_OFF = 0,
  UKM_CIRCADIAN_ON = 1,
  UKM_CIRCADIAN_TOGGLE = 3,
  UKM_CIRCADIAN_TOGGLE_TEST = 4,
  UKM_CIRCADIAN_SHOW = 5,
};

// The markers of a key's fields: no command (structCmd::cmd), no or all
// sequences, programmes or plans (number), and the relative colour
// temperature directions (tc).
enum {
  USER_CMD_NONE = 65535,
  USER_NUMBER_NONE = 65535,
  USER_NUMBER_ALL = 65534,
  USER_TC_COOLER = 65534,
  USER_TC_WARMER = 65535,
};

// One command of a key; USER_CMD_NONE in cmd = no command.
struct structCmd {
  u16 cmd;
  i16 lvl;
  i16 fade_rate;
  u16 fade_time;
};

struct structKey {
  u32 id;
  char name[31];
  char macro_name[21];
  u16 rect[4];
  u8 func_type;  // UKT_*
  u8 flags;
  u8 direction;
  i32 value_long;
  i32 value_short;
  structCmd on_cmd, off_cmd, up_cmd, down_cmd;
  u16 number;
  u16 link_press;
  u8 link_page;
  i32 link_pin;
  u8 mode;
  u8 run_state;  // survives page loads; cleared only at start-up
  u8 start_up;
  u8 dest_broadcast;
  u8 dest_group;
  u8 dest_a;
  u8 dest_b;
  u16 macro_id;
  u8 tc_cooler;
  u8 tc_warmer;
  u16 tc;
};

enum { USER_PAGE_KEYS = 32 };
extern structKey asUserKeys[USER_PAGE_KEYS];

// A key as a page without it leaves it (run_state is not touched).
void vResetUserKey(structKey& key);
// Resets the 32 keys and their run states; the data model runs it once.
void vInitUserPage();

// The group selector of a page: its rectangle, the selected group (0-15,
// 255 all) and whether the page has one.
struct structAddressSelector {
  u16 rect[4];
  u8 group;
  u8 present;
};

enum {
  USER_KEY_FIRST_ID = 10001,
  USER_SELECTOR_NEXT = 10100,
  USER_SELECTOR_PREV = 10101,
  USER_SELECTOR_TEXT = 10102,
  USER_IMAGE_FIELD = 31,
  USER_LAYOUT_FIRST = 32,
  USER_LAYOUT_LAST = 47,
  USER_DIAGNOSTIC_SITE = 10107,
  USER_PAGE_MAX_BYTES = 128 * 1024,  // the size the HTTP download of pages.xml can hold
};

extern structAddressSelector address_selector;
extern char img_unactive_keys[USER_IMAGE_FIELD];
extern char img_active_keys[USER_IMAGE_FIELD];
extern char img_user_page_bgnd[USER_IMAGE_FIELD];
// 255 follow the system setting, 1 show, other values hide.
extern u8 user_page_show_clock;
extern u8 user_page_show_date;

// Loads the Site of user page layout - 31 from fileName (or, when that file
// does not exist, from page<n>.xml) in the user resource directory into the
// keys and the page globals. False, with one log line, when the page cannot
// be shown.
bool bUserSite(MdimoraAppData* data, const unsigned char* fileName, int layout);

// The home layouts (bit n: layout n, 0-63) that a key link behind a PIN
// leads to, from every user page (1-16) of fileName or, when that file does
// not exist, of the page<n>.xml files: such a page is shown only through
// its link, after the PIN. Read from the files as they are now; a file that
// cannot be read holds no links.
u64 u64PinLinkedLayouts(const unsigned char* fileName);

// A text of a user page file that is shown (a key's or a site's name), from
// the file's encoding (UTF-8 or ISO-8859-1, as its declaration names) in the
// code page of the panel's language; what that code page cannot show is one
// replacement character.
std::string strUserPageText(const TiXmlNode* node, const char* text);

// Steps the group selector (10100 next, 10101 previous) and gives every key
// the selection as its destination.
void vUserSiteAddressSelectorPressed(unsigned short id);
// Selects group (0-15, anything else all) on a page with a selector and
// gives every key the selection as its destination.
void vUserSiteAddressSelectorSet(u8 group);

// Where the user page reader's log lines go (default: standard error).
void vSetUserPageReporter(void (*report)(const char* line));
void vUserPageReport(const char* line);
