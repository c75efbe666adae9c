// Loads arbitrary bytes as TestBook.bin through the real loader (data area 1
// and MTestBook::Init), then runs every walk and a store over the book. The
// first byte says where the bytes go: bits 0-3 the block (0 = the whole file
// from its start, 1-9 that block of an otherwise erased book with a valid file
// header), bit 4 cut the file after them, bit 5 store an entry after loading.
// Every record handed out must lie inside the image, and every walk must end.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "FuzzScratchHome.h"
#include "FuzzSeeds.h"
#include "LFlashFile.h"
#include "LPath.h"
#include "MTestBook.h"

namespace {

const u32 kImage = MTestBook::kImageSize;
const u32 kBlock = MTestBook::kBlockSize;

void vPut(std::vector<u8>& v, u32 off, u32 w) { std::memcpy(&v[off], &w, 4); }

// The file the first byte and the payload describe.
[[maybe_unused]] std::vector<u8> File(const u8* data, size_t size) {
  const u8 mode = data[0];
  const u32 block = mode & 0x0F;
  const u8* payload = data + 1;
  size_t n = size - 1;
  if (block == 0 || block > 9) return std::vector<u8>(payload, payload + n);
  std::vector<u8> img(kImage, 0xFF);
  vPut(img, 0, TESTBOOK_FILEHEADER);
  vPut(img, 4, 0);
  vPut(img, 8, 24);
  const u32 at = block * kBlock;
  if (n > kImage - at) n = kImage - at;
  std::memcpy(&img[at], payload, n);
  if (mode & 0x10) img.resize(at + n);
  return img;
}

#ifndef VANTOR_FUZZ_SEEDS
void vCheck(MTestBook_Varnix& b, u8* p) {
  if (p < b.m_pu8Start || p > b.m_pu8End) abort();
}

void vWalk(MTestBook_Varnix& b) {
  int n = 0;
  u8* p = b.tGotoLastEntry(&n, TESTBOOK_ALL);
  vCheck(b, p);
  if (n < 0) abort();
  for (int i = 0;; ++i) {
    if (i > (int)(kImage / 4)) abort();  // every record is visited at most once
    u8* q = b.tGotoPrevEntry(TESTBOOK_ALL);
    vCheck(b, q);
    b.u32GetTestResult(q, nullptr, 0);
    if (q == p) break;
    p = q;
  }
  b.tGotoFirstEntry(false);
  for (int i = 0; i < 64; ++i) {
    u8* before = b.m_pu8Cursor;
    u8* q = b.tGotoNextEntry(TESTBOOK_TESTENTRY);
    vCheck(b, q);
    u8 text[48];
    b.bGetEntryDateString(q, 16, text, 0x7F, sizeof text);
    if (q == before || !b.bIsValidEntry(q, TESTBOOK_ALL)) break;
  }
  b.i32GetNumberOfEntries(TESTBOOK_TESTENTRY);
  b.i32GetLastIndex(TESTBOOK_TESTENTRY, TESTBOOK_ALL);
  if (u8* q = b.tGotoEntry(3, TESTBOOK_ALL)) vCheck(b, q);
  TestEntry e;
  b.vLoad(&e);
}
#endif

}  // namespace

#ifdef VANTOR_FUZZ_SEEDS
// Seeds: a block with a header and three entries, the last block closed by a
// filler, and a whole file cut after its header.
int main(int argc, char** argv) {
  if (argc < 2) return 1;
  std::vector<std::vector<u8>> seeds;
  std::vector<u8> block(1 + 28 + 3 * 44, 0);
  block[0] = 0x21;
  vPut(block, 1, TESTBOOK_BLOCKHEADER);
  vPut(block, 1 + 8, 28);
  for (int k = 0; k < 3; ++k) {
    const u32 off = 1 + 28 + 44 * k;
    vPut(block, off, TESTBOOK_TESTENTRY);
    vPut(block, off + 4, k ? 44 : 28);
    vPut(block, off + 8, 44);
    block[off + 32] = (u8)(5 + k);
  }
  seeds.push_back(block);
  std::vector<u8> last = block;
  last[0] = 0x29;
  last.resize(last.size() + 24, 0);
  vPut(last, 1 + 28 + 132, TESTBOOK_FILLER);
  vPut(last, 1 + 28 + 132 + 4, 44);
  vPut(last, 1 + 28 + 132 + 8, kBlock - 28 - 132);
  seeds.push_back(last);
  std::vector<u8> cut(1 + 24, 0);
  vPut(cut, 1, TESTBOOK_FILEHEADER);
  vPut(cut, 1 + 8, 24);
  seeds.push_back(cut);
  return bWriteFuzzSeeds(argv[1], seeds, "book") ? 0 : 1;
}
#else
// Whatever the panel found, the TestBook.bin it leaves behind is one its next
// start takes whole, and it holds what the book in memory holds.
static void vCheckTakenByTheNextStart(MTestBook_Varnix& book) {
  FILE* f = std::fopen(strTestBookFile.c_str(), "rb");
  if (!f) abort();
  std::vector<u8> disk(kImage + 1);
  const size_t n = std::fread(disk.data(), 1, disk.size(), f);
  std::fclose(f);
  if (n != kImage || !book.bIsLoadable(disk.data(), kImage)) abort();
  if (std::memcmp(disk.data(), book.m_pu8Start, kImage) != 0) abort();
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  if (size == 0) return 0;
  static const std::string home = FuzzScratchHome("test-book");
  const std::vector<u8> file = File(data, size);
  FILE* f = std::fopen((home + "TestBook.bin").c_str(), "wb");
  if (!f) abort();
  if (!file.empty()) std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);

  static MTestBook_Varnix* book = new MTestBook_Varnix;
  if (book->Init() != 1) abort();
  vWalk(*book);
  vCheckTakenByTheNextStart(*book);
  if (data[0] & 0x20) {
    TestEntry e;
    e.u8Device = 3;
    book->bStore(&e);
    vWalk(*book);
    vCheckTakenByTheNextStart(*book);
  }
  return 0;
}
#endif
