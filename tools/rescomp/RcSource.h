// What the files of the resource compiler share: reading a source file,
// splitting its lines into tokens, reading numbers, and showing a text in a
// message. Not part of the compiler's interface.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rc {

bool ReadFile(const std::string& path, std::string* out);
std::string BaseName(const std::string& path);

// One token of a source line: a word, or a quoted text with its escapes
// (\n \t \\ \" \0) resolved.
struct Token {
  std::string text;
  bool quoted;
};

// Splits a line into tokens up to a '#' comment; false (and why in *err) on an
// unknown escape or an unterminated text.
bool Tokenize(const std::string& line, std::vector<Token>* out, std::string* err);
// A whole number (decimal, 0x hex or 0 octal) within [min, max].
bool ParseNumber(const std::string& s, int64_t min, int64_t max, int64_t* v);
// Bytes as they are shown in messages and dumps: escapes for control
// characters, quotes and bytes outside ASCII.
std::string Printable(const uint8_t* p, size_t n);

}  // namespace rc
