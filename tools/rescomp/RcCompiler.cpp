// Parsing, conversion, checks and encoding of the resource compiler.
#include "RcCompiler.h"

#include <errno.h>
#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "MClassCodes.h"

namespace rc {
namespace {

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

const size_t kMaxControls = 51;

void Put16(Bytes* b, uint32_t v) {
  b->push_back(static_cast<uint8_t>(v));
  b->push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(Bytes* b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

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

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// One token of a source line: a word, or a quoted text with its escapes
// (\n \t \\ \" \0) resolved.
struct Token {
  std::string text;
  bool quoted;
};

bool Tokenize(const std::string& line, std::vector<Token>* out, std::string* err) {
  out->clear();
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '#') {
      break;
    } else if (c == '"') {
      Token t{"", true};
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char d = line[i++];
        if (d == '"') {
          closed = true;
          break;
        }
        if (d == '\\') {
          if (i >= line.size()) break;
          const char e = line[i++];
          switch (e) {
            case 'n':
              d = '\n';
              break;
            case 't':
              d = '\t';
              break;
            case '0':
              d = '\0';
              break;
            case '\\':
              d = '\\';
              break;
            case '"':
              d = '"';
              break;
            default:
              *err = std::string("unknown escape \\") + e;
              return false;
          }
        }
        t.text += d;
      }
      if (!closed) {
        *err = "unterminated text";
        return false;
      }
      out->push_back(t);
    } else {
      Token t{"", false};
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '"')
        t.text += line[i++];
      out->push_back(t);
    }
  }
  return true;
}

bool ParseNumber(const std::string& s, int64_t min, int64_t max, int64_t* v) {
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long long n = strtoll(s.c_str(), &end, 0);
  if (errno != 0 || *end != 0 || n < min || n > max) return false;
  *v = n;
  return true;
}

// key=value options after the fixed fields of a line.
bool ParseOptions(const std::vector<Token>& t, size_t from, std::map<std::string, int64_t>* opts,
                  std::string* err) {
  for (size_t i = from; i < t.size(); ++i) {
    const size_t eq = t[i].text.find('=');
    int64_t v = 0;
    if (t[i].quoted || eq == std::string::npos || !ParseNumber(t[i].text.substr(eq + 1), 0, 0xFFFFFFFF, &v)) {
      *err = "bad option '" + t[i].text + "'";
      return false;
    }
    (*opts)[t[i].text.substr(0, eq)] = v;
  }
  return true;
}

struct ClassName {
  const char* name;
  uint16_t code;
};
const ClassName kClasses[] = {{"text", MFW_CLASS_STATICTEXT},   {"edit", MFW_CLASS_EDITTEXT},
                              {"button", MFW_CLASS_BUTTON},     {"list", MFW_CLASS_LIST},
                              {"bitmap", MFW_CLASS_BITMAPCTRL}, {"check", MFW_CLASS_CHECKBOX},
                              {"value", MFW_CLASS_VALUE},       {"combo", MFW_CLASS_COMBO},
                              {"scroll", MFW_CLASS_SCROLLBAR},  {"colour", MFW_CLASS_COLORPICKER}};

bool ParseClass(const std::string& s, uint16_t* code) {
  for (const ClassName& c : kClasses) {
    if (s == c.name) {
      *code = c.code;
      return true;
    }
  }
  int64_t v = 0;
  if (!ParseNumber(s, 0, 0xFFFF, &v)) return false;
  *code = static_cast<uint16_t>(v);
  return true;
}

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

}  // namespace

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
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    *bad = std::string("no converter for ") + codePage;
    return false;
  }
  out->clear();
  std::string in = utf8;
  char* ip = in.empty() ? nullptr : &in[0];
  size_t il = in.size();
  std::string buf(in.size() + 1, '\0');
  char* op = &buf[0];
  size_t ol = buf.size();
  bool ok = true;
  if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1)) {
    ok = false;
    // Name the character that stopped the conversion.
    const size_t at = in.size() - il;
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

bool Compiler::Error(const std::string& where, const std::string& msg) {
  m_errors.push_back(where + ": " + msg);
  return false;
}

bool Compiler::SetLanguages(const std::vector<std::string>& codes) {
  m_langs.clear();
  for (const std::string& c : codes) {
    const Language* l = FindLanguage(c);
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
    for (unsigned char c : base) {
      crc ^= c;
      for (int b = 0; b < 8; ++b)
        crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0x8408) : static_cast<uint16_t>(crc >> 1);
    }
    Bytes p(base.begin(), base.end());
    p.push_back(0);
    p.insert(p.end(), text.begin(), text.end());
    m_order.push_back("r" + std::to_string(m_raw.size()));
    m_raw.push_back(Record{crc, kFile, kAnyLanguage, p, name});
    return true;
  }
  return Error(name, "unknown kind '" + kind + "'");
}

