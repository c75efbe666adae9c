// The program's directories. The home is the directory of the program's
// executable, so that the program travels with its data files, resources and
// user pages; a desktop run may name another home (vantor --home DIR).
#pragma once
#include <string>

#include "LString.h"

// 0 the home (executable's directory, trailing '/'); 1 the executable's full
// path; 2 the full path up to its last '.' ("" without one); 3 the parent of
// the home, trailing '/'. Every mode gives "" when the executable's link
// cannot be read.
std::string GetHomePath(int mode);
std::string GetResourcePath();       // home + "resource/"
std::string GetUserResourcePath();   // home + "user_resource/"
std::string GetXmlConfigDataPath();  // home
LString GetAppPermanentStoragePath();

// Resource path + name with the extension (from the last '.' of the file
// name) replaced by ".png". Returns false and leaves name unchanged when the
// result with its NUL would not fit in size bytes.
bool SysAddResourcePath(char* name, size_t size);
// Replaces the extension (from the last '.' of the file name) with ext;
// false, unchanged, when the name has none.
bool SetFileExtension(LString* s, const u8* ext);

// Home given on the command line (made absolute, a trailing '/' added); ""
// returns to the executable's directory.
void vSetHomePath(const std::string& dir);
// The executable path used in place of the process's own link (tests);
// "" reads the link again.
void vSetExecutablePath(const std::string& path);
// Reads a symbolic link into a 1024-byte buffer; false when it cannot be
// read or fills the buffer (the target may have been cut).
bool bReadLinkPath(const char* link, std::string& target);
