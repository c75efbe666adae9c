// Arbitrary bytes as a resource blob or a font blob. The first byte picks
// which; the rest, copied into a buffer of exactly its size with its size
// field limited to what follows, goes through every loader, the font reader,
// measuring and line layout (reading each glyph's bitmap as drawing does).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSeeds.h"
#include "MFont.h"
#include "MResource.h"
#include "MTextLayout.h"

namespace {

u32 Rd32(const u8* p) {
  return static_cast<u32>(p[0] | p[1] << 8 | p[2] << 16) | static_cast<u32>(p[3]) << 24;
}

// Reads the glyph's whole bitmap, as the drawing context does.
class ReadingSink : public MTextSink {
 public:
  explicit ReadingSink(const tagFONT* f) : m_pFont(f) {}
  i32 DrawGlyph(u8 ch, i32, i32) override {
    const int i = MfwGlyphIndex(m_pFont, ch);
    if (i < 0) return 0;
    const MGlyphTable g(m_pFont->pu8GlyphTable, static_cast<u8>(i));
    const int n = m_pFont->u8Height * ((g.m_u8Width + 7) / 8);
    for (int k = 0; k < n; ++k) m_u32Sum += m_pFont->pu8Bitmaps[g.m_u16Offset + k];
    return g.m_u8Width;
  }
  void DrawUnderline(i32, i32, i32) override {}
  void DrawFrame(i32, i32, i32, i32) override {}
  u32 m_u32Sum = 0;

 private:
  const tagFONT* m_pFont;
};

[[maybe_unused]] void Resources(const u8* blob) {
  // The ids of the first records, each tried with every loader.
  std::vector<int> ids = {0, 1};
  const u8* p = blob + 4;
  const u8* end = p + Rd32(blob);
  for (int n = 0; n < 64 && end - p >= 9; ++n) {
    ids.push_back(p[0] | p[1] << 8);
    const u32 len = Rd32(p + 5);
    if (len < 9 || len > static_cast<u32>(end - p)) break;
    p += len;
  }
  volatile size_t sink = 0;
  for (int lang : {0, 1, 13, 255}) {
    MfwSetLanguageIndex(lang);
    for (int id : ids) {
      if (const u8* t = MfwLoadStringResource(id, blob))
        sink = sink + strlen(reinterpret_cast<const char*>(t));
      if (const u8* t = MfwLoadHtmlResource(id, blob)) sink = sink + strlen(reinterpret_cast<const char*>(t));
      const u8* data = nullptr;
      const int n = MfwLoadCustomResource(&data, id, blob);
      for (int k = 0; k < n; ++k) sink = sink + data[k];
      char name[258];
      if (MfwGetBitmapResourceName(id, blob, name, sizeof name)) sink = sink + strlen(name);
      static tagMDLGRSC dlg;
      if (MfwLoadDialogResource(&dlg, id, blob)) {
        sink = sink + strlen(reinterpret_cast<const char*>(dlg.pu8Caption));
        for (i64 c = 0; c < dlg.i64NoOfControls; ++c) {
          tagCTRLRSC ctrl;
          if (MfwLoadDlgCtrlResource(&ctrl, id, dlg.atEntries[c].u16Id, blob))
            sink = sink + strlen(reinterpret_cast<const char*>(ctrl.pu8Text));
        }
      }
    }
  }
  int len = 0;
  if (const u8* f = MfwLoadFileServerResource("a", blob, &len))
    for (int k = 0; k < len; ++k) sink = sink + f[k];
  MfwSetLanguageIndex(0);
}

[[maybe_unused]] void Fonts(const u8* blob) {
  MfwSetFontBlob(blob);
  u8 all[256];
  for (int c = 0; c < 255; ++c) all[c] = static_cast<u8>(c + 1);
  all[255] = 0;
  const u8 words[] = "aa bbb\n\ncccc d eeeeeeeeeeee f g";
  // The ids of the first records (8-byte headers), and one that is missing.
  std::vector<int> ids = {9};
  const u8* p = blob + 4;
  const u8* end = p + Rd32(blob);
  for (int n = 0; n < 8 && end - p >= 8; ++n) {
    ids.push_back(p[0] | p[1] << 8);
    const u32 len = Rd32(p + 4);
    if (len < 8 || len > static_cast<u32>(end - p)) break;
    p += len;
  }
  for (int id : ids) {
    tagFONT f;
    if (!GetSystemFont(id, &f)) continue;
    MfwGetTextLength(&f, all);
    ReadingSink sink(&f);
    for (u32 format : {0u, MFW_TF_FORMATRECT | MFW_TF_FRAME | MFW_TF_UNDERLINE}) {
      const tagMTEXTLAYOUT lay{&f, MFW_TA_CENTER, format, 0, 0, 40, 60};
      MfwFormatTextLines(lay, 10, 10, all, &sink, nullptr);
      MfwFormatTextLines(lay, 10, 10, words, &sink, nullptr);
    }
  }
  MfwSetFontBlob(g_au8SysFontData);
}

[[maybe_unused]] std::vector<u8> WithBoundedSize(const u8* data, size_t size) {
  std::vector<u8> b(data, data + size);
  if (b.size() < 4) b.resize(4, 0);
  const u32 room = static_cast<u32>(b.size() - 4);
  if (Rd32(b.data()) > room)
    for (int k = 0; k < 4; ++k) b[k] = static_cast<u8>(room >> (8 * k));
  return b;
}

}  // namespace

#ifndef VANTOR_FUZZ_SEEDS
extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  if (size < 1) return 0;
  const std::vector<u8> blob = WithBoundedSize(data + 1, size - 1);
  if (data[0] & 1)
    Fonts(blob.data());
  else
    Resources(blob.data());
  return 0;
}
#else
// Seeds: the blobs the build made, each behind its selector byte.
int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const struct {
    const char* name;
    u8 selector;
    const u8* blob;
  } seeds[] = {{"framework", 0, g_au8MfwResource},
               {"application", 0, g_au8AppResource},
               {"fonts", 1, g_au8SysFontData}};
  for (const auto& s : seeds) {
    u32 n = Rd32(s.blob);
    if (s.selector == 1) {
      // The first two fonts are seed enough.
      n = Rd32(s.blob + 4 + 4);
      n += Rd32(s.blob + 4 + n + 4);
    }
    std::vector<u8> seed = {s.selector, static_cast<u8>(n), static_cast<u8>(n >> 8), static_cast<u8>(n >> 16),
                            static_cast<u8>(n >> 24)};
    seed.insert(seed.end(), s.blob + 4, s.blob + 4 + n);
    if (!bWriteFuzzSeed(argv[1], s.name, seed)) return 1;
  }
  return 0;
}
#endif
