// Fixed-width integer names used throughout the panel software.
#pragma once
#include <cstddef>
#include <cstdint>

typedef uint8_t u8;
typedef uint16_t u16;
typedef uint32_t u32;
typedef uint64_t u64;
typedef int8_t i8;
typedef int16_t i16;
typedef int32_t i32;
typedef int64_t i64;

// Date and time as the panel's clock reports it: weekday 1 = Sunday .. 7 =
// Saturday, month 1..12, four-digit year; all fields 0 is the empty time.
// The framework's time value derives from it, so platform functions take it
// without knowing the framework.
struct tagMTIME {
  u8 u8Second;
  u8 u8Minute;
  u8 u8Hour;
  u8 u8Day;
  u8 u8WeekDay;
  u8 u8Month;
  u16 u16Year;
};
