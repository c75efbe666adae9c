// A temporary folder for one test, removed with everything in it at the end.
#pragma once
#include <string>

// The bytes of a file anywhere (a stick, a host file), empty when missing.
std::string FileText(const std::string& path);

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The folder, with a trailing '/'.
  const std::string& Path() const { return m_path; }
  // Path of a file inside, creating its parent folders.
  std::string File(const std::string& rel) const;
  // Writes a file inside (parents created) and returns its path.
  std::string Write(const std::string& rel, const std::string& content) const;
  // Reads a file inside; empty when missing.
  std::string Read(const std::string& rel) const;
  bool Exists(const std::string& rel) const;

 private:
  std::string m_path;
};
