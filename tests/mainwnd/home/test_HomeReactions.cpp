// The bus-monitor reactions and the sequence status display on a real skin in
// the headless host: a small home window stands in for the main window's
// page refresh (it counts the refreshes and records the releases
// posted to it); the data model has its factory defaults and no bus.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "BusMonitorReactions.h"
#include "HeadlessHost.h"
#include "LHostTest.h"
#include "MSkinableWnd.h"
#include "MSystemMgr.h"
#include "MdimoraAppData.h"
#include "SavedScreens.h"
#include "SequenceStatus.h"
#include "UserPage.h"

namespace {

class HomeWnd : public MSkinableWnd, public MHomeScreenHost {
 public:
  MSkinableWnd* ptGetHomeWnd() override { return this; }
  u32 u32GetCurLayout() override { return layout; }
  void vRefreshLayout() override { refreshes++; }
  // As the main window does: the action runs from a message of a later pass.
  void vRunSceneKeyActionLater(int id) override { vPostMsg(MFWMSG_NOTIFY, 302, id); }
  i64 OnNotify(u16 code, i64 lParam) override {
    if (code == 302) released.push_back(static_cast<int>(lParam));
    return 0;
  }
  u32 layout = 0;
  int refreshes = 0;
  std::vector<int> released;
};

const u8* Text(const char* s) { return reinterpret_cast<const u8*>(s); }

class HomeTest : public testing::Test {
 protected:
  void SetUp() override {
    hosttest::Reset();
    data = std::make_unique<MdimoraAppData>();
    data->vSetFactoryDefaults();
    data->m_tSequencer.vSetTickHook(nullptr, nullptr);
    vSetAppData(data.get());
    wnd.Create(&host.App(), 124, 0, 0, 800, 480, Text(""), 3);
    wnd.SetSkin(&skin, false);
    host.Run(2);
    vInitUserPage();
  }
  void TearDown() override {
    wnd.SetSkin(nullptr, false);
    wnd.DestroyWindow();
    vSetAppData(nullptr);
  }
  bool Lit(int id) { return wnd.IsControlStyleSet(id, MSKC_LATCHED); }
  void AddKey(int id, int x, int y, int w, int h, const char* text) {
    skin.AddControl(id, 0x10000003 | MSKC_VISIBLE, x, y, w, h, Text(text), 0, 20);
  }
  // A frame heard on a bus, through the bus monitor and its mailbox, handed
  // to the reactions as the main window hands it over.
  void Hear(u32 bus, u32 frame, u16 kind = DALI_HEARD_16BIT) {
    MdimoraAppData::ui32DALICmdHandler(bus, kind, frame);
    tagDALIMONITORFRAME f;
    ASSERT_TRUE(data->m_tDALIMonitorMailbox.bTake(f)) << std::hex << frame;
    reactions.vDALICommandHandler(f);
  }
  int StatusLight(int bus, int kind, int addr) {
    int light = -1, dim = -1;
    data->bGetStatusFlags(bus, kind, addr, light, dim);
    return light;
  }

