// The fixture of page and dialog tests: the headless host, a data model with
// its factory defaults (its buses closed, or opened against the interface
// simulator with StartWithSimulator), the application's resource blob, and
// helpers that build a page from its compiled template, tap its controls by
// id through the real pen messages and save the screen as a PNG in the build
// tree. Tests check the data model and the simulator's bus log.
//
//   class MyPageTest : public PageTest {};
//   TEST_F(MyPageTest, OkStoresTheLock) {
//     MyPage page;
//     TapId(1234);
//     TapId(100);
//     EXPECT_EQ(RunPage(page, MY_PAGE_ID), 100);
//     EXPECT_EQ(Data().m_u8PanelLock, 1);
//   }
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DaliSim.h"
#include "HeadlessHost.h"
#include "MButton.h"
#include "MDialog.h"
#include "MDialogTmplWnd.h"
#include "MListCtrl.h"
#include "MSkinableWnd.h"
#include "MdimoraAppData.h"
#include "TempDir.h"

// The language codes a resource blob offers (resource/<blob>/languages.txt),
// in record order; blob is "application" or "framework".
std::vector<std::string> BlobLanguages(const char* blob);

// The serial link and a page's timers run on real time with the simulator:
// a step that waits for them (a device search, say) sleeps a little in every
// pass, so a run of some seconds takes a few thousand passes.
std::function<bool()> Slowly(std::function<bool()> pred);
// The topmost modal window's control of the id (template entry or message
// box button), or null.
MWnd* ptTopModalCtrl(int id);
// A point on a row of a list, 20 pixels in, on the row's first line below
// the header; (-1, -1) when the list has no such row.
tagMPOINT tListRowPoint(MListCtrl* list, int row);
// Writes the screen as <build>/screens/<suite>.<test>[.<name>].png and
// returns the path (PageTest::SaveScreen, for fixtures of their own).
std::string strSaveTestScreen(const std::string& name = "");

class PageTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Replaces the data model by one whose buses are opened against the
  // interface simulator with this installation (the simulator's text form);
  // the bus log is cleared afterwards.
  void StartWithSimulator(const char* installation);
  // The program started again on the same home (its stored files stay) with
  // a serial device that never opens, as when the interface is missing at
  // start; the simulator keeps running, so its log shows that nothing
  // reaches the buses.
  void RestartWithoutInterface();

  // The files the build made below resource/ (the images, the colour
  // strips, the framework's bitmaps) reachable as resource/ in the test's
  // home, as beside the program. SetUp makes the link; calling it again
  // changes nothing.
  void LinkBuildResources();

  // Runs the page modally over the main window from its template (window id
  // = template id) and returns its result; the script set up before runs in
  // its passes. The pass limit ends a page that never ends (result 0).
  int RunPage(MDialog& page, u16 templateId, u32 flags = 8);

  // Script steps, run in the passes of whatever modal loop is running:
  // a tap on the control id of the topmost modal window (a template control
  // or a message box's button), waiting until that control exists.
  HeadlessHost& TapId(int id);
  // A tap on a control of a page that is not modal (a modeless page).
  HeadlessHost& TapCtrl(MDialogTmplWnd& page, int id);
  // A tap on the control id of the topmost modal window of this template id.
  HeadlessHost& TapIdOf(u16 windowId, int id);
  // Waits until the topmost modal window has this window id.
  HeadlessHost& WhenModal(u16 windowId);

  // The keys of a window drawn from a skin (the home screen, the emergency
  // edition's main window, the DT8 colour page): the centre of the skin's
  // control id, or (-1, -1) with the test failed when the skin has none.
  static tagMPOINT tKeyCentre(MSkinableWnd& wnd, int id);
  // A tap there through the pen messages, queued behind the script so far:
  // the steps queued after it run in whatever the tap opens. A missing key
  // is not tapped.
  HeadlessHost& QueueTapKey(MSkinableWnd& wnd, int id);
  // The same tap, and the script run to its end.
  void TapKey(MSkinableWnd& wnd, int id);

  // The footer of the main window: the button of this id that wnd carries as
  // a child window, or null.
  static MButton* ptFooterButton(MWnd& wnd, int id);
  // A tap on it through the pen messages, queued behind the script so far;
  // the button is found when the step runs (the footer of the layout the tap
  // meets), and the test fails when wnd has none then.
  HeadlessHost& QueueTapFooter(MWnd& wnd, int id);
  // The same tap, and the script run to its end.
  void TapFooter(MWnd& wnd, int id);
  // A tap on a row of a list, 20 pixels in, on the row's first line below
  // the header; the list is found when the step runs (null drops the tap).
  HeadlessHost& QueueTapRow(std::function<MListCtrl*()> list, int row);

  // A page shown without the main window gets the footer key as the main
  // window passes it on: a released skin key with the key's id, posted to
  // the page by a step queued behind the script so far.
  HeadlessHost& PostFooterKey(MWnd& page, int key);

  // The topmost modal window's control of the id (template entry or message
  // box button), or null.
  static MWnd* ptModalCtrl(int id);

  // Writes the screen as <build>/screens/<suite>.<test>[.<name>].png and
  // returns the path.
  std::string SaveScreen(const std::string& name = "");

  // How many languages the application's texts offer.
  static int LanguageCount() { return static_cast<int>(BlobLanguages("application").size()); }

  // A fresh host (framework reset, new fake clock) with this pass limit, for
  // the next case of a table; the data model stays.
  void NewHost(int passLimit = HeadlessHost::kDefaultPassLimit);

  HeadlessHost& Host() { return *m_host; }
  MdimoraAppData& Data() { return *m_data; }
  CDaliSim& Sim() { return *m_sim; }
  bool HasSimulator() const { return m_sim != nullptr; }
  // The frames the panel sent on a bus (0 A, 1 B) since the log was cleared,
  // in hex and in order.
  std::string Frames(int bus);

  TempDir m_home;

 private:
  void vNewDataModel();
  std::unique_ptr<HeadlessHost> m_host;
  std::unique_ptr<CDaliSim> m_sim;
  std::unique_ptr<MdimoraAppData> m_data;
};
