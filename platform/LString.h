// The platform's string: 8-bit characters in the code page of the current
// language, with printf-style formatting.
#pragma once
#include <cstdarg>
#include <string>

#include "LTypes.h"

class LString {
 public:
  LString() = default;
  LString(const char* s) : m_str(s ? s : "") {}
  LString(const std::string& s) : m_str(s) {}
  LString(const LString& s) = default;

  LString& operator=(const char* s);
  LString& operator=(const LString& s);
  // Appends and returns a copy of the result.
  LString operator+=(const LString& s);
  // Appends the right operand to THIS string as well and returns a copy: the
  // left operand changes. Callers rely on it; new code should use +=.
  LString operator+(const LString& s);
  bool operator==(const LString& s) const { return m_str == s.m_str; }

  std::string getString() const { return m_str; }
  const char* c_str() const { return m_str.c_str(); }
  size_t Length() const { return m_str.size(); }

  // Replaces the text with the printf-style result (any length).
  void Format(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  // The formatted text; empty when fmt is null.
  static std::string format_arg_list(const char* fmt, va_list args);

 private:
  std::string m_str;
};
