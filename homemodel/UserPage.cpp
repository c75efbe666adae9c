/*
 * Reads a user page's XML description into global tables: the keys, the image names, the clock and
 * date flags and the address selector. bUserSite picks the file and the Site, resets the keys and
 * fills them through vReadButton, which hands the parts of a button to the smaller readers. Those
 * readers mostly write only what the XML gives, so a key must go through vResetUserKey first. The
 * selector functions later rewrite the destinations of the loaded keys. u64PinLinkedLayouts runs
 * the same button reader on scratch keys, leaving the loaded page alone.
 */
#include "UserPage.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "LPath.h"
#include "MCodePage.h"
#include "MSystemMgr.h"
#include "MdimoraAppData.h"
#include "UserResourceFile.h"
#include "XmlConfigData.h"

structKey asUserKeys[USER_PAGE_KEYS];
// Group 255 means no single group is chosen, so the keys broadcast. The last member, present,
// decides whether vReadButton looks at a button's own Destination.
structAddressSelector address_selector = {{0, 0, 0, 0}, 255, 0};
char img_unactive_keys[USER_IMAGE_FIELD];
char img_active_keys[USER_IMAGE_FIELD];
char img_user_page_bgnd[USER_IMAGE_FIELD];
u8 user_page_show_clock = 255;
u8 user_page_show_date = 255;

