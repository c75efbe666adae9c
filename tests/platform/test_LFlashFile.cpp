// The numbered data areas on their files: loading bounded by the images,
// whole-block write-back, safe replacement (the old file survives a failed
// write), refused writes that would not fit, and damaged files kept aside.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "LDevice.h"
#include "LFlashFile.h"
#include "LHost.h"
#include "LHostTest.h"
#include "LPath.h"
#include "TempDir.h"

namespace {

class FlashFile : public ::testing::Test {
 protected:
  void SetUp() override {
    hosttest::Reset();
    vSetHomePath(dir.Path());
    HWSystemInit();
  }
  void TearDown() override { vSetHomePath(""); }
  TempDir dir;
};

std::string Fill(size_t n, char c) { return std::string(n, c); }

}  // namespace

TEST_F(FlashFile, OnceARebootIsUnderWayTheDataFilesAreNotWritten) {
  // A restore has just put its files in place and asked for the reboot; a
  // save that still comes (a page closing on the way out) must not replace them.
  dir.Write("ConfigData.bin", "restored configuration");
  ASSERT_EQ(FlashFile_WriteForRestart(1, reinterpret_cast<const u8*>("restored test book"), 18), 1);
  SysReboot();
  testing::internal::CaptureStderr();
  const u8 data[16] = {1, 2, 3};
  EXPECT_EQ(FlashFile_BlockWrite(2, 0, data, sizeof data, true), 0);
  EXPECT_EQ(FlashFile_BlockWrite(1, 0, data, sizeof data, true), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("reboot under way, not written"), std::string::npos);
  EXPECT_EQ(dir.Read("ConfigData.bin"), "restored configuration");
  EXPECT_EQ(dir.Read("TestBook.bin"), "restored test book");

  // After the restart (a fresh host here) they are written again.
  hosttest::Reset();
  EXPECT_EQ(FlashFile_BlockWrite(2, 0, data, sizeof data, true), 1);
  EXPECT_EQ(dir.Read("ConfigData.bin").size(), 65536u);

  // A hold that is not the test book's own (a new mode, a restored
  // configuration) keeps the configuration and writes the book on: a test
  // result that ends before the restart is kept. A deleted book is not
  // written back.
  for (bool deleted : {false, true}) {
    SCOPED_TRACE(deleted ? "book deleted" : "book kept");
    hosttest::Reset();
    if (deleted) {
      ASSERT_EQ(DeleteTestBookFile(), 1);
    }
    FlashFile_HoldForRestart();
    SysReboot();
    EXPECT_EQ(FlashFile_BlockWrite(2, 0, data, sizeof data, true), 0);
    EXPECT_EQ(FlashFile_BlockWrite(1, 0, data, sizeof data, true), deleted ? 0 : 1);
    EXPECT_EQ(dir.Exists("TestBook.bin"), !deleted);
  }
}

