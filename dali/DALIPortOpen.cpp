// Opening the link to the DALI interface: check its firmware version and,
// when it is older than the one the panel carries, reprogram it through its
// boot loader from the Intel HEX image in the panel's resources. An
// interface that reports no version is not reprogrammed. On failure the link
// is tried at the old interface's rate and the user is told.
#include <cstdio>
#include <string>

#include "DALIFirmwareImage.h"
#include "LDALI.h"
#include "LDevice.h"
#include "LPath.h"

namespace {
const u32 kDALIPortNumber = 1;
const u32 kDALIBaud = 38400;
// The rate of the old V1.0 interface hardware.
const u32 kDALIOldBaud = 115200;
const char kFirmwareFile[] = "resource/DALI_KVX_embedded.hex";

void vShowBox(const char* text) { LMessageBox(reinterpret_cast<u8*>(const_cast<char*>(text)), 0); }
}  // namespace

bool bDaliPortOpen(u8 bus) {
  if (bus != 0) return true;
  C_YnBootloader_Port& boot = DALIPort.m_tBootloader;

  if (DALIPort.bOpen(kDALIPortNumber, kDALIBaud)) {
    // Only an interface that reported a version (its firmware's, or its boot
    // loader's own number) is updated: one that answered nothing may be any
    // device, or a working interface at another rate, and is never flashed.
    const bool reported = boot.bReadVersion();
    const u32 version = boot.u32GetVersion();
    if (reported && !boot.m_u8BootloaderRunning && version >= kDaliFirmwareVersion) {
      DALIPort.m_u8PortOpen = 1;
      return true;
    }
    if (reported) {
      printf("Updating co-processor: 0x%0x->0x%0x\n", version, kDaliFirmwareVersion);
      fflush(stdout);
      const std::string path = GetHomePath(0) + kFirmwareFile;
      if (boot.bUpdateAndVerify(path.c_str())) {
        // The version the flashed firmware reports is read for the start
        // line; the update itself was verified page by page.
        (void)boot.bReadVersion();
        DALIPort.m_u8PortOpen = 1;
        return true;
      }
    }
    DALIPort.bClosePort();
    DALIPort.m_u8PortOpen = 0;
    // Only the old hardware's firmware itself, not a boot loader whose own
    // number happens to read 1, is the incompatible V1.0 interface.
    if (DALIPort.bOpen(kDALIPortNumber, kDALIOldBaud)) {
      if (boot.m_u8VersionValid && !boot.m_u8BootloaderRunning && boot.m_u8VersionMajor == 1 &&
          boot.m_u8VersionMinor == 0) {
        vShowBox("Old, incompatible DALI interface hardware (V1.0). Unable to update!");
        DALIPort.m_u8PortOpen = 1;
        return true;
      }
      DALIPort.bClosePort();
    }
  }
  DALIPort.m_u8PortOpen = 0;
  char text[64];
  snprintf(text, sizeof text, "Could not open DALI interface(Port: %d)!", static_cast<int>(kDALIPortNumber));
  vShowBox(text);
  return true;
}
