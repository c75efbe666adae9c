// A set of devices of both buses as bits over the 128 device numbers (0-63
// the short addresses of bus A, 64-127 those of bus B + 64): the membership
// of a group as the group and zone pages edit it. A set holds no duplicates.
#pragma once
#include "LTypes.h"
#include "MMessageBox.h"
#include "MSystemMgr.h"

struct tagDEVSET {
  u64 au64Bits[2] = {0, 0};

  bool bHas(int n) const { return n >= 0 && n < 128 && (au64Bits[n >> 6] >> (n & 63) & 1) != 0; }
  void vAdd(int n) {
    if (n >= 0 && n < 128) au64Bits[n >> 6] |= u64{1} << (n & 63);
  }
  void vRemove(int n) {
    if (n >= 0 && n < 128) au64Bits[n >> 6] &= ~(u64{1} << (n & 63));
  }
  void vClear() { au64Bits[0] = au64Bits[1] = 0; }
  int i32Count() const { return __builtin_popcountll(au64Bits[0]) + __builtin_popcountll(au64Bits[1]); }
  // The device number of the row-th member in ascending order, -1 past the last.
  int i32At(int row) const {
    if (row < 0) return -1;
    for (int n = 0; n < 128; ++n)
      if (bHas(n) && row-- == 0) return n;
    return -1;
  }
  bool operator==(const tagDEVSET& o) const {
    return au64Bits[0] == o.au64Bits[0] && au64Bits[1] == o.au64Bits[1];
  }
  bool operator!=(const tagDEVSET& o) const { return !(*this == o); }
};

// The message of a group or zone save (or a removal) that the DALI interface
// did not carry to every device: those devices keep their old groups, in the
// gear and in the device table, and the page keeps the edit for the next save.
enum {
  GROUPS_NOT_TAKEN_STRING = 19240,
  GROUPS_NOT_TAKEN_STYLE = MMB_CENTER | MMB_OKONLY | MMB_ICON_EXCLAMATION,
};
inline void vTellGroupChangesNotTaken(MWnd* owner) {
  theSystem.ShowMessageBox(owner, GROUPS_NOT_TAKEN_STRING, GROUPS_NOT_TAKEN_STYLE);
}