namespace {

void vReportToStderr(const char* line) { std::fprintf(stderr, "%s\n", line); }
void (*g_pfnReport)(const char* line) = vReportToStderr;

void vReport(const char* file, int layout, const char* what) {
  char line[200];
  // Layout 32 is page 1, hence the 31. The file name is cut to 40 characters so that a long one
  // cannot push the reason out of the line.
  std::snprintf(line, sizeof line, "user page %d from \"%.40s\": %s, the page is not shown", layout - 31,
                file, what);
  g_pfnReport(line);
}

const char* pszValue(TiXmlElement* e, const char* name) { return xml_find_element_value(e, name); }

bool bContains(const char* text, const char* word) { return text && std::strstr(text, word); }

// A value of 30 characters or more is not taken; a missing one empties the name.
// Image names must be plain file names in the user resource folder: any other
// value is treated as absent.
void vReadImageName(TiXmlElement* site, const char* element, char* field) {
  const char* v = pszValue(site, element);
  if (!v) {
    field[0] = '\0';
    return;
  }
  // An overlong value leaves the field as it was, unlike a missing or refused name, which empties
  // it.
  if (std::strlen(v) >= USER_IMAGE_FIELD - 1) return;
  if (!bIsPlainFileName(v)) {
    field[0] = '\0';
    return;
  }
  std::strncpy(field, v, USER_IMAGE_FIELD);
  field[USER_IMAGE_FIELD - 1] = '\0';
}

// Gives 1 for Yes, 0 for No and 255 when the element is missing or says neither. No is tested
// last, so it wins if the text contains both words.
u8 u8ShowFlag(TiXmlElement* site, const char* element) {
  const char* v = pszValue(site, element);
  if (!v) return 255;
  u8 flag = 255;
  if (bContains(v, "Yes")) flag = 1;
  if (bContains(v, "No")) flag = 0;
  return flag;
}

void vReadRect(TiXmlElement* e, u16* rect) {
  rect[0] = static_cast<u16>(lNumber(pszValue(e, "UpperLeftX")));
  rect[1] = static_cast<u16>(lNumber(pszValue(e, "UpperLeftY")));
  rect[2] = static_cast<u16>(lNumber(pszValue(e, "BottomRightX")));
  rect[3] = static_cast<u16>(lNumber(pszValue(e, "BottomRightY")));
}

TiXmlElement* ptFirst(TiXmlElement* e, const char* name) {
  int n = 1;
  return xml_find_element(e, name, n);
}

// An absent element or value leaves the member at its vResetUserKey default, so the caller can
// still tell "not given" from a given number.
void vReadCmd(TiXmlElement* button, const char* element, structCmd& cmd) {
  TiXmlElement* e = ptFirst(button, element);
  if (!e) return;
  if (const char* v = pszValue(e, "Cmd")) cmd.cmd = static_cast<u16>(lNumber(v));
  if (const char* v = pszValue(e, "Lvl")) cmd.lvl = static_cast<i16>(lNumber(v));
  if (const char* v = pszValue(e, "FadeRate")) cmd.fade_rate = static_cast<i16>(lNumber(v));
  if (const char* v = pszValue(e, "FadeTime")) cmd.fade_time = static_cast<u16>(lNumber(v));
}

bool bTypeKnown(u8 t) { return t <= UKT_RGB_PLUS_MINUS || t == UKT_MACRO; }

void vReadFunction(TiXmlElement* button, TiXmlElement* function, structKey& key) {
  // The type is settled first because the range checks on Number and the circadian rule below
  // depend on it.
  if (const char* v = pszValue(function, "Type")) {
    const u8 t = static_cast<u8>(lNumber(v));
    key.func_type = bTypeKnown(t) ? t : static_cast<u8>(UKT_NONE);
  }
  key.direction = bContains(pszValue(function, "Direction"), "Up") ? 1 : 0;
  key.value_long = static_cast<i32>(lNumber(pszValue(function, "ValueLongPress")));
  key.value_short = static_cast<i32>(lNumber(pszValue(function, "ValueShortPress")));
  if (bContains(pszValue(function, "ShowStatus"), "Yes")) key.flags |= 1;
  if (bContains(pszValue(function, "ShowTime"), "Yes")) key.flags |= 2;
  if (bContains(pszValue(function, "ShowLoop"), "Yes")) key.flags |= 4;
  if (const char* v = pszValue(function, "Number")) {
    if (bContains(v, "ALL")) {
      key.number = USER_NUMBER_ALL;
    } else {
      // The file counts from 1, the key from 0: sequence "99" is stored as 98 and accepted, "100"
      // becomes 99 and is refused. A weekday programme may be 1 to 7, a weekly plan only 1; other
      // types are not range-checked here.
      key.number = static_cast<u16>(lNumber(v) - 1);
      if ((key.func_type == UKT_SEQUENCE && key.number > 98) ||
          (key.func_type == UKT_WEEKDAY_PROGRAMME && key.number > 6) ||
          (key.func_type == UKT_WEEKLY_PLAN && key.number != 0))
        key.number = USER_NUMBER_NONE;
    }
  }
  if (const char* v = pszValue(function, "Mode")) key.mode = static_cast<u8>(lNumber(v));
  // These circadian modes turn on the same flag bit as ShowStatus, even if the page does not ask
  // for it. Both type and mode must have been read by now.
  if (key.func_type == UKT_CIRCADIAN && key.mode >= UKM_CIRCADIAN_TOGGLE && key.mode <= UKM_CIRCADIAN_SHOW)
    key.flags |= 1;

  // The link target is stored as a layout number: EmbedPage 1 gives layout 0, UserPage 1 gives
  // layout 32. UserPage is read last and wins if both are given. 334 marks a long press; the reset
  // value 333 stays otherwise.
  if (TiXmlElement* link = ptFirst(button, "Link")) {
    if (bContains(pszValue(link, "Action"), "Long")) key.link_press = 334;
    if (const char* v = pszValue(link, "LinkPin")) key.link_pin = static_cast<i32>(lNumber(v));
    if (const char* v = pszValue(link, "EmbedPage")) key.link_page = static_cast<u8>(lNumber(v) - 1);
    if (const char* v = pszValue(link, "UserPage")) key.link_page = static_cast<u8>(lNumber(v) + 31);
  }
  // The tc field holds either a direction marker or an absolute value. Warmer overrides Cooler
  // when both are present, though both steps are kept, and a positive Absolute Tc below replaces
  // the marker.
  if (TiXmlElement* rel = ptFirst(button, "Relative")) {
    if (const char* v = pszValue(rel, "Cooler")) {
      key.tc_cooler = static_cast<u8>(lNumber(v));
      key.tc = USER_TC_COOLER;
    }
    if (const char* v = pszValue(rel, "Warmer")) {
      key.tc_warmer = static_cast<u8>(lNumber(v));
      key.tc = USER_TC_WARMER;
    }
  }
  if (TiXmlElement* abs = ptFirst(button, "Absolute")) {
    const long tc = lNumber(pszValue(abs, "Tc"));
    if (tc > 0) key.tc = static_cast<u16>(tc);
  }
}

// "G<n>", "A<n>", "ALL", "B", "B<n>"; numbers 0-based. A letter without a
// number (other than "B") is no destination.
void vReadDestination(TiXmlElement* button, structKey& key) {
  TiXmlElement* dest = ptFirst(button, "Destination");
  const char* v = dest ? pszValue(dest, "Address") : nullptr;
  if (!v) return;
  const bool digit = v[1] >= '0' && v[1] <= '9';
  switch (v[0]) {
    case 'G':
      if (digit) {
        const long g = lNumber(v + 1);
        // Groups run from 0 to 15: "G3" selects group 3, while "G16" ends as 255, the same as no
        // group.
        key.dest_group = g > 15 ? 255 : static_cast<u8>(g);
      }
      break;
    case 'A':
      // "ALL" also begins with A, so it has to be recognised before a numbered address is
      // considered.
      if (bContains(v, "ALL")) {
        key.dest_broadcast = 1;
      } else if (digit) {
        const long a = lNumber(v + 1);
        key.dest_a = a > 63 ? 255 : static_cast<u8>(a);
      }
      break;
    case 'B':
      if (v[1] == '\0') {
        key.dest_broadcast = 1;
      } else if (digit) {
        const long b = lNumber(v + 1);
        key.dest_b = b > 63 ? 255 : static_cast<u8>(b);
      }
      break;
    default:
      break;
  }
}

void vReadButton(TiXmlElement* button, int i, long siteNumber, structKey& key) {
  key.id = static_cast<u32>(USER_KEY_FIRST_ID + i);
  if (const char* v = pszValue(button, "Name")) {
    const std::string name = strUserPageText(button, v);
    // The length is checked after conversion, since that may change the number of bytes. A name
    // that is too long is dropped whole, not cut. The terminating zero comes from the memset in
    // vResetUserKey, as strncpy is given one byte less than the field.
    if (name.size() < sizeof key.name - 1) std::strncpy(key.name, name.c_str(), sizeof key.name - 1);
  }
  if (const char* v = pszValue(button, "MacroName")) {
    // The id is given whether or not the name is taken: a key whose name was
    // refused runs no file (its macro has none).
    if (std::strlen(v) < 30 && bIsPlainFileName(v))
      std::strncpy(key.macro_name, v, sizeof key.macro_name - 1);
    // Built from the site number and the button's index: site 2, fourth button (i = 3) gives 10000
    // + 512 + 3 = 10515. Only the low 16 bits are kept.
    key.macro_id = static_cast<u16>((10000 + 256 * siteNumber + i) & 0xFFFF);
  }
  if (TiXmlElement* c = ptFirst(button, "Coordinates")) vReadRect(c, key.rect);
  if (TiXmlElement* f = ptFirst(button, "Function")) vReadFunction(button, f, key);
  vReadCmd(button, "OnCmd", key.on_cmd);
  vReadCmd(button, "OffCmd", key.off_cmd);
  vReadCmd(button, "UpCmd", key.up_cmd);
  vReadCmd(button, "DownCmd", key.down_cmd);
  if (TiXmlElement* up = ptFirst(button, "UpCmd"))
    if (bContains(pszValue(up, "OnAtStartUp"), "Yes")) key.start_up = 8;
  // A key that has only up or down commands loses the status flag, whatever vReadFunction set.
  // This therefore has to follow both the function and the four commands.
  if ((key.up_cmd.cmd != USER_CMD_NONE || key.down_cmd.cmd != USER_CMD_NONE) &&
      key.on_cmd.cmd == USER_CMD_NONE && key.off_cmd.cmd == USER_CMD_NONE)
    key.flags &= static_cast<u8>(~1u);
  // With a selector on the page, a button's own Destination is ignored. The keys start as
  // broadcast, matching the selector's initial group 255, until vUserSiteAddressSelectorSet
  // changes them.
  if (address_selector.present)
    key.dest_broadcast = 1;
  else
    vReadDestination(button, key);
}

}  // namespace

