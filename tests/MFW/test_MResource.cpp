// Resource lookup by id, type and language over blobs made by the resource
// compiler, the language index, bitmap names and the time zone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "LHost.h"
#include "LHostTest.h"
#include "MResource.h"
#include "RcCompiler.h"
#include "TempDir.h"

namespace {

const char* Str(const u8* p) { return p ? reinterpret_cast<const char*>(p) : "(none)"; }

// Every record of a blob as the walk lists it.
std::vector<tagMRESREC> Records(const u8* blob) {
  std::vector<tagMRESREC> out;
  tagMRESREC r{};
  while (MfwNextResource(blob, &r)) out.push_back(r);
  return out;
}

// Sources as {kind, text}; custom data is record 0.
rc::Bytes Build(const std::vector<std::string>& langs,
                const std::vector<std::pair<std::string, std::string>>& sources) {
  rc::Compiler c;
  EXPECT_TRUE(c.SetLanguages(langs));
  for (const auto& s : sources)
    EXPECT_TRUE(c.AddText(s.first, s.second, s.first == "custom" ? "0.bin" : "src"));
  EXPECT_TRUE(c.Build()) << (c.Errors().empty() ? "" : c.Errors().front());
  return c.Blob();
}

class Resources : public testing::Test {
 protected:
  void SetUp() override {
    m_fw = Build({"de", "en", "ru"}, {{"strings",
                                       "10 * \"any\"\n"
                                       "11 en \"Cancel\"\n11 de \"Abbrechen\"\n"
                                       "12 en \"0123456789\"\n"
                                       "7 en \"framework seven\"\n"},
                                      {"bitmaps", "7 \"check.bmp\"\n8 \"noext\"\n"}});
    m_app = Build({"en", "de"}, {{"strings", "7 en \"application seven\"\n20 en \"app only\"\n"},
                                 {"bitmaps", "30 \"IDB_SCENE.bmp\"\n"},
                                 {"custom", "0"},
                                 {"dialogs",
                                  "DIALOG 176 88 119\nCAPTION en \"Pad\"\nCAPTION de \"Feld\"\n"
                                  "CONTROL 100 button 5 88 26 26 style=0x20\nTEXT en \"OK\"\n"
                                  "CONTROL 9 bitmap 1 2 3 4 bitmap=30\n"}});
    MfwSetFrameworkBlob(m_fw.data());
    MfwSetLanguageIndex(1);
  }
  void TearDown() override {
    MfwSetFrameworkBlob(g_au8MfwResource);
    MfwSetLanguageIndex(0);
  }
  rc::Bytes m_fw, m_app;
};

TEST_F(Resources, LookupByIdTypeAndLanguage) {
  const struct {
    int lang, id;
    bool app;
    const char* want;
  } cases[] = {
      {0, 10, false, "any"},
      {13, 10, false, "any"},
      {34, 10, false, "any"},  // language 255: every language
      {0, 11, false, "Abbrechen"},
      {1, 11, false, "Cancel"},
      {13, 11, false, "Cancel"},          // filled from English
      {5, 11, false, "(none)"},           // no record in that language, and no fallback to another
      {1, 7, true, "application seven"},  // the application's blob first
      {0, 12, true, "0123456789"},        // not in the application's blob: the framework's
      {1, 20, true, "app only"},
      {1, 20, false, "(none)"},
      {1, 99, true, "(none)"},
  };
  for (const auto& k : cases) {
    MfwSetLanguageIndex(k.lang);
    const u8* t = k.app ? MfwAppLoadStringResource(m_app.data(), k.id) : MfwLoadStringResource(k.id, nullptr);
    EXPECT_STREQ(Str(t), k.want) << "language " << k.lang << " id " << k.id;
  }
  // The same id as a bitmap and as a string are two resources.
  EXPECT_STREQ(Str(MfwLoadStringResource(7, nullptr)), "framework seven");
  char name[64];
  EXPECT_TRUE(MfwGetBitmapResourceName(7, nullptr, name, sizeof name));
  EXPECT_FALSE(MfwGetBitmapResourceName(11, nullptr, name, sizeof name));
  // Without an application blob both tries use the framework's.
  EXPECT_STREQ(Str(MfwAppLoadStringResource(nullptr, 7)), "framework seven");
}

TEST_F(Resources, TheWalkListsEveryRecordOnceAsTheLookupFindsIt) {
  for (const rc::Bytes* b : {&m_fw, &m_app}) {
    const std::vector<tagMRESREC> recs = Records(b->data());
    ASSERT_GT(recs.size(), 3u);
    // Back to back from the first byte after the size to the stated end.
    const u8* at = b->data() + 4;
    for (const tagMRESREC& r : recs) {
      EXPECT_EQ(r.pu8Data, at + MFW_RES_HEADER);
      EXPECT_EQ(r.u32DataLength + MFW_RES_HEADER, r.u32Length);
      at += r.u32Length;
    }
    const u32 size = (*b)[0] | (*b)[1] << 8 | (*b)[2] << 16 | static_cast<u32>((*b)[3]) << 24;
    EXPECT_EQ(at, b->data() + 4 + size);
    // Each one is the record the lookup finds in its language.
    for (const tagMRESREC& r : recs) {
      MfwSetLanguageIndex(r.u8Language == MFW_LANG_ANY ? 0 : r.u8Language);
      tagMRESREC found{};
      ASSERT_TRUE(MfwFindResource(b->data(), r.u16Id, r.u16Type, 0, &found)) << r.u16Id;
      EXPECT_EQ(found.pu8Data, r.pu8Data) << "id " << r.u16Id << " type " << r.u16Type;
      EXPECT_EQ(found.u8Language, r.u8Language);
    }
  }
}

TEST_F(Resources, WalkStopsAtBadRecordLengths) {
  // Records: 10 (language 255) first, then 11 ...
  rc::Bytes b = m_fw;
  ASSERT_STREQ(Str(MfwLoadStringResource(11, b.data())), "Cancel");
  const u32 first = 9 + 4;  // "any" and its NUL
  b[4 + 5] = 5;             // a first record claiming 5 bytes ends the walk
  EXPECT_EQ(MfwLoadStringResource(11, b.data()), nullptr);
  EXPECT_EQ(MfwLoadStringResource(10, b.data()), nullptr);
  EXPECT_TRUE(Records(b.data()).empty());
  b = m_fw;
  // A stated size that ends inside the second record: that record is not read.
  const u32 cut = first + 5;
  for (int k = 0; k < 4; ++k) b[k] = static_cast<u8>(cut >> (8 * k));
  EXPECT_STREQ(Str(MfwLoadStringResource(10, b.data())), "any");
  EXPECT_EQ(MfwLoadStringResource(11, b.data()), nullptr);
  EXPECT_EQ(MfwLoadStringResource(7, b.data()), nullptr);
  const std::vector<tagMRESREC> left = Records(b.data());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].u16Id, 10);
}

