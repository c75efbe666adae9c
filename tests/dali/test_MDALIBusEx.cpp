// The bus extension over a recording bus: the exact frames of the scene, level
// and colour sequences, and the fade-time cache.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "MDALIBusEx.h"
#include "MDALICommand.h"

namespace {

// Records the forward frames in hex instead of sending them.
class RecordingBus : public MDALIBusEx {
 public:
  RecordingBus() { m_u8Open = 1; }
  std::string Take() {
    std::string s;
    for (const std::string& f : m_frames) s += (s.empty() ? "" : " ") + f;
    m_frames.clear();
    return s;
  }
  std::vector<std::string> m_frames;
  u8 m_u8Code = DALI_SENT_NO_ANSWER;  // what the port reports for each frame
  u32 m_u32Present = 0;               // the link's turns to present
  int m_iRefuse = -1;                 // the one frame (counted from the last Take) refused, -1 none

 protected:
  u8 u8PortOut(u32 frame, u32) override {
    char b[16];
    snprintf(b, sizeof b, "%04X", frame);
    m_frames.push_back(b);
    m_u8Last = static_cast<int>(m_frames.size()) - 1 == m_iRefuse ? u8{DALI_INTERFACE_ERROR} : m_u8Code;
    return m_u8Last;
  }
  u16 u16PortAnswer() override { return static_cast<u16>(m_u8Last << 8); }
  u8 m_u8Last = DALI_SENT_NO_ANSWER;
  u32 u32PortPresentCount() override { return m_u32Present; }
};

// One operation, the frames it sends and its outcome: "no answer" when every
// frame was carried (the port here carries all), a scene out of range none.
struct Step {
  const char* what;
  std::function<i32(RecordingBus&)> op;
  const char* frames;
  i32 result = DALI_RES_NO_ANSWER;
};

void RunSteps(RecordingBus& bus, const std::vector<Step>& steps) {
  for (const Step& s : steps) {
    bus.Take();
    const i32 r = s.op(bus);
    EXPECT_EQ(bus.Take(), s.frames) << s.what;
    EXPECT_EQ(r, s.result) << s.what;
  }
}

}  // namespace

TEST(BusEx, FadeTimeIsSentOnlyWhenTheCachedOneDiffers) {
  RecordingBus bus;
  RunSteps(
      bus,
      {
          {"first recall sends the fade", [](RecordingBus& b) { return b.RecallScene(2, 5, 16); },
           "A305 FF2E FF2E FF12"},
          {"second recall only the scene", [](RecordingBus& b) { return b.RecallScene(2, 5, 16); }, "FF12"},
          {"fade 16 keeps the fade time", [](RecordingBus& b) { return b.RecallScene(2, 16, 16); }, "FF12"},
          {"scene 16 sends nothing", [](RecordingBus& b) { return b.RecallScene(16, 7, 16); }, "",
           DALI_RES_BAD_ADDRESS},
          {"recall on a group", [](RecordingBus& b) { return b.RecallScene(3, 5, 4); }, "8913"},
          {"the sequencer always sends the fade",
           [](RecordingBus& b) { return b.RecallScene_Sequencer(2, 5, 16); }, "A305 FF2E FF2E FF12"},
          {"level to a group with a new fade", [](RecordingBus& b) { return b.SetLightLevel(50, 3, 7); },
           "A307 872E 872E 86E4"},
          {"same fade on that group", [](RecordingBus& b) { return b.SetLightLevel(50, 3, 7); }, "86E4"},
          // Group 3's gear may belong to group 4 too: its fade time 5 is no
          // longer known to hold there.
          {"a group that may share gear sends its own again",
           [](RecordingBus& b) { return b.SetLightLevel(100, 4, 5); }, "A305 892E 892E 88FE"},
          {"and then keeps it", [](RecordingBus& b) { return b.SetLightLevel(100, 4, 5); }, "88FE"},
          {"MASK level", [](RecordingBus& b) { return b.SetLightLevel(255, 4, 255); }, "88FF"},
          {"broadcast level above 15", [](RecordingBus& b) { return b.SetLightLevel(0, 16, 3); },
           "A303 FF2E FF2E FE00"},
          {"broadcast fade set every entry", [](RecordingBus& b) { return b.RecallScene(1, 3, 7); }, "8F11"},
      });
  EXPECT_EQ(bus.GetLastFadeTime(3), 3);
  EXPECT_EQ(bus.GetLastFadeTime(200), 3);

  // A fade time heard from another controller suppresses the next send.
  EXPECT_EQ(bus.SetLastFadeTime(255, 9), 9);
  bus.Take();
  EXPECT_EQ(bus.RecallScene(2, 9, 16), DALI_RES_NO_ANSWER);
  EXPECT_EQ(bus.Take(), "FF12");
  // A group's new fade time leaves the entries that hold the same one, and
  // makes the others unknown.
  bus.SetLastFadeTime(2, 9);
  EXPECT_EQ(bus.GetLastFadeTime(1), 9);
  EXPECT_EQ(bus.GetLastFadeTime(200), 9);
  bus.SetLastFadeTime(2, 4);
  EXPECT_EQ(bus.GetLastFadeTime(2), 4);
  EXPECT_EQ(bus.GetLastFadeTime(1), -1);
  EXPECT_EQ(bus.GetLastFadeTime(200), -1);
}

