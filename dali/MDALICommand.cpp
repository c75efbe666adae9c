#include "MDALICommand.h"

namespace {
// first, last, device type, twice, DTR, answer, name
const tagDALICMD g_atCommands[] = {
    {0, 0, 0, false, false, false, "OFF"},
    {1, 1, 0, false, false, false, "UP"},
    {2, 2, 0, false, false, false, "DOWN"},
    {3, 3, 0, false, false, false, "STEP UP"},
    {4, 4, 0, false, false, false, "STEP DOWN"},
    {5, 5, 0, false, false, false, "RECALL MAX LEVEL"},
    {6, 6, 0, false, false, false, "RECALL MIN LEVEL"},
    {7, 7, 0, false, false, false, "STEP DOWN AND OFF"},
    {8, 8, 0, false, false, false, "ON AND STEP UP"},
    {9, 9, 0, false, false, false, "ENABLE DAPC SEQUENCE"},
    {10, 10, 0, false, false, false, "GO TO LAST ACTIVE LEVEL"},
    {11, 15, 0, false, false, false, "(reserved)"},
    {16, 31, 0, false, false, false, "GO TO SCENE"},
    {32, 32, 0, true, false, false, "RESET"},
    {33, 33, 0, true, false, false, "STORE ACTUAL LEVEL IN DTR"},
    {34, 41, 0, true, false, false, "(reserved configuration)"},
    {42, 42, 0, true, true, false, "STORE DTR AS MAX LEVEL"},
    {43, 43, 0, true, true, false, "STORE DTR AS MIN LEVEL"},
    {44, 44, 0, true, true, false, "STORE DTR AS SYSTEM FAILURE LEVEL"},
    {45, 45, 0, true, true, false, "STORE DTR AS POWER ON LEVEL"},
    {46, 46, 0, true, true, false, "STORE DTR AS FADE TIME"},
    {47, 47, 0, true, true, false, "STORE DTR AS FADE RATE"},
    {48, 63, 0, true, false, false, "(reserved configuration)"},
    {64, 79, 0, true, true, false, "STORE DTR AS SCENE"},
    {80, 95, 0, true, false, false, "REMOVE FROM SCENE"},
    {96, 111, 0, true, false, false, "ADD TO GROUP"},
    {112, 127, 0, true, false, false, "REMOVE FROM GROUP"},
    {128, 128, 0, true, false, false, "STORE DTR AS SHORT ADDRESS"},
    {129, 129, 0, true, false, false, "ENABLE WRITE MEMORY"},
    {130, 143, 0, false, false, false, "(reserved)"},
    {144, 144, 0, false, false, true, "QUERY STATUS"},
    {145, 145, 0, false, false, true, "QUERY CONTROL GEAR"},
    {146, 146, 0, false, false, true, "QUERY LAMP FAILURE"},
    {147, 147, 0, false, false, true, "QUERY LAMP POWER ON"},
    {148, 148, 0, false, false, true, "QUERY LIMIT ERROR"},
    {149, 149, 0, false, false, true, "QUERY RESET STATE"},
    {150, 150, 0, false, false, true, "QUERY MISSING SHORT ADDRESS"},
    {151, 151, 0, false, false, true, "QUERY VERSION NUMBER"},
    {152, 152, 0, false, false, true, "QUERY CONTENT DTR"},
    {153, 153, 0, false, false, true, "QUERY DEVICE TYPE"},
    {154, 154, 0, false, false, true, "QUERY PHYSICAL MINIMUM LEVEL"},
    {155, 155, 0, false, false, true, "QUERY POWER FAILURE"},
    {156, 156, 0, false, false, true, "QUERY CONTENT DTR1"},
    {157, 157, 0, false, false, true, "QUERY CONTENT DTR2"},
    {158, 159, 0, false, false, true, "(reserved query)"},
    {160, 160, 0, false, false, true, "QUERY ACTUAL LEVEL"},
    {161, 161, 0, false, false, true, "QUERY MAX LEVEL"},
    {162, 162, 0, false, false, true, "QUERY MIN LEVEL"},
    {163, 163, 0, false, false, true, "QUERY POWER ON LEVEL"},
    {164, 164, 0, false, false, true, "QUERY SYSTEM FAILURE LEVEL"},
    {165, 165, 0, false, false, true, "QUERY FADE TIME/FADE RATE"},
    {166, 175, 0, false, false, true, "(reserved query)"},
    {176, 191, 0, false, false, true, "QUERY SCENE LEVEL"},
    {192, 192, 0, false, false, true, "QUERY GROUPS 0-7"},
    {193, 193, 0, false, false, true, "QUERY GROUPS 8-15"},
    {194, 194, 0, false, false, true, "QUERY RANDOM ADDRESS (H)"},
    {195, 195, 0, false, false, true, "QUERY RANDOM ADDRESS (M)"},
    {196, 196, 0, false, false, true, "QUERY RANDOM ADDRESS (L)"},
    {197, 197, 0, false, false, true, "READ MEMORY LOCATION"},
    {198, 223, 0, false, false, true, "(reserved query)"},
    // The application extended commands mean what the device type enabled
    // just before says; without one the bus treats them as queries.
    {224, 254, 0, false, false, true, "APPLICATION EXTENDED COMMAND"},
    {255, 255, 0, false, false, true, "QUERY EXTENDED VERSION NUMBER"},
    // Emergency lighting (device type 1): every control command and stored
    // setting is received twice.
    {224, 224, 1, true, false, false, "REST"},
    {225, 225, 1, true, false, false, "INHIBIT"},
    {226, 226, 1, true, false, false, "RE-LIGHT/RESET INHIBIT"},
    {227, 227, 1, true, false, false, "START FUNCTION TEST"},
    {228, 228, 1, true, false, false, "START DURATION TEST"},
    {229, 229, 1, true, false, false, "STOP TEST"},
    {230, 230, 1, true, false, false, "RESET FUNCTION TEST DONE FLAG"},
    {231, 231, 1, true, false, false, "RESET DURATION TEST DONE FLAG"},
    {232, 232, 1, true, false, false, "RESET LAMP TIME"},
    {233, 233, 1, true, true, false, "STORE DTR AS EMERGENCY LEVEL"},
    {234, 234, 1, true, true, false, "STORE TEST DELAY TIME HIGH BYTE"},
    {235, 235, 1, true, true, false, "STORE TEST DELAY TIME LOW BYTE"},
    {236, 236, 1, true, true, false, "STORE FUNCTION TEST INTERVAL"},
    {237, 237, 1, true, true, false, "STORE DURATION TEST INTERVAL"},
    {238, 238, 1, true, true, false, "STORE TEST EXECUTION TIMEOUT"},
    {239, 239, 1, true, true, false, "STORE PROLONG TIME"},
    {240, 240, 1, true, false, false, "START IDENTIFICATION"},
    {241, 241, 1, false, false, true, "QUERY BATTERY CHARGE"},
    {242, 242, 1, false, false, true, "QUERY TEST TIMING"},
    {243, 243, 1, false, false, true, "QUERY DURATION TEST RESULT"},
    {244, 244, 1, false, false, true, "QUERY LAMP EMERGENCY TIME"},
    {245, 245, 1, false, false, true, "QUERY LAMP TOTAL OPERATION TIME"},
    {246, 246, 1, false, false, true, "QUERY EMERGENCY LEVEL"},
    {247, 247, 1, false, false, true, "QUERY EMERGENCY MIN LEVEL"},
    {248, 248, 1, false, false, true, "QUERY EMERGENCY MAX LEVEL"},
    {249, 249, 1, false, false, true, "QUERY RATED DURATION"},
    {250, 250, 1, false, false, true, "QUERY EMERGENCY MODE"},
    {251, 251, 1, false, false, true, "QUERY FEATURES"},
    {252, 252, 1, false, false, true, "QUERY FAILURE STATUS"},
    {253, 253, 1, false, false, true, "QUERY EMERGENCY STATUS"},
    {254, 254, 1, false, false, false, "PERFORM DTR SELECTION"},
    {255, 255, 1, false, false, true, "QUERY EXTENDED VERSION NUMBER"},
    // Colour control (device type 8).
    {224, 224, 8, false, false, false, "SET TEMPORARY X-COORDINATE"},
    {225, 225, 8, false, false, false, "SET TEMPORARY Y-COORDINATE"},
    {226, 226, 8, false, false, false, "ACTIVATE"},
    {227, 227, 8, false, false, false, "X-COORDINATE STEP UP"},
    {228, 228, 8, false, false, false, "X-COORDINATE STEP DOWN"},
    {229, 229, 8, false, false, false, "Y-COORDINATE STEP UP"},
    {230, 230, 8, false, false, false, "Y-COORDINATE STEP DOWN"},
    {231, 231, 8, false, false, false, "SET TEMPORARY COLOUR TEMPERATURE"},
    {232, 232, 8, false, false, false, "COLOUR TEMPERATURE STEP COOLER"},
    {233, 233, 8, false, false, false, "COLOUR TEMPERATURE STEP WARMER"},
    {234, 234, 8, false, false, false, "SET TEMPORARY PRIMARY N DIMLEVEL"},
    {235, 235, 8, false, false, false, "SET TEMPORARY RGB DIMLEVEL"},
    {236, 236, 8, false, false, false, "SET TEMPORARY WAF DIMLEVEL"},
    {237, 237, 8, false, false, false, "SET TEMPORARY RGBWAF CONTROL"},
    {238, 238, 8, false, false, false, "COPY REPORT TO TEMPORARY"},
    {239, 239, 8, false, false, false, "(reserved)"},
    {240, 240, 8, true, false, false, "STORE TY PRIMARY N"},
    {241, 241, 8, true, false, false, "STORE XY-COORDINATE PRIMARY N"},
    {242, 242, 8, true, false, false, "STORE COLOUR TEMPERATURE LIMIT"},
    {243, 243, 8, true, false, false, "STORE GEAR FEATURES/STATUS"},
    {244, 244, 8, false, false, false, "(reserved)"},
    {245, 245, 8, true, false, false, "ASSIGN COLOUR TO LINKED CHANNEL"},
    {246, 246, 8, true, false, false, "START AUTO CALIBRATION"},
    {247, 247, 8, false, false, true, "QUERY GEAR FEATURES/STATUS"},
    {248, 248, 8, false, false, true, "QUERY COLOUR STATUS"},
    {249, 249, 8, false, false, true, "QUERY COLOUR TYPE FEATURES"},
    {250, 250, 8, false, false, true, "QUERY COLOUR VALUE"},
    {251, 251, 8, false, false, true, "QUERY RGBWAF CONTROL"},
    {252, 252, 8, false, false, true, "QUERY ASSIGNED COLOUR"},
    {253, 254, 8, false, false, false, "(reserved)"},
    {255, 255, 8, false, false, true, "QUERY EXTENDED VERSION NUMBER"},
    // Special commands (address byte 0xA1 + 2 * (code - 256)).
    {256, 256, 0, false, false, false, "TERMINATE"},
    {257, 257, 0, false, false, false, "DATA TRANSFER REGISTER"},
    {258, 258, 0, true, false, false, "INITIALISE"},
    {259, 259, 0, true, false, false, "RANDOMISE"},
    {260, 260, 0, false, false, true, "COMPARE"},
    {261, 261, 0, false, false, false, "WITHDRAW"},
    {262, 263, 0, false, false, false, "(reserved special)"},
    {264, 264, 0, false, false, false, "SEARCHADDRH"},
    {265, 265, 0, false, false, false, "SEARCHADDRM"},
    {266, 266, 0, false, false, false, "SEARCHADDRL"},
    {267, 267, 0, false, false, false, "PROGRAM SHORT ADDRESS"},
    {268, 268, 0, false, false, true, "VERIFY SHORT ADDRESS"},
    {269, 269, 0, false, false, true, "QUERY SHORT ADDRESS"},
    {270, 270, 0, false, false, false, "PHYSICAL SELECTION"},
    {271, 271, 0, false, false, false, "(reserved special)"},
    {272, 272, 0, false, false, false, "ENABLE DEVICE TYPE"},
    {273, 273, 0, false, false, false, "DATA TRANSFER REGISTER 1"},
    {274, 274, 0, false, false, false, "DATA TRANSFER REGISTER 2"},
    {275, 275, 0, false, false, false, "WRITE MEMORY LOCATION"},
};

// Ostra frames: which codes go twice and which are answered depends on the
// instance. instance: -1 any, 0 only instance 0, 1 any other, 2 only 2.
struct tagOSTRARULE {
  i8 i8Instance;
  u16 u16First, u16Last;
  bool bTwice, bAnswer;
};
const tagOSTRARULE g_atOstraRules[] = {
    {-1, 256, 256, true, false}, {-1, 258, 258, true, false}, {0, 64, 69, true, false},
    {1, 32, 33, true, false},    {-1, 0, 1, false, true},     {0, 32, 34, false, true},
    {0, 80, 92, false, true},    {1, 48, 52, false, true},    {2, 64, 65, false, true},
};

bool bOstraRule(u32 code, u32 instance, bool twice) {
  for (const tagOSTRARULE& r : g_atOstraRules) {
    if (!(twice ? r.bTwice : r.bAnswer)) continue;
    if (code < r.u16First || code > r.u16Last) continue;
    if (r.i8Instance == 0 && instance != 0) continue;
    if (r.i8Instance == 1 && instance == 0) continue;
    if (r.i8Instance == 2 && instance != 2) continue;
    return true;
  }
  return false;
}
}  // namespace

