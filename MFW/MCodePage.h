// The 8-bit code pages the panel draws its texts in, and the conversion of a
// text written elsewhere (a user resource file, in UTF-8 or ISO-8859-1) into
// the code page of a language.
#pragma once
#include <string>

#include "LTypes.h"

// The code page the texts of a language are in: 1250 (Hungarian, Czech,
// Polish, Slovak), 1251 (Russian), 1254 (Turkish), else 1252.
int i32LanguageCodePage(int language);

// The character drawn for one that the code page cannot show.
enum : char { CODEPAGE_REPLACEMENT = '?' };

// The byte of character ch (a Unicode code point) in code page codePage;
// false when the code page has no such character (and for the control
// characters, which no text holds).
[[nodiscard]] bool bCharInCodePage(u32 ch, int codePage, u8* byte);

// text, read as UTF-8 (utf8) or as ISO-8859-1, in the code page codePage:
// each character becomes one byte, and a character the code page lacks
// becomes CODEPAGE_REPLACEMENT. In UTF-8 text a byte that starts no
// well-formed sequence is read as a code page 1252 character of its own
// (text saved in the legacy encoding without a declaration), so a wrong
// sequence never becomes two wrong characters. A null text gives "".
std::string strTextInCodePage(const char* text, bool utf8, int codePage);
