/*
 * Builds the surroundings a page needs, in the order home folder, headless host, data model, and
 * takes them down again. The data model is reached through a global pointer, set once a model is
 * ready and cleared before it is destroyed. With a simulator, the model is made anew so that it
 * opens the simulated serial device. The other functions queue taps on the host's script; most
 * look up their target when the step runs, because a dialog or list may not exist yet when the
 * test is written down.
 */
#include "PageFixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "LDALI.h"
#include "LFlashFile.h"
#include "LHost.h"
#include "LHostTest.h"
#include "LPath.h"
#include "MConfigData.h"
#include "MDialogTmplWnd.h"
#include "MMessageBox.h"
#include "MResource.h"
#include "MSystemMgr.h"
#include "SimFixture.h"

#ifndef VANTOR_BINARY_DIR
#define VANTOR_BINARY_DIR "."
#endif
#ifndef VANTOR_SOURCE_DIR
#define VANTOR_SOURCE_DIR "."
#endif

// For predicates that wait on the simulator in real time. The pause comes before each check, so
// the default limit of 5000 passes lasts at least 10 seconds.
std::function<bool()> Slowly(std::function<bool()> pred) {
  return [pred] {
    usleep(2000);
    return pred();
  };
}

void PageTest::SetUp() {
  hosttest::Reset();
  vSetHomePath(m_home.Path());
  // The root is set before NewHost, since HeadlessHost falls back to the default root when it
  // finds none.
  HostSetRoot(m_home.Path() + "host/");
  HWSystemInit();  // the data files below the home folder
  // The program finds its images (the framework's check boxes and arrows,
  // the pages' bitmaps) in resource/ beside it; so do the pages under test,
  // and their saved screens show what a user sees.
  LinkBuildResources();
  NewHost();
  vNewDataModel();
}

void PageTest::NewHost(int passLimit) {
  // The old host must be gone before the new one is built: its destructor resets the framework and
  // removes the hooks, which would otherwise undo the new host's setup.
  m_host.reset();
  m_host = std::make_unique<HeadlessHost>(passLimit);
  // The pages' texts and templates come from the application's blob.
  m_host->App().m_pu8AppBlob = g_au8AppResource;
}

void PageTest::TearDown() {
  // The model goes before the simulator at the other end of its serial link.
  vSetAppData(nullptr);
  m_data.reset();
  m_host.reset();
  if (m_sim) {
    StopSimulatorAsSerialDevice(*m_sim);
    m_sim.reset();
  }
  CRS232::vSetDevicePath("");
  vSetHomePath("");
  HostSetRoot("");
}

// The data model with its factory defaults. Without a simulator its serial
// link finds no device, so both buses stay closed.
void PageTest::vNewDataModel() {
  vSetAppData(nullptr);
  m_data.reset();
  // The path is set before bInit; with a simulator it stays as StartSimulatorAsSerialDevice left
  // it.
  if (!m_sim) CRS232::vSetDevicePath("/nonexistent/vantor-serial");
  m_data = std::make_unique<MdimoraAppData>();
  m_data->bInit();
  vSetAppData(m_data.get());
}

void PageTest::StartWithSimulator(const char* installation) {
  // m_sim is set before vNewDataModel, which would otherwise point the serial path at a missing
  // device.
  m_sim = std::make_unique<CDaliSim>();
  StartSimulatorAsSerialDevice(*m_sim, installation);
  // A failed ASSERT in the helper returns from the helper alone, so the failure is checked here as
  // well.
  if (HasFatalFailure()) return;
  vNewDataModel();
  ASSERT_EQ(m_data->m_tDALIBusA.m_u8Open, 1);
  // Frames sent while the model started are dropped, so a test sees its own.
  m_sim->vClearLog();
}

void PageTest::RestartWithoutInterface() {
  vSetAppData(nullptr);
  m_data.reset();
  CRS232::vSetDevicePath("/nonexistent/vantor-serial");
  m_data = std::make_unique<MdimoraAppData>();
  m_data->bInit();
  // What the program's start does with the stored configuration.
  MConfigData::tLoad(*m_data);
  // This runs after the load because it works on the loaded configuration, and before the model is
  // published.
  m_data->vGetShortToGroupRelationGroupisUsedAndGroupContainRgbOrXyMask();
  vSetAppData(m_data.get());
}

void PageTest::LinkBuildResources() {
  const std::string link = m_home.Path() + "resource";
  std::error_code ec;
  if (std::filesystem::is_symlink(link, ec)) return;  // set up again for the next case of a table
  // The check above may leave an error in ec for a missing link; a successful creation clears it.
  std::filesystem::create_directory_symlink(std::string(VANTOR_BINARY_DIR) + "/resource", link, ec);
  ASSERT_FALSE(ec) << "resource link: " << ec.message();
}

int PageTest::RunPage(MDialog& page, u16 templateId, u32 flags) {
  // CreateModal returns when the dialog ends, so the script that closes it is queued before this
  // call.
  return page.CreateModal(&m_host->MainWnd(), templateId, flags, nullptr);
}

MWnd* ptTopModalCtrl(int id) {
  MWnd* top = theSystem.GetSysModalWnd();
  if (!top) return nullptr;
  if (auto* box = dynamic_cast<MMessageBox*>(top)) {
    // The box holds its buttons as members whether shown or not; those in the window list are the
    // ones really created.
    for (MButton& b : box->m_aButtons)
      if (b.m_u16Id == id && theSystem.m_WndList.IsWindowInList(&b)) return &b;
    return nullptr;
  }
  if (auto* t = dynamic_cast<MDialogTmplWnd*>(top)) return t->GetDlgItem(id);
  return nullptr;
}

