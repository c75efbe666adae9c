#include "LString.h"

#include <cstdio>
#include <vector>

LString& LString::operator=(const char* s) {
  m_str = s ? s : "";
  return *this;
}

LString& LString::operator=(const LString& s) {
  if (this != &s) m_str = s.m_str;
  return *this;
}

LString LString::operator+=(const LString& s) {
  m_str += s.m_str;
  return *this;
}

LString LString::operator+(const LString& s) {
  m_str += s.m_str;
  return *this;
}

void LString::Format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  m_str = format_arg_list(fmt, args);
  va_end(args);
}

std::string LString::format_arg_list(const char* fmt, va_list args) {
  if (!fmt) return std::string();
  // Start with 256 bytes and double until the whole result fits; every pass
  // formats from its own copy of the argument list.
  std::vector<char> buf(257, '\0');
  for (;;) {
    va_list pass;
    va_copy(pass, args);
    int n = std::vsnprintf(buf.data(), buf.size(), fmt, pass);
    va_end(pass);
    if (n < 0) return std::string();
    if (static_cast<size_t>(n) < buf.size()) return std::string(buf.data(), static_cast<size_t>(n));
    buf.assign(buf.size() * 2, '\0');
  }
}
