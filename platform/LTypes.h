// Fixed-width integer names used throughout the panel software.
#pragma once
#include <cstdint>
#include <cstddef>

typedef uint8_t u8;
typedef uint16_t u16;
typedef uint32_t u32;
typedef uint64_t u64;
typedef int8_t i8;
typedef int16_t i16;
typedef int32_t i32;
typedef int64_t i64;

// Plain calendar date and time of day; the framework's MTime derives from it,
// so platform functions can take it without including the framework.
struct tagMTIME { u8 u8Second, u8Minute, u8Hour, u8Day, u8WeekDay, u8Month; u16 u16Year; };
