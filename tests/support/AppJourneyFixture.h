// The program itself as a user meets it: its own start on a home that is
// factory-fresh the first time (no ConfigData.bin), on the interface
// simulator, run by the headless host's passes, so taps, holds and USB keys
// go through the real message path, also inside the modal loops of the
// dialogs they open; and a start again on the same home.
//
//   class MyJourney : public AppJourneyTest {};
//   TEST_F(MyJourney, ...) {
//     Start();
//     TapKey(ID_SETTINGS);
//     QueueTapModal(MDLG_OK);
//     ASSERT_TRUE(Host().RunScript());
//   }
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "AppRunFixture.h"
#include "HeadlessHost.h"
#include "HomeLayouts.h"
#include "LHostInput.h"
#include "LHostTest.h"
#include "MButton.h"
#include "MWndList.h"
#include "MdimoraWnd.h"
#include "PageFixture.h"
#include "SystemWnd.h"

class AppJourneyTest : public SimFixture {
 protected:
  void TearDown() override {
    Stop();
    StopSim();
  }

  // The program's start with these options, on the simulator with the
  // installation (started with the first start of the test; later starts
  // keep it and its gear). The home's resource/ holds the images the build
  // drew, as beside the program.
  void Start(const tagHOSTOPTIONS& options = tagHOSTOPTIONS{}, const char* installation = kAppInstallation) {
    if (!m_bSimStarted) {
      StartSim(installation);
      m_bSimStarted = true;
      std::error_code ec;
      std::filesystem::create_directory_symlink(VANTOR_BINARY_DIR "/resource", home.Path() + "resource", ec);
    }
    m_host = std::make_unique<HeadlessHost>(5000000);
    hosttest::UseRealTime(true);  // the serial link runs on real time
    vSetHostOptions(options);
    vSetHTTPListenSettings("127.0.0.1", 0);
    ASSERT_EQ(MfwFrameworkStart(0, nullptr, 0), 0);
    m_bStarted = true;
    m_host->Run(3);
  }
  void Stop() {
    if (!m_bStarted) return;
    m_bStarted = false;
    vStopTheProgram();
    m_host.reset();
  }
  // Stopped, and started on a factory-fresh home again (its files and the
  // simulator's gear as new), for the next row of a table.
  void StartFresh(const tagHOSTOPTIONS& options = tagHOSTOPTIONS{},
                  const char* installation = kAppInstallation) {
    Stop();
    if (m_bSimStarted) StopSim();
    m_bSimStarted = false;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(home.Path(), ec))
      std::filesystem::remove_all(e.path(), ec);
    sim.vClearLog();
    Start(options, installation);
  }
  // Stopped and started again on the same home with the same options.
  void Restart() {
    const tagHOSTOPTIONS options = tGetHostOptions();
    Stop();
    Start(options);
  }

  HeadlessHost& Host() { return *m_host; }
  MdimoraApp& App() { return *GetApp(); }
  MdimoraWnd& Wnd() { return App().m_tMainWnd; }
  MdimoraAppData& Data() { return App().m_tAppData; }

  // The main window's key of this id as the step meets it: a skin key of the
  // page shown, or a footer button; (-1, -1) when there is none.
  tagMPOINT tKeyAt(int id) {
    for (int i = 0; i < Wnd().m_u8FooterButtonCount; ++i) {
      const MButton& b = Wnd().m_atFooterButton[i];
      if (b.m_u16Id == id && b.IsWindowVisible())
        return tagMPOINT{(b.m_rcWindow.left + b.m_rcWindow.right) / 2,
                         (b.m_rcWindow.top + b.m_rcWindow.bottom) / 2};
    }
    MRect r{-1, -1, -1, -1};
    Wnd().tFrameWnd().GetControlRect(id, &r);
    if (r.left < 0) return tagMPOINT{-1, -1};
    return tagMPOINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // A tap on that key, queued; the test fails when the step finds no key.
  HeadlessHost& QueueTapKey(int id) {
    return m_host->TapAt([this, id] {
      const tagMPOINT at = tKeyAt(id);
      if (at.x < 0) ADD_FAILURE() << "no key " << id << " on layout " << Wnd().m_u32CurLayout;
      return at;
    });
  }
  // The same tap, the script run to its end and the passes that answer it.
  void TapKey(int id) {
    QueueTapKey(id);
    ASSERT_TRUE(m_host->RunScript());
    m_host->Run(3);
  }
  // A tap on a window found when the step runs (a page's control, say).
  HeadlessHost& QueueTap(std::function<MWnd*()> wnd) { return m_host->TapWindow(std::move(wnd)); }
  // A tap on the control of the topmost modal window, queued until it is there.
  HeadlessHost& QueueTapModal(int id) {
    return m_host->When([id] { return ptTopModalCtrl(id) != nullptr; }).TapWindow([id] {
      return ptTopModalCtrl(id);
    });
  }
  // Waits until the topmost modal window has this window id.
  HeadlessHost& WhenModal(u16 windowId) {
    return m_host->When([windowId] {
      MWnd* top = theSystem.GetSysModalWnd();
      return top && top->m_u16Id == windowId;
    });
  }
  // Settings, Configuration, and the cards stepped through until card (of
  // the configuration sheet) is shown; null when it never came.
  template <class Card>
  Card* OpenCard(Card SystemWnd::*card) {
    TapKey(homelayout::ID_SETTINGS);
    TapKey(homelayout::ID_MENU_CONFIGURATION);
    auto* sheet = dynamic_cast<SystemWnd*>(Wnd().m_pActivePage);
    if (!sheet) return nullptr;
    for (int i = 0; i < 12 && sheet->GetPageWnd() != &(sheet->*card); ++i) TapKey(homelayout::ID_FOOTER_NEXT);
    return sheet->GetPageWnd() == &(sheet->*card) ? &(sheet->*card) : nullptr;
  }
  // A key pressed on a USB keyboard as the GTK host hands it on (no Alt),
  // queued as one input step.
  HeadlessHost& QueueUsbKey(u32 key) {
    return m_host->Call([key] { vHostKey(key, 0); });
  }

  // Writes the screen as <build>/screens/<suite>.<test>.<name>.png and
  // returns the path.
  std::string SaveScreen(const std::string& name) {
    const std::string dir = std::string(VANTOR_BINARY_DIR) + "/screens";
    mkdir(dir.c_str(), 0755);
    const testing::TestInfo* t = testing::UnitTest::GetInstance()->current_test_info();
    std::string file = std::string(t->test_suite_name()) + "." + t->name() + "." + name;
    for (char& c : file)
      if (c == '/') c = '_';
    const std::string path = dir + "/" + file + ".png";
    HeadlessHost::SaveScreen(path);
    return path;
  }

 private:
  std::unique_ptr<HeadlessHost> m_host;
  bool m_bStarted = false;
  bool m_bSimStarted = false;
};