TEST(BusEx, FadeCacheFollowsOnlyCommandsThatWentOut) {
  RecordingBus bus;
  bus.m_u8Open = 0;  // refused with -5, nothing sent
  EXPECT_EQ(bus.RecallScene(2, 5, 16), DALI_RES_BUS_CLOSED);
  EXPECT_EQ(bus.Take(), "");
  EXPECT_EQ(bus.GetLastFadeTime(255), -1);
  bus.m_u8Open = 1;
  EXPECT_EQ(bus.RecallScene(2, 5, 16), DALI_RES_NO_ANSWER);
  EXPECT_EQ(bus.Take(), "A305 FF2E FF2E FF12");

  // A zone above 15 gives a group address the encoder refuses (-6).
  EXPECT_EQ(bus.SetRGBLevel(0x00000000, 20, 7, false, false), DALI_RES_BAD_ADDRESS);
  EXPECT_EQ(bus.Take(), "");
  EXPECT_EQ(bus.GetLastFadeTime(255), 5);
}

// The cache holds what the bus carried: a fade time the port refused, lost or
// got a garbled answer for is not known (the next recall sends it), and once
// the link has turned present again nothing cached holds.
TEST(BusEx, AFadeTimeIsKnownOnlyAsTheBusCarriedIt) {
  const struct {
    const char* name;
    u8 code;
    bool linkBack;
    int cached;
  } cases[] = {
      {"carried", DALI_SENT_NO_ANSWER, false, 5},
      {"interface error", DALI_INTERFACE_ERROR, false, -1},
      {"garbled answer", DALI_GARBLED_ANSWER, false, -1},
      {"not sent", DALI_INVALID_OR_NOT_SENT, false, -1},
      {"carried, then the link came back", DALI_SENT_NO_ANSWER, true, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingBus bus;
    bus.SetLastFadeTime(255, 2);
    bus.m_u8Code = c.code;
    // The recall's own outcome: carried only when the port carried it.
    EXPECT_EQ(bDALICarried(bus.RecallScene(2, 5, 16)), c.code == DALI_SENT_NO_ANSWER);
    EXPECT_EQ(bus.Take(), "A305 FF2E FF2E FF12");
    if (c.linkBack) ++bus.m_u32Present;
    for (u8 g : {0, 7, 255}) EXPECT_EQ(bus.GetLastFadeTime(g), c.cached) << int(g);
    bus.m_u8Code = DALI_SENT_NO_ANSWER;
    EXPECT_EQ(bus.RecallScene(2, 5, 16), DALI_RES_NO_ANSWER);
    EXPECT_EQ(bus.Take(), c.cached == 5 ? "FF12" : "A305 FF2E FF2E FF12");
  }
  // A DTR the bus did not carry leaves the gear's DTR unknown: a fade time
  // stored from it afterwards is not known either. One carried above 15 is
  // stored as 15.
  RecordingBus bus;
  bus.m_u8Code = DALI_INTERFACE_ERROR;
  EXPECT_EQ(bus.i32SendDALICommand(DALI_DTR, 9, ADDR_NONE, 0, DALI_FLAG_STANDARD, 4),
            DALI_RES_INTERFACE_ERROR);
  bus.m_u8Code = DALI_SENT_NO_ANSWER;
  EXPECT_EQ(bus.i32SendDALICommand(DALI_STORE_DTR_AS_FADE_TIME, 0, ADDR_BROADCAST, 255, 0, 4),
            DALI_RES_NO_ANSWER);
  EXPECT_EQ(bus.GetLastFadeTime(255), -1);
  EXPECT_EQ(bus.i32SendDALICommand(DALI_DTR, 40, ADDR_NONE, 0, DALI_FLAG_STANDARD, 4), DALI_RES_NO_ANSWER);
  EXPECT_EQ(bus.i32SendDALICommand(DALI_STORE_DTR_AS_FADE_TIME, 0, ADDR_GROUP, 4, 0, 4), DALI_RES_NO_ANSWER);
  EXPECT_EQ(bus.GetLastFadeTime(4), 15);
}

TEST(BusEx, ColourCommandsInTheirByteOrder) {
  RecordingBus bus;
  RunSteps(
      bus,
      {
          {"mirek below 50", [](RecordingBus& b) { return b.SetColorTemperatureMirek(20, 3, 3, false); },
           "C300 A332 C108 07E7"},
          {"mirek above 1000", [](RecordingBus& b) { return b.SetColorTemperatureMirek(1200, 3, 3, true); },
           "C303 A3E8 C108 07E7 C108 07E2"},
          {"4000 K", [](RecordingBus& b) { return b.SetColorTemperature(4000, 3, 3, false); },
           "C300 A3FA C108 07E7"},
          {"MASK", [](RecordingBus& b) { return b.SetColorTemperature(65535, 3, 3, false); },
           "C3FF A3FF C108 07E7"},
          {"kelvin too low for 16 bits",
           [](RecordingBus& b) { return b.SetColorTemperature(10, 3, 3, false); }, "C3FF A3FE C108 07E7"},
          {"kelvin 0", [](RecordingBus& b) { return b.SetColorTemperature(0, 3, 3, true); }, ""},
          {"WAF", [](RecordingBus& b) { return b.SetWAF(0x112233, 3, 3, true); },
           "A311 C322 C533 C108 07EC C108 07E2"},
          {"RGB to a group", [](RecordingBus& b) { return b.SetRGB(0x102030, 2, 1, false); },
           "A310 C320 C530 C108 83EB"},
          {"RGB and WAF broadcast",
           [](RecordingBus& b) { return b.SetRGBWAF(0x010203, 0x040506, 0, 255, true); },
           "A301 C302 C503 C108 FFEB A304 C305 C506 C108 FFEC C108 FFE2"},
          {"xy", [](RecordingBus& b) { return b.SetXY(0x12345678, 3, 3, true); },
           "A334 C312 C108 07E0 A378 C356 C108 07E1 C108 07E2"},
          {"xy without activate", [](RecordingBus& b) { return b.SetXY(0x00010002, 3, 3, false); },
           "A301 C300 C108 07E0 A302 C300 C108 07E1 C108"},
          {"two steps warmer",
           [](RecordingBus& b) { return b.SetColorTemperatureStepUpDown(0, 255, true, 2); },
           "C108 FFE9 C108 FFE9"},
          {"one step cooler", [](RecordingBus& b) { return b.SetColorTemperatureStepUpDown(3, 5, false, 1); },
           "C108 0BE8"},
          {"no steps", [](RecordingBus& b) { return b.SetColorTemperatureStepUpDown(3, 5, false, 0); }, ""},
      });
}

TEST(BusEx, ScenesAndColourScenes) {
  RecordingBus bus;
  RunSteps(
      bus,
      {
          {"save the actual level", [](RecordingBus& b) { return b.SaveScene(3, 2, 50, 1); },
           "8521 8521 8543 8543"},
          {"save MASK", [](RecordingBus& b) { return b.SaveScene(3, 2, 255, 1); }, "A3FF 8543 8543"},
          {"save a level", [](RecordingBus& b) { return b.SaveScene(3, 2, 50, 0); }, "A3E4 8543 8543"},
          {"save on broadcast", [](RecordingBus& b) { return b.SaveScene(3, 16, 50, 1); },
           "FF21 FF21 FF43 FF43"},
          {"save scene 16", [](RecordingBus& b) { return b.SaveScene(16, 2, 50, 1); }, "",
           DALI_RES_BAD_ADDRESS},
          {"remove", [](RecordingBus& b) { return b.RemoveFromScene(4, 3, 3); }, "0754 0754"},
          {"RGB not set removes, stores, never activates",
           [](RecordingBus& b) { return b.StoreRGBScene(2, 0xFFFFFF, 3, 3, true, false); },
           "0752 0752 A3FF C3FF C5FF C108 07EB 0721 0721 0742 0742"},
          {"RGB with MASK level",
           [](RecordingBus& b) { return b.StoreRGBScene(2, 0x010203, 3, 3, true, true); },
           "A301 C302 C503 C108 07EB A3FF 0742 0742 C108 07E2"},
          {"xy not set", [](RecordingBus& b) { return b.StoreXYScene(1, 0xFFFFFFFF, 3, 3, false); },
           "0751 0751 0721 0721 0741 0741"},
          {"xy not set, MASK level",
           [](RecordingBus& b) { return b.StoreXYScene(1, 0xFFFFFFFF, 3, 3, true); }, "0751 0751"},
          {"xy", [](RecordingBus& b) { return b.StoreXYScene(1, 0x00100020, 2, 0, true); },
           "A310 C300 C108 81E0 A320 C300 C108 81E1 C108 A3FF 8141 8141 C108 81E2"},
          {"RGBWAF not set",
           [](RecordingBus& b) { return b.StoreRGBWAFScene(5, 0xFFFFFF, 0xFFFFFF, 3, 3, true, true); },
           "0755 0755"},
          {"RGBWAF",
           [](RecordingBus& b) { return b.StoreRGBWAFScene(5, 0x010203, 0xFFFFFF, 3, 3, false, false); },
           "A301 C302 C503 C108 07EB A3FF C3FF C5FF C108 07EC 0721 0721 0745 0745"},
          {"colour scene 16", [](RecordingBus& b) { return b.StoreRGBScene(16, 0x010203, 3, 3, true, true); },
           "", DALI_RES_BAD_ADDRESS},
      });
}

TEST(BusEx, RGBZones) {
  RecordingBus bus;
  RunSteps(
      bus,
      {
          {"zone 1", [](RecordingBus& b) { return b.SetRGBLevel(0xFF804000, 1, 16, true, false); },
           "82FE 8EE5 90CB 9200"},
          {"zone 4: master only",
           [](RecordingBus& b) { return b.SetRGBLevel(0xFF804000, 4, 16, true, false); }, "88FE"},
          {"zone 4 without level",
           [](RecordingBus& b) { return b.SetRGBLevel(0xFF804000, 4, 16, false, false); }, ""},
          {"one-zone mode", [](RecordingBus& b) { return b.SetRGBLevel(0x80FF0000, 0, 16, true, true); },
           "86E5 80FE 8200 8400"},
          {"zone 3 with a fade",
           [](RecordingBus& b) { return b.SetRGBLevel(0x000000FF, 3, 6, false, false); },
           "A306 872E 872E 9A00 9C00 9EFE"},
          {"same fade again", [](RecordingBus& b) { return b.SetRGBLevel(0x000000FF, 3, 6, false, false); },
           "9A00 9C00 9EFE"},
      });
  EXPECT_EQ(bus.GetLastFadeTime(3), 6);
}

// Every DT8 command reaches only gear that was enabled for device type 8 by
// the frame right before it.
TEST(BusEx, EveryColourCommandFollowsEnableDeviceType8) {
  RecordingBus bus;
  for (i32 r : {bus.SetXY(0x11112222, 3, 3, true), bus.SetColorTemperature(2700, 2, 4, true),
                bus.SetColorTemperatureStepUpDown(0, 255, false, 3),
                bus.SetRGBWAF(0x102030, 0x405060, 3, 9, true), bus.StoreXYScene(3, 0x22223333, 3, 9, false),
                bus.StoreRGBWAFScene(3, 0x102030, 0x405060, 2, 1, true, true)})
    EXPECT_EQ(r, DALI_RES_NO_ANSWER);
  int dt8 = 0;
  for (size_t i = 0; i < bus.m_frames.size(); ++i) {
    unsigned frame = std::stoul(bus.m_frames[i], nullptr, 16);
    if ((frame >> 8) & 1 && (frame & 0xFF) >= 224 && (frame & 0xFF) <= 236) {
      ++dt8;
      ASSERT_GT(i, 0u);
      EXPECT_EQ(bus.m_frames[i - 1], "C108") << "frame " << i << " " << bus.m_frames[i];
    }
  }
  EXPECT_GT(dt8, 10);
}

// A store is carried only when every frame of it was: one frame the port
// refuses anywhere in the sequence (a copy of a double send, a DTR, the
// STORE itself, bus A's half of a fade) makes the whole store not carried,
// also when the frames after it went out. The sequence is still sent whole.
TEST(BusEx, AStoreIsCarriedOnlyWhenEveryFrameOfItWas) {
  const struct {
    const char* name;
    std::function<i32(RecordingBus&)> op;
  } stores[] = {
      {"scene with the actual level", [](RecordingBus& b) { return b.SaveScene(3, 2, 50, 1); }},
      {"scene with a level in DTR", [](RecordingBus& b) { return b.SaveScene(3, 2, 50, 0); }},
      {"removal", [](RecordingBus& b) { return b.RemoveFromScene(4, 3, 3); }},
      {"xy scene", [](RecordingBus& b) { return b.StoreXYScene(1, 0x00100020, 2, 0, true); }},
      {"RGBWAF scene",
       [](RecordingBus& b) { return b.StoreRGBWAFScene(5, 0x010203, 0x040506, 3, 3, false, false); }},
      {"colour temperature", [](RecordingBus& b) { return b.SetColorTemperature(4000, 2, 1, false); }},
      {"recall with its fade", [](RecordingBus& b) { return b.RecallScene(2, 5, 16); }},
  };
  for (const auto& c : stores) {
    SCOPED_TRACE(c.name);
    RecordingBus whole;
    EXPECT_EQ(c.op(whole), DALI_RES_NO_ANSWER);
    const size_t n = whole.m_frames.size();
    const std::string frames = whole.Take();
    for (size_t k = 0; k < n; ++k) {
      RecordingBus bus;
      bus.m_iRefuse = static_cast<int>(k);
      EXPECT_EQ(c.op(bus), DALI_RES_INTERFACE_ERROR) << "frame " << k << " of " << frames;
      EXPECT_EQ(bus.Take(), frames) << "frame " << k;
    }
  }
}

TEST(BusEx, DALIValueRoundsHalfAwayFromZero) {
  struct {
    double percent;
    int level;
  } cases[] = {{100.0, 254}, {1.0, 85},     {0.0, 0}, {-5.0, 0},
               {50.0, 229},  {1000.0, 254}, {0.1, 1}, {0.001, 0}};
  for (auto& c : cases) EXPECT_EQ(MDALIBusEx::GetDALIVal(c.percent), c.level) << c.percent;
  // The encoder's percent conversion truncates instead.
  EXPECT_EQ(MDALIBus::u32GetDSIVal(50, true), 228u);
}
