// Feeds arbitrary bytes to the Intel HEX and S-record imports as a file,
// with their dry runs and the auto-detecting import. The first byte picks the
// addressing mode and whether the update's 0..0xFFFF window applies; the
// image must never grow past the window or the size cap, and nothing may be
// written outside it (the sanitizers watch that). What was imported must
// export and read back as the same image.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "C_MemoryBlock.h"
#include "FuzzSeeds.h"

namespace {
int FileFd() {
  static int fd = memfd_create("hexfuzz", 0);
  return fd;
}

// The export is written beside its name and renamed over it, so it goes to
// a real folder of its own (in memory where the machine has one), removed
// when the fuzzer ends.
const std::string& ExportPath() {
  static std::string path = [] {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                     ? std::filesystem::path("/dev/shm")
                                     : std::filesystem::temp_directory_path();
    std::filesystem::path dir = base / ("vantor-fuzz-hex-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir, ec);
    static std::string removeAtExit = dir.string();
    std::atexit([] {
      std::error_code e;
      std::filesystem::remove_all(removeAtExit, e);
    });
    return (dir / "export.s37").string();
  }();
  return path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  int mode = data[0] % 3;
  bool window = (data[0] & 0x80) == 0;
  data++;
  size--;

  // Straight to the line parser, as a NUL-terminated line.
  std::vector<u8> line(data, data + size);
  line.push_back(0);
  LineRecord rec;
  C_MemoryBlock lineImage(0x100);
  if (lineImage.ConvertLine_Intelhex(line.data(), &rec)) {
    lineImage.AddLineRec2Buffer(&rec, mode, 0, window ? 0xFF : -1);
  }
  lineImage.ConvertLine_Motorola(line.data(), &rec);

  int fd = FileFd();
  if (fd < 0) return 0;
  if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return 0;
  std::string path = "/proc/self/fd/" + std::to_string(fd);
  const u8* file = reinterpret_cast<const u8*>(path.c_str());
  C_MemoryBlock image(0x10000);
  C_MemoryBlock srec(0x10000);
  image.bImportIntelHex(file, mode, 0, window ? 0xFFFF : -1);
  srec.ImportMotorolaS(file, mode, 0, window ? 0xFFFF : -1);
  for (C_MemoryBlock* m : {&image, &srec}) {
    // The window is counted in the file's units: 64 KiB of bytes, words or dwords.
    if (window && m->i32GetSize() > 0x10000 << mode) abort();
    if (m->i32GetSize() > C_MemoryBlock::kMaxSize || m->i32GetSize() % 4 != 0) abort();
    u8 text[64];
    m->ErrorMessage(text, m->GetErrorNr(), sizeof text);
  }

  // The dry runs store nothing.
  C_MemoryBlock dry(0x100);
  int format = 0, dryMode = 0;
  dry.DetectFileFormat(file, format, dryMode);
  dry.CheckIntelHex_AddrModeAndSyntax(file, dryMode);
  dry.CheckMotorolaS_AddrModeAndSyntax(file, dryMode);
  if (dry.i32GetSize() != 0x100 || dry.GetFirstUsedAddress(0) != -1) abort();
  if (dryMode < 0 || dryMode > 2) abort();

  // Whatever the auto-detecting import loaded exports as S-records and reads
  // back unchanged (only the first 64 KiB, to keep runs short).
  C_MemoryBlock any(0);
  int anyMode = 0;
  if (any.ImportAutoDetect(file, anyMode) && any.i32GetSize() > 0) {
    if (anyMode < 0 || anyMode > 2) abort();
    const int last = (any.i32GetSize() < 0x10000 ? any.i32GetSize() : 0x10000) - 1;
    const u8* out = reinterpret_cast<const u8*>(ExportPath().c_str());
    if (any.ExportMotorolaS37(out, 0, 0, last, 255)) {
      C_MemoryBlock back(0);
      int backMode = 0;
      if (!back.ImportAutoDetect(out, backMode) || back.i32GetSize() <= last ||
          memcmp(back.pu8GetBytes(), any.pu8GetBytes(), last + 1) != 0)
        abort();
    }
  }
  return 0;
}

#ifdef VANTOR_FUZZ_SEEDS
// Seeds: a few sound files, byte window and no window, with the record kinds.
int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string seeds[] = {
      std::string(1, '\x00') + ":0400100001020304E2\n:020000040001F9\n:0100000055AA\n:00000001FF\n",
      std::string(1, '\x80') + ":020000021000EC\n:01001000559A\n",
      std::string(1, '\x01') +
          ":10000000000102030405060708090A0B0C0D0E0F78\n:10000800101112131415161718191A1B1C1D1E1F70\n",
      std::string(1, '\x00') + "S1130000285F245F2212226A000424290008237C2A\n",
      std::string(1, '\x80') +
          "S00600004844521B\nS2080100100102030400\nS30900000020AABBCCDDB7\nS804000000FB\n",
      std::string(1, '\x01') +
          "S113000000010203040506070809101112131415F3\nS113000816171819202122232425262728293031D3\nS9030000FC"
          "\n",
  };
  return bWriteFuzzSeeds(argv[1], seeds) ? 0 : 1;
}
#endif
