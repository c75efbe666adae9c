// The device search of both DALI buses as a stepped state machine: one tick
// every 200 ms while the progress dialog is open. On each bus (A, then B) it
// reconciles the device table with the gear that answer at a short address
// (pre-search), deletes everything first for a reinitialisation, finds the
// gear without short address by the 24-bit random-address search and gives
// each the lowest free short address, then questions it (device type, colour
// features, groups) into the device table. The page only shows the progress
// through the view it hands in.
#pragma once
#include "DALIDevice.h"
#include "LTypes.h"
#include "MDALIBus.h"

class MARMDALIBus;

enum {
  SEARCHMETHOD_GROUPING_ONLY = 0,
  SEARCHMETHOD_REINIT = 3,
  SEARCHMETHOD_EXTEND = 4,
  SEARCHMETHOD_PHYSEL = 8,
};

enum {
  SEARCHSTATE_START = 0,
  SEARCHSTATE_PREPARE = 1,
  SEARCHSTATE_RESET = 2,
  SEARCHSTATE_INITIALISE = 3,
  SEARCHSTATE_POSTINIT = 4,
  SEARCHSTATE_RANDOMISE = 5,
  SEARCHSTATE_SEARCH = 6,
  SEARCHSTATE_TERMINATE = 7,
  SEARCHSTATE_PRESEARCH = 10,
  SEARCHSTATE_PRESEARCH_OSTRA = 21,
  SEARCHSTATE_PHYSEL_SELECT = 22,
  SEARCHSTATE_PHYSEL_WAIT = 23,
  SEARCHSTATE_PHYSEL_STORE = 24,
};

// Controls of the progress dialog the search writes to.
enum {
  SEARCH_TEXT_HEADING = 920,
  SEARCH_TEXT_FOUND = 931,
  SEARCH_TEXT_STATUS = 922,
};

// What the search needs of the system around it; the page implements the
// texts, the application core the rest (MDeviceSearchAppHost).
class MDeviceSearchHost {
 public:
  virtual ~MDeviceSearchHost() = default;
  virtual u32 u32ApplicationType() { return 0; }
  virtual void vResetScene(u8 /*scene*/) {}
  // The bus monitor ignores what it hears while this is set.
  virtual void vSetSearchActive(bool /*on*/) {}
  // A text of the progress dialog (920, 931, 922); font -1 keeps the font.
  virtual void vSetText(u16 /*id*/, const char* /*text*/, int /*font*/) {}
  // The run on bus B has ended (the page enables its buttons).
  virtual void vRunEnded() {}
  // The pause after each found-devices text, keeping the screen and the HTTP
  // server alive.
  virtual void vPump() {}
  // A string resource in the current language, or the fallback.
  virtual const char* pszString(u16 /*id*/, const char* fallback) { return fallback; }
  // Asked after every frame of a run: the installer has pressed Cancel. The
  // step then ends at once; the dialog's end sends TERMINATE.
  virtual bool bCancelRequested() { return false; }
  // A status text was just set and the run goes on at once: show it now.
  virtual void vShow() {}
  // The run has changed the device tables: store the configuration; false
  // when it could not be stored (the store tells why), so that the run
  // stores again later.
  [[nodiscard]] virtual bool bStore() { return true; }
  // A run that writes to the gear is marked (true) from its start until it
  // ends (false), so that a start after a power cut in between can tell that
  // the search was cut off.
  virtual void vMarkRun(bool /*running*/) {}
  // A run has ended or was closed: the groups' masks and colour modes follow
  // the device tables at once.
  virtual void vGroupsChanged() {}
};

// The host on the application core: the data model's application type,
// scenes and search flag, the application's strings, and the platform loop
// run u32PumpPasses times after each found-devices text.
class MdimoraAppData;
class MDeviceSearchAppHost : public MDeviceSearchHost {
 public:
  explicit MDeviceSearchAppHost(MdimoraAppData* data) : m_pData(data) {}
  void vSetData(MdimoraAppData* data) { m_pData = data; }
  u32 u32ApplicationType() override;
  void vResetScene(u8 scene) override;
  void vSetSearchActive(bool on) override;
  void vPump() override;
  void vShow() override;
  [[nodiscard]] bool bStore() override;
  void vMarkRun(bool running) override;
  void vGroupsChanged() override;
  const char* pszString(u16 id, const char* fallback) override;
  u32 m_u32PumpPasses = 2000;
  // The mark of a run that writes to the gear, a file in the home folder:
  // true when a run was marked and never ended (a power cut or a kill in
  // between). The start takes it (and removes the mark) to tell so.
  [[nodiscard]] static bool bTakeCutOffMark();

