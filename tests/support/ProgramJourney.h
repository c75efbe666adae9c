// Journeys through the program itself: its own start (MfwFrameworkStart) on
// a factory-fresh home below the test's folder, with the interface simulator
// on its serial link and the headless host's passes, and the touches an
// installer makes: keys of the main window's skin, footer buttons, controls of
// pages and modal dialogs, the device search run to its end. The simulator's
// gear and bus log, the data model and the stored files tell what happened.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AppRunFixture.h"
#include "DevSearchDlg.h"
#include "HeadlessHost.h"
#include "HomeLayouts.h"
#include "LDALI.h"
#include "LHostTest.h"
#include "LOptions.h"
#include "MButton.h"
#include "MMessageBox.h"
#include "MSystemMgr.h"
#include "MVarnixWnd.h"
#include "MdimoraApp.h"
#include "MdimoraWnd.h"
#include "PageFixture.h"
#include "SimFixture.h"

class ProgramJourneyTest : public SimFixture {
 protected:
  void SetUp() override {
    std::filesystem::create_directory_symlink(VANTOR_BINARY_DIR "/resource", home.Path() + "resource");
  }
  void TearDown() override {
    Stop();
    DevSearchDlg::s_u32PumpPasses = 2000;
    StopSim();
  }

  // The program's own start in application mode 'mode' on the home as it
  // stands (the first time a factory-fresh one). The message boxes it shows
  // once it is up (as many as 'boxes') are read into m_vTold and answered OK.
  void Start(int mode, int boxes = 0) {
    m_i32Mode = mode;
    m_host = std::make_unique<HeadlessHost>(2000000);
    hosttest::UseRealTime(true);  // the serial link runs on real time
    tagHOSTOPTIONS options;
    options.i32ApplicationMode = mode;
    vSetHostOptions(options);
    vSetHTTPListenSettings("127.0.0.1", 0);
    m_vTold.clear();
    for (int i = 0; i < boxes; ++i) {
      m_host->When([] { return dynamic_cast<MMessageBox*>(theSystem.GetSysModalWnd()) != nullptr; })
          .Wait(3)
          .Call([this] {
            auto* box = dynamic_cast<MMessageBox*>(theSystem.GetSysModalWnd());
            m_vTold.push_back(box && box->m_pu8Text ? reinterpret_cast<const char*>(box->m_pu8Text) : "");
            Screen("told" + std::to_string(m_vTold.size()));
          });
      QueueTapModal(MDLG_OK);
    }
    ASSERT_EQ(MfwFrameworkStart(0, nullptr, 0), 0);
    m_bStarted = true;
    if (boxes) {
      ASSERT_TRUE(m_host->RunScript());
    }
    m_host->Run(3);
  }
  void Stop() {
    if (!m_bStarted) return;
    m_bStarted = false;
    vStopTheProgram();
    m_host.reset();
  }
  // The panel killed (a power cut): what the flash held at that moment is
  // what the next start finds; nothing the program does on its way out
  // reaches the file. Then started again on the same home.
  void KillAndStartAgain() {
    const std::string atTheCut = home.Read("ConfigData.bin");
    Stop();
    home.Write("ConfigData.bin", atTheCut);
    Start(m_i32Mode);
  }

  MdimoraApp& App() { return *GetApp(); }
  MdimoraAppData& Data() { return App().m_tAppData; }
  MdimoraWnd& Home() { return App().m_tMainWnd; }
  MVarnixWnd& Varnix() { return App().m_tVarnixWnd; }
  MSkinableWnd& Main() {
    return m_i32Mode == APPTYPE_EMERGENCY ? static_cast<MSkinableWnd&>(Varnix()) : Home();
  }

