// The bus class the data model holds (bus A and bus B): the light operations
// of the application as fixed sequences of DALI commands. Scenes are recalled,
// stored and removed, levels set in percent, and the device type 8 colour
// commands (xy, colour temperature, RGB and WAF) sent for live colour and for
// colour scenes. The fade time last sent per group and for broadcast is cached,
// so that FADE TIME goes out only when it changes. RGB zones of the colour
// edition are driven as three single-colour groups each.
#pragma once
#include <atomic>

#include "MARMDALIBus.h"
#include "MDALICommand.h"

class MDALIBusEx : public MARMDALIBus {
 public:
  MDALIBusEx();
  ~MDALIBusEx() override;

  // Every operation that sends returns the outcome of its frames: the first
  // send result that was not carried (bDALICarried), else that of the last
  // frame; a scene above 15 sends nothing and gives DALI_RES_BAD_ADDRESS. A
  // record of what the gear hold follows a store only when it was carried.
  //
  // Scenes 0-15; group 0-15, above 15 broadcast; fade 0-15, other values
  // keep the fade time.
  [[nodiscard]] int RecallScene(int scene, int fade, int group);
  // As RecallScene, but a fade 0-15 is sent whatever the cache holds.
  [[nodiscard]] int RecallScene_Sequencer(int scene, int fade, int group);
  // Direct level in percent (255 = MASK).
  [[nodiscard]] int SetLightLevel(int percent, int group, int fade);
  // With flag set and a level other than 255 stores the actual level, else the
  // level (255 = MASK) as scene.
  [[nodiscard]] int SaveScene(int scene, int group, int level, int flag);
  [[nodiscard]] int RemoveFromScene(int scene, int mode, int address);
  // Entry 0 (broadcast) for a group above 15; setting it there sets all
  // entries. Setting a group's entry makes every other entry that differs
  // from the new fade time unknown (-1 as the fade time: all of them): the
  // gear of that group may belong to the other groups too, and no longer
  // have the fade time of all the others. Once the link has turned present
  // again (the interface answered after an outage, the port opened again)
  // every entry is unknown: the gear may have been given other fade times
  // meanwhile, by other controllers the panel could not hear.
  int GetLastFadeTime(u8 group);
  int SetLastFadeTime(u8 group, int fade);
  // A fade time stored in one device: every entry that differs from it
  // (all of them for -1, a fade time not known) becomes unknown.
  void vForgetFadeTimesOtherThan(int fade);
  // A DTR and a STORE DTR AS FADE TIME that reached the bus, sent by the
  // panel or heard from another controller: the mirror, and the fade time
  // the gear took from their DTR (a value above 15 is stored as 15) in the
  // entries of the frame's target. A DTR value below 0 is not known.
  void vNoteDTR(i32 value) { m_u8DTRMirror.store(value); }
  void vNoteFadeTimeStored(const tagDALIFRAME& frame);

  // Live DT8 colour to the target (mode, address); activate also sends
  // ENABLE DEVICE TYPE 8 and ACTIVATE at the end. xy = x << 16 | y.
  [[nodiscard]] int SetXY(u32 xy, int mode, int address, bool activate);
  // Mirek limited to 50-1000.
  [[nodiscard]] int SetColorTemperatureMirek(int mirek, int mode, int address, bool activate);
  // Kelvin 0 sends nothing ("no answer"); 65535 sends MASK.
  [[nodiscard]] int SetColorTemperature(int kelvin, int mode, int address, bool activate);
  // No steps send nothing ("no answer").
  [[nodiscard]] int SetColorTemperatureStepUpDown(int mode, int address, bool warmer, int steps);
  // RGB 0xRRGGBB, WAF 0xWWAAFF.
  [[nodiscard]] i32 SetRGB(u32 rgb, u32 mode, u32 address, bool activate);
  [[nodiscard]] i32 SetWAF(u32 waf, u32 mode, u32 address, bool activate);
  [[nodiscard]] i32 SetRGBWAF(u32 rgb, u32 waf, int mode, int address, bool activate);

  // Colour scenes; "not set" (all ones) removes the target from the scene.
  // levelMask stores MASK as the scene level instead of the actual level.
  [[nodiscard]] i32 StoreXYScene(int scene, u32 xy, int mode, int address, bool levelMask);
  [[nodiscard]] i32 StoreRGBScene(int scene, u32 rgb, int mode, int address, bool activate, bool levelMask);
  [[nodiscard]] i32 StoreRGBWAFScene(int scene, u32 rgb, u32 waf, int mode, int address, bool activate,
                                     bool levelMask);

  // RGB zone z (0-3): master level to group z, red, green and blue to groups
  // 3z + 4 .. 3z + 6; with zoneZero master group 3 and colours to groups 0-2.
  // level_rgb = level << 24 | 0xRRGGBB.
  [[nodiscard]] int SetRGBLevel(u32 level_rgb, int zone, int fade, bool withLevel, bool zoneZero);

  // Arc power level of a percentage, rounded half away from zero, 0-254.
  static int GetDALIVal(double percent);

  // Fade time last sent: entry 0 broadcast, entry 1 + g group g; -1 none yet.
  // Written by the bus monitor on the serial reader thread as well.
  std::atomic<i32> m_ai32FadeCache[17];
  // The last DTR value on this bus (low byte): heard by the bus monitor, or
  // sent by the panel itself; -1 when a DTR the panel sent may not have
  // reached the gear.
  std::atomic<i32> m_u8DTRMirror;

 protected:
  // Every frame goes out here: a DTR and a STORE DTR AS FADE TIME the panel
  // sends by any road (a light operation, a user key's raw command, a
  // device's settings) are noted once the interface reports the frame
  // carried; one it refused, lost or answered garbled leaves the gear's DTR
  // and fade times not known.
  [[nodiscard]] u32 u32OnDALIOut(u32 frame, bool wait) override;

 private:
  // Every entry unknown once the link has turned present since the last look.
  void vFollowLink();
  std::atomic<u32> m_u32FadeLinkCount{0};
  // The parts of the sequences, each with the outcome of its frames.
  [[nodiscard]] i32 i32Send(u32 command, u32 value, int mode, int address, u32 flags = DALI_FLAG_STANDARD);
  [[nodiscard]] i32 i32EnableDT8();
  [[nodiscard]] i32 i32SetFadeIfChanged(int fade, int group, bool always);
  [[nodiscard]] i32 i32XYPart(u32 xy, int mode, int address);
  [[nodiscard]] i32 i32MirekPart(u32 mirek, int mode, int address, bool activate);
  [[nodiscard]] i32 i32ChannelsPart(u32 channels, u32 command, int mode, int address);
  [[nodiscard]] i32 i32RGBPart(u32 rgb, int mode, int address);
  [[nodiscard]] i32 i32WAFPart(u32 waf, int mode, int address);
  [[nodiscard]] i32 i32Activate(int mode, int address);
  [[nodiscard]] i32 i32StoreSceneLevel(int scene, int mode, int address, bool levelMask);
};
