// The numbered data areas: persistent blocks kept like flash memory with
// 64 KiB erase blocks. An area is opened to get its RAM image, loaded from its
// file on request, changed in RAM and written back as a whole block. Each area
// is a file beside the program (or in its user-resource directory);
// HWSystemInit names the files once, at framework start.
//
//   1 TestBook.bin      the emergency-test book, written back (655,360 bytes)
//   2 ConfigData.bin    the configuration archive, written back (65,536 bytes)
//   3 FileSys.bin       read only (nothing opens it)
//   4 pages.xml         the user pages, read only, NUL-terminated text
//   5 user_resource.tar the packed user resources, read only
//
// Loading is bounded by the image; a write-back replaces the file whole and
// safely (a new file beside it, flushed, renamed over it), so a power cut
// leaves the old or the new file, and a write that fails is reported (area
// 1's image then keeps the records and is written as soon as it can be).
#pragma once
#include <string>

#include "LString.h"
#include "LTypes.h"

extern LString strTestBookFile;    // area 1: home + "TestBook.bin"
extern LString strDataStoreFile;   // area 2: home + "ConfigData.bin"
extern LString strFileSystemFile;  // area 3: home + "FileSys.bin"
extern LString strPagesXMLFile;    // area 4: home + "user_resource/pages.xml"
extern LString str_user_resource;  // area 5: home + "user_resource.tar"

// Sizes of the areas.
enum : u32 {
  FLASH_TESTBOOK_BUFFER = 1200000,    // area 1's buffer; the image starts at its first 64 KiB boundary
  FLASH_TESTBOOK_FILE = 0xA0000,      // the part of area 1's image that is the file
  FLASH_DATASTORE_SIZE = 65536,       // area 2, image and file
  FLASH_FILESYSTEM_BUFFER = 3200000,  // each of areas 3, 4 and 5
  FLASH_BLOCK_SIZE = 65536,
  FLASH_KEPT_ASIDE_COPIES = 5,  // damaged files kept aside per area
};

// Area 1's buffer and area 2's image (64 KiB aligned, so area 1's image lies
// exactly one block into its buffer).
extern u8 TestBookBuffer[FLASH_TESTBOOK_BUFFER];
extern u8 DataStoreBuffer[FLASH_DATASTORE_SIZE];

void HWSystemInit();

// The RAM image of an area, loading its file first for mode 1 or 2.
//   1: missing file -> the buffer zeroed; len is not set.
//   2: missing -> 65,536 zeros; len is not set.
//   3, 4, 5: missing -> the buffer zeroed (area 4: the image then holds the
//      stub text "File "pages.xml" is missing." as XML and *len = 85; area 5:
//      *len = 0); else *len = the bytes read. Areas 4 and 5 always end their
//      text with a NUL after the bytes read.
// A file is read up to the image's capacity and the rest of the image is
// zeroed; a pages.xml or tar file larger than its image is refused (loaded as
// empty, *len = 0) with a message, since a cut text is no valid file.
// Area 1 whose image holds records its file does not (FlashFile_IsWritePending)
// is written first; when that fails the image is kept, not loaded, and counts
// as a loaded file of its full size.
// Other modes return the image without loading (null for areas 4 and 5).
// Other areas: null. len may be null.
u8* FlashFile_Open(int area, int mode, u32* len);

// Writes back area 1 or 2: with erase, first 0xFF over the 64 KiB block that
// holds offset; then the len data bytes at offset; then the file is replaced
// (area 1: the first 655,360 bytes of the image; area 2: the whole 65,536-byte
// block, the data followed by 0xFF). Returns 1 when the file was written, 0
// when nothing changed: the data would not fit the file, the area waits for
// the restart, it cannot be written, or area 2's file could not be written
// (the old file is kept). Area 1's image is the book: when its file could not
// be replaced, the old file is kept, the image keeps the change and
// FLASH_WRITE_KEPT is returned; the whole image reaches the file with the
// next write-back or FlashFile_WritePending that succeeds.
enum { FLASH_WRITE_KEPT = 2 };
int FlashFile_BlockWrite(int area, u32 offset, const u8* data, u32 len, bool erase);

// Replaces the file of area 1 or 2 whole with a restored one (len bytes, the
// rights the area's own write-backs give it) and closes both areas to every
// later write until the restart, so the next start reads what was restored.
// 1 when the file was written.
int FlashFile_WriteForRestart(int area, const u8* data, u32 len);
// Closes areas 1 and 2 to every later write until the restart: what a page
// just stored (a new application mode, the factory settings) is what the
// next start reads, whatever saves in between. Test results area 1's image
// kept are written first (FlashFile_WritePending). A start (and a test's fresh
// machine) opens them again with hold false.
void FlashFile_HoldForRestart(bool hold = true);
// Writes area 1's image when it holds records its file does not (a
// write-back whose file could not be replaced): 1 when nothing waits any
// more, 0 when the file still cannot be written. A restored book written for
// the restart, and a deleted one, drop what waited, so nothing is written over
// them; any other hold writes what waits before it takes effect.
int FlashFile_WritePending(int area);
// Area 1's image holds records its file does not yet.
bool FlashFile_IsWritePending(int area);
// True once the areas wait for the restart (a restore, a store before a
// restart, or a reboot under way); write-backs then return 0 and write nothing.
bool FlashFile_HeldForRestart();

// 1; the files are already on disk when a write-back returns.
int FlashFile_Close(int area);

// 1 when the test-book file was removed, else 0. Records area 1's image kept
// for the file are dropped with it (also when there was no file).
int DeleteTestBookFile();

// Size in bytes of the file the last load of the area found (it may exceed
// the image), or -1 when the file was missing or the area was never loaded.
i64 FlashFile_GetLoadedFileSize(int area);

// Keeps a damaged file of area 1 or 2 aside before it would be overwritten:
// keeps it as "<file>.damaged.<n>" beside it, n one above the highest
// number already there, so no earlier copy is ever replaced; of the numbered
// copies only the newest FLASH_KEPT_ASIDE_COPIES stay. The test book (area
// 1) also stays under its own name until the next write replaces it; the
// configuration (area 2) is renamed. 1 when kept.
int FlashFile_KeepAside(int area);
// The same for any stored file: renames it to "<file>.<kind>.<n>" beside it
// ("damaged", "refused"), or with keepInPlace gives it that second name (a
// copy where the file system has no links) and leaves it in place; keeps the
// newest FLASH_KEPT_ASIDE_COPIES copies. The new name (without folder), or
// empty when it could not be kept.
std::string StoredKeepAside(const std::string& path, const char* kind, bool keepInPlace = false);
// The file name (without folder) under which the file found by the last load
// of area 1 or 2 was kept aside; empty when it was not.
const char* FlashFile_GetKeptAside(int area);
