// Joining the translations of the resource compiler: each translation to the
// English text it translates, the checks of a resource's texts across
// languages, and the English fill of what is not translated.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>

#include "RcCompiler.h"
#include "RcSource.h"

namespace rc {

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

std::vector<std::string> Compiler::MissingReport() const {
  std::vector<std::string> out;
  for (size_t li = 0; li < m_langs.size() && li < m_missingPerLang.size(); ++li)
    if (m_missingPerLang[li])
      out.push_back(std::string(m_langs[li]->code) + ": " + std::to_string(m_missingPerLang[li]));
  return out;
}

}  // namespace rc
