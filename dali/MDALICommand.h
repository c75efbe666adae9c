// DALI commands as data: one entry per opcode (or run of opcodes such as the
// sixteen scenes) with its name, its device type, and whether it must be
// received twice, takes its value from DTR and expects a backward frame; the
// opcodes' names come from the same rows. The encoder, the bus objects, the
// bus monitor, the pages and the interface simulator all look up here, and
// a frame heard or sent is taken apart by the one decoder below.
#pragma once
#include <cstddef>

#include "LTypes.h"

// The DALI commands every part of the panel and the interface simulator
// speaks, one row each: CMD(name, first, last, device type, twice, DTR,
// answer, text) for a named command (DALI_<name> is its code, the first of a
// run such as the sixteen scenes), GAP(...) for a reserved run. The rows are
// in code order per device type; DT1_ and DT8_ name the application extended
// commands of emergency (device type 1) and colour gear (device type 8).
// clang-format off
#define DALI_COMMANDS(CMD, GAP) \
  CMD(OFF, 0, 0, 0, false, false, false, "OFF") \
  CMD(UP, 1, 1, 0, false, false, false, "UP") \
  CMD(DOWN, 2, 2, 0, false, false, false, "DOWN") \
  CMD(STEP_UP, 3, 3, 0, false, false, false, "STEP UP") \
  CMD(STEP_DOWN, 4, 4, 0, false, false, false, "STEP DOWN") \
  CMD(RECALL_MAX_LEVEL, 5, 5, 0, false, false, false, "RECALL MAX LEVEL") \
  CMD(RECALL_MIN_LEVEL, 6, 6, 0, false, false, false, "RECALL MIN LEVEL") \
  CMD(STEP_DOWN_AND_OFF, 7, 7, 0, false, false, false, "STEP DOWN AND OFF") \
  CMD(ON_AND_STEP_UP, 8, 8, 0, false, false, false, "ON AND STEP UP") \
  CMD(ENABLE_DAPC_SEQUENCE, 9, 9, 0, false, false, false, "ENABLE DAPC SEQUENCE") \
  CMD(GO_TO_LAST_ACTIVE_LEVEL, 10, 10, 0, false, false, false, "GO TO LAST ACTIVE LEVEL") \
  GAP(11, 15, 0, false, false, false, "(reserved)") \
  CMD(GO_TO_SCENE, 16, 31, 0, false, false, false, "GO TO SCENE") \
  CMD(RESET, 32, 32, 0, true, false, false, "RESET") \
  CMD(STORE_ACTUAL_LEVEL_IN_DTR, 33, 33, 0, true, false, false, "STORE ACTUAL LEVEL IN DTR") \
  GAP(34, 41, 0, true, false, false, "(reserved configuration)") \
  CMD(STORE_DTR_AS_MAX_LEVEL, 42, 42, 0, true, true, false, "STORE DTR AS MAX LEVEL") \
  CMD(STORE_DTR_AS_MIN_LEVEL, 43, 43, 0, true, true, false, "STORE DTR AS MIN LEVEL") \
  CMD(STORE_DTR_AS_SYSTEM_FAILURE_LEVEL, 44, 44, 0, true, true, false, "STORE DTR AS SYSTEM FAILURE LEVEL") \
  CMD(STORE_DTR_AS_POWER_ON_LEVEL, 45, 45, 0, true, true, false, "STORE DTR AS POWER ON LEVEL") \
  CMD(STORE_DTR_AS_FADE_TIME, 46, 46, 0, true, true, false, "STORE DTR AS FADE TIME") \
  CMD(STORE_DTR_AS_FADE_RATE, 47, 47, 0, true, true, false, "STORE DTR AS FADE RATE") \
  GAP(48, 63, 0, true, false, false, "(reserved configuration)") \
  CMD(STORE_DTR_AS_SCENE, 64, 79, 0, true, true, false, "STORE DTR AS SCENE") \
  CMD(REMOVE_FROM_SCENE, 80, 95, 0, true, false, false, "REMOVE FROM SCENE") \
  CMD(ADD_TO_GROUP, 96, 111, 0, true, false, false, "ADD TO GROUP") \
  CMD(REMOVE_FROM_GROUP, 112, 127, 0, true, false, false, "REMOVE FROM GROUP") \
  CMD(STORE_DTR_AS_SHORT_ADDRESS, 128, 128, 0, true, false, false, "STORE DTR AS SHORT ADDRESS") \
  CMD(ENABLE_WRITE_MEMORY, 129, 129, 0, true, false, false, "ENABLE WRITE MEMORY") \
  GAP(130, 143, 0, false, false, false, "(reserved)") \
  CMD(QUERY_STATUS, 144, 144, 0, false, false, true, "QUERY STATUS") \
  CMD(QUERY_CONTROL_GEAR, 145, 145, 0, false, false, true, "QUERY CONTROL GEAR") \
  CMD(QUERY_LAMP_FAILURE, 146, 146, 0, false, false, true, "QUERY LAMP FAILURE") \
  CMD(QUERY_LAMP_POWER_ON, 147, 147, 0, false, false, true, "QUERY LAMP POWER ON") \
  CMD(QUERY_LIMIT_ERROR, 148, 148, 0, false, false, true, "QUERY LIMIT ERROR") \
  CMD(QUERY_RESET_STATE, 149, 149, 0, false, false, true, "QUERY RESET STATE") \
  CMD(QUERY_MISSING_SHORT_ADDRESS, 150, 150, 0, false, false, true, "QUERY MISSING SHORT ADDRESS") \
  CMD(QUERY_VERSION_NUMBER, 151, 151, 0, false, false, true, "QUERY VERSION NUMBER") \
  CMD(QUERY_CONTENT_DTR, 152, 152, 0, false, false, true, "QUERY CONTENT DTR") \
  CMD(QUERY_DEVICE_TYPE, 153, 153, 0, false, false, true, "QUERY DEVICE TYPE") \
  CMD(QUERY_PHYSICAL_MINIMUM_LEVEL, 154, 154, 0, false, false, true, "QUERY PHYSICAL MINIMUM LEVEL") \
  CMD(QUERY_POWER_FAILURE, 155, 155, 0, false, false, true, "QUERY POWER FAILURE") \
  CMD(QUERY_CONTENT_DTR1, 156, 156, 0, false, false, true, "QUERY CONTENT DTR1") \
  CMD(QUERY_CONTENT_DTR2, 157, 157, 0, false, false, true, "QUERY CONTENT DTR2") \
  GAP(158, 159, 0, false, false, true, "(reserved query)") \
  CMD(QUERY_ACTUAL_LEVEL, 160, 160, 0, false, false, true, "QUERY ACTUAL LEVEL") \
  CMD(QUERY_MAX_LEVEL, 161, 161, 0, false, false, true, "QUERY MAX LEVEL") \
  CMD(QUERY_MIN_LEVEL, 162, 162, 0, false, false, true, "QUERY MIN LEVEL") \
  CMD(QUERY_POWER_ON_LEVEL, 163, 163, 0, false, false, true, "QUERY POWER ON LEVEL") \
  CMD(QUERY_SYSTEM_FAILURE_LEVEL, 164, 164, 0, false, false, true, "QUERY SYSTEM FAILURE LEVEL") \
  CMD(QUERY_FADE_TIME_FADE_RATE, 165, 165, 0, false, false, true, "QUERY FADE TIME/FADE RATE") \
  GAP(166, 175, 0, false, false, true, "(reserved query)") \
  CMD(QUERY_SCENE_LEVEL, 176, 191, 0, false, false, true, "QUERY SCENE LEVEL") \
  CMD(QUERY_GROUPS_0_7, 192, 192, 0, false, false, true, "QUERY GROUPS 0-7") \
  CMD(QUERY_GROUPS_8_15, 193, 193, 0, false, false, true, "QUERY GROUPS 8-15") \
  CMD(QUERY_RANDOM_ADDRESS_H, 194, 194, 0, false, false, true, "QUERY RANDOM ADDRESS (H)") \
  CMD(QUERY_RANDOM_ADDRESS_M, 195, 195, 0, false, false, true, "QUERY RANDOM ADDRESS (M)") \
  CMD(QUERY_RANDOM_ADDRESS_L, 196, 196, 0, false, false, true, "QUERY RANDOM ADDRESS (L)") \
  CMD(READ_MEMORY_LOCATION, 197, 197, 0, false, false, true, "READ MEMORY LOCATION") \
  GAP(198, 223, 0, false, false, true, "(reserved query)") \
  /* The application extended commands mean what the device type enabled */ \
  /* just before says; without one the bus treats them as queries. */ \
  CMD(APPLICATION_EXTENDED_COMMAND, 224, 254, 0, false, false, true, "APPLICATION EXTENDED COMMAND") \
  CMD(QUERY_EXTENDED_VERSION_NUMBER, 255, 255, 0, false, false, true, "QUERY EXTENDED VERSION NUMBER") \
  /* Emergency lighting (device type 1): every control command and stored */ \
  /* setting is received twice. */ \
  CMD(DT1_REST, 224, 224, 1, true, false, false, "REST") \
  CMD(DT1_INHIBIT, 225, 225, 1, true, false, false, "INHIBIT") \
  CMD(DT1_RELIGHT_RESET_INHIBIT, 226, 226, 1, true, false, false, "RE-LIGHT/RESET INHIBIT") \
  CMD(DT1_START_FUNCTION_TEST, 227, 227, 1, true, false, false, "START FUNCTION TEST") \
  CMD(DT1_START_DURATION_TEST, 228, 228, 1, true, false, false, "START DURATION TEST") \
  CMD(DT1_STOP_TEST, 229, 229, 1, true, false, false, "STOP TEST") \
  CMD(DT1_RESET_FUNCTION_TEST_DONE_FLAG, 230, 230, 1, true, false, false, "RESET FUNCTION TEST DONE FLAG") \
  CMD(DT1_RESET_DURATION_TEST_DONE_FLAG, 231, 231, 1, true, false, false, "RESET DURATION TEST DONE FLAG") \
  CMD(DT1_RESET_LAMP_TIME, 232, 232, 1, true, false, false, "RESET LAMP TIME") \
  CMD(DT1_STORE_DTR_AS_EMERGENCY_LEVEL, 233, 233, 1, true, true, false, "STORE DTR AS EMERGENCY LEVEL") \
  CMD(DT1_STORE_TEST_DELAY_TIME_HIGH_BYTE, 234, 234, 1, true, true, false, "STORE TEST DELAY TIME HIGH BYTE") \
  CMD(DT1_STORE_TEST_DELAY_TIME_LOW_BYTE, 235, 235, 1, true, true, false, "STORE TEST DELAY TIME LOW BYTE") \
  CMD(DT1_STORE_FUNCTION_TEST_INTERVAL, 236, 236, 1, true, true, false, "STORE FUNCTION TEST INTERVAL") \
  CMD(DT1_STORE_DURATION_TEST_INTERVAL, 237, 237, 1, true, true, false, "STORE DURATION TEST INTERVAL") \
  CMD(DT1_STORE_TEST_EXECUTION_TIMEOUT, 238, 238, 1, true, true, false, "STORE TEST EXECUTION TIMEOUT") \
  CMD(DT1_STORE_PROLONG_TIME, 239, 239, 1, true, true, false, "STORE PROLONG TIME") \
  CMD(DT1_START_IDENTIFICATION, 240, 240, 1, true, false, false, "START IDENTIFICATION") \
  CMD(DT1_QUERY_BATTERY_CHARGE, 241, 241, 1, false, false, true, "QUERY BATTERY CHARGE") \
  CMD(DT1_QUERY_TEST_TIMING, 242, 242, 1, false, false, true, "QUERY TEST TIMING") \
  CMD(DT1_QUERY_DURATION_TEST_RESULT, 243, 243, 1, false, false, true, "QUERY DURATION TEST RESULT") \
  CMD(DT1_QUERY_LAMP_EMERGENCY_TIME, 244, 244, 1, false, false, true, "QUERY LAMP EMERGENCY TIME") \
  CMD(DT1_QUERY_LAMP_TOTAL_OPERATION_TIME, 245, 245, 1, false, false, true, "QUERY LAMP TOTAL OPERATION TIME") \
  CMD(DT1_QUERY_EMERGENCY_LEVEL, 246, 246, 1, false, false, true, "QUERY EMERGENCY LEVEL") \
  CMD(DT1_QUERY_EMERGENCY_MIN_LEVEL, 247, 247, 1, false, false, true, "QUERY EMERGENCY MIN LEVEL") \
  CMD(DT1_QUERY_EMERGENCY_MAX_LEVEL, 248, 248, 1, false, false, true, "QUERY EMERGENCY MAX LEVEL") \
  CMD(DT1_QUERY_RATED_DURATION, 249, 249, 1, false, false, true, "QUERY RATED DURATION") \
  CMD(DT1_QUERY_EMERGENCY_MODE, 250, 250, 1, false, false, true, "QUERY EMERGENCY MODE") \
  CMD(DT1_QUERY_FEATURES, 251, 251, 1, false, false, true, "QUERY FEATURES") \
  CMD(DT1_QUERY_FAILURE_STATUS, 252, 252, 1, false, false, true, "QUERY FAILURE STATUS") \
  CMD(DT1_QUERY_EMERGENCY_STATUS, 253, 253, 1, false, false, true, "QUERY EMERGENCY STATUS") \
  CMD(DT1_PERFORM_DTR_SELECTION, 254, 254, 1, false, false, false, "PERFORM DTR SELECTION") \
  CMD(DT1_QUERY_EXTENDED_VERSION_NUMBER, 255, 255, 1, false, false, true, "QUERY EXTENDED VERSION NUMBER") \
  /* Colour control (device type 8). */ \
  CMD(DT8_SET_TEMPORARY_X_COORDINATE, 224, 224, 8, false, false, false, "SET TEMPORARY X-COORDINATE") \
  CMD(DT8_SET_TEMPORARY_Y_COORDINATE, 225, 225, 8, false, false, false, "SET TEMPORARY Y-COORDINATE") \
  CMD(DT8_ACTIVATE, 226, 226, 8, false, false, false, "ACTIVATE") \
  CMD(DT8_X_COORDINATE_STEP_UP, 227, 227, 8, false, false, false, "X-COORDINATE STEP UP") \
  CMD(DT8_X_COORDINATE_STEP_DOWN, 228, 228, 8, false, false, false, "X-COORDINATE STEP DOWN") \
  CMD(DT8_Y_COORDINATE_STEP_UP, 229, 229, 8, false, false, false, "Y-COORDINATE STEP UP") \
  CMD(DT8_Y_COORDINATE_STEP_DOWN, 230, 230, 8, false, false, false, "Y-COORDINATE STEP DOWN") \
  CMD(DT8_SET_TEMPORARY_COLOUR_TEMPERATURE, 231, 231, 8, false, false, false, "SET TEMPORARY COLOUR TEMPERATURE") \
  CMD(DT8_COLOUR_TEMPERATURE_STEP_COOLER, 232, 232, 8, false, false, false, "COLOUR TEMPERATURE STEP COOLER") \
  CMD(DT8_COLOUR_TEMPERATURE_STEP_WARMER, 233, 233, 8, false, false, false, "COLOUR TEMPERATURE STEP WARMER") \
  CMD(DT8_SET_TEMPORARY_PRIMARY_N_DIMLEVEL, 234, 234, 8, false, false, false, "SET TEMPORARY PRIMARY N DIMLEVEL") \
  CMD(DT8_SET_TEMPORARY_RGB_DIMLEVEL, 235, 235, 8, false, false, false, "SET TEMPORARY RGB DIMLEVEL") \
  CMD(DT8_SET_TEMPORARY_WAF_DIMLEVEL, 236, 236, 8, false, false, false, "SET TEMPORARY WAF DIMLEVEL") \
  CMD(DT8_SET_TEMPORARY_RGBWAF_CONTROL, 237, 237, 8, false, false, false, "SET TEMPORARY RGBWAF CONTROL") \
  CMD(DT8_COPY_REPORT_TO_TEMPORARY, 238, 238, 8, false, false, false, "COPY REPORT TO TEMPORARY") \
  GAP(239, 239, 8, false, false, false, "(reserved)") \
  CMD(DT8_STORE_TY_PRIMARY_N, 240, 240, 8, true, false, false, "STORE TY PRIMARY N") \
  CMD(DT8_STORE_XY_COORDINATE_PRIMARY_N, 241, 241, 8, true, false, false, "STORE XY-COORDINATE PRIMARY N") \
  CMD(DT8_STORE_COLOUR_TEMPERATURE_LIMIT, 242, 242, 8, true, false, false, "STORE COLOUR TEMPERATURE LIMIT") \
  CMD(DT8_STORE_GEAR_FEATURES_STATUS, 243, 243, 8, true, false, false, "STORE GEAR FEATURES/STATUS") \
  GAP(244, 244, 8, false, false, false, "(reserved)") \
  CMD(DT8_ASSIGN_COLOUR_TO_LINKED_CHANNEL, 245, 245, 8, true, false, false, "ASSIGN COLOUR TO LINKED CHANNEL") \
  CMD(DT8_START_AUTO_CALIBRATION, 246, 246, 8, true, false, false, "START AUTO CALIBRATION") \
  CMD(DT8_QUERY_GEAR_FEATURES_STATUS, 247, 247, 8, false, false, true, "QUERY GEAR FEATURES/STATUS") \
  CMD(DT8_QUERY_COLOUR_STATUS, 248, 248, 8, false, false, true, "QUERY COLOUR STATUS") \
  CMD(DT8_QUERY_COLOUR_TYPE_FEATURES, 249, 249, 8, false, false, true, "QUERY COLOUR TYPE FEATURES") \
  CMD(DT8_QUERY_COLOUR_VALUE, 250, 250, 8, false, false, true, "QUERY COLOUR VALUE") \
  CMD(DT8_QUERY_RGBWAF_CONTROL, 251, 251, 8, false, false, true, "QUERY RGBWAF CONTROL") \
  CMD(DT8_QUERY_ASSIGNED_COLOUR, 252, 252, 8, false, false, true, "QUERY ASSIGNED COLOUR") \
  GAP(253, 254, 8, false, false, false, "(reserved)") \
  CMD(DT8_QUERY_EXTENDED_VERSION_NUMBER, 255, 255, 8, false, false, true, "QUERY EXTENDED VERSION NUMBER") \
  /* Special commands (address byte 0xA1 + 2 * (code - 256)). */ \
  CMD(TERMINATE, 256, 256, 0, false, false, false, "TERMINATE") \
  CMD(DTR, 257, 257, 0, false, false, false, "DATA TRANSFER REGISTER") \
  CMD(INITIALISE, 258, 258, 0, true, false, false, "INITIALISE") \
  CMD(RANDOMISE, 259, 259, 0, true, false, false, "RANDOMISE") \
  CMD(COMPARE, 260, 260, 0, false, false, true, "COMPARE") \
  CMD(WITHDRAW, 261, 261, 0, false, false, false, "WITHDRAW") \
  GAP(262, 263, 0, false, false, false, "(reserved special)") \
  CMD(SEARCHADDRH, 264, 264, 0, false, false, false, "SEARCHADDRH") \
  CMD(SEARCHADDRM, 265, 265, 0, false, false, false, "SEARCHADDRM") \
  CMD(SEARCHADDRL, 266, 266, 0, false, false, false, "SEARCHADDRL") \
  CMD(PROGRAM_SHORT_ADDRESS, 267, 267, 0, false, false, false, "PROGRAM SHORT ADDRESS") \
  CMD(VERIFY_SHORT_ADDRESS, 268, 268, 0, false, false, true, "VERIFY SHORT ADDRESS") \
  CMD(QUERY_SHORT_ADDRESS, 269, 269, 0, false, false, true, "QUERY SHORT ADDRESS") \
  CMD(PHYSICAL_SELECTION, 270, 270, 0, false, false, false, "PHYSICAL SELECTION") \
  GAP(271, 271, 0, false, false, false, "(reserved special)") \
  CMD(ENABLE_DEVICE_TYPE, 272, 272, 0, false, false, false, "ENABLE DEVICE TYPE") \
  CMD(DTR1, 273, 273, 0, false, false, false, "DATA TRANSFER REGISTER 1") \
  CMD(DTR2, 274, 274, 0, false, false, false, "DATA TRANSFER REGISTER 2") \
  CMD(WRITE_MEMORY_LOCATION, 275, 275, 0, false, false, false, "WRITE MEMORY LOCATION")
