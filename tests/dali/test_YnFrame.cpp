// Yn framing: the builder, the byte parser in any chunking, the decoding of
// the interface's answers and the dispatch of frames heard on the buses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LDALI.h"
#include "MDALICommand.h"
#include "YnFrame.h"

namespace {
std::vector<u8> Bytes(std::initializer_list<int> v) {
  std::vector<u8> b;
  for (int x : v) b.push_back(static_cast<u8>(x));
  return b;
}

// The buffer starts at YN_MAX_WIRE bytes so the builder has room for its longest frame. It is then
// cut to the length the builder returns, so size() and back() of the result give the sent length
// and the checksum.
std::vector<u8> Wire(u8 cmd, const std::vector<u8>& data) {
  std::vector<u8> out(YN_MAX_WIRE);
  out.resize(u32YnBuild(cmd, data.data(), static_cast<u32>(data.size()), out.data()));
  return out;
}

// The parser hands ctx back untouched, so a static function can fill one object per run. Each
// frame is stored as a copy together with its result, in the order of arrival.
struct Collected {
  std::vector<std::pair<YnFRAME, i32>> frames;
  static void Cb(void* ctx, const YnFRAME& f, i32 r) {
    static_cast<Collected*>(ctx)->frames.push_back({f, r});
  }
};
}  // namespace

TEST(YnFrame, BuilderCutsToTheLongestFrameAndChecksumsWhatIsSent) {
  // The checksum leaves out the start byte 0x59: with no data it is command ^ length, 0x22 ^ 0 =
  // 0x22.
  EXPECT_EQ(Wire(0x22, {}), Bytes({0x59, 0x22, 0x00, 0x22}));
  EXPECT_EQ(Wire(0x50, {0, 100, 50, 0x12, 0x34, 0x56}),
            Bytes({0x59, 0x50, 6, 0, 100, 50, 0x12, 0x34, 0x56, 0x50 ^ 6 ^ 100 ^ 50 ^ 0x12 ^ 0x34 ^ 0x56}));

  // 300 bytes exceed the limit of 250. The step of 7 makes neighbouring bytes differ, so shifted
  // data would show.
  std::vector<u8> big(300);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<u8>(i * 7);
  std::vector<u8> w = Wire(0x0E, big);
  // 250 data bytes plus start, command, length and checksum make 254.
  ASSERT_EQ(w.size(), 254u);
  EXPECT_EQ(w[2], 250);
  // The sum starts from the cut length 250, not from the 300 asked for, and covers just the 250
  // bytes sent.
  u8 sum = 0x0E ^ 250;
  for (int i = 0; i < 250; ++i) sum ^= big[i];
  EXPECT_EQ(w.back(), sum);
}

