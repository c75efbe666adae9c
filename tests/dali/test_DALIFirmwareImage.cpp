// The firmware image that the build generates loads through the panel's own
// import and states the panel's firmware version where the interface reads it.
#include <gtest/gtest.h>

#include <string>

#include "C_MemoryBlock.h"
#include "DALIFirmwareImage.h"

TEST(FirmwareImage, GeneratedHexCarriesTheCurrentVersionInsideTheFlashArea) {
  std::string path = std::string(VANTOR_BINARY_DIR) + "/resource/DALI_KVX_embedded.hex";
  C_MemoryBlock image(0x10000);
  ASSERT_TRUE(image.bImportIntelHex(reinterpret_cast<const u8*>(path.c_str()), 0, 0, 0xFFFF))
      << image.GetErrorNr();
  const u8* bytes = image.pu8GetBytes();
  u32 version = 0;
  ASSERT_TRUE(bGetFirmwareIdent(bytes, image.i32GetSize(), version));
  EXPECT_EQ(kDaliFirmwareVersion, version);

  // Everything lies in the flash area; at least one page in it is blank, so
  // the update's skipping of blank pages is exercised by the real image.
  int blankPages = 0, usedPages = 0;
  for (u32 page = kSimFlashFirst; page <= kSimFlashLast; page += kSimPageSize) {
    bool blank = true;
    for (u32 a = page; a < page + kSimPageSize; a++) blank = blank && bytes[a] == 0xFF;
    (blank ? blankPages : usedPages)++;
  }
  EXPECT_GT(usedPages, 2);
  EXPECT_GT(blankPages, 0);
  for (u32 a = kSimFlashLast + 1; a < 0x10000; a++) ASSERT_EQ(0xFF, bytes[a]) << a;
  EXPECT_EQ(0xFF, bytes[kSimSumAddress]);
  EXPECT_EQ(0xFF, bytes[kSimXorAddress]);
}