// Passing null brings back the stderr reporter, so g_pfnReport can be called without a check.
void vSetUserPageReporter(void (*report)(const char* line)) {
  g_pfnReport = report ? report : vReportToStderr;
}

void vUserPageReport(const char* line) { g_pfnReport(line); }

void vResetUserKey(structKey& key) {
  // The run state is carried over the memset, so loading another page into the table does not lose
  // it; vInitUserPage is what clears it.
  const u8 runState = key.run_state;
  std::memset(&key, 0, sizeof key);
  key.run_state = runState;
  key.func_type = UKT_NONE;
  for (structCmd* c : {&key.on_cmd, &key.off_cmd, &key.up_cmd, &key.down_cmd}) {
    c->cmd = USER_CMD_NONE;
    c->lvl = -1;
    c->fade_rate = -1;
    c->fade_time = 65535;  // above 15: none
  }
  key.number = USER_NUMBER_NONE;
  key.link_press = 333;
  key.link_page = 255;
  key.mode = UKM_NONE;
  // 255 stands for "not set" in the destination fields, because 0 is a real group and a real
  // address.
  key.dest_broadcast = key.dest_group = key.dest_a = key.dest_b = 255;
  key.macro_id = 255;
  key.tc = USER_TC_WARMER;
}

void vInitUserPage() {
  for (structKey& k : asUserKeys) {
    vResetUserKey(k);
    k.run_state = 0;
  }
}