// Lines: <id> <lang> "<text>"   (lang: a code, * for every language, *:<code>
// for every language in that code's code page).
bool Compiler::ParseStrings(const std::string& text, const std::string& name) {
  std::istringstream lines(text);
  std::string line, err;
  std::vector<Token> t;
  std::map<uint16_t, size_t> index;
  for (int n = 1; std::getline(lines, line); ++n) {
    const std::string where = name + ":" + std::to_string(n);
    if (!Tokenize(line, &t, &err)) return Error(where, err);
    if (t.empty()) continue;
    int64_t id = 0;
    if (t.size() != 3 || t[0].quoted || t[1].quoted || !t[2].quoted ||
        !ParseNumber(t[0].text, 0, 0xFFFF, &id))
      return Error(where, "expected: <id> <language> \"<text>\"");
    const Text tx{t[1].text, t[2].text, where};
    auto it = index.find(static_cast<uint16_t>(id));
    if (it != index.end()) {
      m_multi[it->second].texts.push_back(tx);
      continue;
    }
    // The same id may also stand in another file; join it there.
    bool joined = false;
    for (size_t i = 0; i < m_multi.size() && !joined; ++i) {
      if (m_multi[i].type == kString && m_multi[i].id == id) {
        m_multi[i].texts.push_back(tx);
        index[static_cast<uint16_t>(id)] = i;
        joined = true;
      }
    }
    if (joined) continue;
    index[static_cast<uint16_t>(id)] = m_multi.size();
    m_order.push_back("m" + std::to_string(m_multi.size()));
    m_multi.push_back(Multi{static_cast<uint16_t>(id), kString, {tx}, where});
  }
  return true;
}

// Lines: <id> "<file.bmp>"
bool Compiler::ParseBitmaps(const std::string& text, const std::string& name) {
  std::istringstream lines(text);
  std::string line, err;
  std::vector<Token> t;
  for (int n = 1; std::getline(lines, line); ++n) {
    const std::string where = name + ":" + std::to_string(n);
    if (!Tokenize(line, &t, &err)) return Error(where, err);
    if (t.empty()) continue;
    int64_t id = 0;
    if (t.size() != 2 || !t[1].quoted || !ParseNumber(t[0].text, 0, 0xFFFF, &id) || t[1].text.empty())
      return Error(where, "expected: <id> \"<file.bmp>\"");
    for (unsigned char c : t[1].text)
      if (c < 0x21 || c > 0x7E || c == '/') return Error(where, "a bitmap name is a plain ASCII file name");
    Bytes p(t[1].text.begin(), t[1].text.end());
    p.push_back(0);
    m_order.push_back("r" + std::to_string(m_raw.size()));
    m_raw.push_back(Record{static_cast<uint16_t>(id), kBitmap, kAnyLanguage, p, where});
  }
  return true;
}

