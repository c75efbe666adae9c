// One DALI bus: encodes a command number, value and address into a DALI
// forward frame (16-bit for control gear, 24-bit for Ostra devices), sends it
// once or twice with DTR first where the command needs it, repeats it on
// failure, and maps the outcome to the answer byte or a negative error.
// The output, answer, address and open hooks are virtual; the bus object on
// the serial interface binds them.
#pragma once
#include <cstddef>
#include <vector>

#include "LTypes.h"

// Command word: bits 0-15 code, 16-19 instance, 20-23 frame kind, 24 repeat.
enum {
  DALI_CMD_INSTANCE_SHIFT = 16,
  DALI_CMD_KIND_SHIFT = 20,
  DALI_CMD_REPEAT = 0x1000000,
  DALI_KIND_GEAR = 0,
  DALI_KIND_OSTRA = 1,
  DALI_PSEUDO_KIND4 = 950,
  DALI_PSEUDO_RAW = 951,
  DALI_PSEUDO_DEVICE24 = 952,
  DALI_PSEUDO_PERCENT = 998,
  DALI_PSEUDO_LEVEL = 999,
  DALI_PSEUDO_KIND2 = 1000,
};
// Flags (fifth argument of i32SendDALICommand).
enum {
  DALI_FLAG_DTR = 0x0002,
  DALI_FLAG_STANDARD = 0x00FF,
  DALI_FLAG_TWICE = 0x0100,
  DALI_FLAG_LINE_ANSWER = 0x0200,
  DALI_FLAG_952_TWICE = 0x10000,
  DALI_FLAG_LINE_E0 = 0x40000,
};
// Addressing modes (third argument of i32SendDALICommand); address 255 is
// broadcast in every mode.
enum {
  ADDR_NONE = 0,         // special commands: their address byte is their own (else broadcast)
  ADDR_GROUP = 2,        // group 0-15
  ADDR_SHORT = 3,        // short address 0-63 (so is every mode not named here)
  ADDR_SECOND = 4,       // a device number, through the bus's second address table
  ADDR_BROADCAST = 255,  // every gear of the bus
};
// Results besides the answer byte 0-255.
enum {
  DALI_RES_NO_ANSWER = -1,
  DALI_RES_NO_BACKWARD_FRAME = -2,
  DALI_RES_INVALID_ANSWER = -3,
  DALI_RES_INTERFACE_ERROR = -4,
  DALI_RES_BUS_CLOSED = -5,
  DALI_RES_BAD_ADDRESS = -6,
  // The answer arrived corrupted: worth asking again, no sign of a lost
  // interface.
  DALI_RES_GARBLED = -7,
};

// Whether the interface put the frame on the bus: an answer byte, "no
// answer" (a command that expects none went out) or "no backward frame" (a
// query no gear answered). Any other result leaves open whether the gear got
// it: a store the panel keeps a record of counts only when it was carried.
inline bool bDALICarried(i32 result) { return result >= DALI_RES_NO_BACKWARD_FRAME; }
// The outcome of a sequence of frames: the first result that was not
// carried, else the latest one (the answer of a query ending the sequence).
inline i32 i32DALIThen(i32 sofar, i32 next) { return bDALICarried(sofar) ? next : sofar; }
// One call of MDALIBus::i32SendDALICommand, as data.
struct tagDALISEND {
  u32 u32Command;
  u32 u32Value;
  u8 u8Mode;
  u8 u8Address;
  u32 u32Flags;
  u32 u32Spacing;
};

class MDALIBus {
 public:
  MDALIBus();
  virtual ~MDALIBus();

  // mode: ADDR_NONE or ADDR_BROADCAST broadcast, ADDR_GROUP, ADDR_SECOND,
  // other short address; address 255 is broadcast in every mode. A frame
  // sent twice, or after its DTR, is carried only when every copy was: the
  // result is the first copy's (or the DTR's) failure, else the last answer.
  [[nodiscard]] i32 i32SendDALICommand(u32 command, u32 value, u8 mode, u8 address, u32 flags, u32 spacing);

  bool bDALIBusInit(bool b);
  bool bDaliBusOpen(u8 bus);
  bool bDALIBusClose();
  bool bDALIBusCleanupAndSave();
  u32 u32GetStatus() { return u32OnGetStatus(); }

  // Lookups in the command tables; for Ostra frames they depend on the
  // instance of the command being sent, for the application extended
  // commands (224-255) on the device type enabled by the frame before.
  bool bDALICmdNeedSendTwice(u32 code, u32 kind) const;
  bool bDALICmdHasAnswer(u32 code, u8 kind) const;
  static bool bIsSpecialCmd(u32 code, u32 kind);
  static u32 u32GetSpecialCommandCode(u32 code, u32 kind);
  static bool bIsValidDeviceType(u8 type) { return type <= 5; }

  // Percent <-> arc power level on the logarithmic curve (DALI) or the DSI one.
  static u32 u32GetDSIVal(u32 percent, bool dali);
  static double dGetDSIPercentValue(u32 level, bool dali);
  // Writes "MASK" or the percentage ("%.3f%%" DALI, "%.1f%%" DSI).
  static void vGetDSIPercentText(u32 level, u8* text, bool dali, size_t size = 16);

  u8 m_u8Bus;
  u8 m_u8Open;
  u32 m_u32CmdCode;
  u32 m_u32Kind;
  u32 m_u32Instance;
  u32 m_u32TopByte;
  u32 m_u32Spacing;
  u32 m_u32Flags;
  u8 m_u8Line;
  // The device type of the ENABLE DEVICE TYPE sent last, for the next
  // command only (0 none).
  u8 m_u8EnabledType = 0;
  // The raw frame going out now has 24 bits (a heard 24-bit frame repeated
  // on the other bus); set only while it is handed to the port.
  bool m_bRawFrame24 = false;
  // While set, i32SendDALICommand sends nothing: it appends the call here and
  // gives DALI_RES_NO_ANSWER, so that what a light operation would send can
  // be sent later, one command at a time (GUI thread).
  std::vector<tagDALISEND>* m_ptCapture = nullptr;
  // The calls of i32SendDALICommand that went to the port side so far,
  // whoever made them (GUI thread): a sender that spreads its commands over
  // time tells by it whether others were sent between two of its own.
  u32 m_u32Sends = 0;

 protected:
  virtual bool bOnDALIBusInit(bool) { return false; }
  virtual bool bOnDALIBusCleanupAndSave() { return false; }
  virtual bool bOnDALIBusOpen(u8) { return false; }
  virtual bool bOnDALIBusClose() { return false; }
  virtual u32 u32OnGetStatus();
  // The port's status code of the frame handed out (DALIPortStatus.h).
  [[nodiscard]] virtual u32 u32OnDALIOut(u32, bool) { return 0; }
  [[nodiscard]] virtual u16 u16OnGetDALIAnswer() { return 0; }
  virtual u8 u8OnGetDALIAddress(u32 address) { return address & 63; }
  virtual void vOnComposeCommand(u32 /*code*/, u32 /*value*/, u8 /*mode*/, u8 /*address*/, u32 /*flags*/,
                                 u8* /*addressByte*/, u8* /*dataByte*/) {}
};