// Looks for the page in the shared file first and, only if that is missing, in its own file:
// layout 34 is page 3, so "page3.xml". Returns false when no Site can be used; the key table,
// image names and selector then still hold the previous page.
bool bUserSite(MdimoraAppData* data, const unsigned char* fileName, int layout) {
  if (layout < USER_LAYOUT_FIRST || layout > USER_LAYOUT_LAST) return false;
  const int n = layout - 31;
  const std::string dir = GetUserResourcePath();
  std::string name = fileName ? reinterpret_cast<const char*>(fileName) : "";
  TiXmlDocument doc;
  int state = i32LoadUserResourceXml(dir, name.c_str(), USER_PAGE_MAX_BYTES, doc);
  const bool single = state == XMLFILE_MISSING;
  if (single) {
    name = "page" + std::to_string(n) + ".xml";
    state = i32LoadUserResourceXml(dir, name.c_str(), USER_PAGE_MAX_BYTES, doc);
  }
  if (state != XMLFILE_OK) {
    // Pages without any file are simply not offered; say so only for a file
    // that is there and could not be taken.
    if (state != XMLFILE_MISSING) vReport(name.c_str(), layout, pszXmlFileState(state));
    return false;
  }
  TiXmlElement* conf = doc.FirstChildElement("Configuration");
  if (!conf) {
    vReport(name.c_str(), layout, "no Configuration element");
    return false;
  }
  TiXmlElement* site = nullptr;
  for (TiXmlElement* s = conf->FirstChildElement("Site"); s; s = s->NextSiblingElement("Site")) {
    const long number = lNumber(pszValue(s, "SiteNumber"));
    // The diagnostic Site switches on the debug display as a side effect. In a shared file it is
    // never taken as a page; in a page's own file the first Site is used whatever its number. The
    // scan ends at the chosen Site, so a diagnostic one behind it goes unnoticed.
    if (number == USER_DIAGNOSTIC_SITE) {
      if (data) data->m_bDebugOnLcd = 1;
      if (!single) continue;
    }
    if (single || number == n) {
      site = s;
      break;
    }
  }
  if (!site) {
    vReport(name.c_str(), layout,
            conf->FirstChildElement("Site") ? "no Site of this page" : "no Site element");
    return false;
  }

  // Every failure has returned by now, so the old page may be overwritten. All the keys are reset,
  // as the new page may have fewer buttons than the last.
  for (structKey& k : asUserKeys) vResetUserKey(k);
  const long siteNumber = lNumber(pszValue(site, "SiteNumber"));
  vReadImageName(site, "Imagea", img_unactive_keys);
  vReadImageName(site, "Imageb", img_active_keys);
  vReadImageName(site, "ImageBgnd", img_user_page_bgnd);
  user_page_show_clock = u8ShowFlag(site, "ShowClock");
  user_page_show_date = u8ShowFlag(site, "ShowDate");
  // Must come before the button loop: vReadButton consults address_selector.present to choose the
  // destination.
  if (TiXmlElement* sel = ptFirst(site, "AddressSelector")) {
    address_selector.present = 1;
    address_selector.group = 255;
    vReadRect(sel, address_selector.rect);
  } else {
    address_selector.present = 0;
  }
  for (int i = 0; i < USER_PAGE_KEYS; i++) {
    int k = i + 1;
    TiXmlElement* button = xml_find_element(site, "Button", k);
    // The first missing button ends the page; the remaining keys keep their reset values. Buttons
    // beyond USER_PAGE_KEYS are not read.
    if (!button) break;
    vReadButton(button, i, siteNumber, asUserKeys[i]);
  }
  return true;
}

