// Bytes as spaced hex text ("02 01 00") and back, for tests that compare
// stored or sent bytes with the bytes they expect.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "LTypes.h"

inline std::string HexText(const u8* p, size_t n) {
  std::string s;
  char b[4];
  for (size_t i = 0; i < n; ++i) {
    snprintf(b, sizeof b, i ? " %02X" : "%02X", p[i]);
    s += b;
  }
  return s;
}

inline std::vector<u8> HexBytes(const std::string& hex) {
  std::vector<u8> v;
  for (size_t i = 0; i + 1 < hex.size(); i += 3)
    v.push_back((u8)strtoul(hex.substr(i, 2).c_str(), nullptr, 16));
  return v;
}
