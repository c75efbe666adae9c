/*
 * Turns argv into a tagHOSTOPTIONS by walking one table whose rows pair an option name with a
 * setter, and builds the usage line from the same table, so the two stay in step. Parsing does not
 * publish anything: the caller hands the result to vSetHostOptions before others read it through
 * tGetHostOptions. The serial device leaves by a separate hook, which must be installed before
 * bApplySerialDevice can pass it on.
 */
#include "LOptions.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {
struct tagOPTION {
  const char* pszName;
  const char* pszValue;  // name of the value in the usage line; null = a flag
  bool (*pfnSet)(tagHOSTOPTIONS& opt, const char* value);
};

bool SetHttpPort(tagHOSTOPTIONS& o, const char* v) {
  errno = 0;
  char* end = nullptr;
  long port = std::strtol(v, &end, 10);
  // strtol returns 0 for text without digits and clamps on overflow, so end and errno tell these
  // from real numbers: "80x" stops at 'x' and fails, "" leaves end at v, 65535 passes and 65536
  // does not.
  if (errno != 0 || end == v || *end != '\0' || port < 0 || port > 65535) return false;
  o.i32HttpPort = static_cast<i32>(port);
  return true;
}

bool SetExitAfter(tagHOSTOPTIONS& o, const char* v) {
  errno = 0;
  char* end = nullptr;
  long long ms = std::strtoll(v, &end, 10);
  if (errno != 0 || end == v || *end != '\0' || ms < 0) return false;
  o.i64ExitAfterMs = ms;
  return true;
}

bool SetApplicationMode(tagHOSTOPTIONS& o, const char* v) {
  // v[1] is read only after v[0] proved to be '0' to '3', so an empty value stops at its NUL; "12"
  // fails on its second character.
  if (v[0] < '0' || v[0] > '3' || v[1] != '\0') return false;
  o.i32ApplicationMode = v[0] - '0';
  return true;
}

// The panel's language codes by language index (the order of the
// framework's language list).
bool SetLanguage(tagHOSTOPTIONS& o, const char* v) {
  // The indexes have gaps (13 is followed by 20, 29 and 32), so each code carries its own and the
  // position of a row means nothing.
  static const struct {
    const char* code;
    i32 index;
  } kCodes[] = {{"de", 0},  {"en", 1},  {"fr", 2},  {"it", 3},  {"es", 4},  {"nl", 5},
                {"pt", 6},  {"da", 7},  {"no", 8},  {"sv", 9},  {"fi", 10}, {"tr", 11},
                {"hu", 12}, {"ru", 13}, {"cs", 20}, {"pl", 29}, {"sk", 32}};
  for (const auto& c : kCodes) {
    if (std::strcmp(v, c.code) == 0) {
      o.i32Language = c.index;
      return true;
    }
  }
  return false;
}

const tagOPTION kOptions[] = {
    {"--home", "DIR",
     [](tagHOSTOPTIONS& o, const char* v) {
       // The value is stored before it is checked, so after a failed parse opt may already hold
       // the refused text.
       o.strHome = v;
       return *v != '\0';
     }},
    // The host root is a folder of the program's own: the machine's root
    // itself ("" or "/") is refused, so no run writes the host's /etc.
    {"--host-root", "DIR",
     [](tagHOSTOPTIONS& o, const char* v) {
       o.strHostRoot = v;
       return o.strHostRoot.find_first_not_of('/') != std::string::npos;
     }},
    {"--exit-after", "MS", SetExitAfter},
    {"--headless", nullptr,
     [](tagHOSTOPTIONS& o, const char*) {
       o.bHeadless = true;
       return true;
     }},
    {"--trace", "FILE",
     [](tagHOSTOPTIONS& o, const char* v) {
       o.strTrace = v;
       return *v != '\0';
     }},
    {"--time-server", "NAME",
     [](tagHOSTOPTIONS& o, const char* v) {
       o.strTimeServer = v;
       // Refusing a leading '-' also catches a forgotten name: in "--time-server --headless" the
       // next option would otherwise be taken as the server.
       return *v != '\0' && *v != '-';
     }},
    {"--serial", "DEV",
     [](tagHOSTOPTIONS& o, const char* v) {
       o.strSerial = v;
       return *v != '\0';
     }},
    {"--http-port", "N", SetHttpPort},
    {"--http-bind", "ADDR",
     [](tagHOSTOPTIONS& o, const char* v) {
       o.strHttpBind = v;
       return *v != '\0';
     }},
    {"--application-mode", "N", SetApplicationMode},
    {"--language", "CODE", SetLanguage},
    {"--message-box", nullptr,
     [](tagHOSTOPTIONS& o, const char*) {
       o.bMessageBox = true;
       return true;
     }},
};

tagHOSTOPTIONS s_tOptions;
void (*g_pfnSerialDevice)(const std::string&) = nullptr;
}  // namespace

bool bParseHostOptions(int argc, char** argv, tagHOSTOPTIONS& opt, std::string& err) {
  for (int i = 1; i < argc; ++i) {
    const tagOPTION* found = nullptr;
    for (const tagOPTION& o : kOptions) {
      if (std::strcmp(argv[i], o.pszName) == 0) found = &o;
    }
    if (!found) {
      err = std::string("unknown option ") + argv[i];
      return false;
    }
    const char* value = "";
    if (found->pszValue) {
      if (i + 1 >= argc) {
        err = std::string(found->pszName) + " needs " + found->pszValue;
        return false;
      }
      // Stepping i here keeps the loop from reading the value as an option of its own; a flag
      // leaves value at "", which its setter ignores.
      value = argv[++i];
    }
    // Setters run in the order given, so a repeated option overwrites the earlier one:
    // "--http-port 80 --http-port 8080" leaves 8080.
    if (!found->pfnSet(opt, value)) {
      err = std::string("bad value for ") + found->pszName + ": " + value;
      return false;
    }
  }
  return true;
}

void vSetHostOptions(const tagHOSTOPTIONS& opt) { s_tOptions = opt; }
const tagHOSTOPTIONS& tGetHostOptions() { return s_tOptions; }

std::string strHostUsage(const char* program) {
  const char* base = program ? std::strrchr(program, '/') : nullptr;
  std::string line = "usage: ";
  line += base ? base + 1 : (program ? program : "vantor");
  for (const tagOPTION& o : kOptions) {
    line += " [";
    line += o.pszName;
    if (o.pszValue) {
      line += ' ';
      line += o.pszValue;
    }
    line += ']';
  }
  return line;
}

void vSetSerialDeviceHook(void (*pfn)(const std::string& path)) { g_pfnSerialDevice = pfn; }

// True means only that a hook was called; the hook returns nothing, so a device it could not use
// does not show here.
bool bApplySerialDevice(const std::string& path) {
  if (!g_pfnSerialDevice) return false;
  g_pfnSerialDevice(path);
  return true;
}
