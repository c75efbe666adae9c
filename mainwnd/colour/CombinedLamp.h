// Combined lamps: RGB luminaires built from three single-colour DALI loads.
// Each channel is coded in one byte (0-63 bus A, 64-127 bus B + 64, 128-143
// a group on both buses + 128, 144-255 none). The addressing page steps a
// channel through the short addresses and groups in use, lighting the one
// chosen, and keeps the lamp's old codes while it is edited; the DT8 colour
// page drives one combined lamp by direct levels.
#pragma once
#include "LTypes.h"

class MdimoraAppData;

enum {
  COMBINED_LAMPS = 4,
  COMBINED_NONE = 255,
  COMBINED_NONE_BUS = 222,  // decoded bus of "none": nothing is sent
};

// Code to bus (0, 1, 255 both), address and kind (3 short, 2 group).
void vDecompresAddressCombinedLamp(u8 code, u8* bus, u8* address, u8* kind);
// The code of a bus, address and kind; 255 when they name nothing.
u8 u8CompresAddressCombinedLamp(u8 bus, u8 address, u8 kind);
// Whether the code names gear or a group in use; none counts as existing.
bool u8CompressedAddressExistCombinedLamp(const MdimoraAppData& data, u8 code);
// The direct levels of a colour 0xRRGGBB at a brightness 0-255: each
// component's share of the brightness on the logarithmic curve; when a
// component that is not 0 comes out at level 0, all three are 0, so the lamp
// never shows a distorted hue.
void vLogConvertCombinedLampColorsWithBrightness(u32 colour, u8 brightness, u8& red, u8& green, u8& blue);
// The channel text: "A%d", "B%d", "G%d" (plus the numbering offset) or "n.a.".
void vGenerateSubaddressTextCombinedLampPage(u8 code, u32 offset, char* text, int size);
// The lamp name "L%d" (plus the offset), "err" for an index above 3.
void vGenerateLampTextCombinedLampPage(u8 lamp, u32 offset, char* text, int size);

// The lamp being shown and edited on the addressing page.
class MCombinedLamp {
 public:
  // The coded channel ch (0 red, 1 green, 2 blue) of lamp l.
  static u8& u8Channel(MdimoraAppData& data, u8 lamp, int ch);

  // Steps channel ch of the current lamp to the next or previous code in use
  // (none, A0-A63, B0-B63, G0-G15, none), or to the first in use of the next
  // kind: RECALL MIN LEVEL to the old code, RECALL MAX LEVEL to the new one.
  void vNextSubaddressCombinedLamp(MdimoraAppData& data, int ch);
  void vPrevSubaddressCombinedLamp(MdimoraAppData& data, int ch);
  void vChangeSubaddressTypeCombinedLamp(MdimoraAppData& data, int ch);
  // The first change of a channel keeps the lamp's three codes.
  void vEnterLearnModeCombinedLamp(MdimoraAppData& data);
  // Ends an edit: saved (the configuration is stored) or the kept codes back.
  void vExitLearnModeCombinedLamp(MdimoraAppData& data, u8 save);
  // One command with its value to each channel of the current lamp; a
  // channel coded none gets nothing.
  void vSendCmdRgbToCurrentCombinedLamp(MdimoraAppData& data, u16 cmdRed, u16 cmdGreen, u16 cmdBlue,
                                        u16 valueRed, u16 valueGreen, u16 valueBlue);
  // The current lamp's colour at a brightness as direct levels.
  void vSendColour(MdimoraAppData& data, u32 colour, u8 brightness);

  u8 m_u8CombinedLamp = 0;       // the lamp shown, 0-3
  u8 m_u8CombinedLampLearn = 0;  // its channels are being edited

 private:
  void vStep(MdimoraAppData& data, int ch, u8 code);
};
