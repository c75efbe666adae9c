/*
 * Plays macros step by step from timer messages. classMacroManager owns up to 64 classMacro
 * objects, found by id, and holds the host through which they send. Each timer message goes to
 * OnTimer, which for a ready or running macro loads the file, reads the command numbered
 * m_u16Step, sets the timer for that command's delay and sends the command. When no such command
 * is left, the macro becomes MACRO_FINISHED and sets no further timer. Creating a macro starts
 * nothing: its first timer must be set from outside.
 */
#include "classMacro.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "LPath.h"
#include "MDALIBus.h"
#include "UserResourceFile.h"

classMacroManager cMacroManager;

namespace {

void vReportToStderr(const char* line) { std::fprintf(stderr, "%s\n", line); }
void (*g_pfnReport)(const char* line) = vReportToStderr;

void vReport(const char* file, const char* what) {
  char line[160];
  std::snprintf(line, sizeof line, "macro file \"%.20s\": %s, the macro ends", file, what);
  g_pfnReport(line);
}

// The k-th element called name below parent, depth first in document order;
// the subtree of a match is not searched for more.
TiXmlElement* ptFindNth(TiXmlElement* parent, const char* name, int& k) {
  for (TiXmlElement* c = parent->FirstChildElement(); c; c = c->NextSiblingElement()) {
    if (std::strcmp(c->Value(), name) == 0) {
      // k is shared by the whole recursion and counts matches down, so it must start at 1 or more:
      // with k 2 the first match leaves 1 and the second is returned.
      if (--k == 0) return c;
      continue;
    }
    if (TiXmlElement* found = ptFindNth(c, name, k)) return found;
    if (k == 0) return nullptr;
  }
  return nullptr;
}

// The text of the first element called name below parent; null when it has none.
const char* pszFindValue(TiXmlElement* parent, const char* name) {
  int k = 1;
  TiXmlElement* e = ptFindNth(parent, name, k);
  return e ? e->GetText() : nullptr;
}

}  // namespace

void vSetMacroReporter(void (*report)(const char* line)) { g_pfnReport = report ? report : vReportToStderr; }

// ---- one macro --------------------------------------------------------------------

classMacro::classMacro(short id, const unsigned char* file) { reset_macro(id, file); }

classMacro::~classMacro() { bKillTimer(m_u16Id); }

void classMacro::reset_macro(short id, const unsigned char* file) {
  m_u16Id = static_cast<u16>(id);
  m_u8Loop = 0;
  m_u16Step = 0;
  set_macro_file(file);
  m_i32Status = m_acFile[0] ? MACRO_READY : MACRO_NO_FILE;
  reset_macro_cmd();
}

bool classMacro::set_macro_file(const unsigned char* file) {
  std::memset(m_acFile, 0, sizeof m_acFile);
  if (!file) return false;
  // The name is cut at 20 characters. The array has 21 and was cleared above, so the last byte
  // stays zero even where strncpy writes no terminator.
  std::strncpy(m_acFile, reinterpret_cast<const char*>(file), MACRO_FILE_CHARS);
  return true;
}

// These values stand for elements a command leaves out. Command -1 sends nothing, and the address
// pair is the one ALL gives.
void classMacro::reset_macro_cmd() {
  m_u32Delay = 100;
  m_i16Cmd = -1;
  m_u8Data = 0;
  m_u8Address = 0;
  m_u8AddressKind = 255;
  m_u8CmdType = 1;
  m_u8Bus = 255;
  m_u8Class = 0;
  m_u8Repeat = 0;
}

i64 classMacro::i64OnMessage(u16 msg, u16 wParam, i64 lParam) {
  if (msg == MFWMSG_TIMER) {
    OnTimer(wParam, lParam);
    return 1;
  }
  return 0;
}

// With two commands in the file, the first two messages send them and the third finds none, so the
// last command's delay also passes before the macro finishes. Any status but ready or running lets
// the message lapse, which is how a pause takes effect.
void classMacro::OnTimer(unsigned short, long long) {
  bKillTimer(m_u16Id);
  if (m_i32Status == MACRO_READY)
    m_u16Step = 0;
  else if (m_i32Status != MACRO_RUNNING)
    return;
  if (!extract_macro_xml_data()) return;
  // The timer is set before the send, so when that fails nothing has gone out and repeating the
  // step cannot send the command twice.
  if (!bSetTimer(m_u16Id, m_u32Delay)) {
    // No framework timer free: wait for a press of the key, which reads the
    // same command again.
    m_i32Status = MACRO_PAUSED;
    --m_u16Step;
    return;
  }
  m_i32Status = MACRO_RUNNING;
  execute_macro_cmd();
}