// clang-format on

#define DALI_CMD_ENUM_ROW(name, first, last, type, twice, dtr, answer, text) DALI_##name = first,
#define DALI_CMD_ENUM_GAP(first, last, type, twice, dtr, answer, text)
enum { DALI_COMMANDS(DALI_CMD_ENUM_ROW, DALI_CMD_ENUM_GAP) };
#undef DALI_CMD_ENUM_ROW
#undef DALI_CMD_ENUM_GAP

// The sixteen GO TO SCENE commands: DALI_GO_TO_SCENE + scene.
enum { DALI_SCENE_COUNT = 16 };
inline bool bDALIIsGoToScene(u32 code) {
  return code >= DALI_GO_TO_SCENE && code < DALI_GO_TO_SCENE + DALI_SCENE_COUNT;
}

struct tagDALICMD {
  u16 u16First;      // 0-255 opcode; 256-275 special command
  u16 u16Last;       // last code of the run (u16First for a single command)
  u8 u8DeviceType;   // 0 every gear; 1 emergency, 8 colour: only after ENABLE DEVICE TYPE
  bool bTwice;       // configuration command: acts only when received twice
  bool bPreloadDTR;  // stores DTR into a setting; the encoder may send DTR first
  bool bAnswer;      // a backward frame is expected
  const char* pszName;
};

