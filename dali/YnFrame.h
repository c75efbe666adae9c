// Yn frames, the framed protocol of the DALI interface co-processor:
// 'Y', command, length n, n data bytes, checksum (command ^ n ^ every data
// byte). The builder and the byte parser are shared by the panel's serial
// link and by the interface simulator.
#pragma once
#include "LTypes.h"

// In-memory frame: no start byte, no checksum.
struct YnFRAME {
  u8 u8Cmd;
  u8 u8Len;
  u8 au8Data[253];
};
typedef YnFRAME _Yn232Buffer_detailed;

const u8 YN_START = 0x59;     // 'Y'
const u32 YN_MAX_DATA = 250;  // longest data part sent or accepted
const u32 YN_MAX_WIRE = YN_MAX_DATA + 4;

// Builds the wire bytes of a frame into 'out' (room for YN_MAX_WIRE bytes).
// Data beyond 250 bytes is cut off; the checksum covers what is sent.
// Returns the number of bytes.
u32 u32YnBuild(u8 cmd, const u8* data, u32 len, u8* out);
u32 u32YnBuildFrame(const YnFRAME& frame, u8* out);

// Byte parser. Accepts any chunking: hunts for 'Y', a 'Y' inside a frame is
// data, after a checksum error it hunts again. A length byte above 250 drops
// the frame and the hunt goes on with the next byte.
class CYnParser {
 public:
  enum { RESULT_NONE = 1, RESULT_VALID = 0, RESULT_CHECKSUM = 2 };
  typedef void (*FRAMEFN)(void* ctx, const YnFRAME& frame, i32 result);

  CYnParser() { vReset(); }
  // Feeds bytes; calls fn for every finished frame (valid or checksum error).
  // Returns RESULT_NONE when no frame finished, else the last frame's result.
  i32 i32Feed(const u8* bytes, i32 count, FRAMEFN fn, void* ctx);
  void vReset() {
    m_i32State = 0;
    m_u32Index = 0;
    m_u8Sum = 0;
  }
  bool bInFrame() const { return m_i32State != 0; }

 private:
  i32 m_i32State;  // 0 hunting, 1 after 'Y', 2 after the command, 3 in the data
  u32 m_u32Index;
  u8 m_u8Sum;
  YnFRAME m_tFrame;
};
