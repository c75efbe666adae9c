// Texts of the running application's string resources for code that formats
// or draws them itself: a missing string, or no application, gives the
// fallback the caller names.
#pragma once

const char* pszAppText(int id, const char* fallback);
// A number format ("S%d", "SQ%d") from the application's strings, used only
// when it holds exactly one conversion and that is "%d"; any other text gives
// the fallback, so a damaged or translated string can never make a printf
// read an argument that is not there.
const char* pszAppNumberFormat(int id, const char* fallback);
