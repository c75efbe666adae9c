#include "MDeviceSearch.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "LDevice.h"
#include "LHost.h"
#include "LHostLoop.h"
#include "LPath.h"
#include "MARMDALIBus.h"
#include "MAppText.h"
#include "MApplication.h"
#include "MDALICommand.h"
#include "MSystemMgr.h"
#include "MdimoraAppData.h"

u32 MDeviceSearchAppHost::u32ApplicationType() { return static_cast<u32>(m_pData->m_u32ApplicationType); }
void MDeviceSearchAppHost::vResetScene(u8 scene) { m_pData->vResetScene(scene); }
void MDeviceSearchAppHost::vSetSearchActive(bool on) { m_pData->m_bDeviceSearchActive = on ? 1 : 0; }
void MDeviceSearchAppHost::vPump() {
  for (u32 i = 0; i < m_u32PumpPasses; ++i)
    if (!ZEPHRunSystemLoop()) break;
}
void MDeviceSearchAppHost::vShow() {
  // The text is in the back buffer: hand it to the window and let it draw.
  vHostFlushDirtyRect();
  ZEPHRunSystemLoop();
}
bool MDeviceSearchAppHost::bStore() { return m_pData->bSaveAll(); }

namespace {
// The mark of a run that writes to the gear, beside ConfigData.bin.
std::string tRunMarkPath() { return GetHomePath(0) + "DeviceSearch.run"; }
}  // namespace

void MDeviceSearchAppHost::vMarkRun(bool running) {
  const std::string path = tRunMarkPath();
  if (!running) {
    std::remove(path.c_str());
    return;
  }
  // On the disk before the first frame that changes a gear: a power cut
  // from here on is found by the next start.
  static const char kMark[] = "device search running\n";
  if (!HostWriteFileAtomic(path, kMark, sizeof kMark - 1))
    std::fprintf(stderr, "[search] %s could not be written: a cut-off search would not be told\n",
                 path.c_str());
}

bool MDeviceSearchAppHost::bTakeCutOffMark() {
  const std::string path = tRunMarkPath();
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return false;
  std::remove(path.c_str());
  return true;
}
void MDeviceSearchAppHost::vGroupsChanged() { m_pData->vTakeGroupsFromDevices(); }
const char* MDeviceSearchAppHost::pszString(u16 id, const char* fallback) {
  return pszAppText(id, fallback, EMPTY_TEXT_MISSING);
}

MDeviceSearch::MDeviceSearch(MARMDALIBus* busA, MARMDALIBus* busB, MDeviceSearchHost* host)
    : m_pBusA(busA), m_pBusB(busB), m_pBus(busA), m_pHost(host) {}

void MDeviceSearch::vSetStatus(const char* text) {
  m_pHost->vSetText(SEARCH_TEXT_STATUS, text, -1);
  m_pHost->vShow();
}

void MDeviceSearch::vFormatStatus(u16 id, const char* fallback, i32 n) {
  char t[96];
  snprintf(t, sizeof t, m_pHost->pszString(id, fallback), n);
  vSetStatus(t);
}

void MDeviceSearch::vReportSilent() {
  int n = 0;
  for (u64 m : m_au64Silent)
    for (; m; m &= m - 1) ++n;
  char t[96];
  snprintf(t, sizeof t, m_pHost->pszString(7211, "ATTENTION: %d known device(s) not answering"), n);
  vSetStatus(t);
}

void MDeviceSearch::vStart(u8 method) {
  m_u8Method = method;
  m_pBus = m_pBusA;
  m_u8State = SEARCHSTATE_START;
  m_au64Silent[0] = m_au64Silent[1] = 0;
  m_au64Twin[0] = m_au64Twin[1] = 0;
  m_ai32GivenUp[0] = m_ai32GivenUp[1] = 0;
  m_bAddressingFault = 0;
  m_bLinkLost = m_bInterfaceFaulty = m_bCancelled = m_bTableChanged = 0;
  m_i32LinkFailures = m_i32GarbledInRow = 0;
  for (int b = 0; b < 2; ++b) {
    m_ai32Readable[b] = m_ai32Invalid[b] = 0;
    m_au64Unread[b] = 0;
  }
  m_pHost->vSetSearchActive(true);
  // Grouping only writes nothing to the gear; the other methods give and
  // take short addresses.
  if (method != SEARCHMETHOD_GROUPING_ONLY) m_pHost->vMarkRun(true);
  m_bRunning = 1;
  m_i32TestMode = 0;
}

