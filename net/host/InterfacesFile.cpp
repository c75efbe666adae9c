/*
 * Edits an ifupdown-style interfaces file as a list of raw lines, so that joining the list gives
 * back the loaded text byte for byte. A caller loads the text, finds a stanza's header, passes
 * that index to the key lookups and edits, and then saves the whole text. Indexes are plain
 * positions in m_lines: inserting or removing a line shifts the ones after it, so look them up
 * again after such an edit. Words are parsed afresh from the lines on each lookup, so there is no
 * second copy of the data to keep in step.
 */
#include "InterfacesFile.h"

#include <cstdio>
#include <cstring>

#include "LHost.h"

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The line without its line end ("\n" or "\r\n").
std::string Body(const std::string& line) {
  // One "\n" and one "\r" at most are dropped, so "a\r\r\n" gives "a\r".
  size_t n = line.size();
  if (n && line[n - 1] == '\n') --n;
  if (n && line[n - 1] == '\r') --n;
  return line.substr(0, n);
}

// The setters test this for empty to tell when a last line needs a "\n" added.
std::string Ending(const std::string& line) { return line.substr(Body(line).size()); }

// Position of word 'index' (0 = first) of the body and its length.
bool Word(const std::string& body, int index, size_t& pos, size_t& len) {
  size_t p = 0;
  // For "iface eth0 inet dhcp" and index 2 this gives pos 11 and len 4.
  for (int w = 0;; ++w) {
    while (p < body.size() && IsBlank(body[p])) ++p;
    // With too few words pos and len stay unset, so callers must look at the result first.
    if (p >= body.size()) return false;
    size_t e = p;
    while (e < body.size() && !IsBlank(body[e])) ++e;
    if (w == index) {
      pos = p;
      len = e - p;
      return true;
    }
    p = e;
  }
}

std::string WordAt(const std::string& body, int index) {
  size_t p, n;
  return Word(body, index, p, n) ? body.substr(p, n) : std::string();
}

bool IsStanzaKeyword(const std::string& w) {
  // rfind with position 0 can match only at the start, which makes it a prefix test:
  // "allow-hotplug" and "source-directory" both count.
  return w == "iface" || w == "auto" || w == "mapping" || w.rfind("allow-", 0) == 0 ||
         w.rfind("source", 0) == 0 || w == "no-auto-down" || w == "no-scripts";
}
}  // namespace

bool InterfacesFile::bLoad(const std::string& hostPath) {
  // The old lines go before the read, so after false the object is empty and must not be saved
  // over the host's file.
  m_lines.clear();
  std::string text;
  switch (HostReadHostFile(hostPath, MAX_BYTES, text)) {
    case HOSTFILE_READ:
      vSetText(text);
      return true;
    case HOSTFILE_MISSING:
      return true;
    default:
      return false;
  }
}

void InterfacesFile::vSetText(const std::string& text) {
  m_lines.clear();
  size_t p = 0;
  while (p < text.size()) {
    size_t nl = text.find('\n', p);
    // The line end stays with its line: "a\nb" becomes "a\n" and "b", and a final "\n" adds no
    // empty line.
    size_t e = nl == std::string::npos ? text.size() : nl + 1;
    m_lines.push_back(text.substr(p, e - p));
    p = e;
  }
}

std::string InterfacesFile::strText() const {
  std::string s;
  for (const std::string& l : m_lines) s += l;
  return s;
}

bool InterfacesFile::bSave(const std::string& hostPath) const {
  std::string s = strText();
  return HostWriteHostFile(hostPath, s.data(), s.size(), 0644);
}

bool InterfacesFile::bIsPlainInterfaceName(const char* name) {
  // Linux's limit of 16 bytes for a name includes the closing zero, hence 15. A command would take
  // a leading '-' for an option.
  if (!name || !*name || std::strlen(name) > 15 || name[0] == '-') return false;
  for (const char* p = name; *p; ++p)
    if (*p == '/' || IsBlank(*p) || *p == '\n' || *p == '\r') return false;
  return std::strcmp(name, ".") && std::strcmp(name, "..");
}

// Callers pass keys such as "address " with a blank, while words from the file have none. Blanks
// inside the key stay, as in "iface eth0 inet".
std::string InterfacesFile::strKeyWord(const std::string& key) {
  std::string k = key;
  while (!k.empty() && IsBlank(k.back())) k.pop_back();
  size_t p = 0;
  while (p < k.size() && IsBlank(k[p])) ++p;
  return k.substr(p);
}

int InterfacesFile::i32FindHeader(const std::string& ifName) const {
  for (size_t i = 0; i < m_lines.size(); ++i) {
    const std::string b = Body(m_lines[i]);
    // Whole words are compared, so "inet6" and "#iface" do not match.
    if (WordAt(b, 0) == "iface" && WordAt(b, 1) == ifName && WordAt(b, 2) == "inet")
      return static_cast<int>(i);
  }
  return -1;
}