  HeadlessHost host;
  std::unique_ptr<MdimoraAppData> data;
  MSkin skin;
  HomeWnd wnd;
  MSequenceStatus status{wnd};
  MBusMonitorReactions reactions{wnd, status};
};

// A heard broadcast GO TO SCENE 3 lights the keys that recall scene 3, runs
// the action of a key whose scene field is 3 (its release is posted), leaves
// a key of another scene alone, and brings the page up to date once; the next frame
// unlights the key again.
TEST_F(HomeTest, HeardSceneRecallLightsTheMatchingKeysAndRunsOtherActions) {
  for (int k = 0; k < 4; k++) AddKey(5002 + k, 89, 63 + 82 * k, 704, 82, "S");
  data->m_atSceneKeyConfig[0] = {1, 3, 0, {}};
  data->m_atSceneKeyConfig[1] = {101, 3, 0, {}};
  data->m_atSceneKeyConfig[2] = {1, 4, 0, {}};
  data->m_atSceneKeyConfig[3] = {0, 3, 0, {}};
  for (int k = 4; k < 16; k++) data->m_atSceneKeyConfig[k] = {1, 9, 0, {}};
  Hear(0, 0xFF13);
  EXPECT_TRUE(Lit(5002));
  EXPECT_FALSE(Lit(5003));
  EXPECT_FALSE(Lit(5004));
  EXPECT_FALSE(Lit(5005));
  EXPECT_EQ(data->m_i32ActiveSceneCmd, 5002);
  EXPECT_EQ(wnd.refreshes, 1);
  EXPECT_TRUE(wnd.released.empty());  // posted, runs in a following pass
  host.Run(1);
  EXPECT_EQ(wnd.released, std::vector<int>{5003});

  // A broadcast RECALL MAX: the lit key goes dark, no key is lit.
  Hear(0, 0xFF05);
  EXPECT_FALSE(Lit(5002));
  EXPECT_EQ(data->m_i32ActiveSceneCmd, -1);
  EXPECT_EQ(StatusLight(255, ADDR_BROADCAST, 0), 1);
}

// A heard broadcast OFF stops and rewinds the active sequence and clears the
// lit key, except with OFF mode 2, which leaves both alone.
TEST_F(HomeTest, HeardOffStopsTheSequenceUnlessTheOffKeyDoesNothing) {
  AddKey(5002, 89, 63, 704, 82, "S");
  data->ptGetSequenceSlot(0)->bAddEntry(3600, 3, 16, EVENT_SCENE, 0, false);
  for (int mode : {2, 0}) {
    SCOPED_TRACE(mode);
    data->m_i32OffKeyMode = mode;
    data->m_i32ActiveSceneCmd = 5002;
    data->vStartSequence(APP_ACTIVE_SEQUENCE, -1);
    ASSERT_EQ(data->ptGetSequenceSlot(0)->m_u8State, SEQSTATE_RUNNING);
    Hear(1, 0xFF00);
    EXPECT_EQ(data->m_i32ActiveSceneCmd, mode == 2 ? 5002 : -1);
    EXPECT_EQ(data->ptGetSequenceSlot(0)->m_u8State, mode == 2 ? SEQSTATE_RUNNING : SEQSTATE_IDLE);
  }
}

// UP and ON AND STEP UP light key 5042, DOWN and STEP DOWN AND OFF key 5043,
// until the next status tick.
TEST_F(HomeTest, HeardUpAndDownLightTheDimmingKeysUntilTheStatusTick) {
  AddKey(5042, 705, 63, 88, 164, "");
  AddKey(5043, 705, 227, 88, 164, "");
  struct {
    u32 code;
    int key;
  } cases[] = {{DALI_UP, 5042},
               {DALI_ON_AND_STEP_UP, 5042},
               {DALI_DOWN, 5043},
               {DALI_STEP_DOWN_AND_OFF, 5043},
               {DALI_RECALL_MAX_LEVEL, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    Hear(0, 0xFF00 | c.code);
    EXPECT_EQ(Lit(5042), c.key == 5042);
    EXPECT_EQ(Lit(5043), c.key == 5043);
    reactions.vOnStatusTick();
    EXPECT_FALSE(Lit(5042));
    EXPECT_FALSE(Lit(5043));
    EXPECT_EQ(reactions.m_u8AllUpLit + reactions.m_u8AllDownLit, 0);
  }
}

// Status flags follow the heard group and short-address frames on the bus they
// were heard on; a special command (bit 7 set, not a group) changes nothing.
// The page is brought up to date only on a home page of a window not dimmed, and
// never for a 24-bit frame.
TEST_F(HomeTest, StatusFollowsTheFramesAndThePageIsRefreshedOnlyWhenShown) {
  Hear(1, 0x8705);  // group 3 RECALL MAX on B
  EXPECT_EQ(StatusLight(255, ADDR_GROUP, 3), 1);
  Hear(0, 0x0B05);  // short 5 RECALL MAX on A
  EXPECT_EQ(StatusLight(0, ADDR_SHORT, 5), 1);
  EXPECT_EQ(wnd.refreshes, 2);

  const int before = StatusLight(0, ADDR_SHORT, 32);
  // ENABLE DEVICE TYPE 8, not A32 ON AND STEP UP: the monitor records no
  // special command, and one handed over all the same changes nothing.
  MdimoraAppData::ui32DALICmdHandler(0, DALI_HEARD_16BIT, 0xC108);
  EXPECT_FALSE(data->m_tDALIMonitorMailbox.bPending());
  tagDALIMONITORFRAME special = {};
  special.u16Kind = DALI_HEARD_16BIT;
  special.u32Frame = 0xC108;
  special.i32Code = DALI_ON_AND_STEP_UP;
  ASSERT_TRUE(bDALIDecodeFrame(0xC108, &special.tFrame));
  reactions.vDALICommandHandler(special);
  EXPECT_EQ(StatusLight(0, ADDR_SHORT, 32), before);

  struct {
    u32 layout;
    u8 dimmed;
    u16 kind;
    u32 frame;
    int refreshes;
  } cases[] = {
      {0, 0, DALI_HEARD_16BIT, 0x8300, 1},  {63, 0, DALI_HEARD_16BIT, 0x8300, 1},
      {65, 0, DALI_HEARD_16BIT, 0x8300, 0}, {70, 0, DALI_HEARD_16BIT, 0x8300, 0},
      {0, 1, DALI_HEARD_16BIT, 0x8300, 0},  {0, 0, DALI_HEARD_24BIT, 0x06AB74, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout * 10 + c.dimmed);
    wnd.layout = c.layout;
    wnd.m_bDimmed = c.dimmed;
    wnd.refreshes = 0;
    data->vSetStatusFlagsGroup(1, 1, 255);
    Hear(0, c.frame, c.kind);
    EXPECT_EQ(wnd.refreshes, c.refreshes);
    if (c.kind == DALI_HEARD_24BIT) continue;
    EXPECT_EQ(StatusLight(255, ADDR_GROUP, 1), 0);  // changed even when not shown
  }
  wnd.m_bDimmed = 0;
}

// The 24-bit frames with 0x06 in bits 23-16 start (0x74) and stop (0x76) the
// active sequence whatever bits 15-8 hold; other frames do nothing.
TEST_F(HomeTest, TwentyFourBitFramesStartAndStopTheActiveSequence) {
  Sequence& s = *data->ptGetSequenceSlot(0);
  s.bAddEntry(3600, 3, 16, EVENT_SCENE, 0, false);
  struct {
    u32 frame;
    u8 state;
  } cases[] = {{0x06AB74, SEQSTATE_RUNNING}, {0x07AB76, SEQSTATE_RUNNING}, {0x06AB75, SEQSTATE_RUNNING},
               {0x060076, SEQSTATE_PAUSED},  {0x07AB74, SEQSTATE_PAUSED},  {0x06FF74, SEQSTATE_RUNNING}};
  for (const auto& c : cases) {
    Hear(0, c.frame, DALI_HEARD_24BIT);
    EXPECT_EQ(s.m_u8State, c.state) << std::hex << c.frame;
  }
}

// ---- the sequence status ------------------------------------------------------

// The scheduler page's status field gets the active sequence's text; the same
// text again is written without redraw; nothing while a message box is open.
// The start key shows play or pause.
TEST_F(HomeTest, SchedulerPageShowsTheActiveSequenceText) {
  wnd.layout = MSequenceStatus::LAYOUT_SCHEDULER;
  skin.AddControl(5198, 0x40003 | MSKC_VISIBLE, 89, 227, 624, 82, Text("old"), 0, 0);
  AddKey(5147, 89, 309, 352, 82, "");
  host.Run(1);
  HeadlessHost::DrewSomething();
  data->ptGetSequenceSlot(0)->bAddEntry(3600, 3, 16, EVENT_SCENE, 0, false);
  data->vStartSequence(APP_ACTIVE_SEQUENCE, -1);
  const std::string expected = reinterpret_cast<const char*>(data->m_tSequencer.GetSequenceText(-1, 255));
  ASSERT_FALSE(expected.empty());
  status.vSetSequenceText(true);
  u8* text = nullptr;
  wnd.GetControlText(5198, &text);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text)), expected);
  EXPECT_TRUE(HeadlessHost::DrewSomething());
  status.vSetSequenceText(true);
  EXPECT_FALSE(HeadlessHost::DrewSomething());  // unchanged: no redraw

  status.vUpdateSchedulerButtons(false);
  EXPECT_EQ(skin.ptFindControl(5147)->m_i32ImageId, MSequenceStatus::IMG_PAUSE);
  status.vUpdateSchedulerButtons(true);
  EXPECT_EQ(skin.ptFindControl(5147)->m_i32ImageId, MSequenceStatus::IMG_PLAY);

  MWnd box;
  box.Create(&host.App(), 300, 100, 100, 200, 100, Text(""), 3);
  theSystem.SetSysModal(&box);
  wnd.SetControlText(5198, Text("kept"), false);
  data->vStopSequence(APP_ACTIVE_SEQUENCE);
  status.vSetSequenceText(true);
  wnd.GetControlText(5198, &text);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text)), "kept");
  theSystem.ReleaseSysModal(&box);
  box.DestroyWindow();
}

