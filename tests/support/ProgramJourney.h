// The program itself on a factory-fresh home against the interface
// simulator, driven by taps as an installer drives it: its own start in an
// application mode, taps on the main window's keys, footer and dialogs
// through the real message path, a device search by touch, the interface
// falling silent and coming back, and a kill (a power cut) with the start
// again on the same home. The journeys of the pages that write the gear and
// ConfigData.bin build on it; screens are saved as PNG.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "AppRunFixture.h"
#include "DevSearchDlg.h"
#include "HeadlessHost.h"
#include "HomeLayouts.h"
#include "LDALI.h"
#include "LHostTest.h"
#include "LOptions.h"
#include "MButton.h"
#include "MDialogTmplWnd.h"
#include "MMessageBox.h"
#include "MSystemMgr.h"
#include "MVarnixWnd.h"
#include "MdimoraApp.h"
#include "MdimoraWnd.h"
#include "PageFixture.h"
#include "SimFixture.h"

class ProgramJourney : public SimFixture {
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
  // stands (the first time a factory-fresh one).
  void Start(int mode) {
    m_i32Mode = mode;
    m_host = std::make_unique<HeadlessHost>(2000000);
    hosttest::UseRealTime(true);  // the serial link runs on real time
    tagHOSTOPTIONS options;
    options.i32ApplicationMode = mode;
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

  // A tap on a key of the main window's skin, the script run to its end.
  void TapKey(int id) {
    MRect r{-1, -1, -1, -1};
    Main().GetControlRect(id, &r);
    ASSERT_GE(r.left, 0) << "no key " << id;
    m_host->Tap((r.left + r.right) / 2, (r.top + r.bottom) / 2);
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
  // A drag of the selector's tile (its rectangle) onto the middle of a control.
  void QueueDrag(const MRect& tile, MWnd* target) {
    ASSERT_NE(target, nullptr);
    const int cx = (tile.left + tile.right) / 2, cy = (tile.top + tile.bottom) / 2;
    const int x = (target->m_rcWindow.left + target->m_rcWindow.right) / 2,
              y = (target->m_rcWindow.top + target->m_rcWindow.bottom) / 2;
    m_host->PenDown(cx, cy).PenMove((cx + x) / 2, (cy + y) / 2).PenMove(x, y).PenUp(x, y);
  }
  // In the open group selection dialog: steps on, then OK.
  void QueueChoose(int steps) {
    m_host->When([] { return ptTopModalCtrl(1152) != nullptr; });
    for (int i = 0; i < steps; ++i) QueueTapModal(1152);
    QueueTapModal(MDLG_OK);
  }
  // The text of the message box shown now (empty when none), saved as a
  // screen, and OK tapped; queued.
  void QueueReadBox(std::string* text, const std::string& screen) {
    m_host->When([] { return dynamic_cast<MMessageBox*>(theSystem.GetSysModalWnd()) != nullptr; })
        .Wait(3)
        .Call([this, text, screen] {
          auto* box = dynamic_cast<MMessageBox*>(theSystem.GetSysModalWnd());
          *text = box && box->m_pu8Text ? reinterpret_cast<const char*>(box->m_pu8Text) : "";
          Screen(screen);
        });
    QueueTapModal(MDLG_OK);
  }

  // Settings, "Addressing/grouping", the search by this method run to its
  // end, and "Edit Groups": the page of the groups.
  void SearchAndEditGroups(int method) {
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
    QueueTapModal(IDC_PROGRESS_EDIT_GROUPS);
    ASSERT_TRUE(m_host->RunScript());
    m_host->Run(3);
    DevSearchDlg::s_u32PumpPasses = 2000;
  }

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

  std::string Screen(const std::string& name) {
    const testing::TestInfo* t = testing::UnitTest::GetInstance()->current_test_info();
    std::filesystem::create_directories(VANTOR_BINARY_DIR "/screens");
    const std::string path = std::string(VANTOR_BINARY_DIR) + "/screens/" + t->test_suite_name() + "." +
                             t->name() + "." + name + ".png";
    HeadlessHost::SaveScreen(path);
    return path;
  }

  std::unique_ptr<HeadlessHost> m_host;
  bool m_bStarted = false;
  int m_i32Mode = APPTYPE_BASIC;
};