// The result is exclusive. Blank lines and comments do not end a stanza, so those before the next
// keyword still count as part of this one.
int InterfacesFile::i32StanzaEnd(int header) const {
  int i = header + 1;
  for (; i < static_cast<int>(m_lines.size()); ++i)
    if (IsStanzaKeyword(WordAt(Body(m_lines[i]), 0))) break;
  return i;
}

int InterfacesFile::i32FindKey(int header, const std::string& key) const {
  // Lets a caller pass on the -1 of a failed header lookup.
  if (header < 0) return -1;
  const std::string k = strKeyWord(key);
  const int end = i32StanzaEnd(header);
  for (int i = header + 1; i < end; ++i)
    if (WordAt(Body(m_lines[i]), 0) == k) return i;
  return -1;
}

std::string InterfacesFile::strMethod(int header) const {
  if (header < 0 || header >= static_cast<int>(m_lines.size())) return std::string();
  const std::string b = Body(m_lines[header]);
  size_t p, n;
  if (!Word(b, 2, p, n)) return std::string();
  // In "iface eth0 inet dhcp" p goes from 11 to 15, then past the blank to 16, where the method
  // starts.
  p += n;
  // One blank separates "inet" from the method; the rest is the method as it
  // stands, so "dhcp " is not "dhcp".
  if (p < b.size()) ++p;
  return b.substr(p);
}

std::string InterfacesFile::strValue(int line) const {
  if (line < 0 || line >= static_cast<int>(m_lines.size())) return std::string();
  const std::string b = Body(m_lines[line]);
  size_t p, n;
  if (!Word(b, 0, p, n)) return std::string();
  p += n;
  while (p < b.size() && IsBlank(b[p])) ++p;
  // Blanks after the value are no part of it, as ifupdown reads the line, so
  // "netmask 255.255.255.248 " is a /29 to the check and the write alike.
  size_t e = b.size();
  while (e > p && IsBlank(b[e - 1])) --e;
  // A key with nothing after it gives an empty string.
  return b.substr(p, e - p);
}

void InterfacesFile::vSetMethod(int header, const std::string& method) {
  if (header < 0 || header >= static_cast<int>(m_lines.size())) return;
  std::string& l = m_lines[header];
  const std::string b = Body(l);
  size_t p, n;
  if (!Word(b, 2, p, n)) return;
  // The right side is built in full before the assignment, so Ending still sees the old line.
  l = b.substr(0, p + n) + " " + method + (Ending(l).empty() ? "\n" : Ending(l));
}

void InterfacesFile::vSetValue(int line, const std::string& value) {
  if (line < 0 || line >= static_cast<int>(m_lines.size())) return;
  std::string& l = m_lines[line];
  const std::string b = Body(l);
  size_t p, n;
  if (!Word(b, 0, p, n)) return;
  size_t v = p + n;
  while (v < b.size() && IsBlank(b[v])) ++v;
  std::string head = b.substr(0, v);
  // A key that had no value has no blank either; without this one the key and the value would run
  // together.
  if (v == p + n) head += ' ';
  l = head + value + (Ending(l).empty() ? "\n" : Ending(l));
}

void InterfacesFile::vRemoveLine(int line) {
  if (line >= 0 && line < static_cast<int>(m_lines.size())) m_lines.erase(m_lines.begin() + line);
}

// Does not look for the key itself: call i32FindKey first, or the stanza may end up with the key
// twice.
void InterfacesFile::vInsertKey(int header, const std::string& key, const std::string& value) {
  if (header < 0 || header >= static_cast<int>(m_lines.size())) return;
  const int end = i32StanzaEnd(header);
  // After the last option line, so blank lines and comments that lead into
  // the next stanza stay where they are.
  int after = header;
  std::string indent = "\t";
  for (int i = header + 1; i < end; ++i) {
    const std::string b = Body(m_lines[i]);
    const std::string w = WordAt(b, 0);
    if (w.empty() || w[0] == '#') continue;
    after = i;
    size_t p, n;
    Word(b, 0, p, n);
    // The last option's indent wins, so the new line looks like its neighbour.
    indent = b.substr(0, p);
  }
  if (indent.empty()) indent = "\t";
  std::string& prev = m_lines[after];
  // The last line of the file may lack its end, and the new key would then be glued to it. This
  // must come before the insert, which can invalidate prev.
  if (Ending(prev).empty()) prev += '\n';
  m_lines.insert(m_lines.begin() + after + 1, indent + strKeyWord(key) + " " + value + "\n");
}

// Does not check for an existing stanza; callers do so with i32FindHeader. On an empty file the
// lines are 0 and 1, and 1 is returned.
int InterfacesFile::i32AppendStanza(const std::string& ifName, const std::string& method) {
  if (!m_lines.empty() && Ending(m_lines.back()).empty()) m_lines.back() += '\n';
  m_lines.push_back("auto " + ifName + "\n");
  m_lines.push_back("iface " + ifName + " inet " + method + "\n");
  return static_cast<int>(m_lines.size()) - 1;
}
