// A fresh host root for one network test, with the tests' host seam reset
// (empty command journal, no interfaces, no netlink replies). The binary's own
// root is set back at the end.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "LHost.h"
#include "LHostTest.h"
#include "TempDir.h"

class NetHostFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    hosttest::Reset();
    HostSetRoot(m_root.Path());
  }
  void TearDown() override {
    HostSetRoot(hosttest::DefaultRoot());
    hosttest::Reset();
  }
  void WriteInterfaces(const std::string& text) { m_root.Write("etc/network/interfaces", text); }
  std::string Interfaces() const { return m_root.Read("etc/network/interfaces"); }
  void WriteCarrier(const std::string& text) { m_root.Write("sys/class/net/eth0/carrier", text); }

  TempDir m_root;
};
