// The parsers of the resource compiler's text sources: strings, bitmap
// names, dialog templates and one language's translations.
#include <errno.h>

#include <cstdlib>
#include <map>
#include <sstream>

#include "MClassCodes.h"
#include "RcCompiler.h"
#include "RcSource.h"

namespace rc {

// Cuts a line into words and quoted texts. The quoted flag lets a parser demand quotes around a
// text and refuse them around an id. A blank line, or one with just a comment, gives an empty list
// and true.
bool Tokenize(const std::string& line, std::vector<Token>* out, std::string* err) {
  out->clear();
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    // getline leaves the carriage return of a CRLF line in place, so it counts as a blank here.
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '#') {
      // A # starts a comment just where a new token could begin: a#b stays one word, and a #
      // inside quotes is text.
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
          // A backslash as the last character leaves closed false and is reported as an
          // unterminated text.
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
      // A quote ends the word as a blank does, so de"Ja" gives the word de and the text Ja.
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '"')
        t.text += line[i++];
      out->push_back(t);
    }
  }
  return true;
}

// Base 0 lets strtoll choose the base from the prefix: 0x10 is 16, 010 is 8 and 10 is 10. *v is
// written just on success, so a failed attempt leaves the caller's value alone.
bool ParseNumber(const std::string& s, int64_t min, int64_t max, int64_t* v) {
  if (s.empty()) return false;
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so a value left by an earlier
  // call would look like a failure.
  errno = 0;
  const long long n = strtoll(s.c_str(), &end, 0);
  // end stops at the first character that is not part of the number, so 12x fails here, as does a
  // word without digits, where end stays at the start.
  if (errno != 0 || *end != 0 || n < min || n > max) return false;
  *v = n;
  return true;
}

namespace {

// key=value options after the fixed fields of a line.
bool ParseOptions(const std::vector<Token>& t, size_t from, std::map<std::string, int64_t>* opts,
                  std::string* err) {
  // The names are left to the callers, since DIALOG and CONTROL allow different ones. style=0x10
  // stores 16 under style, and a repeated name keeps its last value.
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

}  // namespace

// Lines: <id> <lang> "<text>"   (lang: a code, * for every language, *:<code>
// for every language in that code's code page).
bool Compiler::ParseStrings(const std::string& text, const std::string& name) {
  std::istringstream lines(text);
  std::string line, err;
  std::vector<Token> t;
  // Holds positions in m_multi rather than pointers, because push_back may move the elements. It
  // covers the ids met in this file, which spares the search below for their further languages.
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
    // HTML pages stand in m_multi too and may have the same id, so the type must match as well.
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
    // These names bypass Encode and go into the record as they stand, for every language, so they
    // are held to ASCII. The lower bound also keeps out a \0 escape, which would end the name
    // early in the payload.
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
  // Points into m_dialogs and is valid until the next push_back there, so it is set anew after
  // each DIALOG. It starts null for each file, so a file cannot add to a template of another.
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
      // A * at index 4 moves the options one place on: in DIALOG 100 320 240 * style=1 they start
      // at 5, without the * at 4.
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
      // CAPTION may stand before or after the controls, while TEXT goes to the latest CONTROL, so
      // its place in the file matters.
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
      // v[1] stays unused because the class has its own parser. In CONTROL 7 button 10 20 50 14,
      // tokens 3 to 6 fill v[2] to v[5] with 10, 20, 50 and 14. The size test above guarantees
      // that t[6] exists.
      for (int k = 2; ok && k < 6; ++k) ok = ParseNumber(t[k + 1].text, 0, 0xFFFF, &v[k]);
      if (!ok)
        return Error(where, "expected: CONTROL <id> <class> <x> <y> <w> <h> [style=N] [bitmap=N] [extra=N]");
      if (!ParseOptions(t, 7, &opts, &err)) return Error(where, err);
      for (auto& o : opts)
        if (o.first != "style" && o.first != "bitmap" && o.first != "extra")
          return Error(where, "unknown option '" + o.first + "'");
      // count must be asked before opts["bitmap"] is read below, because operator[] creates a
      // missing key with the value 0. Those zeros serve as the defaults of absent options.
      if (opts.count("bitmap") && cls != 26) return Error(where, "bitmap= belongs to a bitmap control");
      // ParseOptions lets 32 bits through for style; these two go into 16-bit fields, so
      // extra=70000 is refused rather than cut to 4464.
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
  // -1 stands for the strings section; template ids start at 0, so it cannot be mistaken for one.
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
      // Nothing is looked up here: the text waits in m_pending until Build, so a *.tr file may be
      // added before the strings and templates it translates.
      m_pending.push_back(
          Pending{Pending::kCaption, static_cast<uint16_t>(dialog), 0, {lang, t[1].text, where}});
    } else if (t.size() == 2 && !t[0].quoted && t[1].quoted && ParseNumber(t[0].text, 0, 0xFFFF, &id)) {
      // The line has the same form in both sections, so dialog decides: 5 "Ja" after DIALOG 100 is
      // control 5 of template 100, and after STRINGS it is string 5.
      if (dialog < 0)
        m_pending.push_back(
            Pending{Pending::kString, static_cast<uint16_t>(id), 0, {lang, t[1].text, where}});
      else
        m_pending.push_back(Pending{Pending::kControl,
                                    static_cast<uint16_t>(dialog),
                                    static_cast<uint16_t>(id),
                                    {lang, t[1].text, where}});
    } else {
      // A number out of range ends here too, because ParseNumber is part of the conditions above:
      // DIALOG 70000 matches no form. So does a CAPTION before any DIALOG.
      return Error(where,
                   dialog < 0
                       ? "expected: <id> \"<text>\", DIALOG <id> or STRINGS"
                       : "expected: CAPTION \"<text>\", <control id> \"<text>\", DIALOG <id> or STRINGS");
    }
  }
  return true;
}

}  // namespace rc
