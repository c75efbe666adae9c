// Shell-like name patterns: "|" separates alternatives, "?" is one
// character, "*" a run without "/", "**" any run. Case-sensitive.
#pragma once

int match(const char* pattern, const char* string);
int match_one(const char* pattern, int patternlen, const char* string);
