// The system manager's language switch notifies every window; the
// application's loaders prefer its own blob.
#include "BackBuffer.h"
#include "LPath.h"
#include "MAppText.h"
#include "MBitmap.h"
#include "MResource.h"
#include "MfwProbe.h"
#include "RcCompiler.h"
#include "TempDir.h"

namespace {

class Language : public MfwTest {
 protected:
  // Compiles one source into a blob and hands it to the framework or the
  // application; TearDown takes both back.
  void UseBlobs(const char* kind, const std::vector<std::string>& fwLangs, const char* fwSource,
                const char* appSource) {
    m_fw = Compile(kind, fwLangs, fwSource);
    m_appBlob = Compile(kind, {"en"}, appSource);
    theSystem.m_pu8FrameworkBlob = m_fw.data();
    m_app.m_pu8AppBlob = m_appBlob.data();
  }
  static rc::Bytes Compile(const char* kind, const std::vector<std::string>& langs, const char* source) {
    rc::Compiler c;
    EXPECT_TRUE(c.SetLanguages(langs));
    EXPECT_TRUE(c.AddText(kind, source, kind));
    EXPECT_TRUE(c.Build());
    return c.Blob();
  }
  rc::Bytes m_fw, m_appBlob;

  void SetUp() override {
    MfwTest::SetUp();
    Make(main, &m_app, 0, 0, 799, 479);
    Make(child, &main, 10, 10, 100, 50);
    Make(other, &m_app, 200, 200, 100, 100);
    Drain();
    Log().clear();
  }
  void TearDown() override {
    MfwSetLanguageIndex(0);
    m_app.m_pu8AppBlob = nullptr;
    theSystem.m_pu8FrameworkBlob = nullptr;
    MfwSetFrameworkBlob(g_au8MfwResource);
    MfwTest::TearDown();
  }
  ProbeWnd main, child, other;
};

TEST_F(Language, SwitchWithNotificationReachesEveryWindowOnce) {
  EXPECT_EQ(theSystem.SetLanguage(2, true), 2);
  EXPECT_EQ(theSystem.GetLanguage(), 2);
  Drain();
  for (ProbeWnd* w : {&main, &child, &other}) {
    EXPECT_EQ(CountOf(w, MFWMSG_SETTINGSCHANGED), 1);
    EXPECT_EQ(CountOf(w, MFWMSG_REDRAW), 1);
  }
  for (const Delivery& d : LogOf(MFWMSG_SETTINGSCHANGED)) EXPECT_EQ(d.wParam, 1);

  Log().clear();
  EXPECT_EQ(theSystem.SetLanguage(35, false), 0);
  Drain();
  EXPECT_TRUE(LogOf(MFWMSG_SETTINGSCHANGED).empty());
}

TEST_F(Language, ApplicationBlobFirstThenTheFramework) {
  UseBlobs("strings", {"en", "de"}, "1 en \"fw one\"\n2 en \"fw two\"\n", "1 en \"app one\"\n");
  theSystem.SetLanguage(1, false);
  EXPECT_STREQ(reinterpret_cast<const char*>(m_app.LoadStringResource(1)), "app one");
  EXPECT_STREQ(reinterpret_cast<const char*>(m_app.LoadStringResource(2)), "fw two");
  EXPECT_STREQ(reinterpret_cast<const char*>(theSystem.LoadStringResource(1, nullptr)), "fw one");
  theSystem.SetLanguage(0, false);  // the application has no German at all
  EXPECT_STREQ(reinterpret_cast<const char*>(m_app.LoadStringResource(1)), "fw one");
  u8 buf[4];
  EXPECT_TRUE(m_app.bLoadStringResource(buf, 2, sizeof buf));
  EXPECT_STREQ(reinterpret_cast<const char*>(buf), "fw ");
  EXPECT_FALSE(m_app.bLoadStringResource(buf, 3, sizeof buf));
  EXPECT_EQ(buf[0], 0);
}

// A text the application's blob holds empty is shown empty, unless the
// caller takes an empty text as missing (names and labels): then, like a
// text the blob lacks, it gives the caller's fallback.
TEST_F(Language, AppTextFallsBackOnAMissingTextAndOnAnEmptyOneWhenAsked) {
  UseBlobs("strings", {"en"}, "9 en \"fw\"\n", "1 en \"\"\n2 en \"two\"\n");
  theSystem.SetLanguage(1, false);
  const struct {
    int id;
    tagEMPTYTEXT empty;
    const char* want;
  } kCases[] = {
      {1, EMPTY_TEXT_KEPT, ""},         {1, EMPTY_TEXT_MISSING, "fallback"},  {2, EMPTY_TEXT_MISSING, "two"},
      {3, EMPTY_TEXT_KEPT, "fallback"}, {70000, EMPTY_TEXT_KEPT, "fallback"},
  };
  for (const auto& c : kCases)
    EXPECT_STREQ(pszAppText(c.id, "fallback", c.empty), c.want) << "id " << c.id << " rule " << c.empty;
}

TEST_F(Language, BitmapsLoadFromTheResourceFolder) {
  UseBlobs("bitmaps", {"en"}, "1007 \"check.bmp\"\n", "30 \"IDB_SCENE.bmp\"\n");
  TempDir home;
  vSetHomePath(home.Path());
  WriteSolidPng(home.File("resource/IDB_SCENE.png"), 6, 4, 0x00FF00);

  MBitmap a, f, none;
  EXPECT_TRUE(m_app.bLoadBitmapResource(&a, 30));
  EXPECT_STREQ(a.m_szPath, (home.Path() + "resource/IDB_SCENE.png").c_str());
  EXPECT_EQ(a.m_u16Id, 30);
  EXPECT_EQ(a.m_Image.width, 6);
  // Found, but its image is missing: still true, and the bitmap has no image.
  EXPECT_TRUE(m_app.bLoadBitmapResource(&f, 1007));
  EXPECT_STREQ(f.m_szPath, (home.Path() + "resource/System/check.png").c_str());
  EXPECT_EQ(f.m_Image.width, 0);
  EXPECT_FALSE(m_app.bLoadBitmapResource(&none, 31));
  EXPECT_FALSE(theSystem.LoadBitmapResource(&none, 30, nullptr));  // not in the framework's blob
  EXPECT_TRUE(theSystem.LoadBitmapResource(&none, 30, m_appBlob.data()));

  // A home so long that the path does not fit: no path, no image, no overrun.
  vSetHomePath("/" + std::string(300, 'h'));
  MBitmap longer;
  EXPECT_TRUE(m_app.bLoadBitmapResource(&longer, 30));
  EXPECT_EQ(longer.m_szPath[0], 0);
  EXPECT_EQ(longer.m_Image.width, 0);

  vSetHomePath("");
}

}  // namespace