TEST_F(FlashFile, TheConfigurationBlockIsWrittenWholeAndOwnerOnly) {
  u8* buf = FlashFile_Open(2, 0, nullptr);
  ASSERT_EQ(buf, DataStoreBuffer);
  for (u32 i = 0; i < 10000; ++i) buf[i] = (u8)(i * 7);
  ASSERT_EQ(FlashFile_BlockWrite(2, 0, buf, 10000, true), 1);
  EXPECT_EQ(FlashFile_Close(2), 1);
  EXPECT_EQ(hosttest::JournalLines().back(), "sync");

  const std::string file = dir.Read("ConfigData.bin");
  ASSERT_EQ(file.size(), 65536u);
  for (u32 i = 0; i < 10000; ++i) ASSERT_EQ((u8)file[i], (u8)(i * 7)) << i;
  EXPECT_EQ(file.substr(10000), Fill(65536 - 10000, '\xFF'));
  struct stat st;
  ASSERT_EQ(::stat(dir.File("ConfigData.bin").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_FALSE(dir.Exists("ConfigData.bin.new"));

  // Read back: the block as stored; a missing file reads as zeros.
  std::memset(DataStoreBuffer, 0x33, sizeof DataStoreBuffer);
  u8* loaded = FlashFile_Open(2, 1, nullptr);
  EXPECT_EQ(std::string((const char*)loaded, 65536), file);
  ::unlink(dir.File("ConfigData.bin").c_str());
  loaded = FlashFile_Open(2, 2, nullptr);
  EXPECT_EQ(std::string((const char*)loaded, 65536), Fill(65536, '\0'));
  EXPECT_EQ(FlashFile_GetLoadedFileSize(2), -1);
}

TEST_F(FlashFile, AWriteThatFailsOrWouldNotFitKeepsTheOldFile) {
  u8 data[16];
  std::memset(data, 0x42, sizeof data);
  ASSERT_EQ(FlashFile_BlockWrite(2, 0, data, sizeof data, true), 1);
  ASSERT_EQ(FlashFile_BlockWrite(1, 0, data, sizeof data, true), 1);
  const std::string config = dir.Read("ConfigData.bin");
  const std::string book = dir.Read("TestBook.bin");

  struct Case {
    const char* what;
    int area;
    u32 offset, len;
  };
  const Case refused[] = {
      {"archive longer than the block", 2, 0, 65537},
      {"archive past the block's end", 2, 65530, 16},
      {"offset past the block", 2, 70000, 1},
      {"test book past its file", 1, 0xA0000 - 8, 16},
      {"test book offset past its file", 1, 0xA0000, 0},
      {"an area that is never written", 4, 0, 16},
      {"no such area", 9, 0, 16},
  };
  static u8 big[70000];
  for (const Case& c : refused) {
    EXPECT_EQ(FlashFile_BlockWrite(c.area, c.offset, big, c.len, true), 0) << c.what;
    EXPECT_EQ(dir.Read("ConfigData.bin"), config) << c.what;
    EXPECT_EQ(dir.Read("TestBook.bin"), book) << c.what;
  }

  // The new file cannot be created: reported, and the old file is untouched
  // (the test book's image keeps the write for later).
  ::mkdir(dir.File("ConfigData.bin.new").c_str(), 0755);
  ::mkdir(dir.File("TestBook.bin.new").c_str(), 0755);
  std::memset(data, 0x99, sizeof data);
  EXPECT_EQ(FlashFile_BlockWrite(2, 0, data, sizeof data, true), 0);
  EXPECT_EQ(FlashFile_BlockWrite(1, 0, data, sizeof data, true), FLASH_WRITE_KEPT);
  EXPECT_EQ(dir.Read("ConfigData.bin"), config);
  EXPECT_EQ(dir.Read("TestBook.bin"), book);

  // The home itself is gone.
  vSetHomePath(dir.Path() + "missing/");
  HWSystemInit();
  EXPECT_EQ(FlashFile_BlockWrite(2, 0, data, sizeof data, true), 0);
}

TEST_F(FlashFile, ATestBookWriteErasesItsBlockAndStoresTheFirst655360Bytes) {
  u8* image = FlashFile_Open(1, 1, nullptr);
  ASSERT_EQ(image, TestBookBuffer + 65536);  // the image lies one block into the aligned buffer
  EXPECT_EQ(std::string((const char*)TestBookBuffer, sizeof TestBookBuffer),
            Fill(sizeof TestBookBuffer, '\0'));
  std::memset(image, 0x11, 0xA0000);
  u8 rec[16];
  std::memset(rec, 0x22, sizeof rec);
  ASSERT_EQ(FlashFile_BlockWrite(1, 0x2A000, rec, sizeof rec, true), 1);
  const std::string file = dir.Read("TestBook.bin");
  ASSERT_EQ(file.size(), 0xA0000u);
  EXPECT_EQ(file[0x1FFFF], '\x11');
  EXPECT_EQ(file[0x30000], '\x11');
  EXPECT_EQ(file.substr(0x20000, 0xA000), Fill(0xA000, '\xFF'));
  EXPECT_EQ(file.substr(0x2A000, 16), Fill(16, '\x22'));
  EXPECT_EQ(file.substr(0x2A010, 0x30000 - 0x2A010), Fill(0x30000 - 0x2A010, '\xFF'));

  // Erase alone (no data) empties one block.
  ASSERT_EQ(FlashFile_BlockWrite(1, 0x90000, nullptr, 0, true), 1);
  EXPECT_EQ(dir.Read("TestBook.bin").substr(0x90000), Fill(0x10000, '\xFF'));
  EXPECT_EQ(FlashFile_Open(1, 0, nullptr), image);

  EXPECT_EQ(DeleteTestBookFile(), 1);
  EXPECT_FALSE(dir.Exists("TestBook.bin"));
  EXPECT_EQ(DeleteTestBookFile(), 0);
}

TEST_F(FlashFile, LoadsAreBoundedByTheImageAndLeaveNothingOfAnEarlierLoad) {
  struct Case {
    const char* what;
    int area;
    const char* file;
    size_t size;
    i64 loadedSize;  // FlashFile_GetLoadedFileSize
    size_t kept;     // bytes of the file in the image, the rest zero
  };
  const size_t bookCap = 1200000 - 65536;
  const Case cases[] = {
      {"short configuration", 2, "ConfigData.bin", 1000, 1000, 1000},
      {"long configuration", 2, "ConfigData.bin", 70000, 70000, 65536},
      {"short test book", 1, "TestBook.bin", 5000, 5000, 5000},
      {"long test book", 1, "TestBook.bin", bookCap + 10, (i64)(bookCap + 10), bookCap},
  };
  for (const Case& c : cases) {
    std::string content(c.size, '\0');
    for (size_t i = 0; i < c.size; ++i) content[i] = (char)(1 + i % 251);
    dir.Write(c.file, content);
    u8* img = FlashFile_Open(c.area, 1, nullptr);
    std::memset(img, 0x77, c.area == 2 ? 65536 : bookCap);  // an earlier load
    img = FlashFile_Open(c.area, 1, nullptr);
    EXPECT_EQ(FlashFile_GetLoadedFileSize(c.area), c.loadedSize) << c.what;
    const size_t cap = c.area == 2 ? 65536 : bookCap;
    EXPECT_EQ(std::string((const char*)img, c.kept), content.substr(0, c.kept)) << c.what;
    EXPECT_EQ(std::string((const char*)img + c.kept, cap - c.kept), Fill(cap - c.kept, '\0')) << c.what;
  }
}

TEST_F(FlashFile, UserPagesAndResourcesAreNulTerminatedInImagesOfTheirOwn) {
  const char stub[] =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<msg>\r\nFile \"pages.xml\" is missing.\r\n</msg>\r\n";
  u32 len = 7;
  u8* pages = FlashFile_Open(4, 1, &len);
  EXPECT_EQ(len, 85u);
  EXPECT_STREQ((const char*)pages, stub);
  u8* tar = FlashFile_Open(5, 1, &len);
  EXPECT_EQ(len, 0u);
  EXPECT_EQ(tar[0], 0);

  dir.Write("user_resource.tar", Fill(100000, 'T'));
  dir.Write("user_resource/pages.xml", Fill(50, 'P'));
  tar = FlashFile_Open(5, 2, &len);
  EXPECT_EQ(len, 100000u);
  pages = FlashFile_Open(4, 1, &len);
  EXPECT_EQ(len, 50u);
  EXPECT_EQ(std::string((const char*)pages), Fill(50, 'P'));            // ends at the file's end
  EXPECT_EQ(std::string((const char*)tar, 100000), Fill(100000, 'T'));  // not overwritten by the pages
  EXPECT_EQ(tar[100000], 0);
  EXPECT_EQ(FlashFile_Open(4, 0, &len), nullptr);
  EXPECT_EQ(FlashFile_Open(3, 1, nullptr), FlashFile_Open(3, 0, nullptr));
  EXPECT_EQ(FlashFile_Open(6, 1, &len), nullptr);

  // A file larger than its image is refused rather than cut.
  dir.Write("user_resource/pages.xml", Fill(3200000, 'P'));
  pages = FlashFile_Open(4, 1, &len);
  EXPECT_EQ(std::string((const char*)pages, len), std::string((const char*)pages));
  EXPECT_NE(std::string((const char*)pages).find("File \"pages.xml\" is too large."), std::string::npos);
  dir.Write("user_resource.tar", Fill(3200000, 'T'));
  FlashFile_Open(5, 1, &len);
  EXPECT_EQ(len, 0u);
}

TEST_F(FlashFile, ADamagedFileIsKeptAsideUnderANameOfItsOwn) {
  dir.Write("TestBook.bin", "old");
  dir.Write("TestBook.bin.damaged", "older");  // left by an earlier build
  dir.Write("TestBook.bin.damaged.x", "not one of the numbered copies");
  EXPECT_EQ(FlashFile_KeepAside(1), 1);
  // The test book stays under its name until the book made from it is
  // written over it.
  EXPECT_EQ(dir.Read("TestBook.bin"), "old");
  EXPECT_EQ(dir.Read("TestBook.bin.damaged.1"), "old");
  EXPECT_STREQ(FlashFile_GetKeptAside(1), "TestBook.bin.damaged.1");
  EXPECT_EQ(dir.Read("TestBook.bin.damaged"), "older");
  ASSERT_EQ(std::remove(dir.File("TestBook.bin").c_str()), 0);
  EXPECT_EQ(FlashFile_KeepAside(1), 0);  // nothing left to keep
  EXPECT_EQ(dir.Read("TestBook.bin.damaged.1"), "old");
  EXPECT_STREQ(FlashFile_GetKeptAside(1), "TestBook.bin.damaged.1");
  FlashFile_Open(1, 1, nullptr);  // a new load forgets it
  EXPECT_STREQ(FlashFile_GetKeptAside(1), "");

  // The next number follows the highest one there; the newest five stay.
  dir.Write("ConfigData.bin.damaged.7", "seventh");
  for (int n = 8; n <= 13; ++n) {
    dir.Write("ConfigData.bin", "cfg " + std::to_string(n));
    EXPECT_EQ(FlashFile_KeepAside(2), 1);
    EXPECT_EQ(FlashFile_GetKeptAside(2), "ConfigData.bin.damaged." + std::to_string(n));
  }
  for (int n = 7; n <= 13; ++n)
    EXPECT_EQ(dir.Read("ConfigData.bin.damaged." + std::to_string(n)),
              n < 9 ? "" : "cfg " + std::to_string(n))
        << n;
  EXPECT_EQ(dir.Read("TestBook.bin.damaged.x"), "not one of the numbered copies");
  dir.Write("user_resource/pages.xml", "x");
  EXPECT_EQ(FlashFile_KeepAside(4), 0);  // only the written-back areas
  EXPECT_TRUE(dir.Exists("user_resource/pages.xml"));
}

// A test-book write the file cannot take stays in the image, which is the
// book: the next write or FlashFile_WritePending brings the whole image into
// the file once it can be, a load does not bring the old file back over it,
// a hold writes it first, and a restored or deleted book is never written
// over by it.
TEST_F(FlashFile, ATestBookWriteTheFileCannotTakeWaitsInTheImageForIt) {
  u8* image = FlashFile_Open(1, 1, nullptr);
  ASSERT_EQ(FlashFile_BlockWrite(1, 0, nullptr, 0, true), 1);
  const std::string before = dir.Read("TestBook.bin");
  const u8 rec[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  const std::string recBytes(reinterpret_cast<const char*>(rec), sizeof rec);

  // Each way a waiting write ends: what the file holds afterwards.
  enum End { NEXT_WRITE, WRITE_PENDING, LOAD, HOLD, RESTORE, DELETE };
  struct Case {
    const char* what;
    End end;
    bool written;  // the kept record reached the file
  };
  const Case cases[] = {
      {"the next write-back", NEXT_WRITE, true}, {"FlashFile_WritePending", WRITE_PENDING, true},
      {"a load of the area", LOAD, true},        {"a hold for the restart", HOLD, true},
      {"a restored book", RESTORE, false},       {"the book deleted", DELETE, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    hosttest::Reset();
    HWSystemInit();
    dir.Write("TestBook.bin", before);
    ASSERT_EQ(FlashFile_Open(1, 1, nullptr), image);
    ASSERT_EQ(::mkdir(dir.File("TestBook.bin.new").c_str(), 0755), 0);
    EXPECT_EQ(FlashFile_BlockWrite(1, 0x10000, rec, sizeof rec, false), FLASH_WRITE_KEPT);
    EXPECT_TRUE(FlashFile_IsWritePending(1));
    EXPECT_EQ(std::memcmp(image + 0x10000, rec, sizeof rec), 0);
    EXPECT_EQ(dir.Read("TestBook.bin"), before);
    // Still blocked: nothing is written and the record still waits.
    EXPECT_EQ(FlashFile_WritePending(1), 0);
    EXPECT_EQ(FlashFile_Open(1, 1, nullptr), image);
    EXPECT_EQ(FlashFile_GetLoadedFileSize(1), (i64)FLASH_TESTBOOK_FILE);
    EXPECT_EQ(std::memcmp(image + 0x10000, rec, sizeof rec), 0);
    EXPECT_TRUE(FlashFile_IsWritePending(1));
    ASSERT_EQ(::rmdir(dir.File("TestBook.bin.new").c_str()), 0);

    switch (c.end) {
      case NEXT_WRITE:
        EXPECT_EQ(FlashFile_BlockWrite(1, 0x20000, rec, sizeof rec, false), 1);
        EXPECT_EQ(dir.Read("TestBook.bin").substr(0x20000, sizeof rec), recBytes);
        break;
      case WRITE_PENDING:
        EXPECT_EQ(FlashFile_WritePending(1), 1);
        break;
      case LOAD:
        EXPECT_EQ(FlashFile_Open(1, 1, nullptr), image);
        break;
      case HOLD:
        FlashFile_HoldForRestart();
        break;
      case RESTORE:
        ASSERT_EQ(FlashFile_WriteForRestart(1, reinterpret_cast<const u8*>("restored"), 8), 1);
        break;
      case DELETE:
        EXPECT_EQ(DeleteTestBookFile(), 1);
        break;
    }
    EXPECT_FALSE(FlashFile_IsWritePending(1));
    EXPECT_EQ(FlashFile_WritePending(1), 1);
    FlashFile_HoldForRestart();
    SysReboot();
    const std::string file = dir.Exists("TestBook.bin") ? dir.Read("TestBook.bin") : "";
    if (c.written) {
      ASSERT_EQ(file.size(), (size_t)FLASH_TESTBOOK_FILE);
      EXPECT_EQ(file.substr(0x10000, sizeof rec), recBytes);
      EXPECT_EQ(file.substr(0, 0x10000), before.substr(0, 0x10000));
    } else {
      EXPECT_EQ(file, c.end == RESTORE ? "restored" : "");
    }
  }
}

// A reboot writes what the test book's image kept before the panel's
// shutdown ends the program.
TEST_F(FlashFile, ARebootWritesTheTestBookItsImageKept) {
  FlashFile_Open(1, 1, nullptr);
  ASSERT_EQ(::mkdir(dir.File("TestBook.bin.new").c_str(), 0755), 0);
  const u8 rec[4] = {9, 9, 9, 9};
  ASSERT_EQ(FlashFile_BlockWrite(1, 0, rec, sizeof rec, true), FLASH_WRITE_KEPT);
  ASSERT_FALSE(dir.Exists("TestBook.bin"));
  ASSERT_EQ(::rmdir(dir.File("TestBook.bin.new").c_str()), 0);
  SysReboot();
  EXPECT_TRUE(HostRebootPending());
  ASSERT_TRUE(dir.Exists("TestBook.bin"));
  EXPECT_EQ(dir.Read("TestBook.bin").substr(0, 4), "\x09\x09\x09\x09");
  EXPECT_FALSE(FlashFile_IsWritePending(1));
}
