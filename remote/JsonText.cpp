// This file holds the one copy of jsmn's definitions.
#define JSON_TEXT_DEFINES_JSMN
#include "JsonText.h"

#include <cstring>

jsmntok_t g_token[JSON_TOKENS];
char g_buf[JSON_TEXT_SIZE];

namespace {
bool bTokenEquals(const char* text, const jsmntok_t& t, const char* key) {
  if (t.type != JSMN_STRING || t.start < 0 || t.end < t.start) return false;
  const size_t n = static_cast<size_t>(t.end - t.start);
  return std::strlen(key) == n && std::memcmp(text + t.start, key, n) == 0;
}
}  // namespace

int json_find_token_value_string(const char* text, const jsmntok_t* tokens, int count, const char* key) {
  // A key's value is the token after it, so the key must leave room for one.
  for (int i = 1; i + 1 < count; i += 2)
    if (bTokenEquals(text, tokens[i], key)) return i + 1;
  return -1;
}

int analyze_json_object(const char* text, const jsmntok_t* object, int count) {
  if (count < 1 || object->type != JSMN_OBJECT || object->size < 1) return -1;
  // The object and its key/value pairs; never beyond the parsed tokens.
  int span = 2 * object->size + 1;
  if (span > count) span = count;
  const int v = json_find_token_value_string(text, object, span, "text");
  if (v < 0) return -1;
  const jsmntok_t& t = object[v];
  size_t n = t.end > t.start ? static_cast<size_t>(t.end - t.start) : 0;
  if (n > JSON_TEXT_SIZE - 1) n = JSON_TEXT_SIZE - 1;
  std::memcpy(g_buf, text + t.start, n);
  g_buf[n] = '\0';
  return 0;
}

int json_wrapper(const char* text) {
  if (!text) text = "";
  jsmn_parser p;
  jsmn_init(&p);
  const int count = jsmn_parse(&p, text, std::strlen(text), g_token, JSON_TOKENS);
  if (count < 0) return -2;
  if (count == 0) return -3;
  if (g_token[0].type == JSMN_OBJECT) {
    analyze_json_object(text, &g_token[0], count);
  } else if (g_token[0].type == JSMN_ARRAY && g_token[0].size > 0 && count > 1 &&
             g_token[1].type == JSMN_OBJECT) {
    // The elements are objects of plain values: each one is its pairs long.
    int i = 1;
    for (int e = 0; e < g_token[0].size && i < count && g_token[i].type == JSMN_OBJECT; e++) {
      analyze_json_object(text, &g_token[i], count - i);
      i += 2 * g_token[i].size + 1;
    }
  }
  return 0;
}
