/*
 * Gives a test its own folder under the system's temporary directory, with helpers that resolve
 * relative names against it, and deletes the whole tree in the destructor.
 */
#include "TempDir.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "vantor-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so it needs the string's own writable buffer.
  char* p = ::mkdtemp(tmpl.data());
  m_path = std::string(p ? p : tmpl.c_str()) + "/";
}

TempDir::~TempDir() {
  // With an error code, remove_all reports a failed deletion here instead of throwing out of the
  // destructor.
  std::error_code ec;
  std::filesystem::remove_all(m_path, ec);
}

std::string TempDir::File(const std::string& rel) const {
  std::filesystem::path p = std::filesystem::path(m_path) / rel;
  std::error_code ec;
  std::filesystem::create_directories(p.parent_path(), ec);
  return p.string();
}

std::string TempDir::Write(const std::string& rel, const std::string& content) const {
  std::string path = File(rel);
  std::ofstream f(path, std::ios::binary);
  f << content;
  return path;
}

std::string FileText(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

std::string TempDir::Read(const std::string& rel) const { return FileText(m_path + rel); }

bool TempDir::Exists(const std::string& rel) const {
  struct stat st;
  return ::stat((m_path + rel).c_str(), &st) == 0;
}