void MDeviceSearch::vStoreTable() {
  m_pHost->vGroupsChanged();
  if (m_pHost->bStore()) m_bTableChanged = 0;
}

void MDeviceSearch::vStop() {
  if (!m_bRunning) return;
  m_bRunning = 0;
  // Also after a Cancel within a step, which sends nothing more itself.
  if (m_pBus) m_pBus->i32SendDALICommand(DALI_TERMINATE, 0, ADDR_NONE, 0, DALI_FLAG_STANDARD, 4);
  m_pHost->vGroupsChanged();
  if (m_bTableChanged) vStoreTable();
  m_bTableChanged = 0;
  if (m_u8Method != SEARCHMETHOD_GROUPING_ONLY) m_pHost->vMarkRun(false);
}

void MDeviceSearch::vReset() {
  m_pBus = m_pBusA;
  m_u8NewAddress = 0;
  m_bEmergencyAnswered = 0;
  m_bHIDFound = 0;
  m_u8State = SEARCHSTATE_START;
  m_i32TestMode = 0;
  m_pHost->vSetSearchActive(false);
  m_i32AddedA = m_i32AddedB = m_i32Found = 0;
}

bool MDeviceSearch::bSwitchToBusB() {
  if (m_pBus != m_pBusA) return false;
  i32Send(DALI_TERMINATE, 0, ADDR_NONE, 0);
  m_pBus = m_pBusB;
  m_u8State = SEARCHSTATE_START;
  m_pHost->vSetText(SEARCH_TEXT_HEADING, "Physical selection...\nDALI B", -1);
  vSetStatus("");
  return true;
}

void MDeviceSearch::vTick(bool runStep) {
  if (m_i32TestMode > 0) {
    if (++m_i32TimerCnt > 6) {
      m_i32TimerCnt = 0;
      MARMDALIBus* bus = m_i32TestMode == 2 ? m_pBusB : m_pBusA;
      if (bus)
        bus->i32SendDALICommand(m_bTestToggle ? DALI_RECALL_MAX_LEVEL : DALI_RECALL_MIN_LEVEL, 0,
                                ADDR_BROADCAST, 255, DALI_FLAG_STANDARD, 4);
      m_bTestToggle = !m_bTestToggle;
    }
  }
  if (!runStep || !m_bRunning || m_bCancelled || m_u8State > SEARCHSTATE_PHYSEL_STORE) return;
  switch (m_u8State) {
    case SEARCHSTATE_START:
      vStateStart();
      break;
    case SEARCHSTATE_PREPARE:
      if (m_pHost->u32ApplicationType() == APPTYPE_EMERGENCY)
        i32Send(DALI_RECALL_MIN_LEVEL, 0, ADDR_BROADCAST, 255);
      m_u8State = m_u8Method == SEARCHMETHOD_PHYSEL ? SEARCHSTATE_PRESEARCH_OSTRA : SEARCHSTATE_PRESEARCH;
      m_i32TimerCnt = 0;
      break;
    case SEARCHSTATE_PRESEARCH:
      vStatePreSearch();
      break;
    case SEARCHSTATE_PRESEARCH_OSTRA:
      if (++m_i32TimerCnt < 5) {
        m_u8OstraCursor = 0;
        break;
      }
      PreSearch_OstraDevices(m_u8OstraCursor, m_u8CurrentClass);
      m_u8OstraCursor = static_cast<u8>(m_u8OstraCursor + 8);
      if (m_u8OstraCursor >= 64) m_u8State = SEARCHSTATE_RESET;
      break;
    case SEARCHSTATE_RESET:
      vStateReset();
      break;
    case SEARCHSTATE_INITIALISE:
      vStateInitialise();
      break;
    case SEARCHSTATE_POSTINIT:
      vStatePostInit();
      break;
    case SEARCHSTATE_RANDOMISE:
      i32Send(DALI_RANDOMISE, 0, ADDR_NONE, 0);
      m_u8State = SEARCHSTATE_SEARCH;
      break;
    case SEARCHSTATE_SEARCH:
      SearchForBallasts();
      m_u8State = SEARCHSTATE_TERMINATE;
      break;
    case SEARCHSTATE_TERMINATE:
      vStateTerminate();
      break;
    case SEARCHSTATE_PHYSEL_SELECT:
      m_i32TimerCnt = 0;
      i32Send(DALI_PHYSICAL_SELECTION, 0, ADDR_NONE, 0);
      m_u8State = SEARCHSTATE_PHYSEL_WAIT;
      vSetStatus("Double press button to address");
      break;
    case SEARCHSTATE_PHYSEL_WAIT:
      vStatePhyselWait();
      break;
    case SEARCHSTATE_PHYSEL_STORE:
      vSetStatus("Addressing and storing");
      m_u8State = StoreNew_OstraDevice(m_u8CurrentClass) ? SEARCHSTATE_PHYSEL_SELECT : SEARCHSTATE_TERMINATE;
      break;
    default:
      break;  // unused state values do nothing
  }
  // A silent or unreadable interface ends the run here, whatever the step was.
  if (bInterfaceFailed() && m_bRunning && !m_bCancelled) vEndRun();
}

