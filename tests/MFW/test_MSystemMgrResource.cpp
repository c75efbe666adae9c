// The system manager's language switch notifies every window; the
// application's loaders prefer its own blob.
#include "MResource.h"
#include "MfwProbe.h"
#include "RcCompiler.h"

namespace {

class Language : public MfwTest {
 protected:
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
  rc::Compiler fw, app;
  ASSERT_TRUE(fw.SetLanguages({"en", "de"}));
  ASSERT_TRUE(fw.AddText("strings", "1 en \"fw one\"\n2 en \"fw two\"\n", "f.str"));
  ASSERT_TRUE(fw.Build());
  ASSERT_TRUE(app.SetLanguages({"en"}));
  ASSERT_TRUE(app.AddText("strings", "1 en \"app one\"\n", "a.str"));
  ASSERT_TRUE(app.Build());
  const rc::Bytes fwBlob = fw.Blob(), appBlob = app.Blob();
  theSystem.m_pu8FrameworkBlob = fwBlob.data();
  m_app.m_pu8AppBlob = appBlob.data();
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
  m_app.m_pu8AppBlob = nullptr;
  theSystem.m_pu8FrameworkBlob = nullptr;
  MfwSetFrameworkBlob(g_au8MfwResource);
}

}  // namespace
