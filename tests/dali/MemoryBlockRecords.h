// Records of the firmware files the memory image reads, written as a tool
// would write them (with their counts and checksums), for the memory image's
// tests.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "LTypes.h"

namespace memoryblocktest {

// An Intel HEX record with its checksum.
inline std::string Rec(int type, int address, const std::vector<int>& data) {
  std::vector<int> bytes = {static_cast<int>(data.size()), address >> 8 & 0xFF, address & 0xFF, type};
  bytes.insert(bytes.end(), data.begin(), data.end());
  int sum = 0;
  for (int b : bytes) sum += b;
  bytes.push_back(-sum & 0xFF);
  std::string line = ":";
  char hex[3];
  for (int b : bytes) {
    snprintf(hex, sizeof hex, "%02X", b);
    line += hex;
  }
  return line + "\n";
}

inline std::vector<int> Bytes(int first, int count) {
  std::vector<int> v;
  for (int i = 0; i < count; i++) v.push_back((first + i) & 0xFF);
  return v;
}

inline const u8* P(const std::string& s) { return reinterpret_cast<const u8*>(s.c_str()); }

// An S-record with its count and checksum; addrLen from the type.
inline std::string SRec(int type, u32 address, const std::vector<int>& data) {
  int addrLen = type == 2 || type == 8 ? 3 : type == 3 || type == 7 ? 4 : 2;
  std::vector<int> bytes = {addrLen + static_cast<int>(data.size()) + 1};
  for (int i = addrLen - 1; i >= 0; i--) bytes.push_back(address >> (8 * i) & 0xFF);
  bytes.insert(bytes.end(), data.begin(), data.end());
  int sum = 0;
  for (int b : bytes) sum += b;
  bytes.push_back(~sum & 0xFF);
  std::string line = "S" + std::to_string(type);
  char hex[3];
  for (int b : bytes) {
    snprintf(hex, sizeof hex, "%02X", b);
    line += hex;
  }
  return line + "\n";
}

// One good data line, and the size (64 KiB) of most images the tests make.
inline const std::string kGood = ":0400100001020304E2\n";
const int k64K = 0x10000;

}  // namespace memoryblocktest
