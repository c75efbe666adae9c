// Macros: lists of raw bus commands in XML files of the user resource
// directory, sent one after the other with a delay after each. Each running
// macro has a one-shot framework timer of its own (its id is the macro id);
// the file is read again at every step, so every step sees the file as it is
// now. The bus is reached through a host the layer above installs.
#pragma once
#include <string>

#include "LTypes.h"
#include "MCmdTarget.h"

class TiXmlDocument;

// What a macro needs of the application: the raw command dispatch.
class MMacroHost {
 public:
  virtual ~MMacroHost() = default;
  virtual u32 u32SendDALICommand(u8 bus, u32 cmd, u32 value, u8 addrKind, u8 addr, u32 flags) = 0;
};

enum eMacroStatus {
  MACRO_UNDEFINED = 0,
  MACRO_NO_FILE = 1,
  MACRO_READY = 2,
  MACRO_RUNNING = 3,
  MACRO_PAUSED = 4,
  MACRO_FINISHED = 6,
};

enum {
  MACRO_FILE_CHARS = 20,
  MACRO_START_MS = 100,              // the key's first timer
  MACRO_MAX_FILE_BYTES = 64 * 1024,  // a macro file larger than this is not read
  MACRO_MAX_DELAY_MS = 24 * 3600 * 1000,
  MACRO_CELLS = 64,
};

class classMacro : public MCmdTarget {
 public:
  classMacro(short id, const unsigned char* file);
  ~classMacro() override;

  void reset_macro(short id, const unsigned char* file);
  i64 i64OnMessage(u16 msg, u16 wParam, i64 lParam) override;
  void OnTimer(unsigned short id, long long lParam);
  // Reads the next command of the file into the command fields; false (and
  // the macro finished) when there is none or the file cannot be read.
  bool extract_macro_xml_data();
  // Sends the current command; false when it has no command.
  bool execute_macro_cmd();
  bool set_macro_file(const unsigned char* file);
  void reset_macro_cmd();
  void set_macro_loop(unsigned char loop) { m_u8Loop = loop; }
  unsigned char get_macro_loop() const { return m_u8Loop; }

  u16 m_u16Id;
  i32 m_i32Status;
  u8 m_u8Loop;
  u16 m_u16Step;
  char m_acFile[MACRO_FILE_CHARS + 1];
  u32 m_u32Delay;
  i16 m_i16Cmd;
  u8 m_u8Data;
  u8 m_u8Address;
  u8 m_u8AddressKind;
  u8 m_u8CmdType;  // 1 DALI, 2 Ostra device
  u8 m_u8Bus;
  u8 m_u8Class;
  u8 m_u8Repeat;
};

class classMacroManager {
 public:
  classMacroManager();
  ~classMacroManager();
  classMacroManager(const classMacroManager&) = delete;
  classMacroManager& operator=(const classMacroManager&) = delete;

  classMacro* find_macro_with_id(unsigned short id);
  classMacro* new_macro(unsigned short id, const unsigned char* file);
  int get_macro_status(unsigned short id);
  bool set_macro_status(unsigned short id, eMacroStatus status);
  int find_cell_index_with_macro_id(unsigned short id);
  int find_cell_index_with_empty_macro();
  void free_cell_with_macro_id(unsigned short id);
  static unsigned short u16MacroId(unsigned char site, unsigned char key) {
    return static_cast<unsigned short>(10000 + 256 * site + key);
  }
  int get_macro_status(unsigned char site, unsigned char key) {
    return get_macro_status(u16MacroId(site, key));
  }
  bool set_macro_status(unsigned char site, unsigned char key, eMacroStatus s) {
    return set_macro_status(u16MacroId(site, key), s);
  }
  classMacro* new_macro(unsigned char site, unsigned char key, const unsigned char* file) {
    return new_macro(u16MacroId(site, key), file);
  }
  void free_cell_with_macro_id(unsigned char site, unsigned char key) {
    free_cell_with_macro_id(u16MacroId(site, key));
  }
  // Empties every cell (tests, and a framework that was reset under them).
  void vFreeAll();

  void vSetHost(MMacroHost* host) { m_pHost = host; }
  MMacroHost* ptHost() const { return m_pHost; }

 private:
  classMacro* m_apCell[MACRO_CELLS];
  MMacroHost* m_pHost = nullptr;
};

extern classMacroManager cMacroManager;

// Where a macro's refused or unreadable file is reported (default: standard
// error); one line per problem.
void vSetMacroReporter(void (*report)(const char* line));

// Reads the k-th command (1 first) of a macro file's text into m; false when
// there is none. The macro file reader without the file (the fuzz target).
bool bReadMacroCmd(TiXmlDocument& doc, int k, classMacro& m);
