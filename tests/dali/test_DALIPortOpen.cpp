// Opening the link to the interface simulator over its pseudo-terminal, with
// the firmware check and update: what goes over the wire, what ends up in the
// simulator's flash and what runs there afterwards, the rate the link is left
// at, the progress line and the messages of the failure paths.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CRS232Line.h"
#include "C_MemoryBlock.h"
#include "DALIFirmwareImage.h"
#include "LDALI.h"
#include "LDevice.h"
#include "LHost.h"
#include "LHostTest.h"
#include "LPath.h"
#include "SimFixture.h"

namespace {

std::vector<std::string> g_boxes;
int RecordBox(const char* text) {
  g_boxes.push_back(text);
  return 1;
}

int Threads() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/task")) {
    while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
    closedir(d);
  }
  return n;
}

const char kCouldNotOpen[] = "Could not open DALI interface(Port: 1)!";
const char kOldHardware[] = "Old, incompatible DALI interface hardware (V1.0). Unable to update!";

class PortOpenAndUpdate : public SimFixture {
 protected:
  void SetUp() override {
    hosttest::Reset();
    hosttest::UseRealTime(true);
    g_boxes.clear();
    vSetMessageBoxHook(&RecordBox);
  }
  // Starts the simulator with this boot loader and firmware; the firmware
  // image is found below the build tree.
  void Start(const tagSimBootConfig& config) {
    sim.tBootLoader().vConfigure(config);
    StartSim(nullptr);
    vSetHomePath(std::string(VANTOR_BINARY_DIR) + "/");
  }
  void TearDown() override {
    DALI_PortClose(0);
    vSetMessageBoxHook(nullptr);
    StopSim();
  }
  u32 LineSpeed() {
    struct termios2 tio;
    if (!serialline::bGet(sim.iSlaveFd(), &tio)) return 0;
    return tio.c_ospeed;
  }
  // Opens bus A's link and returns what it printed.
  std::string Open() {
    testing::internal::CaptureStdout();
    EXPECT_TRUE(bDaliPortOpen(0));
    return testing::internal::GetCapturedStdout();
  }
  // A DALI frame reaches the bus and is answered (not an interface error).
  bool DaliAnswers() { return u8DaliOut(0xFF05, 0, 1, 0, 0) == DALI_SENT_NO_ANSWER; }
};

TEST_F(PortOpenAndUpdate, CurrentFirmwareIsQueriedOnceAndLeftAlone) {
  Start(tagSimBootConfig::tFactory(kDaliFirmwareVersion));
  EXPECT_EQ("", Open());
  EXPECT_EQ(1, DALIPort.m_u8PortOpen);
  EXPECT_TRUE(g_boxes.empty());
  EXPECT_EQ("0x14[0]", sim.tBootLoader().tLogText());
  EXPECT_EQ(38400u, LineSpeed());
  EXPECT_TRUE(DaliAnswers());

  // Opening the open port again (the factory reset does) replaces the reader
  // thread instead of adding a second one.
  const int threads = Threads();
  EXPECT_EQ("", Open());
  EXPECT_EQ(threads, Threads());
  EXPECT_EQ("0x14[0] 0x14[0]", sim.tBootLoader().tLogText());
  EXPECT_TRUE(DaliAnswers());
}

TEST_F(PortOpenAndUpdate, OlderFirmwareIsUpdatedAndTheFlashedFirmwareRuns) {
  Start(tagSimBootConfig::tFactory(0x010309));
  EXPECT_EQ("Updating co-processor: 0x10309->0x1030a\n", Open());
  EXPECT_EQ(1, DALIPort.m_u8PortOpen);
  EXPECT_TRUE(g_boxes.empty());
  EXPECT_EQ(38400u, LineSpeed());

  // The flash holds the HEX image (and the two checksum bytes), and the
  // firmware it holds is what answers now.
  C_MemoryBlock hex(0x10000);
  const std::string path = std::string(VANTOR_BINARY_DIR) + "/resource/DALI_KVX_embedded.hex";
  ASSERT_TRUE(hex.bImportIntelHex(reinterpret_cast<const u8*>(path.c_str()), 0, 0, 0xFFFF));
  std::vector<u8> flash = sim.tBootLoader().tFlash();
  ASSERT_EQ(kSimFlashLast + 1, flash.size());
  for (u32 a = kSimFlashFirst; a <= kSimFlashLast; a++) {
    if (a == kSimSumAddress || a == kSimXorAddress) continue;
    ASSERT_EQ(hex.pu8GetBytes()[a], flash[a]) << "at 0x" << std::hex << a;
  }
  EXPECT_EQ(DALIPort.m_tBootloader.tGetImage().pu8GetBytes()[kSimSumAddress], flash[kSimSumAddress]);
  EXPECT_EQ(kDaliFirmwareVersion, sim.tBootLoader().u32Version());
  EXPECT_EQ(kDaliFirmwareVersion, DALIPort.m_tBootloader.u32GetVersion());
  EXPECT_TRUE(DaliAnswers());

  const std::string log = sim.tBootLoader().tLogText();
  EXPECT_EQ(0u, log.find("0x14[0] 0xff[b0] 0xff[b0] 0x14[0] 0x14[0] 0x14[80] 0x14[1] 0x14[2] 0x0f 0x0e[0]"))
      << log;
  const std::string tail = "0x0d 0x14[0] 0x14[0]";
  EXPECT_EQ(log.size() - tail.size(), log.rfind(tail)) << log;
}

