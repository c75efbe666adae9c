#include "XmlConfigData.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "LFile.h"
#include "LFlashFile.h"
#include "LPath.h"
#include "LTrace.h"
#include "MdimoraAppData.h"

// ---- helpers ----------------------------------------------------------------------

char* strncpy_safe(char* dst, const char* src, size_t n) {
  if (!dst) return nullptr;
  if (!src) {
    if (n > 0) dst[0] = '\0';
    return dst;
  }
  if (strnlen(src, n) >= n) return nullptr;
  std::strncpy(dst, src, n);
  return dst;
}

i64 i64AtollSafe(const char* text) { return text ? std::strtoll(text, nullptr, 10) : 0; }

int atoi_safe(const char* text) {
  if (!text) return 0;
  const long v = std::strtol(text, nullptr, 10);
  // strtol saturates at long's range; keep the result within int's.
  if (v > 2147483647L) return 2147483647;
  if (v < -2147483647L - 1) return -2147483647 - 1;
  return static_cast<int>(v);
}

namespace {
enum { FIND_NONE, FIND_TEXT, FIND_END_LEVEL };

int i32FindValue(const TiXmlElement* parent, const char* name, const char** text) {
  for (const TiXmlElement* c = parent->FirstChildElement(); c; c = c->NextSiblingElement()) {
    if (std::strcmp(c->Value(), name) == 0) {
      *text = c->GetText();
      return *text ? FIND_TEXT : FIND_END_LEVEL;
    }
    if (i32FindValue(c, name, text) == FIND_TEXT) return FIND_TEXT;
  }
  return FIND_NONE;
}
}  // namespace

const char* xml_find_element_value(const TiXmlElement* element, const char* name) {
  if (!element || !name) return nullptr;
  const char* text = nullptr;
  return i32FindValue(element, name, &text) == FIND_TEXT ? text : nullptr;
}

TiXmlElement* xml_find_element(TiXmlElement* element, const char* name, int& n) {
  if (!element || !name || n == 0) return nullptr;
  for (TiXmlElement* c = element->FirstChildElement(); c; c = c->NextSiblingElement()) {
    if (std::strcmp(c->Value(), name) == 0) {
      if (--n == 0) return c;
      continue;
    }
    if (TiXmlElement* found = xml_find_element(c, name, n)) return found;
    if (n == 0) return nullptr;
  }
  return nullptr;
}

// ---- the file -----------------------------------------------------------------------

namespace {
const char kFileName[] = "ConfigData.xml";

// Reads the whole file when it is within the bounds; the state says why not.
int i32ReadBounded(const char* path, std::string& out) {
  // Never waits: a FIFO or device in the file's place is unreadable.
  int found = STORED_MISSING;
  FILE* f = OpenStoredFile(path, true, &found);
  if (!f) return found == STORED_MISSING ? XmlConfigData::LOAD_MISSING : XmlConfigData::LOAD_UNREADABLE;
  char buf[4096];
  size_t got;
  int state = XmlConfigData::LOAD_OK;
  while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) {
    if (out.size() + got > XmlConfigData::MAX_FILE_BYTES) {
      state = XmlConfigData::LOAD_TOO_LARGE;
      break;
    }
    out.append(buf, got);
  }
  if (state == XmlConfigData::LOAD_OK && std::ferror(f)) state = XmlConfigData::LOAD_UNREADABLE;
  std::fclose(f);
  return state;
}

// True when every multi-byte sequence is complete and well formed. The XML
// parser steps over a character by the length its lead byte announces, so a
// sequence cut short at the end of the text would carry it past the end.
bool bWellFormedUtf8(const std::string& text) {
  const size_t n = text.size();
  for (size_t i = 0; i < n;) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    size_t len;
    if (c < 0x80)
      len = 1;
    else if (c >= 0xC2 && c <= 0xDF)
      len = 2;
    else if (c >= 0xE0 && c <= 0xEF)
      len = 3;
    else if (c >= 0xF0 && c <= 0xF4)
      len = 4;
    else
      return false;
    if (n - i < len) return false;
    for (size_t k = 1; k < len; k++)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += len;
  }
  return true;
}
}  // namespace

