// The host's /etc/network/interfaces as lines of text, and the few edits the
// panel makes to one interface's stanza. Lines keep their own line ends, so
// everything outside the edited stanza is written back byte for byte.
#pragma once
#include <string>
#include <vector>

class InterfacesFile {
 public:
  // The longest file read: far beyond any stanza file, and short enough to
  // be read in one pass of the loop.
  enum { MAX_BYTES = 256 * 1024 };
  // Reads the file below the host root through the host's one reader. A
  // missing file reads as empty; a file that exists but cannot be read (not
  // a regular file, a FIFO or device in its place, longer than MAX_BYTES)
  // gives false, so it is never overwritten.
  [[nodiscard]] bool bLoad(const std::string& hostPath);
  void vSetText(const std::string& text);
  std::string strText() const;
  // Replaces the host file whole and safely (beside it, flushed, renamed).
  [[nodiscard]] bool bSave(const std::string& hostPath) const;

  // The first line "iface <ifName> inet ..." (matched word by word), or -1.
  int i32FindHeader(const std::string& ifName) const;
  // The line after the stanza that begins at 'header': the next stanza
  // keyword (iface, auto, allow-*, mapping, source*, no-*) or the end.
  int i32StanzaEnd(int header) const;
  // The stanza's line whose first word is 'key' (trailing blanks of the key
  // are ignored), or -1.
  int i32FindKey(int header, const std::string& key) const;

  // What follows "inet " on the header line, without the line end.
  std::string strMethod(int header) const;
  // What follows the key word and its blanks on that line.
  std::string strValue(int line) const;

  void vSetMethod(int header, const std::string& method);
  void vSetValue(int line, const std::string& value);
  // Removes the line (an option given up, such as the gateway).
  void vRemoveLine(int line);
  // Adds "<indent><key> <value>" after the stanza's last option line.
  void vInsertKey(int header, const std::string& key, const std::string& value);
  // Appends "auto <ifName>" and "iface <ifName> inet <method>"; returns the
  // header's line.
  int i32AppendStanza(const std::string& ifName, const std::string& method);

  static std::string strKeyWord(const std::string& key);
  // Whether the name can stand as an interface name in a path or a command
  // argument: 1-15 characters, no '/', no blank, not "." or "..", no leading '-'.
  static bool bIsPlainInterfaceName(const char* name);

 private:
  std::vector<std::string> m_lines;  // each with its line end, the last maybe without
};