// DIALOG <id> <width> <height> [style=N]
// CAPTION <lang> "<text>"
// CONTROL <id> <class> <x> <y> <w> <h> [style=N] [bitmap=N] [extra=N]
// TEXT <lang> "<text>"          (the text of the control above)
bool Compiler::ParseDialogs(const std::string& text, const std::string& name) {
  std::istringstream lines(text);
  std::string line, err;
  std::vector<Token> t;
  Dialog* dlg = nullptr;
  for (int n = 1; std::getline(lines, line); ++n) {
    const std::string where = name + ":" + std::to_string(n);
    if (!Tokenize(line, &t, &err)) return Error(where, err);
    if (t.empty()) continue;
    const std::string& kw = t[0].text;
    std::map<std::string, int64_t> opts;
    if (kw == "DIALOG") {
      int64_t id = 0, w = 0, h = 0;
      if (t.size() < 4 || !ParseNumber(t[1].text, 0, 0xFFFF, &id) || !ParseNumber(t[2].text, 0, 0x7FFF, &w) ||
          !ParseNumber(t[3].text, 0, 0x7FFF, &h))
        return Error(where, "expected: DIALOG <id> <width> <height> [*] [style=N]");
      // "*": one template for every language, its texts given as "*".
      const bool any = t.size() > 4 && !t[4].quoted && t[4].text == "*";
      if (!ParseOptions(t, any ? 5 : 4, &opts, &err)) return Error(where, err);
      for (auto& o : opts)
        if (o.first != "style") return Error(where, "unknown option '" + o.first + "'");
      m_order.push_back("d" + std::to_string(m_dialogs.size()));
      m_dialogs.push_back(Dialog{static_cast<uint16_t>(id),
                                 static_cast<int16_t>(w),
                                 static_cast<int16_t>(h),
                                 static_cast<uint32_t>(opts["style"]),
                                 any,
                                 {},
                                 {},
                                 where});
      dlg = &m_dialogs.back();
    } else if (!dlg) {
      return Error(where, "DIALOG expected first");
    } else if (kw == "CAPTION" || kw == "TEXT") {
      if (t.size() != 3 || t[1].quoted || !t[2].quoted)
        return Error(where, "expected: " + kw + " <language> \"<text>\"");
      const Text tx{t[1].text, t[2].text, where};
      if (kw == "CAPTION")
        dlg->captions.push_back(tx);
      else if (dlg->controls.empty())
        return Error(where, "TEXT before any CONTROL");
      else
        dlg->controls.back().texts.push_back(tx);
    } else if (kw == "CONTROL") {
      int64_t v[6] = {0};
      uint16_t cls = 0;
      bool ok = t.size() >= 7 && ParseNumber(t[1].text, 0, 0xFFFF, &v[0]) && ParseClass(t[2].text, &cls);
      for (int k = 2; ok && k < 6; ++k) ok = ParseNumber(t[k + 1].text, 0, 0xFFFF, &v[k]);
      if (!ok)
        return Error(where, "expected: CONTROL <id> <class> <x> <y> <w> <h> [style=N] [bitmap=N] [extra=N]");
      if (!ParseOptions(t, 7, &opts, &err)) return Error(where, err);
      for (auto& o : opts)
        if (o.first != "style" && o.first != "bitmap" && o.first != "extra")
          return Error(where, "unknown option '" + o.first + "'");
      if (opts.count("bitmap") && cls != 26) return Error(where, "bitmap= belongs to a bitmap control");
      if (opts["bitmap"] > 0xFFFF || opts["extra"] > 0xFFFF) return Error(where, "value out of range");
      dlg->controls.push_back(Control{static_cast<uint16_t>(v[0]),
                                      cls,
                                      static_cast<uint16_t>(v[2]),
                                      static_cast<uint16_t>(v[3]),
                                      static_cast<uint16_t>(v[4]),
                                      static_cast<uint16_t>(v[5]),
                                      static_cast<uint32_t>(opts["style"]),
                                      static_cast<uint16_t>(opts["extra"]),
                                      static_cast<uint16_t>(opts["bitmap"]),
                                      {},
                                      where});
    } else {
      return Error(where, "unknown keyword '" + kw + "'");
    }
  }
  return true;
}

// Language tags of one resource's texts: known, each once, and either per
// language (with English) or one text for every language.
bool Compiler::CheckTexts(const std::vector<Text>& texts, const std::string& where, bool allowAny) {
  std::set<std::string> seen;
  bool any = false, specific = false, english = false;
  for (const Text& t : texts) {
    if (!seen.insert(t.lang).second) return Error(t.where, "language '" + t.lang + "' given twice");
    if (t.lang == "*" || t.lang.rfind("*:", 0) == 0) {
      if (!allowAny) return Error(t.where, "a template has texts per language");
      const std::string cp = t.lang == "*" ? "en" : t.lang.substr(2);
      const Language* l = FindLanguage(cp);
      if (!l || !l->codePage) return Error(t.where, "unknown code page language '" + cp + "'");
      any = true;
      continue;
    }
    const Language* l = FindLanguage(t.lang);
    if (!l) return Error(t.where, "unknown language '" + t.lang + "'");
    if (std::find(m_langs.begin(), m_langs.end(), l) == m_langs.end())
      return Error(t.where, "language '" + t.lang + "' is not offered by this blob");
    specific = true;
    if (t.lang == "en") english = true;
  }
  // The first match wins in the panel, so a text for every language beside
  // texts for single languages would let the record order decide.
  if (any && (specific || texts.size() > 1))
    return Error(where, "texts for one language and for every language");
  if (specific && !english) return Error(where, "no English text to fill the missing translations");
  return true;
}

