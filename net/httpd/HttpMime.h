// Content types and content encodings from a file name's extensions.
#pragma once
#include <cstddef>

// Sorts the tables and fills in their lengths; done once at start (and on
// first use).
void init_mime();
// The type of a file name ("%s" stands for the character set) and its
// encodings joined by "," (empty when none), from left to right.
const char* figure_mime_name(const char* name, char* encodings, size_t encsize);

// The type table, for checks over every row.
int mime_type_count();
const char* mime_type_ext(int i);
const char* mime_type_val(int i);

extern const char* const kDefaultMimeType;