TEST_F(Resources, LanguageIndexIsClamped) {
  const int cases[][2] = {{0, 0}, {13, 13}, {34, 34}, {35, 0}, {-1, 0}, {255, 0}};
  for (const auto& k : cases) {
    EXPECT_EQ(MfwSetLanguageIndex(k[0]), k[1]);
    EXPECT_EQ(MfwGetLanguage(), k[1]);
  }
}

TEST_F(Resources, CopiedStringsAreBoundedAndEmptyWhenMissing) {
  u8 buf[8];
  memset(buf, 'x', sizeof buf);
  EXPECT_TRUE(MfwAppLoadStringResource(m_app.data(), buf, 12, 4));
  EXPECT_STREQ(Str(buf), "012");
  EXPECT_EQ(buf[4], 'x');
  EXPECT_FALSE(MfwAppLoadStringResource(m_app.data(), buf, 99, 4));
  EXPECT_EQ(buf[0], 0);
}

TEST_F(Resources, BitmapNames) {
  char name[258];
  EXPECT_TRUE(MfwGetBitmapResourceName(7, nullptr, name, sizeof name));
  EXPECT_STREQ(name, "System/check.png");
  EXPECT_TRUE(MfwGetBitmapResourceName(8, nullptr, name, sizeof name));
  EXPECT_STREQ(name, "System/noext");
  EXPECT_TRUE(MfwGetBitmapResourceName(30, m_app.data(), name, sizeof name));
  EXPECT_STREQ(name, "IDB_SCENE.png");
  EXPECT_EQ(MfwAppFindBitmapBlob(m_app.data(), 7), m_fw.data());
  EXPECT_EQ(MfwAppFindBitmapBlob(m_app.data(), 30), m_app.data());
  EXPECT_EQ(MfwAppFindBitmapBlob(m_app.data(), 31), nullptr);
  // A name that does not fit is a failed load, never a longer write.
  char small[13];  // one short of "IDB_SCENE.png" and its NUL
  EXPECT_FALSE(MfwGetBitmapResourceName(30, m_app.data(), small, sizeof small));
}

TEST_F(Resources, DialogTemplates) {
  tagMDLGRSC dlg;
  MfwSetLanguageIndex(0);
  ASSERT_TRUE(MfwAppLoadDialogResource(m_app.data(), &dlg, 176));
  EXPECT_EQ(dlg.u16Id, 176);
  EXPECT_EQ(dlg.i64Right, 88);
  EXPECT_EQ(dlg.i64Bottom, 119);
  EXPECT_STREQ(Str(dlg.pu8Caption), "Feld");
  ASSERT_EQ(dlg.i64NoOfControls, 2);
  EXPECT_EQ(dlg.atEntries[0].u16Id, 100);
  EXPECT_EQ(dlg.atEntries[1].u16Class, 26);
  EXPECT_EQ(dlg.atEntries[1].pWnd, nullptr);

  tagCTRLRSC c;
  ASSERT_TRUE(MfwAppLoadDlgCtrlResource(m_app.data(), &c, 176, 100));
  EXPECT_EQ(c.i64X, 5);
  EXPECT_EQ(c.i64Y, 88);
  EXPECT_EQ(c.i64Style, 0x20);
  EXPECT_STREQ(Str(c.pu8Text), "OK");
  ASSERT_TRUE(MfwAppLoadDlgCtrlResource(m_app.data(), &c, 176, 9));
  EXPECT_EQ(c.u16BitmapId, 30);
  EXPECT_EQ(c.i64Height, 4);
  EXPECT_FALSE(MfwAppLoadDlgCtrlResource(m_app.data(), &c, 176, 10));
  EXPECT_FALSE(MfwAppLoadDlgCtrlResource(m_app.data(), &c, 177, 100));

  // No template in the current language: nothing written.
  MfwSetLanguageIndex(13);
  dlg.u16Id = 1;
  EXPECT_FALSE(MfwLoadDialogResource(&dlg, 176, m_app.data()));
  EXPECT_EQ(dlg.u16Id, 1);
}