void MDeviceSearch::vStateStart() {
  char t[96];
  const char* head;
  if (m_u8Method == SEARCHMETHOD_PHYSEL) {
    m_u8CurrentClass = MARMDALIBus::kOstraClass;
    head = "Physical selection...";
  } else {
    m_u8CurrentClass = 0;
    head = m_u8Method == SEARCHMETHOD_GROUPING_ONLY
               ? m_pHost->pszString(221, "Gathering group information...")
               : m_pHost->pszString(220, "Searching devices...");
  }
  snprintf(t, sizeof t, "%s%s", head, m_pBus == m_pBusA ? "\n(DALI A)" : "\n(DALI B)");
  m_pHost->vSetText(SEARCH_TEXT_HEADING, t, 9);
  m_i32TimerCnt = 0;
  m_bEmergencyAnswered = 0;
  m_u8State = SEARCHSTATE_PREPARE;
}

void MDeviceSearch::vStatePreSearch() {
  if (++m_i32TimerCnt < 5) {
    m_u8PreSearchCursor = 0;
    return;
  }
  PreSearchBallasts(m_u8PreSearchCursor, m_u8CurrentClass);
  m_u8PreSearchCursor = static_cast<u8>(m_u8PreSearchCursor + 8);
  if (m_u8PreSearchCursor < 64) return;
  // A bus that read nothing ends the run here (vTick), before any address
  // is given back or given.
  vSettleUnread();
  if (bInterfaceFailed()) return;
  if (m_u8Method == SEARCHMETHOD_GROUPING_ONLY) {
    if (m_pBus == m_pBusA) {
      m_pBus = m_pBusB;
      m_u8State = SEARCHSTATE_START;
    } else {
      m_u8State = SEARCHSTATE_TERMINATE;
    }
  } else {
    m_u8State = SEARCHSTATE_RESET;
  }
  m_i32TimerCnt = 0;
}

