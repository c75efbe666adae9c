// Writing the blob of the resource compiler: every text in its language's
// code page, the records in the panel's format and their checks, the blob and
// its C++ source, and the listing of a blob.
#include <cstdio>
#include <fstream>
#include <map>
#include <set>

#include "RcCompiler.h"
#include "RcSource.h"

namespace rc {
namespace {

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

}  // namespace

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
