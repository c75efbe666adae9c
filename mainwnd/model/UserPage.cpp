/*
 * Holds the shared table of user page keys and resets its entries to a state without function,
 * commands or destinations.
 */
#include "UserPage.h"

#include <cstring>
#include <initializer_list>

structKey asUserKeys[USER_PAGE_KEYS];

void vResetUserKey(structKey& key) {
  const u8 runState = key.run_state;
  std::memset(&key, 0, sizeof key);
  key.run_state = runState;
  key.func_type = 255;
  for (structCmd* c : {&key.on_cmd, &key.off_cmd, &key.up_cmd, &key.down_cmd}) {
    c->cmd = 65535;
    c->lvl = -1;
    c->fade_rate = -1;
    c->fade_time = 65535;
  }
  key.number = 65535;
  key.link_press = 333;
  key.link_page = 255;
  key.mode = 5;
  key.dest_broadcast = key.dest_group = key.dest_a = key.dest_b = 255;
  key.macro_id = 255;
  key.tc = 65535;
}

void vInitUserPage() {
  for (structKey& k : asUserKeys) {
    vResetUserKey(k);
    // vResetUserKey carries run_state over its memset, so start-up has to clear it separately.
    k.run_state = 0;
  }
}
