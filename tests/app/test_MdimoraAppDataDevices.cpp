// The devices of both buses as one list: the cursor walks, device numbers and
// address texts, the naming walk with a scripted keyboard, and the friendly
// name that also names the host.
#include <cstring>
#include <string>
#include <vector>

#include "AppDataFixture.h"

namespace {

// The keyboard of the naming walk: records what it was offered, answers from a script.
struct Offer {
  std::string text;
  int mode;
};
std::vector<Offer> g_offers;
std::vector<std::string> g_answers;  // "" = cancel

bool Keyboard(char* text, u32 size, int limit, int mode) {
  EXPECT_EQ(limit, 25);
  g_offers.push_back({text, mode});
  if (g_answers.empty() || g_answers.front().empty()) return false;
  std::snprintf(text, size, "%s", g_answers.front().c_str());
  g_answers.erase(g_answers.begin());
  return true;
}

class Devices : public AppDataTest {
 protected:
  void SetUp() override {
    AppDataTest::SetUp();
    a5 = Gear(0, 5, 1);
    a20 = Gear(0, 20, 1);
    b3 = Gear(1, 3, 1);
    g_offers.clear();
    g_answers.clear();
    vSetDeviceNameKeyboard(Keyboard);
  }
  void TearDown() override {
    vSetDeviceNameKeyboard(nullptr);
    AppDataTest::TearDown();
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
    const u8* s = c.bus < 0 ? data->pu8GetDeviceAddressString(c.addr)
                            : data->pu8GetDeviceAddressString(c.addr, data->ptGetDALIBus(static_cast<u8>(c.bus)));
    EXPECT_STREQ(reinterpret_cast<const char*>(s), c.want);
  }
  const u8 colours[][2] = {{0, 0xE0}, {1, 0x9E}, {2, 0xE0}, {3, 0x03}, {4, 0xE0}};
  for (const auto& c : colours) EXPECT_EQ(MdimoraAppData::tGetColor(c[0]), c[1]);
}

TEST_F(Devices, NamingWalkOffersTheFirstThenTheUnnamed) {
  std::strcpy(a5->m_szText1, "Desk");
  DALIDEVPOS pos;
  data->ptGetFirstDevice(&pos, kFlags, 255);
  g_answers = {"Desk lamp", "A21: Shelf", ""};
  data->vEditDeviceNamesStartingAtCurrentPos(&pos, 255);
  ASSERT_EQ(g_offers.size(), 3u);
  EXPECT_EQ(g_offers[0].text, "Desk");
  EXPECT_EQ(g_offers[0].mode, 2);
  EXPECT_EQ(g_offers[1].text, "A20: ?");
  EXPECT_EQ(g_offers[1].mode, 0x1002);
  EXPECT_EQ(g_offers[2].text, "B3: ?");
  EXPECT_STREQ(a5->m_szText1, "Desk lamp");
  EXPECT_STREQ(a20->m_szText1, "A21: Shelf");
  EXPECT_STREQ(b3->m_szText1, "?");

  // A long name is cut to the field; no device under the cursor: nothing offered.
  g_offers.clear();
  g_answers = {std::string(400, 'n')};
  data->ptGetFirstDevice(&pos, kFlags, 255);
  data->vEditDeviceNamesStartingAtCurrentPos(&pos, 255);
  EXPECT_EQ(std::strlen(a5->m_szText1), 254u);
  DALIDEVPOS none;
  g_offers.clear();
  data->vEditDeviceNamesStartingAtCurrentPos(&none, 255);
  EXPECT_TRUE(g_offers.empty());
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
      {"Küche", "K-che"},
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
