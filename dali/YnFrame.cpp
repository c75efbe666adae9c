/*
 * Packs a command and its data into a checksummed wire frame, and rebuilds such frames from a
 * stream one byte at a time. The parser's state, running XOR and partial frame live in the object,
 * so a frame may be split over several i32Feed calls.
 */
#include "YnFrame.h"

u32 u32YnBuild(u8 cmd, const u8* data, u32 len, u8* out) {
  if (len > YN_MAX_DATA) len = YN_MAX_DATA;
  u8 sum = static_cast<u8>(cmd ^ len);
  out[0] = YN_START;
  out[1] = cmd;
  out[2] = static_cast<u8>(len);
  for (u32 i = 0; i < len; ++i) {
    out[3 + i] = data[i];
    sum ^= data[i];
  }
  out[3 + len] = sum;
  return len + 4;
}

u32 u32YnBuildFrame(const YnFRAME& frame, u8* out) {
  return u32YnBuild(frame.u8Cmd, frame.au8Data, frame.u8Len, out);
}

i32 CYnParser::i32Feed(const u8* bytes, i32 count, FRAMEFN fn, void* ctx) {
  i32 result = RESULT_NONE;
  for (i32 i = 0; i < count; ++i) {
    const u8 b = bytes[i];
    switch (m_i32State) {
      case 0:
        if (b == YN_START) {
          m_i32State = 1;
          m_u8Sum = 0;
        }
        break;
      case 1:
        m_tFrame.u8Cmd = b;
        m_u8Sum ^= b;
        m_i32State = 2;
        break;
      case 2:
        if (b > YN_MAX_DATA) {
          m_i32State = 0;  // cannot be ours: hunt for the next start byte
          break;
        }
        m_tFrame.u8Len = b;
        m_u8Sum ^= b;
        m_u32Index = 0;
        m_i32State = 3;
        break;
      default:
        if (m_u32Index < m_tFrame.u8Len) {
          m_tFrame.au8Data[m_u32Index++] = b;
          m_u8Sum ^= b;
          break;
        }
        // The index equals the length here, at most 250, so this write stays inside the 253-byte
        // array. With length 0 the byte after the length is already the checksum: 59 01 00 01 is
        // valid.
        m_tFrame.au8Data[m_u32Index] = b;  // the checksum, kept after the data
        result = (b == m_u8Sum) ? RESULT_VALID : RESULT_CHECKSUM;
        m_i32State = 0;
        if (fn) fn(ctx, m_tFrame, result);
        break;
    }
  }
  return result;
}