TEST_F(HomeTest, StatusTextIsCleanedForOneLine) {
  char out[64];
  MSequenceStatus::vCleanText(Text("SQ1 (2)\r\n-x"), out, sizeof out);
  EXPECT_STREQ(out, "SQ1 2  ,x");
  MSequenceStatus::vCleanText(Text("abcdef"), out, 4);
  EXPECT_STREQ(out, "abc");
}

structKey& UserKey(int i, u32 id, const char* name, u16 x, u16 y, u16 w, u16 h, u8 type, u16 number,
                   u8 flags) {
  structKey& k = asUserKeys[i];
  vResetUserKey(k);
  k.id = id;
  std::snprintf(k.name, sizeof k.name, "%s", name);
  k.rect[0] = x, k.rect[1] = y, k.rect[2] = static_cast<u16>(x + w), k.rect[3] = static_cast<u16>(y + h);
  k.func_type = type;
  k.number = number;
  k.flags = flags;
  return k;
}

std::string CtrlText(MSkin& skin, int id) {
  MSkinableCtrl* c = skin.ptFindControl(id);
  return c ? reinterpret_cast<const char*>(c->m_au8Text) : "<none>";
}

// A user key of sequence SQ4 that shows the run state gets two fields over it
// while SQ4 runs (low key: name beside the status; tall key: status in the
// bottom row) and loses them when SQ4 is rewound, its name shown again.
TEST_F(HomeTest, UserKeysOfASequenceShowItsStateInTwoFields) {
  wnd.layout = 40;
  UserKey(0, 10001, "Flur", 100, 50, 300, 40, 3, 3, 2);
  UserKey(1, 10002, "Halle", 100, 200, 200, 80, 3, 3, 2);
  UserKey(2, 10003, "Nichts", 100, 300, 200, 40, 3, 7, 2);  // SQ8 does not run
  for (int i = 0; i < 3; i++) {
    const structKey& k = asUserKeys[i];
    AddKey(static_cast<int>(k.id), k.rect[0], k.rect[1], k.rect[2] - k.rect[0], k.rect[3] - k.rect[1],
           k.name);
  }
  data->ptGetSequenceSlot(3)->bAddEntry(3600, 3, 16, EVENT_SCENE, 0, false);
  data->vStartSequence(3, -1);
  status.vSetSequenceTextUserKeys(true);

  MSkinableCtrl* name = skin.ptFindControl(10033);
  MSkinableCtrl* text = skin.ptFindControl(10065);
  ASSERT_TRUE(name && text);
  EXPECT_EQ(name->m_rcRect.left, 100);
  EXPECT_EQ(name->m_rcRect.right - name->m_rcRect.left, 101);  // (4 + 2) * 16 + 5
  EXPECT_EQ(text->m_rcRect.left, 201);
  EXPECT_EQ(text->m_rcRect.right - text->m_rcRect.left, 199);
  EXPECT_EQ(CtrlText(skin, 10033), "Flur");
  const std::string shown = CtrlText(skin, 10065);
  EXPECT_FALSE(shown.empty());
  EXPECT_LE(shown.size(), 19u);  // (300 - 101) / 10 characters
  EXPECT_EQ(shown.find_first_of("\r\n()-"), std::string::npos);
  EXPECT_EQ(text->m_i32Font, MSequenceStatus::USER_STATUS_FONT);
  EXPECT_EQ(text->m_au8Colors[MSKC_COL_TEXT], MSequenceStatus::USER_STATUS_COLOUR);
  EXPECT_EQ(CtrlText(skin, 10001), "");

  MSkinableCtrl* tallName = skin.ptFindControl(10034);
  MSkinableCtrl* tallText = skin.ptFindControl(10066);
  ASSERT_TRUE(tallName && tallText);
  EXPECT_EQ(tallName->m_rcRect.bottom - tallName->m_rcRect.top, 52);
  EXPECT_EQ(tallName->m_rcRect.right - tallName->m_rcRect.left, 200);
  EXPECT_EQ(tallText->m_rcRect.top, 252);
  EXPECT_EQ(tallText->m_rcRect.bottom - tallText->m_rcRect.top, 28);
  EXPECT_EQ(CtrlText(skin, 10035), "<none>");  // the idle sequence shows nothing
  wnd.RedrawWindow();
  host.Run(2);
  SaveScreen();

  // Unforced calls update on every fifth call only (the forced one above
  // counted as the first).
  data->vStopSequence(3);
  data->vResetSequence(3);
  for (int i = 0; i < 3; i++) status.vSetSequenceTextUserKeys(false);
  EXPECT_NE(skin.ptFindControl(10033), nullptr);
  status.vSetSequenceTextUserKeys(false);
  EXPECT_EQ(skin.ptFindControl(10033), nullptr);
  EXPECT_EQ(skin.ptFindControl(10065), nullptr);
  EXPECT_EQ(CtrlText(skin, 10001), "Flur");
  EXPECT_EQ(CtrlText(skin, 10002), "Halle");
}

