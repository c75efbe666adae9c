// The value of the key "text" taken out of a JSON message: from one object,
// or from each object of an array (the last one found stays). The message is
// tokenized with jsmn into a fixed token space; the text is kept in a small
// fixed buffer, cut to what it holds.
#pragma once
// jsmn is a header that holds its definitions too: they are compiled into
// JsonText.cpp only, every other includer sees the declarations.
#ifndef JSON_TEXT_DEFINES_JSMN
#define JSMN_HEADER
#endif
#include <jsmn.h>

enum { JSON_TOKENS = 30, JSON_TEXT_SIZE = 40 };

// The token space of the last parse and the text found (at most 39
// characters and a terminator).
extern jsmntok_t g_token[JSON_TOKENS];
extern char g_buf[JSON_TEXT_SIZE];

// 0 after a parse (whether or not a "text" key was found), -2 for a parse
// error (invalid or incomplete JSON, or more tokens than the space holds), -3
// for an input without tokens. A null text counts as empty.
int json_wrapper(const char* text);
// 0 when the object token, followed in its token space by its children, has
// the key "text" (its value is then in g_buf), -1 otherwise. count is the
// number of parsed tokens from the object on; no token at or past it is read.
int analyze_json_object(const char* text, const jsmntok_t* object, int count);
// The index of the value token after the first key token equal to key,
// looking at the tokens 1, 3, 5, ... below count; -1 when there is none.
int json_find_token_value_string(const char* text, const jsmntok_t* tokens, int count, const char* key);
