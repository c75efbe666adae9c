// The emergency engines against the simulator's bus model in-process: two bus
// objects whose frames go straight into the simulator's gear (no serial
// link), a clock the test advances, and a host that records what the machine
// asks of the data model.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "LDALI.h"
#include "LFlashFile.h"
#include "LHostTest.h"
#include "LPath.h"
#include "MARMDALIBus.h"
#include "MTestBook.h"
#include "MTestMachine.h"
#include "MTime.h"
#include "SimBus.h"
#include "SimEmergency.h"
#include "TempDir.h"
#include "TestBookEntries.h"
#include "TestTime.h"

// A bus object whose port is the simulator's bus model. Every frame takes
// 1 ms of the shared clock, so the pairs of a command stay inside the
// send-twice window.
class SimGearBus : public MARMDALIBus {
 public:
  SimGearBus(CSimBus& sim, u64& clock, u8 bus) : m_tSim(sim), m_rClock(clock) {
    m_u8Bus = bus;
    m_u8Open = 1;
  }
  std::vector<u16> frames;

 protected:
  u32 u32OnGetStatus() override { return 0; }
  u8 u8PortOut(u32 frame, u32) override {
    frames.push_back(static_cast<u16>(frame));
    m_tLast = m_tSim.tFrame(frame & 0xFFFF, 16, m_rClock++);
    return 1;
  }
  u16 u16PortAnswer() override {
    if (!m_tLast.bAnswerExpected) return DALI_SENT_NO_ANSWER << 8;
    if (m_tLast.iAnswers == 0) return DALI_NO_BACKWARD_FRAME << 8;
    if (m_tLast.bCollision) return DALI_INVALID_OR_NOT_SENT << 8;
    return static_cast<u16>(DALI_ANSWER << 8 | m_tLast.u8Answer);
  }

 private:
  CSimBus& m_tSim;
  u64& m_rClock;
  tagSimResult m_tLast;
};

class EmHost : public MTestMachineHost {
 public:
  EmHost() : a(simA, clock, 0), b(simB, clock, 1) {}
  MARMDALIBus* ptGetDALIBus(u8 bus) override { return bus == 0 ? &a : bus == 1 ? &b : nullptr; }
  u32 u32SendDALICommand(u8 bus, u32 cmd, u32 value, u8 addrType, u8 addr, u32 flags) override {
    if (cmd == failQuery) return static_cast<u32>(-1);
    return MTestMachineHost::u32SendDALICommand(bus, cmd, value, addrType, addr, flags);
  }
  MTestBook_Varnix* ptGetTestBook() override { return book; }
  void vSetStatusFieldDirty() override { ++dirty; }
  u32 u32GetMailFlags() override { return mailFlags; }
  void vSendResultMail() override { ++mails; }
  void vSetFrameLightColour(u32 colour) override { frameLight.push_back(colour); }
  bool bGetSchedule(tagTestSchedule* s) override {
    *s = schedule;
    return true;
  }

  // An emergency unit on bus 0/1 at a short address, in the simulator and in
  // the bus object's table.
  tagSimGear& Unit(int bus, u8 shortAddress, u16 groups) {
    tagSimGear g;
    g.u8DeviceType = 1;
    g.u8Short = shortAddress;
    g.u16Groups = groups;
    (bus ? simB : simA).m_atGear.push_back(g);
    DALIBallast* d = (bus ? b : a).AddDevice(255, shortAddress, 1, 0);
    d->m_u16GroupMask = groups;
    return (bus ? simB : simA).m_atGear.back();
  }
  tagSimGear& Gear(int bus, size_t i) { return (bus ? simB : simA).m_atGear[i]; }
  // The frames of a bus since the last call, in hex.
  std::string Frames(int bus) {
    SimGearBus& s = bus ? b : a;
    std::string out;
    for (u16 f : s.frames) {
      char t[8];
      std::snprintf(t, sizeof t, "%s%04X", out.empty() ? "" : " ", f);
      out += t;
    }
    s.frames.clear();
    return out;
  }

  u64 clock = 1000;
  CSimBus simA, simB;
  SimGearBus a, b;
  MTestBook_Varnix* book = nullptr;
  u32 failQuery = 0xFFFFFFFF;
  u32 mailFlags = 0;
  int dirty = 0, mails = 0;
  std::vector<u32> frameLight;
  tagTestSchedule schedule;
};

// A machine with its host, a test book and TestStatus.bin in a temporary home.
class EmergencyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hosttest::Reset();
    vSetHomePath(dir.Path());
    HWSystemInit();
    SetNow(2026, 5, 4, 10, 0);
    book.Init();
    host.book = &book;
    machine.vSetHost(&host);
    machine.Init();
  }
  void TearDown() override { vSetHomePath(""); }

  static MTime Time(u16 year, u8 month, u8 day, u8 hour, u8 minute) {
    return tAt(year, month, day, hour, minute, 0);
  }
  static void SetNow(u16 year, u8 month, u8 day, u8 hour, u8 minute) {
    g_SystemTime = Time(year, month, day, hour, minute);
  }
  // n seconds of the machine, each taking a second of the simulator's clock.
  void Seconds(int n) {
    for (int i = 0; i < n; ++i) {
      host.clock += 1000;
      machine.CheckTests(false);
    }
  }
  // The test entries of the book, newest first.
  std::vector<TestEntry> Entries() { return BookEntries(book); }

  TempDir dir;
  EmHost host;
  MTestBook_Varnix book;
  MTestMachine machine;
};
