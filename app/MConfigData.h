// ConfigData.bin, the panel's stored configuration: a short header with the
// device settings (contrast, backlight, touch calibration, language, sound,
// time zone, clock and date display) followed by the data-model archive, in
// data area 2 (a 65,536-byte block written back whole).
//
// A save that does not fit the block, or whose file cannot be written, is
// refused and told in the panel's own message box (a later pass, the loop
// running on); the old file stays, the running configuration stays in use,
// and the next save writes it whole. A load never reads outside the
// block: a file of the wrong size, an unknown version or an archive that does
// not parse is damaged. Nothing of it is applied (the defaults stay) and the
// file is kept aside as ConfigData.bin.damaged.<n> before any later save could
// overwrite it; a file that is not a regular file is damaged too.
#pragma once
#include <string>

#include "LTypes.h"

class MdimoraAppData;

class MConfigData {
 public:
  enum : i32 {
    VERSION_WRITTEN = 0x10400,
    FAMILY_PANEL = 0x10000,
    FAMILY_EMERGENCY = 0x20000,
  };
  // The texts of a failed save.
  enum : int {
    IDS_SAVE_FAILED = 7332,
    IDS_SAVE_TOO_LARGE = 7333,
    IDS_RESULTS_SAVE_FAILED = 7336,
    IDS_MODE_NOT_SAVED = 7337,
    IDS_RESET_NOT_SAVED = 7338,
    IDS_RESTORE_NOT_SAVED = 7339,
  };
  enum Result {
    LOADED,   // a configuration was applied
    MISSING,  // no file: the defaults stay
    DAMAGED,  // the file could not be taken: the defaults stay, the file is kept aside
  };

  // Writes header and archive; false when nothing was written (told to the
  // user, unless the files are held for a restart).
  [[nodiscard]] static bool bStore(MdimoraAppData& data);
  // The configuration in use as bStore writes it, into block (65,536
  // bytes: header and archive, the rest 0xFF); the archive's length, 0 when
  // it does not fit (block is then of no use). Nothing is written.
  [[nodiscard]] static u32 u32Compose(MdimoraAppData& data, u8* block);
  // Whether the configuration in use holds changes that the last save
  // could not write (the flash full, read-only or refusing the file): the
  // orderly end stores it then.
  [[nodiscard]] static bool bInUseUnsaved();
  // Tells a save that failed in the panel's own message box, in a later pass
  // of the loop; every stored file's writer tells its failure here. A text
  // given while the box is still to come replaces the one given before it,
  // so a caller that knows more of what the failure means says it.
  static void vTellSaveFailed(int text);
  static Result tLoad(MdimoraAppData& data);
  // Whether a block would be taken by the loader (no setting is touched).
  static bool bIsLoadable(const u8* block, u32 size);
  // The copy of a stored block that is handed out (a download): the same
  // settings in the format this panel writes, with the SMTP password and the
  // PINs blanked; 65,536 bytes into out. A block the loader would not take
  // has no settings to hand out: out is then all zeros and the result false.
  [[nodiscard]] static bool bSharedCopy(const u8* block, u32 size, u8* out);
  // The block a restore stores: the settings of block, where each secret
  // it leaves blank (a PIN of 0, an empty password, as a handed-out copy
  // has them) keeps current's value, so a restore from a copy loses none of
  // the panel's PINs and passwords. A block with nothing to take over is
  // stored as it is. A block the loader would not take: out is all zeros
  // and the result false.
  [[nodiscard]] static bool bRestoredCopy(const u8* block, u32 size, const MdimoraAppData& current, u8* out);

  // The device name a block holds; empty for a block the loader would not take.
  static std::string strDeviceNameOf(const u8* block, u32 size);

  // The language index a loaded file ends with in an application mode.
  static int i32MapLanguage(int appMode, int index);

  // A start option that sets the application mode or the language for one
  // run: while the running value is still the option's, every save writes
  // the stored one instead; a value chosen on a page during the run is
  // saved as usual. A value below 0 holds nothing.
  static void vHoldForThisRun(i32 runMode, i32 storedMode, i32 runLanguage, i32 storedLanguage);
};
