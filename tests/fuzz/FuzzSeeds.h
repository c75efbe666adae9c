// The seed writer of the fuzz targets' seed programs: each seed is one file
// in the folder the build hands the program (argv[1]), written whole or
// reported as failed, so that a fuzzer never starts from a cut seed unseen.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Writes size bytes as the file dir/name; false when it is not written whole.
inline bool bWriteFuzzSeed(const char* dir, const std::string& name, const void* bytes, size_t size) {
  FILE* f = std::fopen((std::string(dir) + "/" + name).c_str(), "wb");
  if (!f) return false;
  const bool whole = size == 0 || std::fwrite(bytes, 1, size, f) == size;
  return std::fclose(f) == 0 && whole;
}
inline bool bWriteFuzzSeed(const char* dir, const std::string& name, const std::string& bytes) {
  return bWriteFuzzSeed(dir, name, bytes.data(), bytes.size());
}
inline bool bWriteFuzzSeed(const char* dir, const std::string& name, const std::vector<uint8_t>& bytes) {
  return bWriteFuzzSeed(dir, name, bytes.data(), bytes.size());
}
// A text seed, without its terminating zero.
inline bool bWriteFuzzSeed(const char* dir, const std::string& name, const char* text) {
  return bWriteFuzzSeed(dir, name, text, std::strlen(text));
}

// Writes every seed of a list as dir/<prefix>0, dir/<prefix>1, ...
template <class Seeds>
bool bWriteFuzzSeeds(const char* dir, const Seeds& seeds, const char* prefix = "seed") {
  int n = 0;
  for (const auto& s : seeds)
    if (!bWriteFuzzSeed(dir, prefix + std::to_string(n++), s)) return false;
  return true;
}

// The seed program of a target whose seeds are a list: writes them into the
// folder the build names (argv[1]); 0 when every seed is written whole.
template <class Seeds>
int iFuzzSeedMain(int argc, char** argv, const Seeds& seeds) {
  if (argc < 2) return 1;
  return bWriteFuzzSeeds(argv[1], seeds) ? 0 : 1;
}
