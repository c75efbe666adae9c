// The keys of the user pages: what a key read from the user page file does
// when it is touched, held and released (switch, dim, colour its
// destinations, run sequences, weekday programmes, the weekly plan and
// macros, switch circadian control), its link to another page behind a PIN,
// and the page's keys and images placed into the home skin. The main window
// hands the notifications of ids 10001-10032 and of the group selector here
// and shows the layout a link asks for.
#pragma once
#include "LTypes.h"
#include "UserPage.h"

class MdimoraAppData;
class MSkin;
class MSkinableWnd;
class MButton;

// What the user keys need of the main window.
class MUserPageHost {
 public:
  virtual ~MUserPageHost() = default;
  // The window whose skin holds the keys (also the owner of the PIN pad).
  virtual MSkinableWnd& tUserPageWnd() = 0;
  // A link: the pressed state of every skin control cleared, the layout made
  // current and composed with redraw.
  virtual void vShowLayout(u32 layout) = 0;
  // A sequence, weekday-programme or weekly-plan key acted: the status texts
  // of the page's sequence keys are refreshed.
  virtual void vSequenceKeysChanged() {}
};

enum {
  USER_KEY_LAST_ID = USER_KEY_FIRST_ID + USER_PAGE_KEYS - 1,
  USER_KEY_STYLE = 0x10000003,
  USER_KEY_LIT = 0x20000,
  USER_KEY_LIT_TEXT = 249,  // RGB332 amber: a lit key's text on a page without the pressed-key image
  USER_SETTINGS_LAYOUT = 65,
  USER_LINK_PIN_CAPTION = 5242,   // "PIN %d"
  USER_SELECTOR_ALL_TEXT = 5250,  // "All"
  USER_PRESS_DOWN = 65535,        // pen down: no function yet
};

// The notification of a user key (ids 10001-10032) or of the group selector
// (10100, 10101) with the raw skin code 300, 301 or 302. True when the id is
// one of them (the notification is then consumed).
bool bUserPageNotify(MdimoraAppData* data, MUserPageHost& host, u16 code, i64 id);

// The raw skin code of a user key turned into the press the handlers see:
// 65535 pen down, 300 held, 334 held on, 333 clicked, 302 released after a
// hold. One memory for all user keys.
u16 u16UserKeyPressCode(u16 raw);
void vResetUserKeyPressCode();

// The content of a user page that bUserSite has loaded: the skin images (the
// page's own from the user resource directory, else the standard background
// from the resource directory), one skin control per key with its status
// light, and, when the page has one, the group selector's text field.
void vComposeUserPage(MdimoraAppData* data, MSkinableWnd& wnd, MSkin& skin, const char* standardBackground,
                      bool footerBarVisible);
// The page composed by vComposeUserPage brought up to date in place, without
// drawing: the status lights of its keys as the composition gives them, and
// the selector's text. A key the pen holds keeps its look.
void vRefreshUserPage(MdimoraAppData* data, MSkinableWnd& wnd);
// The selector's two buttons as the main window's footer buttons, children
// of parent (prev 10101 left of the selector, next 10100 right of it).
void vCreateUserPageSelectorButtons(MSkinableWnd& parent, MButton& prev, MButton& next);
// The selector text: "All" or the selected group's name.
void vShowUserPageSelectorText(MdimoraAppData* data, MSkinableWnd& wnd, bool redraw);

// ---- the key functions ------------------------------------------------------------
bool bUserKeyIsDaliType(const structKey& key);
bool bUserKeyIsSequenceType(const structKey& key);
bool bUserKeyIsScheduleType(const structKey& key);
bool bUserKeyIsScheduleListType(const structKey& key);
bool bUserKeyIsTunableWhiteType(const structKey& key);
bool bUserKeyIsMacroType(const structKey& key);
// The on and up flags of the key's status target; false without a destination.
bool bUserKeyGetStatusFlagsLightAndDim(MdimoraAppData* data, const structKey& key, int& on, int& up);
// For a circadian key: true, with lit = the circadian flag its mode shows.
bool bUserKeyGetStatusCircadianOrCircadianTest(MdimoraAppData* data, const structKey& key, bool& lit);

bool bUserKeyExecCmd(MdimoraAppData* data, structKey& key, structCmd& cmd, int withStatus);
void vUserKeySetFade(MdimoraAppData* data, structKey& key, structCmd& cmd);

bool bUserKeyTransferPressEventToDaliCmd(MdimoraAppData* data, structKey& key, u16 press);
bool bUserKeyTransferPressEventToSequenceCmd(MdimoraAppData* data, structKey& key, u16 press);
bool bUserKeyTransferPressEventToScheduleCmd(MdimoraAppData* data, structKey& key, u16 press);
bool bUserKeyTransferPressEventToScheduleListCmd(MdimoraAppData* data, structKey& key, u16 press);
bool bUserKeyTransferPressEventToTunableWhiteCmd(MdimoraAppData* data, structKey& key, u16 press);
bool bUserKeyTransferPressEventToMacroCmd(MdimoraAppData* data, structKey& key, u16 press);

// The layout a press of the key links to (0-63 offered in the page mask, or
// the settings menu 65), -1 none.
int i8UserKeyTransferPressEventToJumpLink(MdimoraAppData* data, const structKey& key, u16 press);
// The PIN to ask before the link is followed (0 none): the settings PIN for
// the settings menu while the lock is on, else the key's own.
int iUserKeyLinkGetPinToCheck(MdimoraAppData* data, const structKey& key, int target);
// Whether the PIN must be asked at all (the settings menu behind the lock
// always asks, whatever the PIN is).
bool bUserKeyLinkAsksPin(MdimoraAppData* data, const structKey& key, int target);
