/*
 * Tests a string against each "|" alternative in turn until one covers it from start to end.
 */
#include "HttpMatch.h"

#include <cstring>

int match(const char* pattern, const char* string) {
  for (;;) {
    const char* or_p = strchr(pattern, '|');
    int len = or_p ? static_cast<int>(or_p - pattern) : static_cast<int>(strlen(pattern));
    if (match_one(pattern, len, string)) return 1;
    if (!or_p) return 0;
    pattern = or_p + 1;
  }
}

int match_one(const char* pattern, int patternlen, const char* string) {
  const char* p = pattern;
  const char* end = pattern + patternlen;
  for (; p < end; ++p, ++string) {
    if (*p == '?') {
      if (*string == '\0') return 0;
      continue;
    }
    // Each run length is tried by recursion on the rest: "*.c" against "a.c" tries runs of 3 and
    // 2, then matches with 1. The recursion has covered everything after the star, so failure here
    // is final.
    if (*p == '*') {
      bool any = (p + 1 < end && p[1] == '*');
      const char* rest = p + (any ? 2 : 1);
      int run = any ? static_cast<int>(strlen(string)) : static_cast<int>(strcspn(string, "/"));
      // Longest run first.
      for (int i = run; i >= 0; --i)
        if (match_one(rest, static_cast<int>(end - rest), string + i)) return 1;
      return 0;
    }
    if (*p != *string) return 0;
  }
  return *string == '\0';
}
