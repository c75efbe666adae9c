// ConfigData.bin and TestBook.bin written by the stored-files writer of the
// build machine's own build load here whole, and a save here writes the same
// bytes again: the stored files of a desktop and of the panel's board are one
// format, whatever the width of long, the signedness of char or the
// alignment of the machine that reads them.
#include <sys/wait.h>

#include <cstring>
#include <string>

#include "AppDataFixture.h"
#include "MConfigData.h"
#include "StoredFilesContent.h"

namespace {

class StoredFilesAcrossBuilds : public AppDataTest {
 protected:
  void SetUp() override {
    AppDataTest::SetUp();
    const int pid = HostSpawnChild({VANTOR_STORED_FILES_WRITER, home.Path()}, {"ASAN_OPTIONS=detect_leaks=0"},
                                   -1, -1, -1, nullptr);
    ASSERT_GT(pid, 0);
    int status = -1;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the writer failed: " << status;
  }
};

TEST_F(StoredFilesAcrossBuilds, ConfigDataLoadsWholeAndIsSavedByteForByte) {
  const std::string written = home.Read("ConfigData.bin");
  ASSERT_EQ(written.size(), 65536u);
  auto loaded = std::make_unique<MdimoraAppData>();
  loaded->vSetFactoryDefaults();
  vSetAppData(loaded.get());
  ASSERT_EQ(MConfigData::tLoad(*loaded), MConfigData::LOADED);
  EXPECT_STREQ(loaded->m_au8FriendlyName, storedfiles::kFriendlyName);
  EXPECT_STREQ(loaded->m_au8GroupName[15], storedfiles::kGroupName);
  EXPECT_EQ(loaded->m_i32ReservedA, storedfiles::kReserved);
  EXPECT_EQ(loaded->m_atSceneKeyConfig[2].ai32Param[5], -99);
  EXPECT_EQ(loaded->m_atScene[3].au32XY[16], 0x8102F304u);
  const EVENT* ev = loaded->m_atUserSequence[7].tFindEntryAtIndex(0);
  ASSERT_NE(ev, nullptr);
  EXPECT_EQ(ev->m_i32Time, storedfiles::kEventTime);
  EXPECT_EQ(ev->m_u32Color, storedfiles::kEventColor);
  DALIBallast* gear = loaded->m_tDALIBusB.ptGetDeviceAt(63, 3, 1);
  ASSERT_NE(gear, nullptr);
  EXPECT_STREQ(gear->m_szText1, "Notausgang \xC3\x96st");

  ASSERT_TRUE(loaded->bSaveAll());
  const std::string again = home.Read("ConfigData.bin");
  ASSERT_EQ(again.size(), written.size());
  for (size_t i = 0; i < written.size(); i++) ASSERT_EQ(again[i], written[i]) << "first difference at " << i;
  vSetAppData(data.get());
}

TEST_F(StoredFilesAcrossBuilds, TestBookLoadsWholeWithEveryResultInPlace) {
  const std::string written = home.Read("TestBook.bin");
  ASSERT_EQ(written.size(), static_cast<size_t>(MTestBook::kImageSize));
  MTestBook_Varnix book;
  book.Init();
  EXPECT_EQ(std::memcmp(book.m_pu8Start, written.data(), written.size()), 0);
  EXPECT_FALSE(home.Exists("TestBook.bin.damaged"));

  int n = 0;
  u8* p = book.tGotoLastEntry(&n, TESTBOOK_TESTENTRY);
  ASSERT_EQ(n, 3);
  ASSERT_NE(p, nullptr);
  // Newest first, back to the oldest.
  for (int i = 2; i >= 0; --i) {
    const storedfiles::Result& want = storedfiles::kResults[i];
    SCOPED_TRACE(i);
    ASSERT_NE(p, nullptr);
    TestEntry e;
    std::memcpy(&e, p, sizeof e);
    EXPECT_EQ(e.u8Device, want.u8Device);
    EXPECT_EQ(e.u8Kind, want.u8Kind);
    EXPECT_EQ(e.u32Result, want.u32Result);
    EXPECT_EQ(e.u16GroupMask, 0x8001);
    EXPECT_EQ(e.tStamp.u16Year, 2041);
    EXPECT_EQ(e.tTestStart.u8Second, 9);
    p = book.tGotoPrevEntry(TESTBOOK_TESTENTRY);
  }
  u8 text[64] = {};
  ASSERT_TRUE(book.bGetEntryDateString(book.tGotoEntry(0, TESTBOOK_TESTENTRY), 0, text, 8 | 32 | 64 | 4 | 2,
                                       sizeof text));
  EXPECT_STREQ(reinterpret_cast<const char*>(text), "07.03.2041 21:15");
}

}  // namespace