const Compiler::Text* Compiler::Pick(const std::vector<Text>& texts, const std::string& code,
                                     bool* filled) const {
  const Text* en = nullptr;
  const Text* neutral = nullptr;
  *filled = false;
  for (const Text& t : texts) {
    if (t.lang == code) return &t;
    if (t.lang == "en") en = &t;
    if (t.lang[0] == '*') neutral = &t;
  }
  if (neutral) return neutral;
  *filled = en != nullptr;
  return en;
}

void Compiler::NoteMissing(size_t li, const std::string& what, const Text& english) {
  ++m_missingPerLang[li];
  const uint8_t* text = reinterpret_cast<const uint8_t*>(english.utf8.data());
  m_missingList.push_back(std::string(m_langs[li]->code) + ": " + what + " \"" +
                          Printable(text, english.utf8.size()) + "\"");
}

// The conversions of a printf format, in order: "%d", "%02d", "%s", "%%"...
std::vector<std::string> FormatDirectives(const std::string& s) {
  std::vector<std::string> out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') continue;
    size_t j = i + 1;
    while (j < s.size() && std::strchr("-+ #0'", s[j])) ++j;
    while (j < s.size() && (std::isdigit(static_cast<unsigned char>(s[j])) || s[j] == '*')) ++j;
    if (j < s.size() && s[j] == '.') {
      ++j;
      while (j < s.size() && (std::isdigit(static_cast<unsigned char>(s[j])) || s[j] == '*')) ++j;
    }
    while (j < s.size() && std::strchr("hlLqjzt", s[j])) ++j;
    if (j < s.size() && std::strchr("diouxXeEfFgGaAcsp%", s[j])) {
      out.push_back(s.substr(i, j + 1 - i));
      i = j;
    }
  }
  return out;
}

// Every translation keeps the English text's conversions exactly, in number,
// order and kind: the program passes the same arguments in every language.
bool Compiler::CheckFormats(const std::vector<Text>& texts) {
  const Text* en = nullptr;
  for (const Text& t : texts)
    if (t.lang == "en") en = &t;
  if (!en) return true;
  const std::vector<std::string> want = FormatDirectives(en->utf8);
  bool ok = true;
  for (const Text& t : texts) {
    if (&t == en || t.lang[0] == '*') continue;
    const std::vector<std::string> got = FormatDirectives(t.utf8);
    if (got == want) continue;
    std::string w, g;
    for (const std::string& d : want) w += (w.empty() ? "" : " ") + d;
    for (const std::string& d : got) g += (g.empty() ? "" : " ") + d;
    ok = Error(t.where, "the " + t.lang + " text's conversions (" + (g.empty() ? "none" : g) +
                            ") differ from the English text's (" + (w.empty() ? "none" : w) + ")");
  }
  return ok;
}

