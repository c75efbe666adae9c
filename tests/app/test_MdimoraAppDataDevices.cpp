// The devices of both buses as one list: the cursor walks, device numbers and
// address texts, the naming walk on the framework's on-screen keyboard, and
// the friendly name that also names the host.
#include <cstring>
#include <string>
#include <vector>

#include "AppDataFixture.h"
#include "HeadlessHost.h"
#include "LHostInput.h"
#include "LHostTest.h"
#include "MKeybWnd.h"
#include "MSystemMgr.h"

namespace {

class Devices : public AppDataTest {
 protected:
  void SetUp() override {
    AppDataTest::SetUp();
    a5 = Gear(0, 5, 1);
    a20 = Gear(0, 20, 1);
    b3 = Gear(1, 3, 1);
  }
  DALIBallast *a5, *a20, *b3;
  const int kFlags = MARMDALIBus::DEV_INDEX1;
};

TEST_F(Devices, CursorWalksBothBusesAsOneList) {
  DALIDEVPOS pos;
  EXPECT_EQ(data->ptGetFirstDevice(&pos, kFlags, 255), a5);
  EXPECT_EQ(data->ptGetNextDevice(&pos, kFlags, 255), a20);
  EXPECT_EQ(data->ptGetNextDevice(&pos, kFlags, 255), b3);
  EXPECT_EQ(data->i32GetCurrentDeviceAddress(&pos), 67);
  DALIDEVPOS end = pos;
  EXPECT_EQ(data->ptGetNextDevice(&end, kFlags, 255), nullptr);
  EXPECT_EQ(data->i32GetCurrentDeviceAddress(&end), 0);
  EXPECT_EQ(data->ptGetNextDevice(&pos, kFlags | MARMDALIBus::DEV_WRAP, 255), a5);

  DALIDEVPOS back;
  data->ptGetFirstDevice(&back, kFlags, 255);
  EXPECT_EQ(data->ptGetPreviousDevice(&back, kFlags, 255), b3);
  EXPECT_EQ(data->ptGetPreviousDevice(&back, kFlags, 255), a20);
  EXPECT_EQ(data->ptGetPreviousDevice(&back, kFlags, 255), a5);

  EXPECT_EQ(data->ptGetDeviceAt(&pos, 67, 255), b3);
  EXPECT_EQ(pos.ptBus, &data->m_tDALIBusB);
  EXPECT_EQ(data->ptGetDeviceAt(&pos, 4, 255), nullptr);
  for (int bad : {-1, 128, 100000}) EXPECT_EQ(data->ptGetDeviceAt(nullptr, bad, 255), nullptr) << bad;
  Gear(1, 5, 1);
  EXPECT_EQ(data->i32GetCurrentDeviceAddress((data->ptGetDeviceAt(&pos, 69, 255), &pos)), 69);

  data->m_tDALIBusA.bDeleteAllDevicesFromList();
  data->m_tDALIBusB.bDeleteAllDevicesFromList();
  DALIDEVPOS empty;
  EXPECT_EQ(data->ptGetFirstDevice(&empty, kFlags, 255), nullptr);
  EXPECT_EQ(empty.ptBus, &data->m_tDALIBusB);
  EXPECT_EQ(data->ptGetFirstDevice(nullptr, kFlags, 255), nullptr);
}

TEST_F(Devices, AddressTextsAndColours) {
  const struct {
    u32 numbering;
    u32 addr;
    int bus;  // -1: the number alone
    const char* want;
  } cases[] = {{1, 69, -1, "B6"}, {0, 69, -1, "B5"}, {1, 5, 0, "A6"},
               {0, 5, 0, "A5"},   {0, 0, -1, "A0"},  {1, 63, 1, "B64"}};
  for (const auto& c : cases) {
    data->m_u32NumberingFromOne = c.numbering;
    const u8* s = c.bus < 0
                      ? data->pu8GetDeviceAddressString(c.addr)
                      : data->pu8GetDeviceAddressString(c.addr, data->ptGetDALIBus(static_cast<u8>(c.bus)));
    EXPECT_STREQ(reinterpret_cast<const char*>(s), c.want);
  }
  const u8 colours[][2] = {{0, 0xE0}, {1, 0x9E}, {2, 0xE0}, {3, 0x03}, {4, 0xE0}};
  for (const auto& c : colours) EXPECT_EQ(MdimoraAppData::tGetColor(c[0]), c[1]);
}

// The naming walk on the real keyboard, driven by pen taps on its key cells
// and USB keys through the headless host's message path.
MKeybWnd& Kb() { return theSystem.GetKeybWnd(); }
bool KbShown() { return theSystem.GetSysModalWnd() == &Kb(); }
// Centre of a key cell of the docked 800 x 341 keyboard (52 px keys from 2, 208).
tagMPOINT Cell(int col, int row) { return tagMPOINT{2 + 53 * col + 26, 208 + 53 * row + 26}; }

// What the keyboard was opened with: its text and whether all of it was
// selected (typing replaces it).
struct Offer {
  std::string text;
  bool selectAll;
  bool operator==(const Offer& o) const { return text == o.text && selectAll == o.selectAll; }
};

class NamingWalk : public Devices {
 protected:
  void SetUp() override {
    Devices::SetUp();
    hosttest::SetTickMs(100000);  // the fixture's reset cleared the host's clock (0 reads as idle)
  }
  // One turn of the walk: the keyboard's offer recorded, the cells tapped,
  // then Enter or Escape from the USB keyboard.
  void Turn(const std::vector<std::pair<int, int>>& cells, bool enter) {
    host.When(KbShown).Call([this] {
      offers.push_back({Kb().m_acText, Kb().m_i32SelStart == 1 && Kb().m_i32SelEnd == Kb().m_i32TextLen});
    });
    for (const auto& c : cells) {
      const tagMPOINT p = Cell(c.first, c.second);
      host.Tap(p.x, p.y);
    }
    host.Key(enter ? MKEY_RETURN : MKEY_ESCAPE);
  }
  void Walk(DALIDEVPOS& pos) {
    theSystem.SetLanguage(1, false);  // the US layout
    data->vEditDeviceNamesStartingAtCurrentPos(&pos, 255);
    EXPECT_FALSE(host.PassLimitHit());
    EXPECT_TRUE(host.ScriptDone());
    EXPECT_FALSE(KbShown());
  }
  HeadlessHost host;
  std::vector<Offer> offers;
};

TEST_F(NamingWalk, TheCursorsDeviceFirstThenEveryUnnamedDeviceOfBothBuses) {
  std::strcpy(a5->m_szText1, "Desk");
  data->m_u32NumberingFromOne = 1;
  DALIDEVPOS pos;
  data->ptGetFirstDevice(&pos, kFlags, 255);
  Turn({{4, 4}, {1, 0}}, true);                    // "Desk" + " 1"
  Turn({{3, 1}, {2, 2}, {10, 2}, {10, 2}}, true);  // "wall" replaces "A21: ?"
  Turn({}, true);                                  // B4 taken as offered
  Walk(pos);
  const std::vector<Offer> want = {{"Desk", false}, {"A21: ?", true}, {"B4: ?", true}};
  EXPECT_EQ(offers, want);
  EXPECT_STREQ(a5->m_szText1, "Desk 1");
  EXPECT_STREQ(a20->m_szText1, "wall");
  EXPECT_STREQ(b3->m_szText1, "B4: ?");  // the whole text, the address kept
  EXPECT_EQ(pos.ptDevice, nullptr);      // past the last device of bus B

  // Walking again from bus B: its device is offered by its name, and no
  // device is left unnamed.
  offers.clear();
  data->ptGetDeviceAt(&pos, 67, 255);
  Turn({}, true);
  Walk(pos);
  EXPECT_EQ(offers, (std::vector<Offer>{{"B4: ?", false}}));
}

// The platform's application object (CSimuApp) is linked for its key road;
// the headless host runs the framework, so nothing asks for this entry.
}  // namespace
MApplication* MfwAppEntry() { return nullptr; }
namespace {

// A USB keyboard's cursor keys, as the GTK host hands them on (key values
// with their keypad forms), end the offered selection and move the cursor,
// so the offered address is kept and the name typed after it.
TEST_F(NamingWalk, AUsbKeyboardsCursorKeysKeepTheOfferedTextToTypeAfterIt) {
  const u32 kBack = 0xFF08, kHome = 0xFF50, kLeft = 0xFF51, kUp = 0xFF52, kRight = 0xFF53, kDown = 0xFF54,
            kEnd = 0xFF57, kKpLeft = 0xFF96, kKpRight = 0xFF98, kKpEnd = 0xFF9C;
  const struct {
    std::string offer;
    std::vector<u32> keys;
  } turns[] = {
      {"A5: ?", {kEnd, kBack, 'H', 'a', 'l', 'l'}},  // "?" replaced after the address
      {"A20: ?", {kKpEnd, kBack, 'x'}},
      {"B3: ?", {kUp, kKpRight, kRight, 'x', kDown, kKpLeft, kBack}},  // typed inside, a blank taken out
  };
  for (const auto& t : turns) {
    // The keys go out once the keyboard offers this device's text.
    host.When([&t] { return KbShown() && Kb().m_acText == t.offer; });
    for (u32 k : t.keys) host.Call([k] { vHostKey(k, 0); });
    host.Call([] { vHostKey(0xFF0D, 0); });
  }
  DALIDEVPOS pos;
  data->ptGetFirstDevice(&pos, kFlags, 255);
  Walk(pos);
  EXPECT_STREQ(a5->m_szText1, "A5: Hall");
  EXPECT_STREQ(a20->m_szText1, "A20: x");
  EXPECT_STREQ(b3->m_szText1, "B3x:?");

  // Home and Left from the keyboard's own key values, on a text of its own.
  char text[25] = "ab";
  host.When(KbShown);
  for (u32 k : std::vector<u32>{kHome, 'x', kEnd, kLeft, 'y'}) host.Call([k] { vHostKey(k, 0); });
  host.Call([] { vHostKey(0xFF0D, 0); });
  EXPECT_TRUE(theSystem.ShowKeyboard(nullptr, 0x1002, text, sizeof text));
  EXPECT_STREQ(text, "xayb");
}

TEST_F(NamingWalk, EscapeEndsTheWalkAndKeepsTheName) {
  DALIDEVPOS pos;
  data->ptGetFirstDevice(&pos, kFlags, 255);
  Turn({{3, 1}}, true);   // "w" replaces "A5: ?"
  Turn({{3, 1}}, false);  // A20: typed, then Escape
  Walk(pos);
  EXPECT_EQ(offers, (std::vector<Offer>{{"A5: ?", true}, {"A20: ?", true}}));
  EXPECT_STREQ(a5->m_szText1, "w");
  EXPECT_STREQ(a20->m_szText1, "?");
  EXPECT_STREQ(b3->m_szText1, "?");
  EXPECT_EQ(pos.ptDevice, b3);  // advanced once more after the Escape

  // No device under the cursor: the keyboard never opens.
  DALIDEVPOS none;
  offers.clear();
  data->vEditDeviceNamesStartingAtCurrentPos(&none, 255);
  EXPECT_TRUE(offers.empty());
  EXPECT_FALSE(KbShown());
}

TEST_F(Devices, FriendlyNameAndHostName) {
  const struct {
    const char* name;
    const char* host;  // "" = the host keeps its name
  } cases[] = {
      {"Lobby panel", "Lobby-panel"},
      {"  -Hall_2- ", "Hall-2"},
      {"x; reboot", "x-reboot"},
      {"---", ""},
      {"Küche", "Kueche"},
      {"Büro Süd 1", "Buero-Sued-1"},
      {"B\xfc"
       "ro S\xfc"
       "d 1",
       "Buero-Sued-1"},  // as the panel's keyboard types it
      {"Straße ÀÉÎÕÜ × ÷ æ", "Strasse-AEIOUe-ae"},
  };
  home.File("host/etc/hostname");  // the host's /etc folder
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    hosttest::ClearJournal();
    std::remove(HostPath("/etc/hostname").c_str());
    data->vSetFriendlyName(reinterpret_cast<u8*>(const_cast<char*>(c.name)));
    EXPECT_STREQ(reinterpret_cast<const char*>(data->pu8GetFriendlyName()), c.name);
    EXPECT_EQ(home.Read("host/etc/hostname"), c.host);
    EXPECT_EQ(hosttest::JournalLines().empty(), c.host[0] == 0);
  }
  const std::string longName(400, 'a');
  data->vSetFriendlyName(reinterpret_cast<u8*>(const_cast<char*>(longName.c_str())));
  EXPECT_EQ(std::strlen(data->m_au8FriendlyName), 247u);
  EXPECT_EQ(home.Read("host/etc/hostname"), std::string(63, 'a'));
  data->vSetFriendlyName(nullptr);
  EXPECT_EQ(std::strlen(data->m_au8FriendlyName), 247u);

  data->vSetBtPIN(reinterpret_cast<u8*>(const_cast<char*>("0123456789ABCDEFGH")));
  EXPECT_STREQ(reinterpret_cast<const char*>(data->pu8GetBtPIN()), "0123456789ABCDEF");
}

}  // namespace
