// The DALI command encoder: frames, double sends and DTR preloads, address
// checks, retries and result mapping, the command table round trip, and the
// level conversions.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "MDALIBus.h"
#include "MDALICommand.h"

namespace {
// Kind and instance are copied out of the bus members at the moment of output, because
// u32OnDALIOut receives neither of them as an argument.
struct Out {
  u32 frame, kind, instance;
};

// Records every output and answers with scripted answer words.
class RecordingBus : public MDALIBus {
 public:
  // With m_u8Open at 0 each command returns -5 before any output, so the recorder has to start out
  // open.
  RecordingBus() { m_u8Open = 1; }
  std::vector<Out> outs;
  // One word is taken per read of the answer, not per output. The high byte is the status and the
  // low byte the data, so 0x015A reads as answer 0x5A.
  std::deque<u16> answers;
  // Keeps being returned once the script has run out. A bus with no script therefore reports
  // 0x0000, which maps to -1.
  u16 lastAnswer = 0;
  u32 status = 0;
  // 255 stands for no gear found, and the command is then refused with -6.
  u8 mapped = 255;        // what a second address maps to
  std::deque<u32> codes;  // the port's codes of the outputs in turn (then 0, carried)

  // Drops kind and instance so that the tables can compare the frame words alone.
  std::vector<u32> Frames() const {
    std::vector<u32> f;
    for (const Out& o : outs) f.push_back(o.frame);
    return f;
  }

 protected:
  u32 u32OnGetStatus() override { return status; }
  // The output is recorded before its code is looked up, so a refused frame still counts in outs.
  u32 u32OnDALIOut(u32 frame, bool) override {
    outs.push_back({frame, m_u32Kind, m_u32Instance});
    if (codes.empty()) return 0;
    const u32 c = codes.front();
    codes.pop_front();
    return c;
  }
  u16 u16OnGetDALIAnswer() override {
    if (!answers.empty()) {
      lastAnswer = answers.front();
      answers.pop_front();
    }
    return lastAnswer;
  }
  // Ignores the second address it is asked for, so one value of mapped serves every lookup on this
  // bus.
  u8 u8OnGetDALIAddress(u32) override { return mapped; }
};
}  // namespace