namespace {
// The layouts the PIN links of one Site lead to.
u64 u64PinLinksOfSite(TiXmlElement* site) {
  u64 mask = 0;
  const long siteNumber = lNumber(pszValue(site, "SiteNumber"));
  for (int i = 0; i < USER_PAGE_KEYS; i++) {
    int k = i + 1;
    TiXmlElement* button = xml_find_element(site, "Button", k);
    if (!button) break;
    // The key as the page reads it, so the link is the one a press follows.
    structKey key;
    vResetUserKey(key);
    vReadButton(button, i, siteNumber, key);
    // Bit n stands for layout n, so a PIN link to UserPage 3 sets bit 34. The limit of 64 keeps
    // the shift inside the mask and also drops 255, a key without a link page.
    if (key.link_pin > 0 && key.link_page < 64) mask |= u64(1) << key.link_page;
  }
  return mask;
}
}  // namespace

u64 u64PinLinkedLayouts(const unsigned char* fileName) {
  const std::string dir = GetUserResourcePath();
  const std::string name = fileName ? reinterpret_cast<const char*>(fileName) : "";
  u64 mask = 0;
  TiXmlDocument doc;
  const int state = i32LoadUserResourceXml(dir, name.c_str(), USER_PAGE_MAX_BYTES, doc);
  // Follows the file choice of bUserSite: a shared file that exists but cannot be loaded yields an
  // empty mask, and the page files are not tried.
  if (state != XMLFILE_MISSING) {
    // One file: the first Site of each page's number is that page.
    TiXmlElement* conf = state == XMLFILE_OK ? doc.FirstChildElement("Configuration") : nullptr;
    u32 seen = 0;
    for (TiXmlElement* s = conf ? conf->FirstChildElement("Site") : nullptr; s;
         s = s->NextSiblingElement("Site")) {
      const long n = lNumber(pszValue(s, "SiteNumber"));
      if (n < 1 || n > USER_LAYOUT_LAST - 31 || (seen >> n & 1)) continue;
      seen |= 1u << n;
      mask |= u64PinLinksOfSite(s);
    }
    return mask;
  }
  // A file per page: its first Site, whatever its number.
  for (int n = 1; n <= USER_LAYOUT_LAST - 31; n++) {
    TiXmlDocument page;
    const std::string single = "page" + std::to_string(n) + ".xml";
    // A page file that is absent or unreadable is passed over without a report, and the other
    // pages still count.
    if (i32LoadUserResourceXml(dir, single.c_str(), USER_PAGE_MAX_BYTES, page) != XMLFILE_OK) continue;
    TiXmlElement* conf = page.FirstChildElement("Configuration");
    if (TiXmlElement* site = conf ? conf->FirstChildElement("Site") : nullptr)
      mask |= u64PinLinksOfSite(site);
  }
  return mask;
}

// The node serves only to find out whether the document's texts are UTF-8; the result is in the
// code page of the current system language.
std::string strUserPageText(const TiXmlNode* node, const char* text) {
  return strTextInCodePage(text, bXmlTextsAreUtf8(node), i32LanguageCodePage(theSystem.GetLanguage()));
}

// Steps through a ring of 17 positions, groups 0 to 15 and 255 for broadcast. Next goes from 15 to
// 255 and then to 0; previous runs the other way. Other ids do nothing.
void vUserSiteAddressSelectorPressed(unsigned short id) {
  const u8 g = address_selector.group;
  if (id == USER_SELECTOR_NEXT)
    vUserSiteAddressSelectorSet(g == 255 ? 0 : g >= 15 ? 255 : static_cast<u8>(g + 1));
  else if (id == USER_SELECTOR_PREV)
    vUserSiteAddressSelectorSet(g == 255 ? 15 : g == 0 ? 255 : static_cast<u8>(g - 1));
}

void vUserSiteAddressSelectorSet(u8 group) {
  // Without a selector the keys keep the destinations read from the page, which the loop below
  // would overwrite.
  if (!address_selector.present) return;
  const u8 g = group > 15 ? 255 : group;
  address_selector.group = g;
  for (structKey& k : asUserKeys) {
    // Single addresses are cleared on every key, so that just one of broadcast and group remains
    // set.
    k.dest_a = k.dest_b = 255;
    if (g == 255) {
      k.dest_broadcast = 1;
      k.dest_group = 255;
    } else {
      k.dest_broadcast = 255;
      k.dest_group = g;
    }
  }
}
