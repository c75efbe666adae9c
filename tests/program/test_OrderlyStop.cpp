// The program's orderly stop: the real program, started on a factory-fresh
// home against the interface simulator in its own window, is ended by the
// signals an init system, a terminal or a closed terminal send. Each ends
// it by the road of a closed window within a few seconds, and what the
// panel keeps to write later is on disk afterwards: the scheduler's state,
// and the test book and test status that waited for the flash. A second
// signal ends it at once. The test reads the files the program left and
// asks it over its HTTP server.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "AppSimFixture.h"
#include "ConfigRows.h"
#include "MTestBook.h"
#include "ProgramChild.h"
#include "SimFixture.h"
#include "TempDir.h"

namespace {

class OrderlyStop : public SimFixture {
 protected:
  void SetUp() override {
    if (!ProgramChild::bCanRun()) GTEST_SKIP() << "no display to run the program on";
    StartSim(kAppInstallation);
  }

  // A factory-fresh home below the test's folder: nothing but the build's
  // images beside the program and a document for the remote actions.
  std::string FreshHome(const std::string& name) {
    const std::string dir = home.Path() + name + "/";
    std::filesystem::create_directories(dir + "HttpServerRes");
    std::filesystem::create_directory_symlink(std::string(VANTOR_BINARY_DIR) + "/resource", dir + "resource");
    home.Write(name + "/HttpServerRes/index.htm", "<html>panel</html>");
    chmod((dir + "HttpServerRes/index.htm").c_str(), 0644);
    return dir;
  }
  // Starts the program on dir and waits until it serves.
  void Start(ProgramChild& program, const std::string& dir, const std::vector<std::string>& options) {
    ASSERT_TRUE(program.bStart(dir, sim.tSlavePath(), options, out.Path() + "output"));
    ASSERT_TRUE(program.bWaitServing(20000)) << program.strOutput();
  }
  // The scheduler's state as the stored configuration holds it; -1 for none.
  static int StoredState(const std::string& dir) {
    const auto rows = ptLoadedRows(FileText(dir + "ConfigData.bin"));
    return rows ? static_cast<int>(rows->m_u32ActiveSequenceState) : -1;
  }
  // Waits (at most 5 s) until the stored state is wanted; the state then.
  static int StoredStateOnceItIs(const std::string& dir, int wanted) {
    int state = StoredState(dir);
    for (int i = 0; i < 100 && state != wanted; ++i) {
      usleep(50000);
      state = StoredState(dir);
    }
    return state;
  }
  // Ends it by sig; the time it took.
  static std::chrono::milliseconds Stop(ProgramChild& program, int sig, int* status) {
    const auto t0 = std::chrono::steady_clock::now();
    program.vSignal(sig);
    *status = program.i32WaitEnd(10000);
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
  }

  TempDir out;  // the program's output, beside its home
};

// The fresh panel's active sequence (SQ1) started from the remote page is
// stored within two of the loop's once-a-second looks; it is paused from
// there and the signal comes at once, long before the next look. Whatever
// the program waits in (its main loop, a --headless run, a message box's
// modal loop), it ends with status 0 within a few seconds, and the
// configuration on disk holds the paused state.
TEST_F(OrderlyStop, EachStopSignalEndsTheProgramAndTheSchedulersStateIsStored) {
  const struct {
    const char* what;
    int sig;
    std::vector<std::string> options;
  } rows[] = {
      {"SIGTERM on the home screen", SIGTERM, {}},
      {"SIGINT in a --headless run", SIGINT, {"--headless"}},
      {"SIGHUP while a message box waits", SIGHUP, {"--message-box"}},
  };
  int n = 0;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    const std::string dir = FreshHome("home" + std::to_string(n++));
    ProgramChild program;
    Start(program, dir, r.options);
    ASSERT_EQ(program.i32Get("/index.htm?action=startseq"), 200);
    ASSERT_EQ(StoredStateOnceItIs(dir, SEQSTATE_RUNNING), SEQSTATE_RUNNING) << program.strOutput();
    ASSERT_EQ(program.i32Get("/index.htm?action=stopseq"), 200);
    int status = 0;
    const auto took = Stop(program, r.sig, &status);
    ASSERT_NE(status, -1) << "still running 10 s after the signal\n" << program.strOutput();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "status " << status << (WIFSIGNALED(status) ? " (killed by the signal)" : "") << "\n"
        << program.strOutput();
    EXPECT_LT(took.count(), 5000);
    EXPECT_EQ(StoredState(dir), SEQSTATE_PAUSED);
  }
}

// The emergency edition on a fresh home whose flash takes no file under
// the temporary names at first: the new test book and test status wait in
// memory (the panel says so). The flash takes writes again, and the stop
// comes long before the panel's own next try: the stop writes both, and the
// book is one the panel loads.
TEST_F(OrderlyStop, TheTestBookAndStatusThatWaitForTheFlashAreWrittenAtTheStop) {
  const struct {
    const char* what;
    int sig;
  } rows[] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}};
  int n = 0;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    const std::string dir = FreshHome("home" + std::to_string(n++));
    for (const char* f : {"TestBook.bin.new", "TestStatus.bin.new"})
      ASSERT_EQ(mkdir((dir + f).c_str(), 0755), 0);
    ProgramChild program;
    Start(program, dir, {"--headless", "--application-mode", "3"});
    EXPECT_NE(program.strOutput().find("The test results could not be saved yet."), std::string::npos)
        << program.strOutput();
    ASSERT_FALSE(std::filesystem::exists(dir + "TestBook.bin"));
    ASSERT_FALSE(std::filesystem::exists(dir + "TestStatus.bin"));
    for (const char* f : {"TestBook.bin.new", "TestStatus.bin.new"}) ASSERT_EQ(rmdir((dir + f).c_str()), 0);
    int status = 0;
    Stop(program, r.sig, &status);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << program.strOutput();
    std::string book = FileText(dir + "TestBook.bin");
    MTestBook_Varnix loader;
    EXPECT_TRUE(!book.empty() &&
                loader.bIsLoadable(reinterpret_cast<const u8*>(book.data()), static_cast<u32>(book.size())))
        << book.size() << " bytes";
    EXPECT_FALSE(FileText(dir + "TestStatus.bin").empty());
  }
}

// Two signals before the program could act on the first (it is held
// stopped while they come): the second ends it at once, by its own default
// action, as a program that does not catch it.
TEST_F(OrderlyStop, ASecondSignalEndsTheProgramAtOnce) {
  const std::string dir = FreshHome("home");
  ProgramChild program;
  Start(program, dir, {"--headless"});
  program.vSignal(SIGSTOP);
  program.vSignal(SIGTERM);
  program.vSignal(SIGINT);
  program.vSignal(SIGCONT);
  const int status = program.i32WaitEnd(3000);
  ASSERT_NE(status, -1) << program.strOutput();
  EXPECT_TRUE(WIFSIGNALED(status) && (WTERMSIG(status) == SIGTERM || WTERMSIG(status) == SIGINT))
      << "status " << status;
}

}  // namespace