  // A tap on a key of the main window's skin, queued.
  void QueueTapKey(int id) {
    MRect r{-1, -1, -1, -1};
    Main().GetControlRect(id, &r);
    ASSERT_GE(r.left, 0) << "no key " << id;
    m_host->Tap((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  // The same tap, the script run to its end.
  void TapKey(int id) {
    QueueTapKey(id);
    ASSERT_TRUE(m_host->RunScript());
    m_host->Run(2);
  }
  // A tap on a footer button of the main window (a key of the emergency
  // edition's skin), queued.
  void QueueTapFooter(int id) {
    MRect r{-1, -1, -1, -1};
    if (m_i32Mode == APPTYPE_EMERGENCY) Varnix().GetControlRect(id, &r);
    if (r.left >= 0) {
      m_host->Tap((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      return;
    }
    MWnd* main = &Main();
    m_host->TapWindow([main, id]() -> MWnd* {
      MWLElem* e = theSystem.m_WndList.FindWindow(main);
      for (MWLElem* c = e ? e->m_pFirstChild : nullptr; c; c = c->m_pNext)
        if (auto* b = dynamic_cast<MButton*>(c->m_pWnd); b && b->m_u16Id == id) return b;
      ADD_FAILURE() << "no footer button " << id;
      return nullptr;
    });
  }
  // A tap on the control of the topmost modal window, queued until it is there.
  void QueueTapModal(int id) {
    m_host->When([id] { return ptTopModalCtrl(id) != nullptr; }).TapWindow([id] {
      return ptTopModalCtrl(id);
    });
  }
  void QueueTapCtrl(MDialogTmplWnd& page, int id) {
    m_host->TapWindow([&page, id] { return page.GetDlgItem(id); });
  }

  // Settings, "Addressing/grouping", the search by this method run to its
  // end, and 'close' tapped in the progress dialog (by default "Edit Groups":
  // the page of the groups).
  void Search(int method, int close) {
    TapKey(homelayout::ID_SETTINGS);
    TapKey(homelayout::ID_MENU_ADDRESSING);
    MWnd* active = m_i32Mode == APPTYPE_EMERGENCY ? Varnix().m_pActivePage : Home().m_pActivePage;
    auto* sheet = dynamic_cast<DevSearchWnd*>(active);
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(sheet->ptPage(), nullptr);
    DevSearchDlg* page = sheet->ptPage();
    DevSearchDlg::s_u32PumpPasses = 1;
    QueueTapCtrl(*page, method);
    QueueTapCtrl(*page, IDC_SEARCH_START);
    m_host->When([] {
      usleep(2000);
      MWnd* w = ptTopModalCtrl(IDC_PROGRESS_EDIT_GROUPS);
      return w && w->IsWindowEnabled();
    });
    QueueTapModal(close);
    ASSERT_TRUE(m_host->RunScript());
    m_host->Run(3);
    DevSearchDlg::s_u32PumpPasses = 2000;
  }
  void SearchAndEditGroups(int method) { Search(method, IDC_PROGRESS_EDIT_GROUPS); }

  // The interface falls silent (a DALI side without its co-processor's
  // answers) or comes back; back waits until the probe has found it.
  void Silent() {
    tagSimFaults silent;
    silent.bNoAnswer = true;
    sim.vSetFaults(silent);
  }
  void Back() {
    sim.vSetFaults(tagSimFaults());
    for (int i = 0; i < 250 && !DALIPort.bInterfacePresent(); ++i) {
      usleep(20000);
      m_host->Run(1);
    }
    ASSERT_TRUE(DALIPort.bInterfacePresent());
  }

  // The screen as a PNG below the build tree: <suite>.<test>.<name>.png (a
  // test of a table of roads, "Roads/Suite.Name/Road", with dots for the
  // slashes).
  std::string Screen(const std::string& name) {
    const testing::TestInfo* t = testing::UnitTest::GetInstance()->current_test_info();
    std::filesystem::create_directories(VANTOR_BINARY_DIR "/screens");
    std::string test = std::string(t->test_suite_name()) + "." + t->name();
    std::replace(test.begin(), test.end(), '/', '.');
    const std::string path = std::string(VANTOR_BINARY_DIR) + "/screens/" + test + "." + name + ".png";
    HeadlessHost::SaveScreen(path);
    return path;
  }

  std::unique_ptr<HeadlessHost> m_host;
  bool m_bStarted = false;
  int m_i32Mode = APPTYPE_BASIC;
  std::vector<std::string> m_vTold;  // the boxes the last start showed
};