 protected:
  MdimoraAppData* m_pData;
};

class MDeviceSearch {
 public:
  MDeviceSearch(MARMDALIBus* busA, MARMDALIBus* busB, MDeviceSearchHost* host);

  // A run: starts on bus A in state 0 (the caller has confirmed method 3).
  void vStart(u8 method);
  // One 200 ms tick: the communication test, then, while the progress
  // dialog is open (runStep), one step of the run.
  void vTick(bool runStep = true);
  // The progress dialog closed: TERMINATE when the run still works.
  void vStop();
  // Ready for the next run (bus A, state 0, counters cleared).
  void vReset();
  // "Bus B" during a physical selection on bus A.
  bool bSwitchToBusB();
  // Communication test: 0 off, 1 bus A, 2 bus B.
  void vSetTestMode(i32 mode) { m_i32TestMode = mode; }

  // The binary search and addressing on the bus being searched.
  bool SetSearchAddress(u32 addr);
  bool Compare(u32 addr, bool* err);
  bool FindDevice(u32* addr, bool* err);
  bool ProgramDeviceAndWithdraw(u8 a);
  void SearchForBallasts();
  // Questions the gear at the record's short address. Returns a bit mask of
  // what was read (INFO_...); what could not be read is left as it was.
  enum { INFO_TYPE = 1, INFO_FEATURES = 2, INFO_GROUPS = 4 };
  u32 GetDeviceInformation(DALIBallast* rec);
  u32 Get_OstraDeviceInformation(OstraDevice* rec);
  void PreSearchBallasts(u8 start, i32 cls);
  void PreSearch_OstraDevices(u8 start, u8 cls);
  bool StoreNew_OstraDevice(u32 cls);
  u8 GetNextAvailableAddress();
  u8 GetNextAvailable_OstraAddress(u8 cls);
  void UpdateSearchInfoText();

  // Whether a COMPARE result means "some gear answered": an answer byte or
  // several answers at once; no backward frame means no; anything else is an
  // error, never a yes.
  static bool bIsCompareYes(i32 r) { return (r >= 0 && r <= 255) || r == -3; }
  // Whether the interface put the frame on the bus: an answer, none, or
  // several at once. A refused frame, an interface error (a time-out, a lost
  // link) or a garbled answer leaves it open whether the gear heard it.
  static bool bCarried(i32 r) {
    return (r >= 0 && r <= 255) || r == DALI_RES_NO_ANSWER || r == DALI_RES_NO_BACKWARD_FRAME ||
           r == DALI_RES_INVALID_ANSWER;
  }

