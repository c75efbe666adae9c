// The resource compiler: reads the UTF-8 text sources of one resource blob
// (strings, bitmap names, dialog templates, HTML pages, custom data, named
// files), converts every text to its language's code page, checks what it
// builds and writes the blob in the panel's record format. Also lists a blob.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace rc {

typedef std::vector<uint8_t> Bytes;

enum : uint16_t { kBitmap = 1, kString = 3, kDialog = 4, kHtml = 5, kCustom = 10, kFile = 15 };
enum : uint8_t { kAnyLanguage = 255 };

struct Record {
  uint16_t id;
  uint16_t type;
  uint8_t lang;
  Bytes payload;
  std::string where;  // source position, for messages
};

struct Language {
  const char* code;
  int index;
  const char* codePage;  // iconv name; null when the panel has no texts in it
};
// The language by its code ("de", "en", ...), or null.
const Language* FindLanguage(const std::string& code);
const Language* LanguageByIndex(int index);

class Compiler {
 public:
  // The languages the blob offers, by code, in the order their records are
  // written. English must be among them: it fills missing translations.
  bool SetLanguages(const std::vector<std::string>& codes);
  bool SetLanguagesFromFile(const std::string& path);
  // Adds one source file; its kind follows from its name: *.str strings,
  // *.bmps bitmap names, *.dlg dialog templates, *.tr one language's
  // translations, <id>.<lang>.html pages,
  // <id>.bin custom data, anything under a "files" folder a named file.
  bool AddSource(const std::string& path);
  bool AddText(const std::string& kind, const std::string& text, const std::string& name);
  // Builds the records (missing translations filled from English) and checks
  // them. False after any error.
  bool Build();
  Bytes Blob() const;
  const std::vector<Record>& Records() const { return m_records; }
  const std::vector<std::string>& Errors() const { return m_errors; }
  // One line per language lacking texts: "fr: 3 texts from English".
  std::vector<std::string> MissingReport() const;
  int Missing() const { return m_missing; }
  // Every missing text, "<code>: <source>: <what> \"<English>\"".
  const std::vector<std::string>& MissingList() const { return m_missingList; }
  // A missing translation is an error rather than filled from English.
  void SetStrict(bool strict) { m_strict = strict; }

 private:
  struct Text {
    std::string lang;  // code, "*" or "*:<code>"
    std::string utf8;
    std::string where;
  };
  struct Multi {  // one resource with a text per language
    uint16_t id;
    uint16_t type;
    std::vector<Text> texts;
    std::string where;
  };
  struct Control {
    uint16_t id, cls, x, y, w, h;
    uint32_t style;
    uint16_t extra, bitmap;
    std::vector<Text> texts;
    std::string where;
  };
  struct Dialog {
    uint16_t id;
    int16_t w, h;
    uint32_t style;
    bool any;  // one template for every language
    std::vector<Text> captions;
    std::vector<Control> controls;
    std::string where;
  };

  bool ParseStrings(const std::string& text, const std::string& name);
  bool ParseBitmaps(const std::string& text, const std::string& name);
  bool ParseDialogs(const std::string& text, const std::string& name);
  bool ParseTranslation(const std::string& text, const std::string& name);
  void ApplyTranslations();
  bool CheckFormats(const std::vector<Text>& texts);
  void NoteMissing(size_t li, const std::string& what, const Text& english);
  bool Error(const std::string& where, const std::string& msg);
  // The text for language code, English when missing (*filled then set).
  const Text* Pick(const std::vector<Text>& texts, const std::string& code, bool* filled) const;
  bool Encode(const Text& t, const Language* lang, Bytes* out);
  bool CheckTexts(const std::vector<Text>& texts, const std::string& where, bool allowAny);
  void Emit(uint16_t id, uint16_t type, uint8_t lang, Bytes payload, const std::string& where);

  std::vector<const Language*> m_langs;
  std::vector<Multi> m_multi;  // strings and HTML pages, in source order
  std::vector<Record> m_raw;   // bitmaps, custom data and files
  std::vector<Dialog> m_dialogs;
  std::vector<std::string> m_order;  // "m<n>", "r<n>", "d<n>": source order across kinds
  std::vector<Record> m_records;
  std::vector<std::string> m_errors;
  struct Pending {  // a translation from a *.tr file, joined at Build()
    enum Kind { kString, kCaption, kControl } kind;
    uint16_t id, control;
    Text text;
  };
  std::vector<Pending> m_pending;
  bool m_translationsApplied = false;
  bool m_strict = false;
  std::vector<int> m_missingPerLang;
  std::vector<std::string> m_missingList;
  int m_missing = 0;
};

// Writes bytes as a C++ source defining 'extern const unsigned char symbol[]'.
std::string CppSource(const Bytes& blob, const std::string& symbol);
// Replaces a file whole: writes "<path>.new" and renames it over the file.
bool WriteFile(const std::string& path, const std::string& data);
// Lists a blob, one line per record (and per control of a template). Returns
// false and says why when the blob is malformed.
bool Dump(const Bytes& blob, std::string* out);
// The conversions of a printf format in order ("%d", "%02d", "%s", "%%").
std::vector<std::string> FormatDirectives(const std::string& s);
// UTF-8 to the 8-bit code page; false (and the offending character in *bad)
// when a character has no place in it.
bool ToCodePage(const std::string& utf8, const char* codePage, std::string* out, std::string* bad);

}  // namespace rc