TEST_F(Resources, CustomDataAndNamedFiles) {
  const u8* data = nullptr;
  EXPECT_EQ(MfwAppLoadCustomResource(m_app.data(), &data, 0), 1);
  EXPECT_EQ(MfwAppLoadCustomResource(m_app.data(), &data, 5), 0);
  EXPECT_EQ(MfwLoadCustomResource(nullptr, 0, m_app.data()), 0);

  const u8 check[] = "123456789";
  EXPECT_EQ(MfwCrc16(check, 9), 0x6F91);
  rc::Compiler c;
  ASSERT_TRUE(c.SetLanguages({"en"}));
  ASSERT_TRUE(c.AddText("file", "hello", "files/a.txt"));
  ASSERT_TRUE(c.Build());
  const rc::Bytes b = c.Blob();
  int len = -1;
  const u8* p = MfwLoadFileServerResource("a.txt", b.data(), &len);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p), len), "hello");
  EXPECT_EQ(MfwLoadFileServerResource("b.txt", b.data(), &len), nullptr);
  EXPECT_EQ(len, 0);
}

TEST(TimeZone, WritesTheZoneFileAndRunsTheScript) {
  TempDir root;
  root.Write("etc/.keep", "");
  HostSetRoot(root.Path());
  const struct {
    int zone;
    const char* file;
  } cases[] = {{0, "Universal\n"},        {1, "Europe/London\n"},   {2, "Europe/Paris\n"},
               {3, "Europe/Bucharest\n"}, {4, "Europe/Helsinki\n"}, {5, "Europe/Athens\n"}};
  for (const auto& k : cases) {
    hosttest::ClearJournal();
    EXPECT_EQ(MfwSetSystemTimeZone(k.zone), k.zone);
    EXPECT_EQ(MfwGetSystemTimeZone(), k.zone);
    EXPECT_EQ(root.Read("etc/timezone"), k.file);
    EXPECT_EQ(hosttest::JournalLines(), std::vector<std::string>{"/etc/init.d/timezone.sh"});
  }
  hosttest::ClearJournal();
  ASSERT_EQ(MfwSetSystemTimeZone(2), 2);
  hosttest::ClearJournal();
  for (int bad : {6, -1}) {
    EXPECT_EQ(MfwSetSystemTimeZone(bad), 2);
    EXPECT_EQ(root.Read("etc/timezone"), "Europe/Paris\n");
    EXPECT_TRUE(hosttest::Journal().empty());
  }
  // A zone file the host cannot replace (a folder holding a file in its
  // place): the zone in force stays, and nothing applies the new one.
  ASSERT_EQ(::unlink(HostPath("/etc/timezone").c_str()), 0);
  root.Write("etc/timezone/keep", "x");
  EXPECT_EQ(MfwSetSystemTimeZone(4), 2);
  EXPECT_EQ(MfwGetSystemTimeZone(), 2);
  EXPECT_TRUE(hosttest::Journal().empty());
  HostSetRoot("");
}

// The blob the build compiles in: the framework's own texts exist in every
// language it offers.
TEST(FrameworkBlob, HoldsItsTextsInEveryLanguage) {
  MfwSetFrameworkBlob(g_au8MfwResource);
  for (int lang : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 20, 29, 32}) {
    MfwSetLanguageIndex(lang);
    for (int id : {100, 101, 282, 288, 290, 296, 300, 305})
      EXPECT_NE(MfwLoadStringResource(id, nullptr), nullptr) << lang << " " << id;
    tagMDLGRSC dlg;
    EXPECT_TRUE(MfwLoadDialogResource(&dlg, 176, nullptr));
    EXPECT_TRUE(MfwLoadDialogResource(&dlg, 168, nullptr));
  }
  MfwSetLanguageIndex(1);
  EXPECT_STREQ(Str(MfwLoadStringResource(284, nullptr)), "Tuesday");
  EXPECT_STREQ(Str(MfwLoadStringResource(5, nullptr)), "Espa\xF1ol");
  EXPECT_STREQ(Str(MfwLoadStringResource(14, nullptr)), "\xD0\xF3\xF1\xF1\xEA\xE8\xE9");
  MfwSetLanguageIndex(0);
}

}  // namespace
