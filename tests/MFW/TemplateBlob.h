// Resource blobs built byte by byte for template tests: dialog records with
// their control records, strings and bitmap names, including records the
// resource compiler would refuse (unknown classes, cut-off records, more
// controls than a template may hold).
#pragma once
#include <string>
#include <vector>

#include "LTypes.h"

struct CtrlRec {
  u16 id;
  u16 cls;
  u16 x, y, w, h;
  std::string text;
  u32 style = 0;
  u16 bitmap = 0;
  // When not 0, the stored record length (a wrong one on purpose).
  u32 forcedLength = 0;
};

class TemplateBlob {
 public:
  TemplateBlob& Dialog(u16 id, u8 lang, i16 w, i16 h, const std::string& caption,
                       const std::vector<CtrlRec>& ctrls) {
    std::vector<u8> p;
    Put16(p, 0);
    Put16(p, 0);
    Put16(p, static_cast<u16>(w));
    Put16(p, static_cast<u16>(h));
    PutText(p, caption);
    Put32(p, 0);
    for (const CtrlRec& c : ctrls) {
      std::vector<u8> r;
      Put16(r, c.id);
      Put16(r, c.cls);
      r.push_back(lang);
      Put32(r, 0);
      Put16(r, c.x);
      Put16(r, c.y);
      Put16(r, c.w);
      Put16(r, c.h);
      PutText(r, c.text);
      Put32(r, c.style);
      Put16(r, 0);
      if (c.cls == 26) Put16(r, c.bitmap);
      const u32 len = c.forcedLength ? c.forcedLength : static_cast<u32>(r.size());
      for (int i = 0; i < 4; ++i) r[5 + i] = static_cast<u8>(len >> (8 * i));
      if (c.forcedLength && c.forcedLength < r.size()) r.resize(c.forcedLength);
      p.insert(p.end(), r.begin(), r.end());
    }
    return Record(id, 4, lang, p);
  }
  TemplateBlob& String(u16 id, u8 lang, const std::string& text) {
    std::vector<u8> p;
    PutText(p, text);
    return Record(id, 3, lang, p);
  }
  TemplateBlob& Bitmap(u16 id, const std::string& file) {
    std::vector<u8> p;
    PutText(p, file);
    return Record(id, 1, 255, p);
  }
  // The blob: u32 size of the records, then the records.
  const u8* Data() {
    m_blob.clear();
    Put32(m_blob, static_cast<u32>(m_records.size()));
    m_blob.insert(m_blob.end(), m_records.begin(), m_records.end());
    return m_blob.data();
  }

 private:
  TemplateBlob& Record(u16 id, u16 type, u8 lang, const std::vector<u8>& payload) {
    Put16(m_records, id);
    Put16(m_records, type);
    m_records.push_back(lang);
    Put32(m_records, static_cast<u32>(payload.size() + 9));
    m_records.insert(m_records.end(), payload.begin(), payload.end());
    return *this;
  }
  static void Put16(std::vector<u8>& v, u16 x) {
    v.push_back(static_cast<u8>(x));
    v.push_back(static_cast<u8>(x >> 8));
  }
  static void Put32(std::vector<u8>& v, u32 x) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<u8>(x >> (8 * i)));
  }
  static void PutText(std::vector<u8>& v, const std::string& s) {
    v.insert(v.end(), s.begin(), s.end());
    v.push_back(0);
  }
  std::vector<u8> m_records;
  std::vector<u8> m_blob;
};
