// Languages, code pages and the sources of the resource compiler: what each
// source file is, and the records taken from it as they stand.
#include "RcCompiler.h"

#include <iconv.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "RcSource.h"

namespace rc {
namespace {

// The index is the language byte of the records Build writes, so renumbering an entry changes the
// blob, and 255 must stay free for kAnyLanguage. A code with a null code page is known to
// FindLanguage, but SetLanguages and ParseTranslation refuse it.
const Language kLanguages[] = {
    {"de", 0, "CP1252"},  {"en", 1, "CP1252"},  {"fr", 2, "CP1252"},  {"it", 3, "CP1252"},
    {"es", 4, "CP1252"},  {"nl", 5, "CP1252"},  {"pt", 6, "CP1252"},  {"da", 7, "CP1252"},
    {"no", 8, "CP1252"},  {"sv", 9, "CP1252"},  {"fi", 10, "CP1252"}, {"tr", 11, "CP1254"},
    {"hu", 12, "CP1250"}, {"ru", 13, "CP1251"}, {"sq", 14, nullptr},  {"hy", 15, nullptr},
    {"eu", 16, nullptr},  {"bg", 17, nullptr},  {"ca", 18, nullptr},  {"hr", 19, nullptr},
    {"cs", 20, "CP1250"}, {"et", 21, nullptr},  {"fo", 22, nullptr},  {"ka", 23, nullptr},
    {"el", 24, nullptr},  {"is", 25, nullptr},  {"lv", 26, nullptr},  {"lt", 27, nullptr},
    {"mk", 28, nullptr},  {"pl", 29, "CP1250"}, {"ro", 30, nullptr},  {"sr", 31, nullptr},
    {"sk", 32, "CP1250"}, {"sl", 33, nullptr},  {"uk", 34, nullptr},
};

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

bool ReadFile(const std::string& path, std::string* out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  std::ostringstream s;
  s << f.rdbuf();
  *out = s.str();
  return true;
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Bytes outside 0x20 to 0x7E come out as \xNN, so a listing stays ASCII whatever the code page:
// 0xE4 gives \xE4. Quotes and backslashes are escaped because Dump puts the result between quotes.
std::string Printable(const uint8_t* p, size_t n) {
  std::string s;
  char buf[8];
  for (size_t i = 0; i < n; ++i) {
    const uint8_t c = p[i];
    if (c == '\n')
      s += "\\n";
    else if (c == '\t')
      s += "\\t";
    else if (c == '\\')
      s += "\\\\";
    else if (c == '"')
      s += "\\\"";
    else if (c < 0x20 || c >= 0x7F) {
      snprintf(buf, sizeof buf, "\\x%02X", c);
      s += buf;
    } else
      s += static_cast<char>(c);
  }
  return s;
}

const Language* FindLanguage(const std::string& code) {
  for (const Language& l : kLanguages)
    if (code == l.code) return &l;
  return nullptr;
}

const Language* LanguageByIndex(int index) {
  for (const Language& l : kLanguages)
    if (l.index == index) return &l;
  return nullptr;
}

bool ToCodePage(const std::string& utf8, const char* codePage, std::string* out, std::string* bad) {
  iconv_t cd = iconv_open(codePage, "UTF-8");
  // Encode recognises this message by its leading "no " and passes it on whole; other contents of
  // *bad are taken as the offending character.
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    *bad = std::string("no converter for ") + codePage;
    return false;
  }
  out->clear();
  std::string in = utf8;
  char* ip = in.empty() ? nullptr : &in[0];
  size_t il = in.size();
  // A character takes at least one byte of UTF-8 and one byte in an 8-bit code page, so the input
  // size is room enough. The extra byte keeps &buf[0] a real position for an empty text.
  std::string buf(in.size() + 1, '\0');
  char* op = &buf[0];
  size_t ol = buf.size();
  bool ok = true;
  if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1)) {
    ok = false;
    // Name the character that stopped the conversion.
    const size_t at = in.size() - il;
    // il counts the bytes iconv did not consume, so at is the start of the character that failed,
    // and its lead byte gives its length. For "aж" into CP1252, size 3 and il 2 give at 1, and
    // lead 0xD0 gives n 2.
    size_t n = 1;
    const unsigned char lead = static_cast<unsigned char>(in[at]);
    if (lead >= 0xF0)
      n = 4;
    else if (lead >= 0xE0)
      n = 3;
    else if (lead >= 0xC0)
      n = 2;
    *bad = in.substr(at, n);
  }
  iconv_close(cd);
  if (ok) *out = buf.substr(0, buf.size() - ol);
  return ok;
}

// Returning false lets callers write return Error(...); Build judges its own success by whether
// m_errors grew.
bool Compiler::Error(const std::string& where, const std::string& msg) {
  m_errors.push_back(where + ": " + msg);
  return false;
}