// A key narrower than its name field keeps its fields inside the key; a skin
// without room for both fields leaves the key as it is.
TEST_F(HomeTest, UserKeyFieldsStayInsideTheKeyAndTheSkin) {
  wnd.layout = 33;
  UserKey(0, 10001, "Ein sehr langer Name der Taste", 0, 0, 120, 40, 3, 0, 2);
  AddKey(10001, 0, 0, 120, 40, "Ein sehr langer Name der Taste");
  data->ptGetSequenceSlot(0)->bAddEntry(3600, 3, 16, EVENT_SCENE, 0, false);
  data->vStartSequence(0, -1);
  status.vSetSequenceTextUserKeys(true);
  MSkinableCtrl* name = skin.ptFindControl(10033);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->m_rcRect.right - name->m_rcRect.left, 120);
  EXPECT_EQ(CtrlText(skin, 10065), "");
  data->vStopSequence(0);
  data->vResetSequence(0);
  status.vSetSequenceTextUserKeys(true);
  ASSERT_EQ(skin.ptFindControl(10033), nullptr);

  // Fields shown and removed again many times leave the skin's slots free.
  for (int i = 0; i < 30; i++) {
    data->vStartSequence(0, -1);
    status.vSetSequenceTextUserKeys(true);
    ASSERT_NE(skin.ptFindControl(10033), nullptr) << i;
    data->vStopSequence(0);
    data->vResetSequence(0);
    status.vSetSequenceTextUserKeys(true);
  }
  auto used = [&] {
    int n = 0;
    for (const MSkinableCtrl& c : skin.m_aControls) n += c.bIsUsed() ? 1 : 0;
    return n;
  };
  for (int id = 20000; used() < MSKIN_CONTROLS - 1; id++) AddKey(id, 700, 400, 10, 10, "");
  data->vStartSequence(0, -1);
  status.vSetSequenceTextUserKeys(true);
  EXPECT_EQ(skin.ptFindControl(10033), nullptr);
  EXPECT_EQ(CtrlText(skin, 10001), "Ein sehr langer Name der Taste");
}

}  // namespace
