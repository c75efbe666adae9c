// The test entries of an emergency test book, newest first, as the tests
// read them back.
#pragma once
#include <cstring>
#include <vector>

#include "MTestBook.h"

inline std::vector<TestEntry> BookEntries(MTestBook_Varnix& book) {
  std::vector<TestEntry> out;
  u8* p = book.tGotoLastEntry(nullptr, TESTBOOK_ALL);
  for (int i = 0; p && i < 100000; ++i) {
    if (book.u32GetEntryType(p) == TESTBOOK_TESTENTRY) {
      TestEntry e;
      std::memcpy(static_cast<void*>(&e), p, sizeof e);
      out.push_back(e);
    }
    u8* q = book.tGotoPrevEntry(TESTBOOK_ALL);
    if (q == p) break;
    p = q;
  }
  return out;
}
