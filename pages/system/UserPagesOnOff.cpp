/*
 * Lets the user switch user pages on and off, with one check box per site. One of the
 * ExtractSiteInfo methods has to fill m_atSite before the dialog opens, since OnInitDialog takes
 * the names and the enabled boxes from it. The choice itself lives in the data model's page mask,
 * one bit per site, which i64OnPageNotify changes at once. Nothing here saves the mask.
 */
#include "UserPagesOnOff.h"

#include <tinyxml.h>

#include <cstdio>
#include <string>

#include "LPath.h"
#include "MSystemMgr.h"
#include "MdimoraAppData.h"
#include "UserPage.h"
#include "UserResourceFile.h"
#include "XmlConfigData.h"

namespace {
// The user page file of that name in the user resource folder, loaded with
// the bounds every user page file is read with; false when it is missing,
// too large, too deep or no XML.
bool bLoadUserFile(TiXmlDocument& doc, const std::string& name) {
  return i32LoadUserResourceXml(GetUserResourcePath(), name.c_str(), USER_PAGE_MAX_BYTES, doc) == XMLFILE_OK;
}

// The site's name: the first "SiteName" below the site, when it fits.
void vCopyName(char* dst, TiXmlElement* site) {
  const char* name = xml_find_element_value(site, "SiteName");
  strncpy_safe(dst, name ? strUserPageText(site, name).c_str() : nullptr, USERPAGES_NAME_SIZE - 1);
}
}  // namespace

UserPagesOnOff::UserPagesOnOff() = default;
UserPagesOnOff::~UserPagesOnOff() = default;

const tagPAGECTRL* UserPagesOnOff::ptUsedControls(int* count) const {
  // Static because the caller receives a pointer to the table. The box ids are consecutive, so it
  // is filled by counting up from the first.
  static tagPAGECTRL s_used[USERPAGES_SITES];
  for (int k = 0; k < USERPAGES_SITES; ++k)
    s_used[k] = {static_cast<u16>(USERPAGES_FIRST_BOX + k), MFW_CLASS_CHECKBOX};
  *count = USERPAGES_SITES;
  return s_used;
}

// Reads all sites from one file. Every slot is cleared first, so a missing or unreadable file
// leaves no site from an earlier call. Returns 1 when at least one site was taken, not their
// number.
int UserPagesOnOff::ExtractSiteInfo(const char* file) {
  for (tagSITE& s : m_atSite) {
    s.u8Number = 0;
    s.acName[0] = 0;
  }
  TiXmlDocument doc;
  if (!file || !bLoadUserFile(doc, file)) return 0;
  TiXmlElement* config = doc.FirstChildElement("Configuration");
  if (!config) return 0;
  int found = 0;
  for (TiXmlElement* site = config->FirstChildElement("Site"); site;
       site = site->NextSiblingElement("Site")) {
    const u8 number = static_cast<u8>(atoi_safe(xml_find_element_value(site, "SiteNumber")) & 0xFF);
    // A site without a usable number is passed over and the rest are still read. If two sites
    // share a number, the later one replaces the earlier.
    if (number < 1 || number > USERPAGES_SITES) continue;
    tagSITE& s = m_atSite[number - 1];
    s.u8Number = number;
    vCopyName(s.acName, site);
    found = 1;
  }
  return found;
}

// Reads one site from its own file: n counts from 0, so n = 2 loads page3.xml into slot 2 as site
// 3. The slot follows from n, not from a SiteNumber in the file, and the other slots keep their
// contents.
int UserPagesOnOff::ExtractSiteInfo(int n) {
  if (n < 0 || n >= USERPAGES_SITES) return 0;
  tagSITE& s = m_atSite[n];
  s.u8Number = 0;
  s.acName[0] = 0;
  char name[32];
  std::snprintf(name, sizeof name, "page%d.xml", n + 1);
  TiXmlDocument doc;
  if (!bLoadUserFile(doc, name)) return 0;
  TiXmlElement* config = doc.FirstChildElement("Configuration");
  TiXmlElement* site = config ? config->FirstChildElement("Site") : nullptr;
  if (!site) return 0;
  s.u8Number = static_cast<u8>(n + 1);
  vCopyName(s.acName, site);
  return 1;
}

bool UserPagesOnOff::OnInitDialog() {
  MdimoraAppData* d = ptGetAppData();
  for (int k = 0; k < USERPAGES_SITES; ++k) {
    const int id = USERPAGES_FIRST_BOX + k;
    // The 1 is widened to 64 bits before the shift, as the mask has 64 bits and an int could not
    // hold the higher ones.
    const u64 bit = u64(1) << (USERPAGES_FIRST_BIT + k);
    char text[40];
    // Number 0 marks a slot for which no site was found.
    if (m_atSite[k].u8Number) {
      std::snprintf(text, sizeof text, "%s", m_atSite[k].acName[0] ? m_atSite[k].acName : "undefined");
      SetDlgItemCheck(id, d && (d->m_u64PageMask & bit), false);
    } else {
      std::snprintf(text, sizeof text, "Site%d", k + 1);
      EnableDlgItem(id, false, false);
      SetDlgItemCheck(id, false, false);
      // A site that is gone also loses its mask bit, since its disabled box gives the user no way
      // to clear it.
      if (d) d->m_u64PageMask &= ~bit;
    }
    SetDlgItemText(id, reinterpret_cast<const u8*>(text), false);
  }
  MPageDlg::OnInitDialog();
  return true;
}

i64 UserPagesOnOff::i64OnPageNotify(u16 code, i64 lParam) {
  if (code == NN_CHECKCHANGED) {
    MWnd* w = reinterpret_cast<MWnd*>(lParam);
    MdimoraAppData* d = ptGetAppData();
    // The id is checked before the shift below; another check box would otherwise give a bit
    // outside the sites' range.
    if (!MfwIsWindowAlive(w) || !d || w->m_u16Id < USERPAGES_FIRST_BOX || w->m_u16Id > USERPAGES_LAST_BOX)
      return 0;
    // The same mapping as in OnInitDialog: the first box belongs to USERPAGES_FIRST_BIT, the next
    // box to the bit above it.
    const u64 bit = u64(1) << (USERPAGES_FIRST_BIT + w->m_u16Id - USERPAGES_FIRST_BOX);
    if (GetDlgItemCheck(w->m_u16Id))
      d->m_u64PageMask |= bit;
    else
      d->m_u64PageMask &= ~bit;
    return 0;
  }
  return MPageDlg::i64OnPageNotify(code, lParam);
}
