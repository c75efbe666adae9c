// Parsing the request line and header lines, cleaning the URL path, and
// resolving the name to a file below the document directory.
#pragma once
#include <string>

#include "HttpConn.h"

// 0, or -1 with an error response prepared.
int httpd_parse_request(httpd_conn* hc);
// Walks path (relative to dir_fd, or absolute) resolving symbolic links:
// checked is the existing part with its links replaced, rest what does not
// exist. false when a link cannot be read or there are too many (logged).
bool expand_symlinks(int dir_fd, const char* path, std::string& checked, std::string& rest);
// Takes an expanded name into the document tree: an absolute one must lie
// below the document directory (its front is removed). false when it is
// outside.
bool httpd_in_tree(const httpd_server* hs, std::string& name);
// Opens a file below the document directory after the same resolution and
// check as a request's name; -1 when it does not exist or lies outside.
int httpd_open_in_tree(const httpd_server* hs, const char* name);
// Percent-decoding: "%" and two hex digits become that byte. Returns the
// decoded length; *had_nul is set when a "%00" was decoded.
size_t strdecode(char* to, const char* from, bool* had_nul);
// Percent-encodes every byte but letters, digits and "/_.-~" (for links
// and the Location of a redirect).
std::string httpd_url_encode(const std::string& s);
// Cleans "//", "./", "/./" and ".." out of a relative name, in place.
void de_dotdot(char* file);