TEST_F(PortOpenAndUpdate, FailedOpeningsEndWithTheirMessage) {
  struct Case {
    const char* name;
    tagSimBootConfig config;
    const char* box;
    u8 portOpen;
    u32 speed;
    bool updateTried;  // a version was reported, older than the panel's
  };
  tagSimBootConfig refused = tagSimBootConfig::tFactory(0x010309);
  refused.iRefusePage = 0;
  tagSimBootConfig old = tagSimBootConfig::tFactory(0x010002);
  old.bOldHardware = true;
  tagSimBootConfig silent;
  silent.bStartInBootLoader = true;
  silent.bSilentBootLoader = true;
  Case cases[] = {
      {"a page refused twice", refused, kCouldNotOpen, 0, 115200, true},
      {"old V1.0 hardware", old, kOldHardware, 1, 115200, true},
      // Nothing reported a version: nothing is flashed, not even the boot
      // loader is asked to start.
      {"no answer at all", silent, kCouldNotOpen, 0, 115200, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_boxes.clear();
    sim.vStop();
    Start(c.config);
    const std::string printed = Open();
    EXPECT_EQ(printed.find("Updating co-processor") != std::string::npos, c.updateTried) << printed;
    const std::string boot = sim.tBootLoader().tLogText();
    EXPECT_EQ(boot.find("0xff") != std::string::npos || boot.find("0x0f") != std::string::npos, c.updateTried)
        << boot;
    EXPECT_EQ(std::vector<std::string>{c.box}, g_boxes);
    EXPECT_EQ(c.portOpen, DALIPort.m_u8PortOpen);
    EXPECT_EQ(c.portOpen != 0, DALIPort.bIsOpen());
    EXPECT_EQ(c.speed, LineSpeed());
    // The old interface keeps working at its rate.
    if (c.portOpen) {
      EXPECT_TRUE(DaliAnswers());
    }
    DALI_PortClose(0);
  }
}

TEST_F(PortOpenAndUpdate, MissingDeviceShowsTheMessageWithoutAnUpdate) {
  CRS232::vSetDevicePath("/nonexistent/tty");
  EXPECT_EQ("", Open());
  EXPECT_EQ(std::vector<std::string>{kCouldNotOpen}, g_boxes);
  EXPECT_EQ(0, DALIPort.m_u8PortOpen);
  // Every frame fails as an interface error, never as a collision.
  EXPECT_EQ(DALI_INTERFACE_ERROR, u8DaliOut(0xFF05, 0, 1, 0, 0));
  // Bus B never touches the port.
  EXPECT_TRUE(bDaliPortOpen(1));
  EXPECT_EQ(1u, g_boxes.size());
}

TEST_F(PortOpenAndUpdate, EepromIsWrittenAndReadThroughTheLink) {
  Start(tagSimBootConfig::tFactory(kDaliFirmwareVersion));
  EXPECT_EQ("", Open());
  C_YnBootloader_Port& boot = DALIPort.m_tBootloader;
  ASSERT_TRUE(boot.bGotoBootloader());
  ASSERT_TRUE(boot.QueryDevice(100));
  ASSERT_TRUE(boot.bReadoutInfoBlock());
  ASSERT_EQ(1, boot.m_u8HasEeprom);

  std::vector<u8> image(0x10000, 0xFF);
  for (u32 a = kSimEepromFirst; a <= kSimEepromLast; a++) image[a] = static_cast<u8>(a * 5 + 3);
  ASSERT_TRUE(
      boot.ProgramEntireEEprom(image.data(), C_YnBootloader_Port::kProgram | C_YnBootloader_Port::kVerify));
  std::vector<u8> eeprom = sim.tBootLoader().tEeprom();
  EXPECT_TRUE(std::equal(eeprom.begin(), eeprom.end(), image.begin()));

  std::vector<u8> back(0x10000, 0);
  ASSERT_TRUE(boot.ReadEEprom(back.data(), 0x100, 0x100));
  EXPECT_TRUE(std::equal(back.begin() + 0x100, back.begin() + 0x200, image.begin() + 0x100));
  EXPECT_EQ(0, back[0xFF]);

  // The firmware in the flash runs again afterwards.
  EXPECT_TRUE(boot.bExit());
  EXPECT_EQ(0, boot.m_u8BootloaderRunning);
  EXPECT_TRUE(DaliAnswers());
}

}  // namespace