XmlConfigData::XmlConfigData() : m_strPath(GetXmlConfigDataPath() + kFileName) {
  std::string text;
  m_i32LoadState = i32ReadBounded(m_strPath.c_str(), text);
  if (m_i32LoadState != LOAD_OK) return;
  // Every element starts at a '<': their count bounds how deep the parser
  // (and every walk of the tree) recurses.
  size_t openings = 0;
  for (char c : text) openings += c == '<';
  if (openings > MAX_MARKUP_OPENINGS) {
    m_i32LoadState = LOAD_TOO_LARGE;
    return;
  }
  // Text that is not well-formed UTF-8 is read byte by byte (the legacy
  // encoding), which can never step past its end.
  m_tDocument.Parse(text.c_str(), nullptr,
                    bWellFormedUtf8(text) ? TIXML_ENCODING_UNKNOWN : TIXML_ENCODING_LEGACY);
  if (m_tDocument.Error()) {
    m_i32LoadState = LOAD_PARSE_ERROR;
    return;
  }
  m_ptRootElement = m_tDocument.FirstChildElement("Configuration");
  if (!m_ptRootElement) m_i32LoadState = LOAD_NO_ROOT;
}

namespace {
tagXMLREFUSAL g_tRefusal;
}

const tagXMLREFUSAL& tGetConfigDataXmlRefusal() { return g_tRefusal; }

XmlConfigData::~XmlConfigData() {
  if (m_ptRootElement) m_tDocument.Clear();
  if (m_bKeepFile) return;
  if (m_i32LoadState == LOAD_OK && m_bValuesRefused) m_i32LoadState = LOAD_VALUES_REFUSED;
  if (m_i32LoadState != LOAD_OK && m_i32LoadState != LOAD_MISSING) {
    // Refused unread, unparsed or in its values: the installer's file stays
    // for a look.
    g_tRefusal.i32State = m_i32LoadState;
    g_tRefusal.strKeptAs = StoredKeepAside(m_strPath.getString(), "refused");
    return;
  }
  // Removed directly: the name never passes through a shell.
  if (::unlink(m_strPath.c_str()) != 0 && errno != ENOENT)
    debugmsg("ConfigData.xml: cannot delete %s (%s)\n", m_strPath.c_str(), std::strerror(errno));
}

bool XmlConfigData::bLoadActualElement(TiXmlElement* parent, const char* name) {
  if (!parent) return false;
  m_ptActualElement = parent->FirstChildElement(name);
  return m_ptActualElement != nullptr;
}

bool XmlConfigData::bParseList(const char* t, u32* values, u16 n) {
  if (!t) return false;
  if (n == 0) return true;
  u16 count = 0;
  bool bad = false;
  for (u16 i = 0; i < n; i++) {
    values[i] = 0;
    if (bad || !*t) continue;
    char digits[MAX_FIELD_DIGITS + 1];
    size_t nd = 0;
    for (; *t && *t != ','; t++) {
      if (*t < '0' || *t > '9') continue;
      if (nd == MAX_FIELD_DIGITS) {
        bad = true;
        continue;
      }
      digits[nd++] = *t;
    }
    if (*t == ',') t++;
    if (bad || nd == 0) continue;
    digits[nd] = '\0';
    const i64 v = i64AtollSafe(digits);
    if (v > 0xFFFFFFFFll) {
      bad = true;
      continue;
    }
    values[i] = static_cast<u32>(v);
    count++;
  }
  return !bad && count == n;
}

bool XmlConfigData::bParseClock(const char* t, u32& minutes) {
  minutes = 0;
  if (!t || !*t) return false;
  char digits[MAX_FIELD_DIGITS + 1];
  size_t nd = 0;  // digits since the last ':'
  int count = 0;  // the digit count that decides the result
  u64 total = 0;
  for (; *t; t++) {
    if (*t == ':') {
      digits[nd] = '\0';
      const i64 hours = nd ? i64AtollSafe(digits) : 0;
      if (hours > 0xFFFFFFFFll / 60) return false;
      total = static_cast<u64>(hours) * 60;
      count = nd ? 1 : 0;
      nd = 0;
      continue;
    }
    if (*t < '0' || *t > '9') continue;
    if (nd == MAX_FIELD_DIGITS) return false;
    digits[nd++] = *t;
    count++;
  }
  if (count < 2) return false;
  digits[nd] = '\0';
  total += static_cast<u64>(nd ? i64AtollSafe(digits) : 0);
  if (total > 0xFFFFFFFFull) return false;
  minutes = static_cast<u32>(total);
  return true;
}