void MDeviceSearch::vStateReset() {
  if (m_u8Method != SEARCHMETHOD_REINIT) {
    m_u8State = SEARCHSTATE_INITIALISE;
    return;
  }
  if (m_i32TimerCnt == 0) {
    // Nothing is deleted on a bus whose gear cannot be read: the search
    // that follows could give no address back.
    if (!bReadableBeforeReset()) return;
    // Delete every short address, group membership and scene of the bus.
    // The device table follows only once the interface has carried the
    // frames that take the gear's short addresses: without them the gear
    // keep their addresses, and the run stops with the table as it was.
    const bool taken = bCarried(i32Send(DALI_TERMINATE, 0, ADDR_NONE, 0)) &&
                       bCarried(i32Send(DALI_DTR, 255, ADDR_NONE, 0)) &&
                       bCarried(i32Send(DALI_STORE_DTR_AS_SHORT_ADDRESS, 0, ADDR_BROADCAST, 255));
    if (!taken) {
      if (!m_bCancelled && !m_bInterfaceFaulty) m_bLinkLost = 1;
      return;
    }
    m_pBus->bDeleteAllDevicesFromList();
    m_bTableChanged = 1;
    if (m_pHost->u32ApplicationType() == APPTYPE_EMERGENCY) {
      i32Send(DALI_RESET, 0, ADDR_BROADCAST, 255);
    } else {
      for (u32 g = 0; g < 16; ++g) i32Send(DALI_REMOVE_FROM_GROUP + g, 0, ADDR_BROADCAST, 255);
    }
    for (u8 s = 0; s < 16; ++s) m_pHost->vResetScene(s);
    // The gear have lost their addresses: the emptied table is stored now,
    // so that a power cut during the search that follows leaves a stored
    // table that mirrors the gear, not the one they no longer hold.
    vStoreTable();
  }
  if (++m_i32TimerCnt >= 3) m_u8State = SEARCHSTATE_INITIALISE;
}

void MDeviceSearch::vStateInitialise() {
  const u8 data = m_u8Method == SEARCHMETHOD_REINIT ? 0 : 255;
  if (m_u8Method == SEARCHMETHOD_EXTEND) vGiveBackTwinAddresses();
  if (m_u8CurrentClass == 0)
    i32Send(DALI_INITIALISE, data, ADDR_NONE, 0);
  else
    i32Send(DALI_INITIALISE | static_cast<u32>(m_u8CurrentClass) << DALI_CMD_INSTANCE_SHIFT |
                DALI_KIND_OSTRA << DALI_CMD_KIND_SHIFT,
            255, m_u8Method == SEARCHMETHOD_REINIT ? 0 : 255, 0);
  m_au8SearchAddr[0] = m_au8SearchAddr[1] = m_au8SearchAddr[2] = 0;
  m_u8State = m_u8Method == SEARCHMETHOD_PHYSEL ? SEARCHSTATE_PHYSEL_SELECT : SEARCHSTATE_POSTINIT;
  m_i32TimerCnt = 0;
}

void MDeviceSearch::vStatePostInit() {
  i32Send(DALI_ENABLE_DEVICE_TYPE, 1, ADDR_NONE, 0);
  const i32 r = i32Send(DALI_DT1_QUERY_FEATURES, 0, ADDR_BROADCAST, 255);
  if (r >= 0 || r == DALI_RES_INVALID_ANSWER) {
    m_bEmergencyAnswered = 1;
    i32Send(DALI_OFF, 0, ADDR_BROADCAST, 255);
  } else {
    i32Send(m_bEmergencyAnswered ? DALI_OFF : DALI_RECALL_MIN_LEVEL, 0, ADDR_BROADCAST, 255);
  }
  m_u8State = SEARCHSTATE_RANDOMISE;
}

void MDeviceSearch::vStateTerminate() {
  i32Send(DALI_TERMINATE, 0, ADDR_NONE, 0);
  if (m_pBus == m_pBusA) {
    m_pBus = m_pBusB;
    m_u8State = SEARCHSTATE_START;
    return;
  }
  vEndRun();
}