bool Compiler::SetLanguages(const std::vector<std::string>& codes) {
  m_langs.clear();
  for (const std::string& c : codes) {
    const Language* l = FindLanguage(c);
    // A null code page must be stopped here, because Encode later hands codePage to iconv_open.
    if (!l || !l->codePage) return Error("languages", "'" + c + "' is not a language the panel has texts in");
    if (std::find(m_langs.begin(), m_langs.end(), l) != m_langs.end())
      return Error("languages", "'" + c + "' twice");
    m_langs.push_back(l);
  }
  if (std::find(m_langs.begin(), m_langs.end(), FindLanguage("en")) == m_langs.end())
    return Error("languages", "English is missing");
  return true;
}

bool Compiler::SetLanguagesFromFile(const std::string& path) {
  std::string text;
  if (!ReadFile(path, &text)) return Error(path, "cannot read");
  std::vector<std::string> codes;
  std::istringstream lines(text);
  std::string line, err;
  std::vector<Token> t;
  while (std::getline(lines, line)) {
    if (!Tokenize(line, &t, &err)) return Error(path, err);
    for (const Token& k : t) codes.push_back(k.text);
  }
  return SetLanguages(codes);
}

bool Compiler::AddSource(const std::string& path) {
  std::string text;
  if (!ReadFile(path, &text)) return Error(path, "cannot read");
  const std::string base = BaseName(path);
  std::string kind;
  // The folder is tested before the suffixes, so files/help.html is stored as a named file and not
  // taken as a page.
  if (path.find("/files/") != std::string::npos || path.rfind("files/", 0) == 0)
    kind = "file";
  else if (EndsWith(base, ".str"))
    kind = "strings";
  else if (EndsWith(base, ".bmps"))
    kind = "bitmaps";
  else if (EndsWith(base, ".dlg"))
    kind = "dialogs";
  else if (EndsWith(base, ".tr"))
    kind = "translation";
  else if (EndsWith(base, ".html"))
    kind = "html";
  else if (EndsWith(base, ".bin"))
    kind = "custom";
  else
    return Error(path, "unknown kind of source");
  return AddText(kind, text, kind == "file" ? base : path);
}

bool Compiler::AddText(const std::string& kind, const std::string& text, const std::string& name) {
  if (kind == "strings") return ParseStrings(text, name);
  if (kind == "bitmaps") return ParseBitmaps(text, name);
  if (kind == "dialogs") return ParseDialogs(text, name);
  if (kind == "translation") return ParseTranslation(text, name);
  const std::string base = BaseName(name);
  if (kind == "html") {
    // <id>.<lang>.html: one page in one language.
    const size_t d1 = base.find('.');
    // For 12.de.html the dots stand at 2 and 5, giving id 12 and language de. If there is no dot
    // at all, d1 + 1 wraps to 0, and the test of d1 below rejects the name.
    const size_t d2 = base.find('.', d1 + 1);
    int64_t id = 0;
    if (d1 == std::string::npos || d2 == std::string::npos ||
        !ParseNumber(base.substr(0, d1), 0, 0xFFFF, &id))
      return Error(name, "an HTML page is named <id>.<lang>.html");
    const Text t{base.substr(d1 + 1, d2 - d1 - 1), text, name};
    for (Multi& m : m_multi) {
      if (m.type == kHtml && m.id == id) {
        m.texts.push_back(t);
        return true;
      }
    }
    // The number is the index the entry is about to get, so it must be taken before push_back;
    // Build reads it back to find the entry.
    m_order.push_back("m" + std::to_string(m_multi.size()));
    m_multi.push_back(Multi{static_cast<uint16_t>(id), kHtml, {t}, name});
    return true;
  }
  if (kind == "custom") {
    int64_t id = 0;
    if (!ParseNumber(base.substr(0, base.find('.')), 0, 0xFFFF, &id))
      return Error(name, "custom data is named <id>.bin");
    m_order.push_back("r" + std::to_string(m_raw.size()));
    m_raw.push_back(
        Record{static_cast<uint16_t>(id), kCustom, kAnyLanguage, Bytes(text.begin(), text.end()), name});
    return true;
  }
  if (kind == "file") {
    // A named file: its id is the CRC of its name, the name precedes the bytes.
    uint16_t crc = 0xFFFF;
    // The CRC-16 takes the low bit first, starts at 0xFFFF and has no final XOR: the name
    // 123456789 gives 0x6F91. Two names with the same CRC get the same id, which Build reports as
    // a clash.
    for (unsigned char c : base) {
      crc ^= c;
      for (int b = 0; b < 8; ++b)
        crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0x8408) : static_cast<uint16_t>(crc >> 1);
    }
    // The zero byte marks the end of the name, and Dump looks for the first one: a.txt with 3
    // bytes of content makes a payload of 5 + 1 + 3 = 9.
    Bytes p(base.begin(), base.end());
    p.push_back(0);
    p.insert(p.end(), text.begin(), text.end());
    m_order.push_back("r" + std::to_string(m_raw.size()));
    m_raw.push_back(Record{crc, kFile, kAnyLanguage, p, name});
    return true;
  }
  return Error(name, "unknown kind '" + kind + "'");
}

}  // namespace rc
