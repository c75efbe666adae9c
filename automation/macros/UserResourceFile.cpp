/*
 * Loads an XML file from one folder into a TinyXML document after checking the name, the file's
 * type, its resolved place and its size, then the bytes read and their nesting. The parser sees
 * only a text that passed them all, and the first check that fails decides the XMLFILE_ state
 * returned. pszXmlFileState puts that state into words, while the encoding test and lNumber help
 * to read values out of a parsed document. No state is kept between calls.
 */
#include "UserResourceFile.h"

#include <strings.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

bool bIsPlainFileName(const char* name) {
  if (!name || !*name) return false;
  if (std::strchr(name, '/') || std::strstr(name, "..")) return false;
  // The cast matters where char is signed: a byte of 0x80 or more, as in a UTF-8 name, would turn
  // negative and count as a control character.
  for (const char* p = name; *p; ++p)
    if (static_cast<unsigned char>(*p) < 0x20) return false;
  return true;
}

bool bIsInsideDir(const std::string& path, const std::string& dir) {
  char realFile[PATH_MAX];
  char realDir[PATH_MAX];
  if (!realpath(path.c_str(), realFile) || !realpath(dir.c_str(), realDir)) return false;
  const size_t n = std::strlen(realDir);
  // The slash check keeps out siblings that share the prefix: with dir resolved to /data/res, n is
  // 9, and /data/resold/a.xml has an 'o' at index 9.
  return std::strncmp(realFile, realDir, n) == 0 && realFile[n] == '/';
}

// Depth of the element tree as a parser could see it: "<name" opens, "</"
// closes, "/>" closes only a tag without quotes or '=' (an attribute could
// hide it from the parser), comments, CDATA and declarations are skipped.
bool bXmlNestsDeeper(const std::string& text, int maxDepth) {
  int depth = 0;
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    if (text[i] != '<') {
      ++i;
      continue;
    }
    if (text.compare(i, 4, "<!--") == 0) {
      const size_t e = text.find("-->", i + 4);
      if (e == std::string::npos) return false;
      i = e + 3;
      continue;
    }
    if (text.compare(i, 9, "<![CDATA[") == 0) {
      const size_t e = text.find("]]>", i + 9);
      if (e == std::string::npos) return false;
      i = e + 3;
      continue;
    }
    if (i + 1 < n && (text[i + 1] == '!' || text[i + 1] == '?')) {
      const size_t e = text.find('>', i + 2);
      if (e == std::string::npos) return false;
      i = e + 1;
      continue;
    }
    if (i + 1 < n && text[i + 1] == '/') {
      if (depth > 0) --depth;
      const size_t e = text.find('>', i + 2);
      if (e == std::string::npos) return false;
      i = e + 1;
      continue;
    }
    if (++depth > maxDepth) return true;
    size_t e = i + 1;
    bool plain = true;
    while (e < n && text[e] != '>') {
      if (text[e] == '"' || text[e] == '\'' || text[e] == '=' || text[e] == '<') plain = false;
      ++e;
    }
    // A plain self-closing tag gives back the level it has just opened; one with an attribute
    // keeps it, so a row of such siblings adds up.
    if (e < n && plain && text[e - 1] == '/') --depth;
    i = e + 1;
  }
  return false;
}

// dir must end in a slash, since the name is appended as it stands. doc stays untouched unless the
// text reaches the parser; after XMLFILE_PARSE_ERROR its former content is gone.
int i32LoadUserResourceXml(const std::string& dir, const char* name, size_t maxBytes, TiXmlDocument& doc) {
  if (!bIsPlainFileName(name)) return XMLFILE_REFUSED_NAME;
  const std::string path = dir + name;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return errno == ENOENT ? XMLFILE_MISSING : XMLFILE_UNREADABLE;
  if (!S_ISREG(st.st_mode)) return XMLFILE_UNREADABLE;
  if (!bIsInsideDir(path, dir)) return XMLFILE_OUTSIDE;
  if (static_cast<unsigned long long>(st.st_size) > maxBytes) return XMLFILE_TOO_LARGE;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return XMLFILE_UNREADABLE;
  std::string text;
  char buf[4096];
  size_t got;
  int state = XMLFILE_OK;
  while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) {
    if (text.size() + got > maxBytes) {
      state = XMLFILE_TOO_LARGE;  // grew while it was read
      break;
    }
    text.append(buf, got);
  }
  // fread gives 0 both at the end of the file and on a read error; ferror tells them apart, so a
  // half-read text is not parsed.
  if (state == XMLFILE_OK && std::ferror(f)) state = XMLFILE_UNREADABLE;
  std::fclose(f);
  if (state != XMLFILE_OK) return state;
  if (bXmlNestsDeeper(text, XMLFILE_MAX_DEPTH)) return XMLFILE_TOO_DEEP;
  doc.Clear();
  doc.Parse(text.c_str());
  if (doc.Error()) return XMLFILE_PARSE_ERROR;
  return XMLFILE_OK;
}

// A null node, a document whose first child is no declaration, and an encoding name not listed
// here all count as UTF-8. Names are compared without regard to case.
bool bXmlTextsAreUtf8(const TiXmlNode* node) {
  const TiXmlDocument* doc = node ? node->GetDocument() : nullptr;
  const TiXmlNode* first = doc ? doc->FirstChild() : nullptr;
  const TiXmlDeclaration* decl = first ? first->ToDeclaration() : nullptr;
  const char* enc = decl ? decl->Encoding() : nullptr;
  if (!enc) return true;
  static const char* const kLatin1[] = {"ISO-8859-1", "ISO8859-1", "ISO_8859-1",   "LATIN1",
                                        "LATIN-1",    "L1",        "WINDOWS-1252", "CP1252"};
  for (const char* name : kLatin1)
    if (strcasecmp(enc, name) == 0) return false;
  return true;
}

const char* pszXmlFileState(int state) {
  switch (state) {
    case XMLFILE_OK:
      return "read";
    case XMLFILE_MISSING:
      return "missing";
    case XMLFILE_TOO_LARGE:
      return "too large";
    case XMLFILE_UNREADABLE:
      return "unreadable";
    case XMLFILE_TOO_DEEP:
      return "nested too deeply";
    case XMLFILE_PARSE_ERROR:
      return "not well-formed XML";
    case XMLFILE_REFUSED_NAME:
      return "not a plain file name";
    case XMLFILE_OUTSIDE:
      return "outside the user resource folder";
  }
  return "not read";
}

long lNumber(const char* text) { return text ? std::strtol(text, nullptr, 10) : 0; }