// Lines of a language's translations (texts whose English stands elsewhere):
//   LANGUAGE <code>               first
//   <id> "<text>"                 a string
//   DIALOG <id>                   the texts of template <id> follow:
//   CAPTION "<text>"              its caption
//   <control id> "<text>"         a control's text
//   STRINGS                       strings again
bool Compiler::ParseTranslation(const std::string& text, const std::string& name) {
  std::istringstream lines(text);
  std::string line, err, lang;
  std::vector<Token> t;
  int64_t dialog = -1;
  for (int n = 1; std::getline(lines, line); ++n) {
    const std::string where = name + ":" + std::to_string(n);
    if (!Tokenize(line, &t, &err)) return Error(where, err);
    if (t.empty()) continue;
    int64_t id = 0;
    if (lang.empty()) {
      if (t.size() != 2 || t[0].quoted || t[0].text != "LANGUAGE" || t[1].quoted)
        return Error(where, "expected first: LANGUAGE <code>");
      const Language* l = FindLanguage(t[1].text);
      if (!l || !l->codePage || t[1].text == "en") return Error(where, "not a language to translate into");
      lang = t[1].text;
    } else if (t.size() == 1 && !t[0].quoted && t[0].text == "STRINGS") {
      dialog = -1;
    } else if (t.size() == 2 && !t[0].quoted && t[0].text == "DIALOG" &&
               ParseNumber(t[1].text, 0, 0xFFFF, &id)) {
      dialog = id;
    } else if (t.size() == 2 && !t[0].quoted && t[1].quoted && t[0].text == "CAPTION" && dialog >= 0) {
      m_pending.push_back(
          Pending{Pending::kCaption, static_cast<uint16_t>(dialog), 0, {lang, t[1].text, where}});
    } else if (t.size() == 2 && !t[0].quoted && t[1].quoted && ParseNumber(t[0].text, 0, 0xFFFF, &id)) {
      if (dialog < 0)
        m_pending.push_back(
            Pending{Pending::kString, static_cast<uint16_t>(id), 0, {lang, t[1].text, where}});
      else
        m_pending.push_back(Pending{Pending::kControl,
                                    static_cast<uint16_t>(dialog),
                                    static_cast<uint16_t>(id),
                                    {lang, t[1].text, where}});
    } else {
      return Error(where,
                   dialog < 0
                       ? "expected: <id> \"<text>\", DIALOG <id> or STRINGS"
                       : "expected: CAPTION \"<text>\", <control id> \"<text>\", DIALOG <id> or STRINGS");
    }
  }
  return true;
}

// Joins each translation to the English text it translates.
void Compiler::ApplyTranslations() {
  for (const Pending& p : m_pending) {
    const std::string id = std::to_string(p.id);
    if (p.text.utf8.empty()) {
      Error(p.text.where, "an empty translation");
      continue;
    }
    if (p.kind == Pending::kString) {
      Multi* m = nullptr;
      for (Multi& x : m_multi)
        if (x.type == kString && x.id == p.id) m = &x;
      if (!m)
        Error(p.text.where, "string " + id + " has no English text");
      else if (m->texts.front().lang[0] == '*')
        Error(p.text.where, "string " + id + " is one text for every language");
      else
        m->texts.push_back(p.text);
      continue;
    }
    Dialog* d = nullptr;
    for (Dialog& x : m_dialogs)
      if (x.id == p.id) d = &x;
    if (!d) {
      Error(p.text.where, "no template " + id);
      continue;
    }
    if (d->any) {
      Error(p.text.where, "template " + id + " is one for every language");
      continue;
    }
    std::vector<Text>* texts = &d->captions;
    std::string what = "the caption of template " + id;
    if (p.kind == Pending::kControl) {
      texts = nullptr;
      for (Control& c : d->controls)
        if (c.id == p.control) texts = &c.texts;
      what = "control " + std::to_string(p.control) + " of template " + id;
      if (!texts) {
        Error(p.text.where, "template " + id + " has no control " + std::to_string(p.control));
        continue;
      }
    }
    if (texts->empty())
      Error(p.text.where, what + " has no English text");
    else if (texts->front().lang[0] == '*')
      Error(p.text.where, what + " reads the same in every language");
    else
      texts->push_back(p.text);
  }
}

bool Compiler::Encode(const Text& t, const Language* lang, Bytes* out) {
  std::string cp, bad;
  if (!ToCodePage(t.utf8, lang->codePage, &cp, &bad)) {
    if (bad.size() && bad.compare(0, 3, "no ") == 0) return Error(t.where, bad);
    return Error(t.where,
                 "'" + bad + "' has no place in " + lang->codePage + " (language " + lang->code + ")");
  }
  out->assign(cp.begin(), cp.end());
  return true;
}

void Compiler::Emit(uint16_t id, uint16_t type, uint8_t lang, Bytes payload, const std::string& where) {
  m_records.push_back(Record{id, type, lang, std::move(payload), where});
}