TEST(YnFrame, ParserTable) {
  const std::vector<u8> a = Wire(0x22, {1, 0, 2, 3, 0, 0, 0x5A, 0, 0, 0, 0});
  // 'Y' is 0x59, the start byte itself, here in the middle of the data.
  const std::vector<u8> withY = Wire(0x21, {0, 1, 3, 0, 0, 'Y', 'Y'});
  struct Case {
    const char* name;
    std::vector<u8> bytes;
    size_t chunk;    // feed in chunks of this size
    size_t frames;   // frames finished
    i32 lastReturn;  // return of the last chunk that finished a frame
    i32 firstResult;
  };
  std::vector<u8> two = a;
  two.insert(two.end(), withY.begin(), withY.end());
  // None of these four bytes is 0x59, so the parser has to skip them all before the frame starts.
  std::vector<u8> garbage = Bytes({0x00, 0xFF, 0x22, 0x13});
  garbage.insert(garbage.end(), a.begin(), a.end());
  // A length above 250 cannot be a frame: dropped, and the next one is found.
  std::vector<u8> tooLong = Bytes({0x59, 0x22, 251, 1, 2, 3});
  tooLong.insert(tooLong.end(), a.begin(), a.end());
  // A chunk of 100 is longer than every input here, so those rows arrive in one call. In the first
  // row 0x7B stands where 0x22 ^ 0 = 0x22 is due: the frame still reaches the callback, with
  // result 2.
  const Case cases[] = {
      {"checksum error", Bytes({0x59, 0x22, 0x00, 0x7B}), 100, 1, 2, 2},
      {"empty frame", Bytes({0x59, 0x22, 0x00, 0x22}), 100, 1, 0, 0},
      {"two frames in one chunk", two, 100, 2, 0, 0},
      {"split across reads", a, 3, 1, 0, 0},
      {"one byte per read", withY, 1, 1, 0, 0},
      {"leading garbage", garbage, 100, 1, 0, 0},
      {"length above 250", tooLong, 100, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CYnParser p;
    Collected got;
    // 1 is the return of a chunk that finished no frame. Left at 1, it fails the comparison below,
    // as no row expects it.
    i32 last = 1;
    for (size_t i = 0; i < c.bytes.size(); i += c.chunk) {
      i32 n = static_cast<i32>(std::min(c.chunk, c.bytes.size() - i));
      i32 r = p.i32Feed(c.bytes.data() + i, n, &Collected::Cb, &got);
      if (r != 1) last = r;
    }
    ASSERT_EQ(got.frames.size(), c.frames);
    EXPECT_EQ(last, c.lastReturn);
    EXPECT_EQ(got.frames[0].second, c.firstResult);
    // After the last byte the parser must be back to waiting for a start byte.
    EXPECT_FALSE(p.bInFrame());
  }
  // The frame carrying 'Y' bytes keeps them as data.
  CYnParser p;
  Collected got;
  p.i32Feed(withY.data(), static_cast<i32>(withY.size()), &Collected::Cb, &got);
  ASSERT_EQ(got.frames.size(), 1u);
  EXPECT_EQ(got.frames[0].first.au8Data[5], 'Y');
  EXPECT_EQ(got.frames[0].first.au8Data[6], 'Y');
}

TEST(YnFrame, DecodingOfTheInterfaceAnswer) {
  struct Case {
    u8 cmd, bus, status, sub;
    u8 code, byte;
  };
  // Code 1 is the only one that delivers a byte: 0xF2 has the low nibble 2, so sub 0x5A comes out
  // as the answer. In the other rows the byte must be set to 0.
  const Case cases[] = {
      {0x22, 0, 0, 0x77, 0, 0},
      {0x22, 0, 1, 0x77, 2, 0},
      {0x22, 0, 2, 0x5A, 1, 0x5A},
      {0x22, 0, 0xF2, 0x5A, 1, 0x5A},  // only the low nibble is the status
      {0x22, 0, 5, 3, 3, 0},
      {0x22, 0, 5, 0, 4, 0},
      {0x22, 0, 3, 3, 3, 0},
      {0x22, 0, 7, 3, 3, 0},
      {0x22, 0, 8, 3, 4, 0},
      {0x22, 0, 15, 0, 4, 0},
      // A frame that is no answer to the request is a garbled answer (5).
      {0x22, 1, 2, 0x5A, 5, 0},  // another bus
      {0x21, 0, 2, 0x5A, 5, 0},  // another command
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "status " << int(c.status) << " sub " << int(c.sub));
    YnFRAME f{};
    f.u8Cmd = c.cmd;
    f.u8Len = 11;
    f.au8Data[1] = c.bus;
    f.au8Data[2] = c.status;
    f.au8Data[6] = c.sub;
    // No row expects 0xEE, so a decoder that leaves the byte unwritten is noticed.
    u8 byte = 0xEE;
    EXPECT_EQ(u8DecodeDALIAnswer(f, 0, &byte), c.code);
    EXPECT_EQ(byte, c.byte);
  }
  // Three bytes cover the status at index 2 but not the answer byte at index 6, so even the good
  // status 2 must give code 5.
  YnFRAME shortFrame{};
  shortFrame.u8Cmd = 0x22;
  shortFrame.u8Len = 3;
  shortFrame.au8Data[2] = 2;
  u8 byte;
  EXPECT_EQ(u8DecodeDALIAnswer(shortFrame, 0, &byte), 5);
}

namespace {
// The callbacks get no context pointer, so what they hear is kept here, one list per bus.
std::vector<std::pair<u16, u32>> g_heard[2];
int Heard0(u16 code, u32 frame) {
  g_heard[0].push_back({code, frame});
  return 0;
}
int Heard1(u16 code, u32 frame) {
  g_heard[1].push_back({code, frame});
  return 0;
}
}  // namespace