// The whole table, in code order per device type.
const tagDALICMD* ptDALICommandTable(size_t* count);
// The entry of a code for a device type (0 for the commands every gear
// knows, and for every code below 224). Null for unknown codes.
const tagDALICMD* ptDALIFindCommand(u32 code, u8 deviceType);

// Ostra frames (24-bit): the rules depend on the instance of the command.
bool bDALIOstraNeedSendTwice(u32 code, u32 instance);
bool bDALIOstraHasAnswer(u32 code, u32 instance);

// Address bytes of the special commands 256-275 (0xA1 + 2 * (code - 256)).
extern const int iSpecialCmdCodes[20];

// A 16-bit forward frame taken apart again.
struct tagDALIFRAME {
  enum { BROADCAST, GROUP, SHORT, SPECIAL } eAddress;
  u8 u8Address;  // group 0-15 or short address 0-63
  bool bDirectArcPower;
  u32 u32Code;  // opcode 0-255 or special 256-275 (0 for direct arc power)
  u8 u8Data;    // the data byte (the level of direct arc power)
};
// False for address bytes that are no command (reserved specials).
bool bDALIDecodeFrame(u16 frame, tagDALIFRAME* out);

// The kinds of frame a bus monitor hears: the code the interface link hands
// to each bus's monitor callback together with the frame.
enum {
  DALI_HEARD_24BIT = 6,  // a 24-bit frame (an Ostra device's)
  DALI_HEARD_16BIT = 7,  // a 16-bit forward frame
};