bool Compiler::Build() {
  if (m_langs.empty()) return Error("languages", "none given");
  m_records.clear();
  m_missing = 0;
  m_missingPerLang.assign(m_langs.size(), 0);
  m_missingList.clear();
  const size_t errorsBefore = m_errors.size();
  if (!m_translationsApplied) {
    m_translationsApplied = true;
    ApplyTranslations();
  }
  for (const std::string& o : m_order) {
    const size_t k = std::stoul(o.substr(1));
    if (o[0] == 'r') {
      m_records.push_back(m_raw[k]);
    } else if (o[0] == 'm') {
      const Multi& m = m_multi[k];
      if (!CheckTexts(m.texts, m.where, true)) continue;
      if (m.type == kString && !CheckFormats(m.texts)) continue;
      const Text& first = m.texts.front();
      if (first.lang[0] == '*') {
        // One record for every language, in the named code page (default 1252).
        const Language* cp = FindLanguage(first.lang == "*" ? "en" : first.lang.substr(2));
        Bytes p;
        if (!Encode(first, cp, &p)) continue;
        p.push_back(0);
        Emit(m.id, m.type, kAnyLanguage, p, first.where);
        continue;
      }
      for (size_t li = 0; li < m_langs.size(); ++li) {
        bool filled = false;
        const Text* t = Pick(m.texts, m_langs[li]->code, &filled);
        Bytes p;
        if (!Encode(*t, m_langs[li], &p)) continue;
        p.push_back(0);
        if (filled && m.type == kHtml)
          NoteMissing(li, m.where + ": page " + std::to_string(m.id), Text{"en", "<html>", m.where});
        else if (filled)
          NoteMissing(li, m.where + ": string " + std::to_string(m.id), *t);
        Emit(m.id, m.type, static_cast<uint8_t>(m_langs[li]->index), p, t->where);
      }
    } else {
      const Dialog& d = m_dialogs[k];
      // A shared template has one text for every language; a template per
      // language has texts per language, or one neutral text ("*") where a
      // control reads the same in every language.
      bool ok = CheckTexts(d.captions, d.where, true);
      if (d.controls.size() > kMaxControls)
        ok = Error(d.where, "more than " + std::to_string(kMaxControls) + " controls");
      std::set<uint16_t> ids;
      for (const Control& c : d.controls) {
        if (!ids.insert(c.id).second)
          ok = Error(c.where, "control id " + std::to_string(c.id) + " twice in the template");
        if (!CheckTexts(c.texts, c.where, true)) ok = false;
        if (!CheckFormats(c.texts)) ok = false;
        if (d.any)
          for (const Text& t : c.texts)
            if (t.lang != "*") ok = Error(t.where, "this template has one text for every language");
      }
      if (d.any)
        for (const Text& t : d.captions)
          if (t.lang != "*") ok = Error(t.where, "this template has one text for every language");
      if (!ok) continue;
      // Every language gets the same controls in the same order; only the
      // texts differ.
      const size_t variants = d.any ? 1 : m_langs.size();
      for (size_t li = 0; li < variants; ++li) {
        const Language* lang = d.any ? FindLanguage("en") : m_langs[li];
        const std::string code = d.any ? "*" : lang->code;
        const uint8_t langByte =
            d.any ? static_cast<uint8_t>(kAnyLanguage) : static_cast<uint8_t>(lang->index);
        bool filled = false;
        Bytes p;
        Put16(&p, 0);
        Put16(&p, 0);
        Put16(&p, static_cast<uint16_t>(d.w));
        Put16(&p, static_cast<uint16_t>(d.h));
        Bytes text;
        const Text* cap = Pick(d.captions, code, &filled);
        if (filled) NoteMissing(li, d.where + ": template " + std::to_string(d.id) + " caption", *cap);
        if (cap && !Encode(*cap, lang, &text)) {
          ok = false;
          break;
        }
        if (!cap) text.clear();
        p.insert(p.end(), text.begin(), text.end());
        p.push_back(0);
        Put32(&p, d.style & 0xFF);
        for (const Control& c : d.controls) {
          Bytes r;
          Put16(&r, c.id);
          Put16(&r, c.cls);
          r.push_back(langByte);
          Put32(&r, 0);  // length, below
          Put16(&r, c.x);
          Put16(&r, c.y);
          Put16(&r, c.w);
          Put16(&r, c.h);
          const Text* ct = Pick(c.texts, code, &filled);
          if (filled)
            NoteMissing(
                li, c.where + ": template " + std::to_string(d.id) + " control " + std::to_string(c.id), *ct);
          text.clear();
          if (ct && !Encode(*ct, lang, &text)) {
            ok = false;
            break;
          }
          r.insert(r.end(), text.begin(), text.end());
          r.push_back(0);
          Put32(&r, c.style);
          Put16(&r, c.extra);
          if (c.cls == 26) Put16(&r, c.bitmap);
          const uint32_t len = static_cast<uint32_t>(r.size());
          for (int b = 0; b < 4; ++b) r[5 + b] = static_cast<uint8_t>(len >> (8 * b));
          p.insert(p.end(), r.begin(), r.end());
        }
        if (!ok) break;
        Emit(d.id, kDialog, langByte, p, d.where);
      }
    }
  }
  // Unique (id, type, language); a record valid in every language shares its
  // id and type with nothing; the whole record must fit in its length field.
  std::map<uint32_t, std::map<int, std::string>> seen;
  uint64_t total = 0;
  for (const Record& r : m_records) {
    std::map<int, std::string>& langs = seen[static_cast<uint32_t>(r.id) << 16 | r.type];
    std::string clash;
    if (langs.count(r.lang))
      clash = langs[r.lang];
    else if (r.lang == kAnyLanguage && !langs.empty())
      clash = langs.begin()->second;
    else if (r.lang != kAnyLanguage && langs.count(kAnyLanguage))
      clash = langs[kAnyLanguage];
    if (!clash.empty()) {
      Error(r.where, "id " + std::to_string(r.id) + " of type " + std::to_string(r.type) +
                         " already stands at " + clash);
      continue;
    }
    langs[r.lang] = r.where;
    const uint64_t len = 9 + static_cast<uint64_t>(r.payload.size());
    if (len > 0xFFFFFFFFull) Error(r.where, "record too long");
    total += len;
  }
  if (total > 0xFFFFFFFFull - 4) Error("blob", "too large");
  for (size_t li = 0; li < m_langs.size(); ++li) m_missing += m_missingPerLang[li];
  if (m_strict && m_missing > 0) {
    for (const std::string& m : m_missingList) m_errors.push_back("no translation: " + m);
    Error("blob", std::to_string(m_missing) + " texts lack a translation");
  }
  return m_errors.size() == errorsBefore;
}