TEST(YnFrame, FramesHeardOnTheBusesReachTheirCallback) {
  LDALI port;
  SetDALICmdHandler(0, &Heard0);
  SetDALICmdHandler(1, &Heard1);
  EXPECT_FALSE(SetDALICmdHandler(2, &Heard0));
  struct Case {
    int bus, kind;
    size_t heard0, heard1;
    u16 code;
  };
  // 0x13 has the low nibble 3 and counts as kind 3. The last two rows expect no call, so their
  // code is never compared.
  const Case cases[] = {
      {1, 4, 0, 1, DALI_HEARD_24BIT},
      {1, 3, 0, 1, DALI_HEARD_16BIT},
      {0, 5, 1, 0, DALI_HEARD_16BIT},
      {0, 6, 1, 0, DALI_HEARD_16BIT},
      {0, 0x13, 1, 0, DALI_HEARD_16BIT},  // only the low nibble is the kind
      {1, 7, 0, 0, 0},
      {2, 3, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "bus " << c.bus << " kind " << c.kind);
    g_heard[0].clear();
    g_heard[1].clear();
    // Data byte 1 is the bus, byte 2 the kind, and bytes 3 to 6 the heard frame, highest byte
    // first: 1, 2, 3, 4 becomes 0x01020304.
    std::vector<u8> w = Wire(0x21, {0, u8(c.bus), u8(c.kind), 1, 2, 3, 4});
    // A heard frame is never taken as the answer of a waiting sender.
    EXPECT_EQ(port.i32YnFrameHandler(w.data(), static_cast<i32>(w.size())), 0);
    EXPECT_EQ(g_heard[0].size(), c.heard0);
    EXPECT_EQ(g_heard[1].size(), c.heard1);
    for (auto& h : g_heard[0]) EXPECT_EQ(h, std::make_pair(c.code, 0x01020304u));
    for (auto& h : g_heard[1]) EXPECT_EQ(h, std::make_pair(c.code, 0x01020304u));
  }
  // A corrupted monitor frame is not dispatched; without a callback nothing happens.
  g_heard[1].clear();
  // Bus 1 with kind 4 was dispatched in the table above, so the flipped checksum bit alone
  // explains the silence.
  std::vector<u8> bad = Wire(0x21, {0, 1, 4, 1, 2, 3, 4});
  bad.back() ^= 1;
  EXPECT_EQ(port.i32YnFrameHandler(bad.data(), static_cast<i32>(bad.size())), 2);
  EXPECT_TRUE(g_heard[1].empty());
  SetDALICmdHandler(1, nullptr);
  std::vector<u8> w = Wire(0x21, {0, 1, 4, 1, 2, 3, 4});
  port.i32YnFrameHandler(w.data(), static_cast<i32>(w.size()));
  EXPECT_TRUE(g_heard[1].empty());
  // The callbacks are set by a free function, not through port, so both are taken off before the
  // test ends.
  SetDALICmdHandler(0, nullptr);
}

TEST(YnFrame, OnlyTheAnswerWithTheRequestsSequenceByteEndsADALIWait) {
  LDALI port;
  auto frame = [](u8 cmd, u8 len, u8 first) {
    YnFRAME f{};
    f.u8Cmd = cmd;
    f.u8Len = len;
    f.au8Data[0] = first;
    return f;
  };
  const YnFRAME dali = frame(0x22, 11, 7);    // DALI request, sequence 7
  const YnFRAME version = frame(0x14, 1, 0);  // version query of the firmware check
  struct Case {
    const char* name;
    const YnFRAME& request;
    YnFRAME answer;
    i32 result;
    bool taken;
  };
  // A corrupted answer still ends the wait, so the sender learns of the error. The answer of
  // length 0 has a matching 7 in its buffer, so the length must be checked before the byte. The
  // late DALI answer matches the version query's first byte 0, so there the command must decide;
  // the version answer is taken although its first byte is 1.
  const Case cases[] = {
      {"its own answer", dali, frame(0x22, 11, 7), 0, true},
      {"its own answer, corrupted", dali, frame(0x22, 11, 7), 2, true},
      {"the answer of the request before", dali, frame(0x22, 11, 6), 0, false},
      {"an answer without sequence byte", dali, frame(0x22, 0, 7), 0, false},
      {"a frame heard on a bus", dali, frame(0x21, 7, 7), 0, false},
      {"a firmware frame", dali, frame(0x20, 3, 7), 0, false},
      {"the version answer", version, frame(0x20, 3, 1), 0, true},
      {"a late DALI answer during the version query", version, frame(0x22, 11, 0), 0, false},
      {"a frame heard on a bus during the version query", version, frame(0x21, 7, 0), 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(port.bIsAnswerFrame(c.request, c.answer, c.result), c.taken);
  }
}