bool bReadMacroCmd(TiXmlDocument& doc, int k, classMacro& m) {
  m.reset_macro_cmd();
  TiXmlElement* root = doc.FirstChildElement("macro");
  TiXmlElement* list = root ? root->FirstChildElement("macro-cmds") : nullptr;
  if (!list || k <= 0) return false;
  TiXmlElement* cmd = ptFindNth(list, "macro-cmd", k);
  if (!cmd) return false;
  if (const char* v = pszFindValue(cmd, "type"))
    if (std::strstr(v, "Ostra")) m.m_u8CmdType = 2;
  if (const char* v = pszFindValue(cmd, "cmd")) {
    // Only 0-32767 is a command; anything else sends nothing.
    const long c = lNumber(v);
    m.m_i16Cmd = (c >= 0 && c <= 32767) ? static_cast<i16>(c) : -1;
  }
  // The file counts buses from 1: 1 gives bus 0 and 2 gives bus 1. A 0 also gives bus 0, since
  // taking one off would wrap to 255.
  if (const char* v = pszFindValue(cmd, "net")) {
    const u8 low = static_cast<u8>(lNumber(v));
    m.m_u8Bus = low == 0 ? 0 : static_cast<u8>(low - 1);
  }
  if (const char* v = pszFindValue(cmd, "data")) m.m_u8Data = static_cast<u8>(lNumber(v));
  // A12 gives kind 3 with address 12, G5 kind 2 with address 5, and xqA7 kind 2 with address 7.
  if (const char* v = pszFindValue(cmd, "address")) {
    if (std::strstr(v, "ALL")) {
      m.m_u8AddressKind = 255;
      m.m_u8Address = 0;
    } else if ((v[0] == 'A' || v[0] == 'G') && v[1] >= '0' && v[1] <= '9') {
      m.m_u8AddressKind = v[0] == 'A' ? 3 : 2;
      m.m_u8Address = static_cast<u8>(lNumber(v + 1));
    } else if (const char* q = std::strstr(v, "qA")) {
      if (q[2] >= '0' && q[2] <= '9') {
        m.m_u8AddressKind = 2;
        m.m_u8Address = static_cast<u8>(lNumber(q + 2));
      }
    }
  }
  // The class has four bits in the command word; more would change its kind.
  if (const char* v = pszFindValue(cmd, "class")) m.m_u8Class = static_cast<u8>(lNumber(v)) & 0x0F;
  if (const char* v = pszFindValue(cmd, "repeat"))
    if (std::strstr(v, "Yes")) m.m_u8Repeat = 1;
  if (const char* v = pszFindValue(cmd, "delay")) {
    const long d = lNumber(v);
    const long most = MACRO_MAX_DELAY_MS;
    m.m_u32Delay = static_cast<u32>(d < 0 ? 0 : d > most ? most : d);
  }
  return true;
}

bool classMacro::extract_macro_xml_data() {
  TiXmlDocument doc;
  const int state = i32LoadUserResourceXml(GetUserResourcePath(), m_acFile, MACRO_MAX_FILE_BYTES, doc);
  ++m_u16Step;
  bool found = false;
  if (state != XMLFILE_OK) {
    vReport(m_acFile, pszXmlFileState(state));
  } else {
    found = bReadMacroCmd(doc, m_u16Step, *this);
    // A missing command is worth a report only at step 1; later it is the normal end of the list.
    if (!found && m_u16Step == 1) vReport(m_acFile, "no macro-cmd below macro/macro-cmds");
  }
  if (!found) m_i32Status = MACRO_FINISHED;
  return found;
}

bool classMacro::execute_macro_cmd() {
  // An entry without a valid command still takes up its delay, because OnTimer has already set the
  // timer, so it works as a wait.
  if (m_i16Cmd < 0) return false;
  MMacroHost* host = cMacroManager.ptHost();
  if (!host) return false;
  u32 word = static_cast<u32>(m_i16Cmd);
  if (m_u8CmdType == 2)
    word += (static_cast<u32>(m_u8Class) << DALI_CMD_INSTANCE_SHIFT) +
            (static_cast<u32>(DALI_KIND_OSTRA) << DALI_CMD_KIND_SHIFT);
  host->u32SendDALICommand(m_u8Bus, word, m_u8Data, m_u8AddressKind, m_u8Address, m_u8Repeat ? 4 : 0);
  return true;
}

// ---- the table of macros --------------------------------------------------------

classMacroManager::classMacroManager() : m_apCell{} {}

classMacroManager::~classMacroManager() { vFreeAll(); }

void classMacroManager::vFreeAll() {
  for (classMacro*& m : m_apCell) {
    delete m;
    m = nullptr;
  }
}

int classMacroManager::find_cell_index_with_macro_id(unsigned short id) {
  for (int i = 0; i < MACRO_CELLS; i++)
    if (m_apCell[i] && m_apCell[i]->m_u16Id == id) return i;
  return -1;
}

int classMacroManager::find_cell_index_with_empty_macro() {
  for (int i = 0; i < MACRO_CELLS; i++)
    if (!m_apCell[i]) return i;
  return -1;
}

classMacro* classMacroManager::find_macro_with_id(unsigned short id) {
  const int i = find_cell_index_with_macro_id(id);
  return i < 0 ? nullptr : m_apCell[i];
}

// An id already in the table gets its existing macro back, with file ignored and the status
// unchanged. Null means all 64 cells are taken. The table keeps ownership, so the pointer holds
// only until the cell is freed.
classMacro* classMacroManager::new_macro(unsigned short id, const unsigned char* file) {
  if (classMacro* m = find_macro_with_id(id)) return m;
  const int i = find_cell_index_with_empty_macro();
  if (i < 0) return nullptr;
  m_apCell[i] = new classMacro(static_cast<short>(id), file);
  return m_apCell[i];
}

int classMacroManager::get_macro_status(unsigned short id) {
  classMacro* m = find_macro_with_id(id);
  return m ? m->m_i32Status : MACRO_UNDEFINED;
}

// Changes the field only, not the timer: at the next timer message MACRO_READY starts over at the
// first command, while MACRO_RUNNING goes on with the next.
bool classMacroManager::set_macro_status(unsigned short id, eMacroStatus status) {
  classMacro* m = find_macro_with_id(id);
  if (!m) return false;
  m->m_i32Status = status;
  return true;
}

void classMacroManager::free_cell_with_macro_id(unsigned short id) {
  const int i = find_cell_index_with_macro_id(id);
  if (i < 0) return;
  delete m_apCell[i];
  m_apCell[i] = nullptr;
}