std::vector<std::string> Compiler::MissingReport() const {
  std::vector<std::string> out;
  for (size_t li = 0; li < m_langs.size() && li < m_missingPerLang.size(); ++li)
    if (m_missingPerLang[li])
      out.push_back(std::string(m_langs[li]->code) + ": " + std::to_string(m_missingPerLang[li]));
  return out;
}

Bytes Compiler::Blob() const {
  Bytes b;
  Put32(&b, 0);
  for (const Record& r : m_records) {
    Put16(&b, r.id);
    Put16(&b, r.type);
    b.push_back(r.lang);
    Put32(&b, static_cast<uint32_t>(9 + r.payload.size()));
    b.insert(b.end(), r.payload.begin(), r.payload.end());
  }
  const uint32_t n = static_cast<uint32_t>(b.size() - 4);
  for (int k = 0; k < 4; ++k) b[k] = static_cast<uint8_t>(n >> (8 * k));
  return b;
}

std::string CppSource(const Bytes& blob, const std::string& symbol) {
  std::string s = "// Generated at build time; do not edit.\n";
  s += "extern const unsigned char " + symbol + "[];\n";
  s += "extern const unsigned long " + symbol + "_size;\n";
  s += "const unsigned char " + symbol + "[] = {\n";
  char buf[8];
  for (size_t i = 0; i < blob.size(); ++i) {
    snprintf(buf, sizeof buf, "%u,", blob[i]);
    s += buf;
    if (i % 24 == 23) s += '\n';
  }
  if (blob.empty()) s += "0";
  s += "\n};\nconst unsigned long " + symbol + "_size = " + std::to_string(blob.size()) + ";\n";
  return s;
}

bool WriteFile(const std::string& path, const std::string& data) {
  const std::string tmp = path + ".new";
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    if (!f.write(data.data(), static_cast<std::streamsize>(data.size()))) return false;
  }
  return std::rename(tmp.c_str(), path.c_str()) == 0;
}