bool XmlConfigData::bGetElements(const char* name, u32* values, u16 n) const {
  if (!m_ptActualElement) return false;
  return bParseList(xml_find_element_value(m_ptActualElement, name), values, n);
}

bool XmlConfigData::bGetClockElement(const char* name, u32& minutes) const {
  minutes = 0;
  if (!m_ptActualElement) return false;
  return bParseClock(xml_find_element_value(m_ptActualElement, name), minutes);
}

// ---- the import -----------------------------------------------------------------------

namespace {
void vReportToStderr(const char* line) {
  std::fprintf(stderr, "%s\n", line);
  debugmsg("%s\n", line);
}
void (*g_pfnReport)(const char*) = vReportToStderr;

void vNote(std::string* problems, const std::string& what) {
  if (!problems) return;
  if (!problems->empty()) *problems += "; ";
  *problems += what;
}

// Colour temperatures the curve takes: 0 (the hour sends nothing) or a
// temperature lamps can show.
bool bKelvinInRange(u32 k) { return k == 0 || (k >= 1000 && k <= 20000); }

// A solstice pair from the file: both within the day, not midnight, and
// the sunrise first.
bool bSolsticePairInRange(u32 rise, u32 set) { return rise >= 1 && set <= 1439 && rise < set; }

struct tagSOLSTICEPAIR {
  const char* pcRise;
  const char* pcSet;
  const char* pcWhat;
};

// Reads one pair; true (and the minutes) only when both read and are in range.
bool bReadSolsticePair(const XmlConfigData& xml, const tagSOLSTICEPAIR& pair, u32& rise, u32& set,
                       std::string* problems) {
  const bool haveRise = xml.bGetClockElement(pair.pcRise, rise);
  const bool haveSet = xml.bGetClockElement(pair.pcSet, set);
  if (!haveRise && !haveSet && !xml_find_element_value(xml.tGetActualElement(), pair.pcRise) &&
      !xml_find_element_value(xml.tGetActualElement(), pair.pcSet))
    return false;  // not in the file: nothing to say
  if (haveRise && haveSet && bSolsticePairInRange(rise, set)) return true;
  vNote(problems, std::string(pair.pcWhat) + " times unreadable or out of range");
  return false;
}

// Refusals of the file's values go to problems; notes, that say what the
// import did to stored values the file did not give, to notes.
bool bCircadian(MdimoraAppData& data, XmlConfigData& xml, std::string* problems, std::string* notes) {
  u32 curve[24];
  if (xml.bGetElements("Table", curve, 24)) {
    bool inRange = true;
    for (u32 k : curve) inRange = inRange && bKelvinInRange(k);
    if (inRange)
      data.vSetCircadianUserCurve(curve, 24);
    else
      vNote(problems, "circadian Table out of range");
  } else if (xml_find_element_value(xml.tGetActualElement(), "Table")) {
    vNote(problems, "circadian Table unreadable");
  }

  static const tagSOLSTICEPAIR kWinter = {"MidwinterSunrise", "MidwinterSunset", "midwinter"};
  static const tagSOLSTICEPAIR kSummer = {"MidsummerSunrise", "MidsummerSunset", "midsummer"};
  u32 rise = 0, set = 0;
  const bool winterFromFile = bReadSolsticePair(xml, kWinter, rise, set, problems);
  if (winterFromFile) data.vSetCircadianMidwinter(rise, set);
  const bool summerFromFile = bReadSolsticePair(xml, kSummer, rise, set, problems);
  if (summerFromFile) data.vSetCircadianMidsummer(rise, set);

  // The hemisphere follows from the times the file gave; stored times were
  // already put in order by the import that stored them.
  bool midsummerFromFile = summerFromFile;
  if (winterFromFile || summerFromFile) {
    if (data.vGetCircadianMidsummerDayTime() >= data.vGetCircadianMidwinterDayTime()) {
      data.vSetCircadianHemisphere(true);
    } else {
      data.vSetCircadianHemisphere(false);
      std::swap(data.m_u32MidsummerSunrise, data.m_u32MidwinterSunrise);
      std::swap(data.m_u32MidsummerSunset, data.m_u32MidwinterSunset);
      midsummerFromFile = winterFromFile;
    }
  }
  // Midsummer times in the file are daylight-saving times; the stored ones
  // are standard time. Only times just read are moved.
  if (midsummerFromFile) data.vGetCircadianMidsummerSetWinterTime();

  const bool valid = data.vGetCircadianMidsummerDayTime() >= data.vGetCircadianMidwinterDayTime() &&
                     data.m_u32MidsummerSunrise && data.m_u32MidsummerSunset && data.m_u32MidwinterSunrise &&
                     data.m_u32MidwinterSunset && data.m_u32MidsummerSunrise < data.m_u32MidsummerSunset &&
                     data.m_u32MidwinterSunrise < data.m_u32MidwinterSunset;
  if (valid) return true;
  vNote(winterFromFile || summerFromFile ? problems : notes,
        "inconsistent solstice times: circadian defaults restored");
  return data.bInitSolstice(false);
}
}  // namespace