MWnd* PageTest::ptModalCtrl(int id) { return ptTopModalCtrl(id); }

HeadlessHost& PageTest::TapId(int id) {
  return m_host->When([id] { return ptModalCtrl(id) != nullptr; }).TapWindow([id] {
    return ptModalCtrl(id);
  });
}

HeadlessHost& PageTest::TapCtrl(MDialogTmplWnd& page, int id) {
  return m_host->TapWindow([&page, id] { return page.GetDlgItem(id); });
}

HeadlessHost& PageTest::WhenModal(u16 windowId) {
  return m_host->When([windowId] {
    MWnd* top = theSystem.GetSysModalWnd();
    return top && top->m_u16Id == windowId;
  });
}

HeadlessHost& PageTest::TapIdOf(u16 windowId, int id) {
  // Waiting for the dialog first keeps the tap off a control with the same id in another dialog.
  WhenModal(windowId);
  return TapId(id);
}

tagMPOINT PageTest::tKeyCentre(MSkinableWnd& wnd, int id) {
  // The -1 values stay when GetControlRect finds no such key, which is how a missing one is
  // noticed.
  MRect r{-1, -1, -1, -1};
  wnd.GetControlRect(id, &r);
  if (r.left < 0) {
    ADD_FAILURE() << "no key " << id;
    return tagMPOINT{-1, -1};
  }
  return tagMPOINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

HeadlessHost& PageTest::QueueTapKey(MSkinableWnd& wnd, int id) {
  // The point is taken now, not when the step runs, so the window must already exist and stay in
  // place.
  const tagMPOINT at = tKeyCentre(wnd, id);
  if (at.x < 0) return *m_host;
  return m_host->Tap(at.x, at.y);
}

void PageTest::TapKey(MSkinableWnd& wnd, int id) {
  QueueTapKey(wnd, id);
  ASSERT_TRUE(m_host->RunScript());
}

MButton* PageTest::ptFooterButton(MWnd& wnd, int id) {
  MWLElem* e = theSystem.m_WndList.FindWindow(&wnd);
  // Looks at direct children of the window; a window not in the list gives null.
  for (MWLElem* c = e ? e->m_pFirstChild : nullptr; c; c = c->m_pNext)
    if (auto* b = dynamic_cast<MButton*>(c->m_pWnd); b && b->m_u16Id == id) return b;
  return nullptr;
}

HeadlessHost& PageTest::QueueTapFooter(MWnd& wnd, int id) {
  return m_host->TapWindow([&wnd, id]() -> MWnd* {
    MButton* b = ptFooterButton(wnd, id);
    if (!b) ADD_FAILURE() << "no footer button " << id;
    return b;
  });
}

void PageTest::TapFooter(MWnd& wnd, int id) {
  QueueTapFooter(wnd, id);
  ASSERT_TRUE(m_host->RunScript());
}

tagMPOINT tListRowPoint(MListCtrl* l, int row) {
  if (!l) return tagMPOINT{-1, -1};
  const MRect& r = l->m_rcWindow;
  // Walks down the list 20 pixels from its left edge and asks its own hit test. The point lies 2
  // pixels below the first hit: a row starting at y = 120 is tapped at 122. A row scrolled out of
  // view gives -1, and TapAt drops the tap.
  for (int y = r.top; y <= r.bottom; ++y) {
    int hit = -1, col = -1;
    bool header = false;
    MRect cell;
    if (l->CalculateClick(r.left + 20, y, &hit, &col, &header, &cell) && !header && hit == row)
      return tagMPOINT{r.left + 20, y + 2};
  }
  return tagMPOINT{-1, -1};
}

HeadlessHost& PageTest::QueueTapRow(std::function<MListCtrl*()> list, int row) {
  return m_host->TapAt([list, row] { return tListRowPoint(list(), row); });
}

HeadlessHost& PageTest::PostFooterKey(MWnd& page, int key) {
  // Posts the released notification straight to the page, without a pen message or a button.
  return m_host->Call([&page, key] { page.vPostMsg(MFWMSG_NOTIFY, NN_SKW_RELEASED, key); });
}

std::string PageTest::SaveScreen(const std::string& name) { return strSaveTestScreen(name); }

std::string strSaveTestScreen(const std::string& name) {
  const std::string dir = std::string(VANTOR_BINARY_DIR) + "/screens";
  mkdir(dir.c_str(), 0755);
  // There is a current test only while one runs, so this cannot be called outside a test.
  const testing::TestInfo* t = testing::UnitTest::GetInstance()->current_test_info();
  std::string file = std::string(t->test_suite_name()) + "." + t->name();
  if (!name.empty()) file += "." + name;
  // Names of parameterised tests hold slashes, which would act as folders: Pages/KeyTest.Row/3 is
  // saved as Pages_KeyTest.Row_3.png.
  for (char& c : file)
    if (c == '/') c = '_';
  const std::string path = dir + "/" + file + ".png";
  HeadlessHost::SaveScreen(path);
  return path;
}

std::vector<std::string> BlobLanguages(const char* blob) {
  std::ifstream in(std::string(VANTOR_SOURCE_DIR) + "/resource/" + blob + "/languages.txt");
  std::vector<std::string> codes;
  std::string line;
  while (std::getline(in, line)) {
    // Each word of the remaining lines counts as a code; a file that does not open gives an empty
    // list.
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string w;
    while (words >> w) codes.push_back(w);
  }
  return codes;
}

// Without a simulator the text is empty.
std::string PageTest::Frames(int bus) { return m_sim ? SimFrames(*m_sim, bus) : std::string(); }
