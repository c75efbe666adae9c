// Files of the user resource directory that the panel reads as XML (the user
// pages and the macro files): names taken from those files are plain file
// names only, and every read is bounded in size and element nesting before
// TinyXML sees the text.
#pragma once
#include <tinyxml.h>

#include <cstddef>
#include <string>

enum {
  XMLFILE_OK = 0,
  XMLFILE_MISSING,
  XMLFILE_TOO_LARGE,
  XMLFILE_UNREADABLE,
  XMLFILE_TOO_DEEP,
  XMLFILE_PARSE_ERROR,
  XMLFILE_REFUSED_NAME,
  XMLFILE_OUTSIDE,
};

// The deepest element nesting a page or macro file may have (they need six).
enum { XMLFILE_MAX_DEPTH = 64 };

// A name that names a file directly in one folder: not empty, no '/', no
// "..", no control character.
bool bIsPlainFileName(const char* name);

// Whether path, followed through its symbolic links, lies inside dir (also
// followed). False when either cannot be resolved.
bool bIsInsideDir(const std::string& path, const std::string& dir);

// Reads dir + name into doc: the name must be plain and the file must stay
// inside dir, hold at most maxBytes and nest at most XMLFILE_MAX_DEPTH
// elements. The state says why a file was not taken.
int i32LoadUserResourceXml(const std::string& dir, const char* name, size_t maxBytes, TiXmlDocument& doc);

// Whether the texts of the document node belongs to are UTF-8: so when its
// declaration names UTF-8 or no encoding (as XML has it); false when it
// names ISO-8859-1 (Latin-1) or code page 1252. A text is handed on as the
// file's bytes; those that are shown are turned into the panel's code page.
bool bXmlTextsAreUtf8(const TiXmlNode* node);

// Whether the text's elements nest deeper than maxDepth. The estimate never
// counts less than any parser would open.
bool bXmlNestsDeeper(const std::string& text, int maxDepth);

// A few words for a log line.
const char* pszXmlFileState(int state);
// A number of a user resource file: decimal as strtol reads it (leading
// blanks and a sign allowed, reading stops at the first other character);
// no text or no digits give 0. Narrower fields keep its low bits.
long lNumber(const char* text);