TEST(MDALIBus, FrameTable) {
  struct Case {
    const char* name;
    u32 command, value;
    // Mode 2 is a group, 3 a short address and 4 a second address. For a command, short 10 gives
    // the address byte 10 << 1 | 1 = 0x15 and group 3 gives 0x80 | 3 << 1 | 1 = 0x87. A direct
    // level leaves the low bit clear, so short 63 gives 0x7E.
    u8 mode, address;
    u32 flags;
    // Expected words in sending order, and empty when the command is refused.
    std::vector<u32> frames;
    i32 result;
    // Kind of the last output. It is not compared when nothing was sent.
    u32 kind;
  };
  // SCENE 5 with value 200 shows the full sequence: 0xA3C8 loads the DTR with 200, then 0x1545
  // goes out twice. With flags 4 the preload is left out. PROGRAM SHORT ADDRESS carries its value
  // in address form, so 5 becomes 5 << 1 | 1 = 0x0B.
  const Case cases[] = {
      {"GO TO SCENE 3 by broadcast", DALI_GO_TO_SCENE + 3, 0, 0, 0, 255, {0xFF13}, -1, 0},
      {"address 255 is broadcast in any mode", DALI_RECALL_MAX_LEVEL, 0, 2, 255, 255, {0xFF05}, -1, 0},
      {"SCENE 5, DTR first", DALI_STORE_DTR_AS_SCENE + 5, 200, 3, 10, 255, {0xA3C8, 0x1545, 0x1545}, -1, 0},
      {"SCENE 5, DTR loaded", DALI_STORE_DTR_AS_SCENE + 5, 200, 3, 10, 4, {0x1545, 0x1545}, -1, 0},
      {"FADE TIME to group 3", DALI_STORE_DTR_AS_FADE_TIME, 5, 2, 3, 255, {0xA305, 0x872E, 0x872E}, -1, 0},
      {"percent to group 2", DALI_PSEUDO_PERCENT, 100, 2, 2, 255, {0x84FE}, -1, 0},
      {"MASK to group 2", DALI_PSEUDO_PERCENT, 255, 2, 2, 255, {0x84FF}, -1, 0},
      {"level 0 by broadcast", DALI_PSEUDO_LEVEL, 0, 0, 0, 255, {0xFE00}, -1, 0},
      {"level to short 63", DALI_PSEUDO_LEVEL, 128, 3, 63, 255, {0x7E80}, -1, 0},
      {"PROGRAM SHORT ADDRESS 5", DALI_PROGRAM_SHORT_ADDRESS, 5, 3, 0, 255, {0xB70B}, -1, 0},
      {"VERIFY SHORT ADDRESS 63", DALI_VERIFY_SHORT_ADDRESS, 63, 0, 0, 255, {0xB97F}, -1, 0},
      {"INITIALISE goes twice", DALI_INITIALISE, 0, 0, 0, 255, {0xA500, 0xA500}, -1, 0},
      {"DTR1", DALI_DTR1, 0x12, 3, 9, 255, {0xC312}, -1, 0},
      {"ENABLE DEVICE TYPE 8", DALI_ENABLE_DEVICE_TYPE, 8, 0, 0, 255, {0xC108}, -1, 0},
      {"RESET without flags goes once", DALI_RESET, 0, 3, 1, 0, {0x0320}, -1, 0},
      {"flag 0x100 sends anything twice", DALI_RECALL_MAX_LEVEL, 0, 3, 1, 0x100, {0x0305, 0x0305}, -1, 0},
      {"Ostra command with instance 3", 3 << 16 | 0x100031, 0, 3, 7, 255, {0x0F31}, -1, 1},
      {"Ostra special", 0x100000 | 256, 0x12, 3, 7, 255, {0xA112, 0xA112}, -1, 1},
      {"raw frame", DALI_PSEUDO_RAW, 0x8305, 3, 99, 255, {0x8305}, -1, 0},
      {"raw frame wider than 16 bits goes out whole", DALI_PSEUDO_RAW, 0x12345, 3, 99, 255, {0x12345}, -1, 0},
      {"24-bit device frame", DALI_PSEUDO_DEVICE24, 0x4100, 3, 3, 255, {0x4107}, -1, 1},
      {"24-bit frame twice for 64-68", DALI_PSEUDO_DEVICE24, 66, 3, 3, 0x10000, {0x0007, 0x0007}, -1, 1},
      {"kind 4 pseudo command", DALI_PSEUDO_KIND4, 0x1234, 0, 0, 255, {0x1234}, -1, 4},
      {"kind 2 pseudo command", DALI_PSEUDO_KIND2, 0xABCD, 0, 0, 255, {0xABCD}, -1, 2},
      {"group 16", DALI_RECALL_MAX_LEVEL, 0, 2, 16, 255, {}, -6, 0},
      {"short 64", DALI_STORE_DTR_AS_SCENE + 5, 1, 3, 64, 255, {}, -6, 0},
      {"second address, no gear", DALI_RECALL_MAX_LEVEL, 0, 4, 12, 255, {}, -6, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingBus bus;
    EXPECT_EQ(bus.i32SendDALICommand(c.command, c.value, c.mode, c.address, c.flags, 4), c.result);
    EXPECT_EQ(bus.Frames(), c.frames);
    // Refused cases leave outs empty, and back() on an empty vector is undefined.
    if (!bus.outs.empty()) {
      EXPECT_EQ(bus.outs.back().kind, c.kind);
    }
  }
  RecordingBus ostra;
  (void)ostra.i32SendDALICommand(3 << 16 | 0x100031, 0, 3, 7, 255, 4);  // the frame is looked at
  // The instance from bits 16 and up is not part of the 16-bit word 0x0F31. It reaches the port
  // through m_u32Instance, so it is checked apart from the frame.
  EXPECT_EQ(ostra.outs[0].instance, 3u);

  RecordingBus mapped;
  // Second address 200 is replaced by short address 9 before encoding, which gives 9 << 1 | 1 =
  // 0x13 as the address byte.
  mapped.mapped = 9;
  EXPECT_EQ(mapped.i32SendDALICommand(DALI_RECALL_MAX_LEVEL, 0, 4, 200, 255, 4), -1);
  EXPECT_EQ(mapped.Frames(), std::vector<u32>{0x1305});
}

TEST(MDALIBus, RefusalsSendNothing) {
  RecordingBus closed;
  closed.m_u8Open = 0;
  EXPECT_EQ(closed.i32SendDALICommand(DALI_RECALL_MAX_LEVEL, 0, 0, 0, 255, 4), -5);
  RecordingBus busy;
  // This status bit refuses the command with -6, the same result as a bad address.
  busy.status = 0x10000;
  EXPECT_EQ(busy.i32SendDALICommand(DALI_RECALL_MAX_LEVEL, 0, 0, 0, 255, 4), -6);
  EXPECT_TRUE(closed.outs.empty());
  EXPECT_TRUE(busy.outs.empty());
}

// A command the gear take only whole: its DTR preload and the first copy of
// a double send count as much as the last copy, whose outcome is the answer
// word. Every frame still goes out; a raw frame has its port code as result.
TEST(MDALIBus, ACommandIsCarriedOnlyWhenEachOfItsFramesWas) {
  const struct {
    const char* name;
    u32 command;
    // Its length is also the expected number of outputs.
    std::vector<u32> codes;  // of the outputs in turn
    u16 answer;              // after the last output
    i32 result;
  } cases[] = {
      {"every frame carried", DALI_STORE_DTR_AS_SCENE + 5, {0, 0, 0}, 0x0000, -1},
      {"the DTR refused", DALI_STORE_DTR_AS_SCENE + 5, {4, 0, 0}, 0x0000, -4},
      {"the first copy refused", DALI_STORE_DTR_AS_SCENE + 5, {0, 4, 0}, 0x0000, -4},
      {"the first copy garbled", DALI_STORE_DTR_AS_SCENE + 5, {0, 5, 0}, 0x0000, DALI_RES_GARBLED},
      {"the last copy refused", DALI_STORE_DTR_AS_SCENE + 5, {0, 0, 4}, 0x0400, -4},
      {"a single frame answered", DALI_QUERY_ACTUAL_LEVEL, {0}, 0x0142, 0x42},
      {"a raw frame carried", DALI_PSEUDO_RAW, {0}, 0x0000, -1},
      {"a raw frame refused", DALI_PSEUDO_RAW, {4}, 0x0000, -4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingBus bus;
    // Port code 4 ends as -4 and code 5 as DALI_RES_GARBLED. Where an early frame fails, the
    // answer word is still 0x0000, so the failure can only come from these codes.
    bus.codes.assign(c.codes.begin(), c.codes.end());
    bus.answers = {c.answer};
    // The raw pseudo command takes the whole frame as its value, while the scene store takes the
    // level for the DTR.
    EXPECT_EQ(bus.i32SendDALICommand(c.command, c.command == DALI_PSEUDO_RAW ? 0xFF05 : 200, 3, 10, 255, 4),
              c.result);
    // A refused DTR does not cut the sequence short: all three frames are still sent.
    EXPECT_EQ(bus.outs.size(), c.codes.size());
  }
}

TEST(MDALIBus, AnswerMappingAndRetries) {
  struct Case {
    const char* name;
    u32 command;
    std::vector<u16> answers;
    // The last scripted answer repeats for ever, so a count of 2 or 4 on a failing answer shows
    // that the encoder itself stopped trying. It gives up after two missing backward frames but
    // after four interface errors.
    size_t outputs;
    i32 result;
  };
  const Case cases[] = {
      {"sent, no answer", DALI_QUERY_ACTUAL_LEVEL, {0x0000}, 1, -1},
      {"answer byte", DALI_QUERY_ACTUAL_LEVEL, {0x015A}, 1, 0x5A},
      {"no backward frame", DALI_QUERY_ACTUAL_LEVEL, {0x0200}, 1, -2},
      {"invalid backward frame", DALI_QUERY_ACTUAL_LEVEL, {0x0300}, 1, -3},
      {"interface error", DALI_QUERY_ACTUAL_LEVEL, {0x0400}, 1, -4},
      {"unknown status", DALI_QUERY_ACTUAL_LEVEL, {0x0900}, 1, -4},
      {"retry: no backward frame twice", DALI_QUERY_ACTUAL_LEVEL | DALI_CMD_REPEAT, {0x0200, 0x0200}, 2, -2},
      {"retry: interface error four times",
       DALI_QUERY_ACTUAL_LEVEL | DALI_CMD_REPEAT,
       {0x0400, 0x0400, 0x0400, 0x0400},
       4,
       -4},
      {"retry until answered", DALI_QUERY_ACTUAL_LEVEL | DALI_CMD_REPEAT, {0x0300, 0x0400, 0x0142}, 3, 0x42},
      {"retry stops at sent", DALI_QUERY_ACTUAL_LEVEL | DALI_CMD_REPEAT, {0x0000}, 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingBus bus;
    bus.answers.assign(c.answers.begin(), c.answers.end());
    EXPECT_EQ(bus.i32SendDALICommand(c.command, 0, 3, 4, 255, 4), c.result);
    EXPECT_EQ(bus.outs.size(), c.outputs);
    // Each retry sends the same word again: short 4 gives 4 << 1 | 1 = 0x09, followed by the query
    // code 0xA0.
    for (const Out& o : bus.outs) EXPECT_EQ(o.frame, 0x09A0u);
  }
  // A double send and its DTR are not repeated; only the last copy is.
  RecordingBus bus;
  // The first 0x0200 belongs to the normal double send and the second to the one retry, which
  // makes four frames in all.
  bus.answers = {0x0200, 0x0200};
  EXPECT_EQ(bus.i32SendDALICommand((DALI_STORE_DTR_AS_SCENE + 5) | DALI_CMD_REPEAT, 7, 3, 1, 255, 4), -2);
  EXPECT_EQ(bus.Frames(), (std::vector<u32>{0xA307, 0x0345, 0x0345, 0x0345}));
}

TEST(MDALIBus, EveryTableEntryRoundTrips) {
  size_t n = 0;
  const tagDALICMD* table = ptDALICommandTable(&n);
  // An empty table would let the loops below pass without checking anything.
  ASSERT_GT(n, 0u);
  for (size_t i = 0; i < n; ++i) {
    const tagDALICMD& e = table[i];
    // An entry can cover a range of codes, such as one per scene, so each code in it is tried.
    for (u32 code = e.u16First; code <= e.u16Last; ++code) {
      SCOPED_TRACE(testing::Message() << e.pszName << " code " << code);
      // Compares the entry's address, not its contents, so two entries that claim the same code
      // for one device type fail here.
      EXPECT_EQ(ptDALIFindCommand(code, e.u8DeviceType), &e);
      RecordingBus bus;
      // Fits in six bits, so it is also valid as a short address, where it is encoded as 0x2A << 1
      // | 1 = 0x55.
      const u32 value = 0x2A;
      (void)bus.i32SendDALICommand(code, value, 3, 21, DALI_FLAG_STANDARD, 4);  // the frame is looked at
      ASSERT_FALSE(bus.outs.empty());
      tagDALIFRAME f;
      // The last frame is the command itself, since a DTR preload goes before it.
      ASSERT_TRUE(bDALIDecodeFrame(static_cast<u16>(bus.outs.back().frame), &f));
      EXPECT_EQ(f.u32Code, code);
      // Codes below 256 are addressed to gear and must decode to short address 21. The codes from
      // 256 up are special commands, whose address byte names the command and whose data byte
      // holds the value.
      if (code < 256) {
        EXPECT_EQ(f.eAddress, tagDALIFRAME::SHORT);
        EXPECT_EQ(f.u8Address, 21);
      } else {
        EXPECT_EQ(f.eAddress, tagDALIFRAME::SPECIAL);
        EXPECT_EQ(f.u8Data, (code == DALI_PROGRAM_SHORT_ADDRESS || code == DALI_VERIFY_SHORT_ADDRESS)
                                ? ((value & 63) << 1 | 1)
                                : value);
      }
      // The panel sends twice what every gear needs twice; the commands of a
      // device type are its caller's business (flag 0x100).
      const bool twice = e.bTwice && e.u8DeviceType == 0;
      const size_t preload = (e.bPreloadDTR && e.u8DeviceType == 0) ? 1 : 0;
      // One to three frames: an optional preload, then one or two copies of the command.
      EXPECT_EQ(bus.outs.size(), preload + (twice ? 2 : 1));
      if (preload) {
        EXPECT_EQ(bus.outs[0].frame, 0xA300u | value);
      }
      EXPECT_EQ(bus.bDALICmdHasAnswer(code, 0),
                (code >= DALI_QUERY_STATUS && code <= 255) || code == DALI_COMPARE ||
                    code == DALI_VERIFY_SHORT_ADDRESS || code == DALI_QUERY_SHORT_ADDRESS);
    }
  }
}

// The same Ostra code behaves differently per instance: 64 is sent twice without an answer on
// instance 0, but once with an answer on instance 2.
TEST(MDALIBus, OstraTables) {
  struct Case {
    u32 code, instance;
    bool twice, answer;
  };
  const Case cases[] = {
      {256, 5, true, false}, {258, 0, true, false}, {64, 0, true, false},  {69, 0, true, false},
      {64, 2, false, true},  {65, 2, false, true},  {66, 2, false, false}, {32, 1, true, false},
      {33, 0, false, true},  {0, 9, false, true},   {1, 0, false, true},   {34, 0, false, true},
      {80, 0, false, true},  {92, 0, false, true},  {93, 0, false, false}, {48, 1, false, true},
      {52, 3, false, true},  {48, 0, false, false}, {2, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code << " instance " << c.instance);
    RecordingBus bus;
    (void)bus.i32SendDALICommand(c.instance << 16 | 0x100000 | c.code, 0, 3, 1, 255,
                                 4);  // the frames are looked at
    // Neither query takes the instance as an argument. They rely on what the send above left in
    // the bus, so the command has to be sent first.
    EXPECT_EQ(bus.bDALICmdNeedSendTwice(c.code, 1), c.twice);
    EXPECT_EQ(bus.bDALICmdHasAnswer(c.code, 1), c.answer);
  }
}

TEST(MDALIBus, LevelConversions) {
  struct Case {
    u32 percent;
    bool dali;
    u32 level;
  };
  // The DALI scale is logarithmic and truncated: 50 percent gives 253 / 3 * (log10(50) + 1) + 1 =
  // 228.6, hence 228. It stops at 254 even for 150 percent, as 255 means MASK there, while the
  // other scale uses 255 for full level.
  const Case cases[] = {{0, true, 0},     {1, true, 85},     {50, true, 228}, {100, true, 254},
                        {150, true, 254}, {100, false, 255}, {1, false, 1},   {0, false, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(MDALIBus::u32GetDSIVal(c.percent, c.dali), c.level) << c.percent << " " << c.dali;

  // The function is given no size, so the caller must provide room for the text and its
  // terminator. "100.000%" needs nine bytes.
  u8 text[16];
  MDALIBus::vGetDSIPercentText(254, text, true);
  EXPECT_STREQ(reinterpret_cast<char*>(text), "100.000%");
  MDALIBus::vGetDSIPercentText(255, text, true);
  EXPECT_STREQ(reinterpret_cast<char*>(text), "MASK");
  MDALIBus::vGetDSIPercentText(1, text, true);
  EXPECT_STREQ(reinterpret_cast<char*>(text), "0.100%");
  // Without the DALI scale 255 is an ordinary full level, printed with one decimal instead of
  // three.
  MDALIBus::vGetDSIPercentText(255, text, false);
  EXPECT_STREQ(reinterpret_cast<char*>(text), "100.0%");
  // Zero needs its own case, because the logarithmic curve would give just under 0.1 percent for
  // level 0.
  EXPECT_DOUBLE_EQ(MDALIBus::dGetDSIPercentValue(0, true), 0.0);
}