void vSetConfigDataXmlReporter(void (*report)(const char* line)) {
  g_pfnReport = report ? report : vReportToStderr;
}

bool bGetConfigDataXmlRgbPlusMinus(MdimoraAppData& data, XmlConfigData& xml, bool result,
                                   std::string* problems) {
  TiXmlElement* button =
      xml.tGetRootElement() ? xml.tGetRootElement()->FirstChildElement("RgbButton") : nullptr;
  if (!xml.bLoadActualElement(button, "Table")) return result;
  struct tagCHANNEL {
    const char* pcName;
    int i32Shift;
  };
  static const tagCHANNEL kChannels[4] = {{"R", 16}, {"G", 8}, {"B", 0}, {"W", 24}};
  u32 words[48] = {};
  for (const tagCHANNEL& ch : kChannels) {
    // A channel without its list is 0xFF throughout; a list that is there but
    // not 48 values 0-255 leaves the whole table as it is.
    const bool present = xml_find_element_value(xml.tGetActualElement(), ch.pcName) != nullptr;
    u32 values[48];
    bool complete = present && xml.bGetElements(ch.pcName, values, 48);
    for (int i = 0; complete && i < 48; i++) complete = values[i] <= 255;
    if (present && !complete) {
      vNote(problems,
            std::string("RgbButton list ") + ch.pcName + " is not 48 values 0-255: key table unchanged");
      return result;
    }
    for (int i = 0; i < 48; i++) words[i] |= (present ? values[i] : 0xFFu) << ch.i32Shift;
  }
  data.vSetRgbPlusMinusTable(words, 48);
  return result;
}

bool bConfigDataXml(MdimoraAppData& data, const std::function<bool()>& save) {
  g_tRefusal = tagXMLREFUSAL();
  std::string problems;
  bool result = true;
  {
    XmlConfigData xml;
    switch (xml.i32LoadState()) {
      case XmlConfigData::LOAD_TOO_LARGE:
        problems = "too large, not read";
        break;
      case XmlConfigData::LOAD_UNREADABLE:
        problems = "cannot be read";
        break;
      case XmlConfigData::LOAD_PARSE_ERROR:
        problems = "not well-formed XML, not imported";
        break;
      case XmlConfigData::LOAD_NO_ROOT:
        problems = "no root element \"Configuration\", not imported";
        break;
      default:
        break;
    }
    if (xml.bConfigDataXmlExits()) {
      bool valid = true;
      std::string notes;
      if (xml.bLoadActualElement(xml.tGetRootElement(), "CircadianDayLight"))
        valid = bCircadian(data, xml, &problems, &notes);
      result = bGetConfigDataXmlRgbPlusMinus(data, xml, valid, &problems);
      // What the file gave in range is applied; a value refused keeps the
      // file aside, so the installer sees that the import was not whole.
      if (!problems.empty()) xml.vRefuseValues();
      if (!notes.empty()) vNote(&problems, notes);
      if (save && !save()) {
        // The file is the only copy of what was imported: it stays.
        vNote(&problems, "the configuration could not be saved, the file is kept for the next start");
        xml.vKeepFile();
      }
    }
  }
  if (!problems.empty()) g_pfnReport(("ConfigData.xml: " + problems).c_str());
  return result;
}
