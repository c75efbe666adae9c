// Reading ConfigData.xml, the file that sets the circadian curve with its
// solstice times and the colour table of the RGB +/- keys at the next start,
// and the small XML helpers the user pages and macro files share.
#pragma once
#include <tinyxml.h>

#include <functional>
#include <string>

#include "LString.h"
#include "LTypes.h"

class MdimoraAppData;

// Copies src into dst (n bytes, padded) only when it fits with its NUL and
// returns dst; a longer src copies nothing and gives null. A null src
// empties dst (when n > 0) and returns dst; a null dst gives null.
char* strncpy_safe(char* dst, const char* src, size_t n);
// Decimal text to a number (base 10, saturating); null gives 0.
i64 i64AtollSafe(const char* text);
int atoi_safe(const char* text);

// The text of the first descendant called name, depth first in document
// order. A named element without text ends the search among its siblings:
// the search goes on after its parent, and directly below element it ends.
// Null when nothing is found or element is null.
const char* xml_find_element_value(const TiXmlElement* element, const char* name);
// The n-th descendant called name, depth first in document order, the subtree
// of a match not searched; n is counted down at every match. Null (with n
// reduced by the matches seen) when there are fewer, and at once when n is 0
// or element is null.
TiXmlElement* xml_find_element(TiXmlElement* element, const char* name, int& n);

class XmlConfigData {
 public:
  // How the file was found. Only LOAD_OK gives a root element. A file that
  // was read but whose values were refused in part ends as LOAD_VALUES_REFUSED.
  enum {
    LOAD_MISSING,
    LOAD_OK,
    LOAD_TOO_LARGE,
    LOAD_UNREADABLE,
    LOAD_PARSE_ERROR,
    LOAD_NO_ROOT,
    LOAD_VALUES_REFUSED
  };
  // Bounds of a file that is read at all: its size and the count of '<' in
  // it (an upper bound of the element nesting the parser recurses into).
  enum { MAX_FILE_BYTES = 256 * 1024, MAX_MARKUP_OPENINGS = 1024 };
  // Digits one number or clock field may hold; a longer field is refused.
  enum { MAX_FIELD_DIGITS = 35 };

  // Loads home + "ConfigData.xml"; the root is its "Configuration" element.
  XmlConfigData();
  // Deletes a file that was read, unless it is to be kept; a file that was
  // refused (too large, unreadable, not XML, no "Configuration" root, or
  // values the import refused) is kept aside as ConfigData.xml.refused.<n>
  // instead, never deleted unread.
  virtual ~XmlConfigData();
  XmlConfigData(const XmlConfigData&) = delete;
  XmlConfigData& operator=(const XmlConfigData&) = delete;

  bool bConfigDataXmlExits() const { return m_ptRootElement != nullptr; }
  TiXmlElement* tGetRootElement() const { return m_ptRootElement; }
  TiXmlElement* tGetActualElement() const { return m_ptActualElement; }
  int i32LoadState() const { return m_i32LoadState; }
  const char* pcPath() const { return m_strPath.c_str(); }
  // Leaves the file in place: an import whose configuration could not be
  // saved is applied again at the next start instead of being lost.
  void vKeepFile() { m_bKeepFile = true; }
  // Keeps the file aside as refused when it goes: the import refused some of
  // its values, so the installer's file stays for a look.
  void vRefuseValues() { m_bValuesRefused = true; }

  // The current element := parent's first child called name; whether there
  // is one. A null parent keeps the current element and gives false.
  bool bLoadActualElement(TiXmlElement* parent, const char* name);
  // Reads n comma-separated numbers from the text of the element called name
  // below the current element (other characters inside a field are skipped,
  // an empty field reads 0 and does not count). True when all n were found
  // (at once for n = 0); false without a current element or text, and for a
  // field longer than MAX_FIELD_DIGITS or above 32 bits.
  bool bGetElements(const char* name, u32* values, u16 n) const;
  // Reads a clock text "hh:mm" (or plain minutes) of the element called name
  // below the current element into minutes (0 first). False without current
  // element or text, with too few digits or an over-long field.
  bool bGetClockElement(const char* name, u32& minutes) const;

  // Reads a list or clock text on its own (the readers above use them).
  static bool bParseList(const char* text, u32* values, u16 n);
  static bool bParseClock(const char* text, u32& minutes);

 private:
  TiXmlDocument m_tDocument;
  TiXmlElement* m_ptRootElement = nullptr;
  TiXmlElement* m_ptActualElement = nullptr;
  LString m_strPath;
  int m_i32LoadState = LOAD_MISSING;
  bool m_bKeepFile = false;
  bool m_bValuesRefused = false;
};

// Applies ConfigData.xml from the home folder to the data model, saves the
// configuration through save when the file has the root "Configuration" and
// deletes the file, in every case but a failed save (the file then stays for
// the next start, so the import is not lost). True when there was nothing to import,
// otherwise false only when the solstice times had to be replaced by the
// built-in circadian defaults. Whatever the file holds that cannot be read or
// is out of range changes nothing and is reported once; such a file is kept
// aside as refused (and told at the start) instead of being deleted.
[[nodiscard]] bool bConfigDataXml(MdimoraAppData& data, const std::function<bool()>& save);

// The last start's refused ConfigData.xml: its load state (LOAD_OK and
// LOAD_MISSING when none was refused) and the name it was kept aside as.
struct tagXMLREFUSAL {
  int i32State = XmlConfigData::LOAD_MISSING;
  std::string strKeptAs;
};
const tagXMLREFUSAL& tGetConfigDataXmlRefusal();

// The RGB +/- key table from the "RgbButton" element; returns result.
bool bGetConfigDataXmlRgbPlusMinus(MdimoraAppData& data, XmlConfigData& xml, bool result,
                                   std::string* problems = nullptr);

// Where the import's one report line goes (default: standard error).
void vSetConfigDataXmlReporter(void (*report)(const char* line));