  MARMDALIBus* m_pBusA;
  MARMDALIBus* m_pBusB;
  MARMDALIBus* m_pBus;
  MDeviceSearchHost* m_pHost;
  u8 m_bRunning = 0;
  u8 m_u8State = 0;
  i32 m_i32AddedA = 0;
  i32 m_i32AddedB = 0;
  i32 m_i32Found = 0;
  u8 m_u8NewAddress = 0;
  u8 m_u8Method = SEARCHMETHOD_EXTEND;
  u8 m_au8SearchAddr[3] = {0, 0, 0};
  i32 m_i32Retries = 0;
  u8 m_bEmergencyAnswered = 0;
  u8 m_bHIDFound = 0;
  i32 m_i32TestMode = 0;
  u8 m_bTestToggle = 0;
  // Known devices that gave no backward frame in the pre-search (bit a =
  // short address a, per bus): they stay in the table and are reported.
  u64 m_au64Silent[2] = {0, 0};
  // The last addressing of a bus ended on a fault (retries exhausted, no
  // free address, interface error).
  u8 m_bAddressingFault = 0;
  i32 m_i32LastVerify = 0;  // answer to the last QUERY SHORT ADDRESS
  // The last FindDevice found an address that its confirmation did not
  // bear out (a dropped answer): the search is made again.
  u8 m_bUnconfirmed = 0;
  // Silent COMPAREs in a row that make a "no": 1, or more on a bus whose
  // gear were seen to drop answers.
  i32 m_i32CompareAsks = 1;
  // Gear given up on each bus: they would not take their short address and
  // were withdrawn so that the search could go on with the others.
  i32 m_ai32GivenUp[2] = {0, 0};
  // Short addresses the pre-search found used by several gear at once (bit a
  // = short address a, per bus); an addressing run gives them new addresses.
  // Only on evidence that a bus whose answers cannot be read cannot give: a
  // readable answer at the address and a query there that collides each time
  // it is asked.
  u64 m_au64Twin[2] = {0, 0};
  // A query of the last GetDeviceInformation collided each time it was asked:
  // several gear answered differently.
  u8 m_bInfoCollision = 0;
  // Answers read (0-255) and answers whose backward frame was invalid, per
  // bus in this run: a bus that gave invalid ones and not one it could read
  // cannot be read, and nothing is concluded from it.
  i32 m_ai32Readable[2] = {0, 0};
  i32 m_ai32Invalid[2] = {0, 0};
  // Short addresses whose pre-search answer was invalid (per bus): settled
  // once the bus's pre-search has ended and shown whether it can be read.
  u64 m_au64Unread[2] = {0, 0};
  // The interface stopped answering: the run ends with a message.
  u8 m_bLinkLost = 0;
  // The interface answers, but more answers in a row came garbled than a
  // frame is asked again for: the panel cannot read it, and the run ends
  // with a message as for a lost one.
  u8 m_bInterfaceFaulty = 0;
  i32 m_i32GarbledInRow = 0;
  // Cancel was pressed during a step.
  u8 m_bCancelled = 0;
  // The device tables changed in this run.
  u8 m_bTableChanged = 0;

  // Tick counters of the state machine (cleared by every state that uses them).
  i32 m_i32TimerCnt = 0;
  u8 m_u8CurrentClass = 0;
  u8 m_u8OstraCursor = 0;
  u8 m_u8PreSearchCursor = 0;
  u8 m_u8FltCnt = 0;
  // Consecutive interface failures and the tick when the first was sent.
  i32 m_i32LinkFailures = 0;
  u32 m_u32LinkFailSince = 0;

 private:
  i32 i32Send(u32 command, u32 value, u8 mode, u8 address, u32 flags = 255);
  // COMPARE, asked again when the answer was garbled (a time-out or an
  // interface error): a garbled answer says nothing about the gear.
  i32 i32AskCompare();
  bool bAborted() const { return bInterfaceFailed() || m_bCancelled; }
  bool bInterfaceFailed() const { return m_bLinkLost || m_bInterfaceFaulty; }
  void vNoteLink(i32 result, u32 sentAt);
  void vNoteGarbled(i32 result);
  // Two gear took one short address: it is given back and they draw new
  // random addresses, which separates them.
  void vSeparateTwins(u8 address, bool withdrawn);
  void vGiveBackTwinAddresses();
  // The pre-search's invalid answers of the bus, once its last address was
  // asked: on a bus that read nothing they end the run as unreadable; on
  // one that can be read each counts as a device.
  void vSettleUnread();
  // Before a reinitialisation takes the addresses: whether the gear that
  // hold short addresses can be read (or none holds one). False ends the
  // run (unreadable, or the interface gone).
  [[nodiscard]] bool bReadableBeforeReset();
  // The bus read invalid answers and not one it could read.
  bool bBusUnreadable() const {
    const int b = iBusIndex();
    return m_ai32Invalid[b] > 0 && m_ai32Readable[b] == 0;
  }
  // The store of a run's change; a failed one leaves the change to store
  // again at the end.
  void vStoreTable();
  void vEndRun();
  void vSetEndStatus();
  void vSetStatus(const char* text);
  void vFormatStatus(u16 id, const char* fallback, i32 n);
  void vReportSilent();
  int iBusIndex() const { return m_pBus == m_pBusB ? 1 : 0; }
  void vStateStart();
  void vStatePreSearch();
  void vStateReset();
  void vStateInitialise();
  void vStatePostInit();
  void vStateTerminate();
  void vStatePhyselWait();
};