void MDeviceSearch::vEndRun() {
  // A lost or unreadable interface: one TERMINATE all the same, in case the
  // gear hear it.
  if (bInterfaceFailed() && m_pBus)
    m_pBus->i32SendDALICommand(DALI_TERMINATE, 0, ADDR_NONE, 0, DALI_FLAG_STANDARD, 4);
  // A stopped run says nothing of counts, whatever the method: what it
  // counted is not what the table holds (a reinitialisation that stopped
  // before it deleted keeps every record), and the warning below says why.
  if (bInterfaceFailed())
    m_pHost->vSetText(SEARCH_TEXT_FOUND, "", -1);
  else
    UpdateSearchInfoText();
  m_pHost->vSetText(SEARCH_TEXT_HEADING,
                    bInterfaceFailed() ? m_pHost->pszString(7214, "Search stopped")
                                       : m_pHost->pszString(224, "Search completed"),
                    10);
  vSetEndStatus();
  m_bRunning = 0;
  // A finished search is stored at once, not at some later save, with the
  // groups' masks and colour modes taken from it.
  m_pHost->vGroupsChanged();
  if (m_bTableChanged) vStoreTable();
  m_bTableChanged = 0;
  if (m_u8Method != SEARCHMETHOD_GROUPING_ONLY) m_pHost->vMarkRun(false);
  m_pHost->vRunEnded();
}

void MDeviceSearch::vSetEndStatus() {
  // The end says what went wrong, the two most pressing of: the interface,
  // an HID lamp, gear that could not be addressed (by bus), short addresses
  // used twice, known devices that stayed silent, other addressing faults.
  std::string lines[8];
  int n = 0;
  char t[128];
  const char* const bus[2] = {"A", "B"};
  if (m_bInterfaceFaulty)
    lines[n++] = m_pHost->pszString(7217, "ATTENTION: the answers of the DALI interface cannot be read");
  else if (m_bLinkLost)
    lines[n++] = m_pHost->pszString(7213, "ATTENTION: no answer from the DALI interface");
  if (m_bHIDFound) lines[n++] = m_pHost->pszString(5255, "ATTENTION: Found HID device!");
  for (int b = 0; b < 2; ++b)
    if (m_ai32GivenUp[b]) {
      snprintf(t, sizeof t,
               m_pHost->pszString(7215, "ATTENTION: %d device(s) on DALI %s could not be addressed"),
               m_ai32GivenUp[b], bus[b]);
      lines[n++] = t;
    }
  for (int b = 0; b < 2; ++b)
    if (m_au64Twin[b]) {
      int k = 0;
      for (u64 m = m_au64Twin[b]; m; m &= m - 1) ++k;
      snprintf(t, sizeof t, m_pHost->pszString(7216, "ATTENTION: %d short address(es) on DALI %s used twice"),
               k, bus[b]);
      lines[n++] = t;
    }
  if (m_au64Silent[0] || m_au64Silent[1]) {
    int k = 0;
    for (u64 m : m_au64Silent)
      for (; m; m &= m - 1) ++k;
    snprintf(t, sizeof t, m_pHost->pszString(7211, "ATTENTION: %d known device(s) not answering"), k);
    lines[n++] = t;
  }
  if (m_bAddressingFault && !bInterfaceFailed() && !m_ai32GivenUp[0] && !m_ai32GivenUp[1])
    lines[n++] = m_pHost->pszString(7212, "ATTENTION: not all devices could be addressed");
  // The status field holds two warnings, one below the other.
  std::string text = n ? lines[0] : "";
  if (n > 1) text += "\n" + lines[1];
  m_pHost->vSetText(SEARCH_TEXT_STATUS, text.c_str(), 10);
}

void MDeviceSearch::vStatePhyselWait() {
  if (++m_i32TimerCnt < 6) return;
  m_i32TimerCnt = 0;
  const i32 r = i32Send(DALI_QUERY_SHORT_ADDRESS, 0, ADDR_NONE, 0);
  if (r == DALI_RES_NO_BACKWARD_FRAME) {
    m_u8FltCnt = 0;
  } else if (r == 255) {
    if (++m_u8FltCnt >= 2) {
      m_u8FltCnt = 0;
      m_u8State = SEARCHSTATE_PHYSEL_STORE;
    }
  } else {
    m_u8State = SEARCHSTATE_PHYSEL_SELECT;
  }
}
