/*
 * Turns one command call into forward frames and one result. The call is split into members that
 * the hooks and table look-ups read, so they describe the latest command until the next one
 * replaces them. The address and data bytes are formed next; then a DTR frame, a first copy and
 * the last copy go out in that order through u32OnDALIOut, and the answer word read afterwards is
 * mapped to the result. The remaining functions convert between percent and level.
 */
#include "MDALIBus.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "DALIPortStatus.h"
#include "MDALICommand.h"

namespace {
// The port's codes of a frame it put on the bus.
bool bStatusCarried(u32 status) {
  // These are the codes i32MapAnswer turns into results of -2 or more, so this test agrees with
  // bDALICarried; a change to one needs the other.
  return status == DALI_SENT_NO_ANSWER || status == DALI_ANSWER || status == DALI_NO_BACKWARD_FRAME;
}
// The status is in the high byte and the answer in the low one, so a bare port code must be
// shifted left by 8 before it is passed in.
i32 i32MapAnswer(u16 answer) {
  switch (answer >> 8) {
    case DALI_SENT_NO_ANSWER:
      return DALI_RES_NO_ANSWER;
    case DALI_ANSWER:
      return answer & 0xFF;
    case DALI_NO_BACKWARD_FRAME:
      return DALI_RES_NO_BACKWARD_FRAME;
    case DALI_INVALID_OR_NOT_SENT:
      return DALI_RES_INVALID_ANSWER;
    case DALI_GARBLED_ANSWER:
      return DALI_RES_GARBLED;
    default:
      return DALI_RES_INTERFACE_ERROR;
  }
}
}  // namespace

MDALIBus::MDALIBus()
    : m_u8Bus(0),
      m_u8Open(0),
      m_u32CmdCode(0),
      m_u32Kind(0),
      m_u32Instance(0),
      m_u32TopByte(0),
      m_u32Spacing(0),
      m_u32Flags(0),
      m_u8Line(0) {}

MDALIBus::~MDALIBus() {
  if (m_u8Open) MDALIBus::bOnDALIBusClose();
}

u32 MDALIBus::u32OnGetStatus() { return GetDALIStatus(); }

bool MDALIBus::bDALIBusInit(bool b) {
  bool r = bOnDALIBusInit(b);
  m_u32CmdCode = 0;
  return r;
}

bool MDALIBus::bDaliBusOpen(u8 bus) {
  m_u8Open = bOnDALIBusOpen(bus) ? 1 : 0;
  return m_u8Open != 0;
}

// Reports true even when the hook refuses; m_u8Open then stays set.
bool MDALIBus::bDALIBusClose() {
  if (bOnDALIBusClose()) m_u8Open = 0;
  return true;
}

bool MDALIBus::bDALIBusCleanupAndSave() {
  if (m_u8Open) bDALIBusClose();
  return bOnDALIBusCleanupAndSave();
}

bool MDALIBus::bDALICmdNeedSendTwice(u32 code, u32 kind) const {
  if (kind == DALI_KIND_OSTRA) return bDALIOstraNeedSendTwice(code, m_u32Instance);
  if (kind != DALI_KIND_GEAR) return false;
  const tagDALICMD* c = ptDALIFindCommand(code, code >= 224 && code <= 255 ? m_u8EnabledType : 0);
  return c && c->bTwice;
}

bool MDALIBus::bDALICmdHasAnswer(u32 code, u8 kind) const {
  if (kind == DALI_KIND_OSTRA) return bDALIOstraHasAnswer(code, m_u32Instance);
  const tagDALICMD* c = ptDALIFindCommand(code, 0);
  return c && c->bAnswer;
}

// Gear codes above 275 are not special, so pseudo commands such as 998 still get a normal address
// byte.
bool MDALIBus::bIsSpecialCmd(u32 code, u32 kind) {
  return kind == DALI_KIND_GEAR ? (code >= 256 && code <= 275) : code > 255;
}

u32 MDALIBus::u32GetSpecialCommandCode(u32 code, u32 kind) {
  if (!bIsSpecialCmd(code, kind)) return code;
  // Code 256 gives 80 * 2 + 1 = 0xA1, and 257 gives 0xA3.
  if (kind == DALI_KIND_OSTRA) return ((code - 176) * 2 + 1) & 0xFF;
  if (code <= 275) return static_cast<u32>(iSpecialCmdCodes[code - 256]);
  return code & 0xFF;
}