namespace {
const char* TypeName(uint16_t t) {
  switch (t) {
    case kBitmap:
      return "bitmap";
    case kString:
      return "string";
    case kDialog:
      return "dialog";
    case kHtml:
      return "html";
    case kCustom:
      return "custom";
    case kFile:
      return "file";
    default:
      return "type";
  }
}

// A NUL-terminated text inside [p, end): its length, or -1.
long TextLen(const uint8_t* p, const uint8_t* end) {
  for (const uint8_t* q = p; q < end; ++q)
    if (*q == 0) return q - p;
  return -1;
}

bool DumpDialog(const uint8_t* p, size_t n, std::string* out) {
  const uint8_t* end = p + n;
  long cl = n >= 8 ? TextLen(p + 8, end) : -1;
  if (cl < 0 || static_cast<size_t>(8 + cl + 1 + 4) > n) return false;
  char buf[160];
  snprintf(buf, sizeof buf, " rect=%d,%d,%d,%d style=0x%X caption=\"", static_cast<int16_t>(Get16(p)),
           static_cast<int16_t>(Get16(p + 2)), static_cast<int16_t>(Get16(p + 4)),
           static_cast<int16_t>(Get16(p + 6)), Get32(p + 9 + cl));
  *out += buf + Printable(p + 8, static_cast<size_t>(cl)) + "\"\n";
  const uint8_t* c = p + 8 + cl + 1 + 4;
  while (end - c >= 9) {
    const uint32_t len = Get32(c + 5);
    if (len == 0) break;
    if (len < 17 || len > static_cast<uint32_t>(end - c)) return false;
    const long tl = TextLen(c + 17, c + len);
    const uint16_t cls = Get16(c + 2);
    const size_t need = 17 + static_cast<size_t>(tl) + 1 + 6 + (cls == 26 ? 2 : 0);
    if (tl < 0 || need > len) return false;
    const uint8_t* q = c + 17 + tl + 1;
    snprintf(buf, sizeof buf, "  control id=%u class=%u lang=%u at=%u,%u size=%u,%u style=0x%X extra=%u",
             Get16(c), cls, c[4], Get16(c + 9), Get16(c + 11), Get16(c + 13), Get16(c + 15), Get32(q),
             Get16(q + 4));
    *out += buf;
    if (cls == 26) *out += " bitmap=" + std::to_string(Get16(q + 6));
    *out += " text=\"" + Printable(c + 17, static_cast<size_t>(tl)) + "\"\n";
    c += len;
  }
  return true;
}
}  // namespace

bool Dump(const Bytes& blob, std::string* out) {
  out->clear();
  if (blob.size() < 4) {
    *out = "error: shorter than its size field\n";
    return false;
  }
  const uint32_t n = Get32(blob.data());
  if (n != blob.size() - 4) {
    *out = "error: size field " + std::to_string(n) + " but " + std::to_string(blob.size() - 4) +
           " bytes follow\n";
    return false;
  }
  const uint8_t* p = blob.data() + 4;
  const uint8_t* end = p + n;
  char buf[96];
  while (p < end) {
    if (end - p < 9 || Get32(p + 5) < 9 || Get32(p + 5) > static_cast<uint32_t>(end - p)) {
      *out += "error: bad record at offset " + std::to_string(p - blob.data()) + "\n";
      return false;
    }
    const uint32_t len = Get32(p + 5);
    const uint16_t type = Get16(p + 2);
    snprintf(buf, sizeof buf, "%u %s lang=%u len=%u", Get16(p), TypeName(type), p[4], len);
    *out += buf;
    const uint8_t* d = p + 9;
    const size_t dn = len - 9;
    if (type == kString || type == kHtml || type == kBitmap) {
      const long tl = TextLen(d, d + dn);
      if (tl < 0) {
        *out += " error: text without its end\n";
        return false;
      }
      *out += " \"" + Printable(d, static_cast<size_t>(tl)) + "\"\n";
    } else if (type == kDialog) {
      if (!DumpDialog(d, dn, out)) {
        *out += " error: malformed template\n";
        return false;
      }
    } else if (type == kFile) {
      const long tl = TextLen(d, d + dn);
      if (tl < 0) {
        *out += " error: name without its end\n";
        return false;
      }
      *out += " name=\"" + Printable(d, static_cast<size_t>(tl)) + "\" bytes=" + std::to_string(dn - tl - 1) +
              "\n";
    } else {
      *out += " bytes=" + std::to_string(dn) + "\n";
    }
    p += len;
  }
  return true;
}

}  // namespace rc
