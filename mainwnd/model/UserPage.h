// The user pages: up to 16 home-screen pages whose 32 keys an installer
// describes in an XML file. This module holds the key table the main window
// draws from and the keys' functions read.
#pragma once
#include "LTypes.h"

// One command of a key; 65535 in cmd = no command.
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
  u8 func_type;  // 255 = no function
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