i32 MDALIBus::i32SendDALICommand(u32 command, u32 value, u8 mode, u8 address, u32 flags, u32 spacing) {
  // Captured calls return before the counter, the members and the open check, so they leave the
  // bus state untouched and are recorded even while it is closed.
  if (m_ptCapture) {
    m_ptCapture->push_back({command, value, mode, address, flags, spacing});
    return DALI_RES_NO_ANSWER;
  }
  // Counted before the checks below, so refused calls count too.
  ++m_u32Sends;
  // Command 0x01120100 splits into code 256, instance 2, kind 1 and top byte 1, the repeat bit.
  m_u32CmdCode = command & 0xFFFF;
  m_u32Instance = (command >> DALI_CMD_INSTANCE_SHIFT) & 15;
  m_u32Kind = (command >> DALI_CMD_KIND_SHIFT) & 15;
  m_u32TopByte = command >> 24;
  m_u32Spacing = spacing;
  m_u32Flags = flags;
  const u32 code = m_u32CmdCode;

  if (!m_u8Open) return DALI_RES_BUS_CLOSED;
  if (u32OnGetStatus() & 0x10000) return DALI_RES_BAD_ADDRESS;
  if (code == DALI_PSEUDO_RAW) {
    // A raw frame is sent as it is: one wider than 16 bits as a 24-bit frame.
    m_u32Kind = DALI_KIND_GEAR;
    m_bRawFrame24 = value > 0xFFFF;
    const u32 sent = u32OnDALIOut(value & (m_bRawFrame24 ? 0xFFFFFFu : 0xFFFFu), false);
    m_bRawFrame24 = false;
    // No answer is read: the port's code of the frame is all there is.
    return bStatusCarried(sent) ? DALI_RES_NO_ANSWER : i32MapAnswer(static_cast<u16>(sent << 8));
  }
  if (code == DALI_PSEUDO_KIND4) {
    m_u32Kind = 4;
    // This output never transmits the kind: its code (not sent) is known
    // beforehand and the result stays "no answer".
    (void)u32OnDALIOut(value, false);
    return DALI_RES_NO_ANSWER;
  }

  // Must run before m_u8EnabledType is replaced below, because the look-up needs the type left by
  // the preceding command. With the low flag byte zero the table is not asked, and only
  // DALI_FLAG_TWICE doubles the frame here.
  bool twice = (flags & DALI_FLAG_TWICE) || ((flags & 0xFF) && bDALICmdNeedSendTwice(code, m_u32Kind));
  // ENABLE DEVICE TYPE gives its type to the next command alone.
  m_u8EnabledType =
      (m_u32Kind == DALI_KIND_GEAR && code == DALI_ENABLE_DEVICE_TYPE) ? static_cast<u8>(value) : 0;
  u8 addressByte = 0x01;
  u8 dataByte = static_cast<u8>(code);
  u32 frame;

  if (bIsSpecialCmd(code, m_u32Kind)) {
    addressByte = static_cast<u8>(u32GetSpecialCommandCode(code, m_u32Kind));
    dataByte = static_cast<u8>(value);
  } else if (address == 255 || mode == ADDR_NONE || mode == ADDR_BROADCAST) {
    addressByte = 0xFF;
  } else if (mode == ADDR_GROUP) {
    if (address > 15) return DALI_RES_BAD_ADDRESS;
    // Group 3 gives 0x87; below, short address 5 gives 0x0B.
    addressByte = static_cast<u8>(0x80 | address << 1 | 1);
  } else {
    u8 a = address;
    if (mode == ADDR_SECOND) a = u8OnGetDALIAddress(address);
    // Also catches the 255 that u8OnGetDALIAddress gives for an unknown second address, before
    // anything is sent.
    if (a > 63) return DALI_RES_BAD_ADDRESS;
    addressByte = static_cast<u8>(a << 1 | 1);
  }

  // A DTR preload or the first copy of a double send that the interface
  // did not carry leaves the command not taken, whatever the last copy did.
  i32 before = DALI_RES_NO_ANSWER;
  // Keeps the first failure only; it does not stop the frames that follow from going out.
  auto out = [&](u32 f) {
    const u32 sent = u32OnDALIOut(f, true);
    if (bDALICarried(before) && !bStatusCarried(sent)) before = i32MapAnswer(static_cast<u16>(sent << 8));
  };
  if (m_u32Kind == DALI_KIND_GEAR) {
    const tagDALICMD* c = code <= 275 ? ptDALIFindCommand(code, 0) : nullptr;
    // Without DALI_FLAG_DTR no preload goes out, so the caller must have loaded the DTR itself.
    // Either way these commands skip vOnComposeCommand.
    if (c && c->bPreloadDTR && code < 256) {
      if (flags & DALI_FLAG_DTR)
        out(static_cast<u32>(iSpecialCmdCodes[DALI_DTR - 256]) << 8 | (value & 0xFF));
    } else if (code == DALI_PROGRAM_SHORT_ADDRESS || code == DALI_VERIFY_SHORT_ADDRESS) {
      dataByte = static_cast<u8>((value & 63) << 1 | 1);
    } else if (code == DALI_PSEUDO_DEVICE24) {
      m_u32Kind = DALI_KIND_OSTRA;
      dataByte = addressByte;
      addressByte = static_cast<u8>(value >> 8);
      if ((flags & DALI_FLAG_952_TWICE) && value >= 64 && value <= 68) twice = true;
    } else if (code == DALI_PSEUDO_PERCENT) {
      dataByte = value == 255 ? 255 : static_cast<u8>(u32GetDSIVal(value, true));
      // The low address bit tells a command (1) from a direct level (0), so group 3 changes from
      // 0x87 to 0x86.
      addressByte &= 0xFE;
    } else if (code == DALI_PSEUDO_LEVEL) {
      dataByte = static_cast<u8>(value);
      addressByte &= 0xFE;
    } else if (code == DALI_PSEUDO_KIND2) {
      m_u32Kind = 2;
    } else if (code < 256) {
      vOnComposeCommand(code, value, mode, address, flags, &addressByte, &dataByte);
    }
  }
  // Here value is already the whole 16-bit frame, and the address and data bytes formed above are
  // ignored.
  if (m_u32Kind == 2 && code == DALI_PSEUDO_KIND2)
    frame = value & 0xFFFF;
  else
    frame = static_cast<u32>(addressByte) << 8 | dataByte;

  if (twice) {
    out(frame);
    // The DTR frame and the first copy go out with the caller's spacing, the last copy with 0.
    m_u32Spacing = 0;
  }
  // The last copy's outcome is the answer word read next.
  (void)u32OnDALIOut(frame, true);

  u16 answer = u16OnGetDALIAnswer();
  if (command & DALI_CMD_REPEAT) {
    // A missing backward frame costs 2 and the other failures 1, so the frame is repeated at most
    // once for the former alone and three times for the latter. Only the last frame is repeated,
    // not the DTR or the pair.
    int budget = 4;
    for (;;) {
      const u8 status = answer >> 8;
      if (status == DALI_NO_BACKWARD_FRAME)
        budget -= 2;
      else if (status == DALI_INVALID_OR_NOT_SENT || status == DALI_INTERFACE_ERROR ||
               status == DALI_GARBLED_ANSWER)
        budget -= 1;
      else
        break;
      if (budget <= 0) break;
      (void)u32OnDALIOut(frame, true);  // its outcome is the answer word read next
      answer = u16OnGetDALIAnswer();
    }
  }
  return i32DALIThen(before, i32MapAnswer(answer));
}

