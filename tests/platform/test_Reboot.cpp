// A reboot as the application asks for it (after a restore, a change of the
// application mode): in tests it is recorded and ends the program's loop, so
// the open dialogs return and no further pass runs; on a desktop the program
// then starts anew with the same arguments but the run-only application mode
// and language, as a probe program on the desktop's host seam shows.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "HeadlessHost.h"
#include "LDevice.h"
#include "LHost.h"
#include "LHostLoop.h"
#include "LHostTest.h"
#include "MButton.h"
#include "MDialog.h"
#include "MSystemMgr.h"
#include "TempDir.h"

namespace {
// Its OK button opens a second dialog over it, as a page opens its dialogs.
class OuterDlg : public MDialog {
 public:
  MDialog m_inner;
  int m_iInnerResult = -1;
  bool m_bAfterInner = false;
  i64 OnNotify(u16 code, i64 lParam) override {
    MWnd* sender = reinterpret_cast<MWnd*>(lParam);
    if (code == NN_CLICKED && sender && sender->m_u16Id == 100) {
      m_iInnerResult = m_inner.CreateModal(this, 168, MDLG_CENTER, nullptr);
      m_bAfterInner = true;
      return 0;
    }
    return MDialog::OnNotify(code, lParam);
  }
};
}  // namespace

TEST(Reboot, EndsTheLoopOfEveryOpenDialog) {
  HeadlessHost host;
  MfwRegisterButtonClasses();
  OuterDlg outer;
  int passesAtReboot = -1;
  host.When([&] { return theSystem.GetSysModalWnd() == &outer; })
      .TapWindow([&] { return outer.GetDlgItem(100); })
      .When([&] { return theSystem.GetSysModalWnd() == &outer.m_inner; })
      .Call([&] {
        passesAtReboot = host.Passes();
        SysReboot();
      });
  EXPECT_EQ(outer.CreateModal(&host.MainWnd(), 168, MDLG_CENTER, nullptr), 0);
  EXPECT_TRUE(outer.m_bAfterInner);
  EXPECT_EQ(outer.m_iInnerResult, 0);
  EXPECT_FALSE(host.PassLimitHit());
  EXPECT_TRUE(hosttest::RebootRequested());
  EXPECT_EQ(hosttest::JournalLines(), (std::vector<std::string>{"shutdown -r now"}));
  // Each loop sees the end in its next pass; nothing runs on after that.
  ASSERT_GE(passesAtReboot, 0);
  EXPECT_LE(host.Passes() - passesAtReboot, 2);
  EXPECT_EQ(theSystem.GetSysModalWnd(), nullptr);

  // What the caller still does after the reboot opens no loop that waits.
  const int passes = host.Passes();
  MDialog after;
  EXPECT_EQ(after.CreateModal(&host.MainWnd(), 168, MDLG_CENTER, nullptr), 0);
  EXPECT_LE(host.Passes() - passes, 2);
  EXPECT_FALSE(host.PassLimitHit());
}

namespace {
std::string Read(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}
}  // namespace

TEST(Reboot, OnADesktopTheProgramStartsAnewWithItsArgumentsAndNoOldDescriptors) {
  TempDir dir;
  // The options that hold for one run only are not given again.
  const std::vector<std::string> argv = {
      VANTOR_REBOOT_PROBE, dir.Path(), "--application-mode", "3", "--home", "a folder with blanks/",
      "--language",        "de"};
  const int pid = HostSpawnChild(argv, {"ASAN_OPTIONS=detect_leaks=0"}, -1, -1, -1, nullptr);
  ASSERT_GT(pid, 0);
  // The probe ends within a fraction of a second; bounded so a hang fails.
  int status = -1;
  bool ended = false;
  for (int i = 0; i < 2000 && !ended; ++i) {
    ended = ::waitpid(pid, &status, WNOHANG) == pid;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  ASSERT_TRUE(ended);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << Read(dir.Path() + "report");
  EXPECT_EQ(Read(dir.Path() + "report"),
            "runs 2\n"
            "arg " +
                argv[0] +
                "\n"
                "arg " +
                argv[1] +
                "\n"
                "arg --home\n"
                "arg a folder with blanks/\n"
                "descriptor of the first run closed\n"
                "no reboot pending\n");
}
