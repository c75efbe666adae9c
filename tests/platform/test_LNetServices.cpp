// The network services' side of the platform: the host name and the HTTP
// poll hook.
#include <gtest/gtest.h>

#include "LHost.h"
#include "LHostTest.h"
#include "LNetServices.h"
#include "TempDir.h"

TEST(HostName, OnlyValidNamesReachTheHost) {
  struct Case {
    const char* name;
    bool valid;
  } cases[] = {
      {"panel-3", true}, {"P4", true},           {"a", true},       {"x;reboot", false},
      {"a\nb", false},   {"-panel", false},      {"panel-", false}, {"", false},
      {"pa nel", false}, {"panel.local", false}, {"../etc", false}, {"p\xc3\xa4nel", false},
      {nullptr, false},
  };
  std::string max63(63, 'a'), over(64, 'a');
  for (const Case& c : cases) EXPECT_EQ(bIsValidHostName(c.name), c.valid) << (c.name ? c.name : "(null)");
  EXPECT_TRUE(bIsValidHostName(max63.c_str()));
  EXPECT_FALSE(bIsValidHostName(over.c_str()));

  for (const Case& c : cases) {
    TempDir root;
    root.Write("etc/hostname", "old-name");
    HostSetRoot(root.Path());
    hosttest::Reset();
    const char* shown = c.name ? c.name : "(null)";
    EXPECT_EQ(SetHostName(reinterpret_cast<u8*>(const_cast<char*>(c.name))), c.valid) << shown;
    if (c.valid) {
      EXPECT_EQ(root.Read("etc/hostname"), c.name);
      EXPECT_EQ(hosttest::JournalLines(), (std::vector<std::string>{"ifdown -a", "ifup -a"})) << shown;
    } else {
      EXPECT_EQ(root.Read("etc/hostname"), "old-name") << shown;
      EXPECT_TRUE(hosttest::Journal().empty()) << shown;
    }
    HostSetRoot("");
  }
}

// A host file that cannot be replaced (a folder holding a file in its place)
// keeps the host's name: the setter says so, restarts nothing, and the panel
// does not take the name as its own.
TEST(HostName, ANameTheHostsFileDidNotTakeIsNotGiven) {
  TempDir root;
  root.Write("etc/hostname/keep", "x");
  HostSetRoot(root.Path());
  hosttest::Reset();
  vHoldHostName("old-name");
  EXPECT_FALSE(SetHostName(reinterpret_cast<u8*>(const_cast<char*>("hall7"))));
  EXPECT_EQ(root.Read("etc/hostname/keep"), "x");
  EXPECT_TRUE(hosttest::Journal().empty());
  EXPECT_EQ(strGivenHostName(), "old-name");
  vForgetGivenHostName();
  HostSetRoot(hosttest::DefaultRoot());
}

namespace {
int g_iPolls = 0;
}

TEST(TCPIPPoll, DoesNothingUntilTheServerInstallsItsPoll) {
  TCPIPDoPoll();
  EXPECT_EQ(g_iPolls, 0);
  vSetTCPIPPollHook([] { ++g_iPolls; });
  TCPIPDoPoll();
  TCPIPDoPoll();
  EXPECT_EQ(g_iPolls, 2);
  vSetTCPIPPollHook(nullptr);
}
