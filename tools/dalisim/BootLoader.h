// The simulated interface's firmware identity and boot loader: answers the
// version query, enters the boot loader on the guarded enter request, reports
// its info block and areas, erases and programs its flash page by page
// (checking each page's XOR), reads flash and EEPROM back and, when left,
// runs the firmware found in its flash: the version it then reports is the
// one in the flashed identity block, so what runs is what was flashed.
//
// Thread-safe: the simulator's server thread feeds frames, tests inspect.
#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "DALIFirmwareImage.h"
#include "LTypes.h"
#include "YnFrame.h"

struct tagSimBootConfig {
  u32 u32FactoryVersion = kDaliFirmwareVersion;  // firmware in the flash at power-up
  bool bOldHardware = false;                     // the old V1.0 hardware: no boot loader, 0xFF is ignored
  bool bStartInBootLoader = false;               // no firmware in the flash: the boot loader runs at power-up
  int iRefusePage = -1;                          // the write of this page is refused every time
  bool bSilentBootLoader = false;                // once entered, the boot loader answers nothing
  u16 u16PageSize = kSimPageSize;
  static tagSimBootConfig tFactory(u32 version) {
    tagSimBootConfig c;
    c.u32FactoryVersion = version;
    return c;
  }
};

// Command-line options of the simulator program for the boot loader:
// consumes argv[i] (and its value) into 'config' and returns true when it is one.
bool bParseBootOption(int& i, int argc, char** argv, tagSimBootConfig& config);
extern const char* const kBootOptionsUsage;

struct tagSimBootLogEntry {
  u8 u8Cmd;
  std::vector<u8> data;
  bool bInBootLoader;  // the frame reached the boot loader (not the firmware)
};

class CSimBootLoader {
 public:
  // Answer of the boot loader to a request it refuses.
  static constexpr u8 kRefused = 0x1E;
  static constexpr u8 kBootLoaderNumber = 2;

  CSimBootLoader();
  // Power-up with a new configuration: the flash gets the factory firmware.
  void vConfigure(const tagSimBootConfig& config);
  // The same with only the factory version changed.
  void vSetFactoryVersion(u32 version);
  tagSimBootConfig tConfig() const;

  // One frame from the panel. True when it was for the firmware's version
  // query or enter request, or anything while the boot loader runs; the
  // frames to send back are in 'replies' (maybe none). False: a frame for
  // the DALI side of a running firmware.
  bool bOnFrame(const YnFRAME& request, std::vector<YnFRAME>& replies);

  bool bFirmwareRunning() const;
  u32 u32Version() const;  // of the running firmware
  std::vector<u8> tFlash() const;
  // The EEPROM (kSimEepromFirst..kSimEepromLast); it keeps its bytes over
  // the boot loader's erase, and vSetEeprom replaces them (cut or padded
  // with 0xFF to the EEPROM's size).
  std::vector<u8> tEeprom() const;
  void vSetEeprom(const std::vector<u8>& bytes);
  std::vector<tagSimBootLogEntry> tLog() const;
  void vClearLog();
  // "0x14[0] 0xff 0x0e[3] ..." : command and first data byte of each logged frame.
  std::string tLogText() const;

 private:
  void vHandleFirmware(const YnFRAME& req, std::vector<YnFRAME>& replies);
  void vHandleBootLoader(const YnFRAME& req, std::vector<YnFRAME>& replies);
  // Starts the firmware in the flash when its identity and checksums hold.
  bool bStartFirmware();
  void vResetPageBuffer();

  mutable std::mutex m_mtx;
  tagSimBootConfig m_tConfig;
  bool m_bBootLoader = false;
  u32 m_u32Version = 0;
  std::vector<u8> m_au8Flash;
  std::vector<u8> m_au8Eeprom;
  std::vector<u8> m_au8Page;
  u32 m_u32PageFill = 0;
  std::vector<tagSimBootLogEntry> m_atLog;
};
