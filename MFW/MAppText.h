// Texts of the running application's string resources for code that formats
// or draws them itself: a missing string, or no application, gives the
// fallback the caller names.
#pragma once

// Whether a string that is there but empty counts as missing: kept for texts
// that may be blank on purpose, taken as missing where a blank would leave a
// name or a label with nothing to show.
enum tagEMPTYTEXT { EMPTY_TEXT_KEPT, EMPTY_TEXT_MISSING };

const char* pszAppText(int id, const char* fallback, tagEMPTYTEXT empty = EMPTY_TEXT_KEPT);
// A number format ("S%d", "SQ%d") from the application's strings, used only
// when it holds exactly one conversion and that is "%d"; any other text gives
// the fallback, so a damaged or translated string can never make a printf
// read an argument that is not there.
const char* pszAppNumberFormat(int id, const char* fallback);