u32 MDALIBus::u32GetDSIVal(u32 percent, bool dali) {
  // Zero has no logarithm and must leave before log10.
  if (percent == 0) return 0;
  const double lg = std::log10(static_cast<double>(percent));
  if (dali) {
    // 1 percent gives trunc(84.33) + 1 = 85 and 100 percent gives 254; the cap keeps larger
    // percentages off 255, the mask value.
    double v = std::trunc((lg + 1.0) * 253.0 / 3.0) + 1.0;
    return v > 254.0 ? 254 : v < 0.0 ? 0 : static_cast<u32>(v);
  }
  double v = std::trunc(lg * 127.0) + 1.0;
  return v > 255.0 ? 255 : v < 0.0 ? 0 : static_cast<u32>(v);
}

double MDALIBus::dGetDSIPercentValue(u32 level, bool dali) {
  if (level == 0) return 0.0;
  const double l = static_cast<double>(level) - 1.0;
  // Inverse of u32GetDSIVal up to its truncation: 50 percent becomes level 228, which comes back
  // as about 49.2. Level 1 gives 0.1 on the DALI curve and 1 on the DSI one.
  double p = dali ? std::pow(10.0, l / (253.0 / 3.0) - 1.0) : std::pow(10.0, l / 127.0);
  return p > 100.0 ? 100.0 : p;
}

void MDALIBus::vGetDSIPercentText(u32 level, u8* text, bool dali, size_t size) {
  char* t = reinterpret_cast<char*>(text);
  // Only DALI has a mask; DSI level 255 prints as 100.0%.
  if (dali && level == 255)
    snprintf(t, size, "MASK");
  else
    snprintf(t, size, dali ? "%.3f%%" : "%.1f%%", dGetDSIPercentValue(level, dali));
}