bool bDALIOstraNeedSendTwice(u32 code, u32 instance) { return bOstraRule(code, instance, true); }
bool bDALIOstraHasAnswer(u32 code, u32 instance) { return bOstraRule(code, instance, false); }

const int iSpecialCmdCodes[20] = {0xA1, 0xA3, 0xA5, 0xA7, 0xA9, 0xAB, 0xAD, 0xAF, 0xB1, 0xB3,
                                  0xB5, 0xB7, 0xB9, 0xBB, 0xBD, 0xBF, 0xC1, 0xC3, 0xC5, 0xC7};

const tagDALICMD* ptDALICommandTable(size_t* count) {
  *count = sizeof g_atCommands / sizeof g_atCommands[0];
  return g_atCommands;
}

const tagDALICMD* ptDALIFindCommand(u32 code, u8 deviceType) {
  if (code < 224 || code > 255) deviceType = 0;
  for (const tagDALICMD& c : g_atCommands)
    if (c.u8DeviceType == deviceType && code >= c.u16First && code <= c.u16Last) return &c;
  return nullptr;
}

bool bDALIDecodeFrame(u16 frame, tagDALIFRAME* out) {
  const u8 a = static_cast<u8>(frame >> 8);
  out->u8Data = static_cast<u8>(frame);
  out->u8Address = 0;
  out->bDirectArcPower = !(a & 1);
  out->u32Code = out->bDirectArcPower ? 0 : out->u8Data;
  if (a < 0x80) {
    out->eAddress = tagDALIFRAME::SHORT;
    out->u8Address = a >> 1;
  } else if (a < 0xA0) {
    out->eAddress = tagDALIFRAME::GROUP;
    out->u8Address = (a >> 1) & 15;
  } else if (a >= 0xFE) {
    out->eAddress = tagDALIFRAME::BROADCAST;
  } else {
    // Specials have odd address bytes 0xA1-0xC7; the rest is reserved.
    if (!(a & 1) || a > 0xC7) return false;
    out->eAddress = tagDALIFRAME::SPECIAL;
    out->bDirectArcPower = false;
    out->u32Code = 256 + (a - 0xA1) / 2;
  }
  return true;
}
