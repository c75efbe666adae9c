// The sequencer: plays the data model's sequences against the panel's clock.
// Pages, keys and the bus-monitor reaction start, pause and rewind sequences
// by slot number (0-106, or SEQSLOT_ACTIVE for the active sequence of the
// sequence mode) or by record; events are executed as scene recalls, child
// sequences or zone colours through the data model's light commands.
//
// The sequencer lives inside the data model but does not know its class: the
// data model hands it an MSequencerHost that resolves slots and sends the
// light commands.
#pragma once
#include "LTypes.h"
#include "MCmdTarget.h"
#include "Sequence.h"

// What the sequencer needs of the data model.
class MSequencerHost {
 public:
  virtual ~MSequencerHost() {}
  // The record of slot 0-106; null for any other number.
  virtual Sequence* ptGetSequence(u16 slot) = 0;
  // The active sequence of the sequence mode; null when there is none. It
  // only reads: what the weekly plan switches is switched by vOnTick.
  virtual Sequence* ptGetActiveSequence() = 0;
  // At the start of every tick, before any slot is ticked: the weekly plan
  // moves to the programme of the new day here.
  virtual void vOnTick() {}
  virtual i32 i32GetSequenceMode() = 0;  // 1 user sequences, 2 weekday programmes, 3 weekly plan
  virtual u16 u16GetActiveSequence() = 0;
  // Whether colour events run: only in the editions with colour control.
  virtual bool bColourEvents() = 0;
  // Scene recall on both buses, the fade time always sent first; group above 15 = broadcast.
  virtual i32 i32RecallSceneSequencer(int scene, int fade, int group) = 0;
  virtual u32 u32SendDALICommand(u8 bus, u32 command, u32 value, u8 addrKind, u8 address, u32 flags) = 0;
  // Colour 0xWWRRGGBB on RGB zone 0-3 (and its white group with rgbw), both buses.
  virtual i32 i32SetRGBLevel(u32 color, int zone, int fade, bool rgbw) = 0;
  // A text of the application's resources in the current language; null
  // when missing (the sequencer then uses its English text).
  virtual const u8* pu8LoadString(u16 id) {
    (void)id;
    return nullptr;
  }
};

// Called after every tick of a slot, so whoever shows the sequence's status
// can refresh it; ctx is what was given with the hook.
typedef void (*SEQUENCERTICKHOOK)(void* ctx);

class MSequencer : public MCmdTarget {
 public:
  enum { TIMER_TICK = 1, TICK_PERIOD_MS = 200 };
  // Flags of GetSequenceText.
  enum { TEXT_STATE = 2, TEXT_LOOPS = 4 };
  enum { TEXT_SIZE = 500 };

  MSequencer();
  ~MSequencer() override;

  // Clears the inhibit time and starts the 200 ms tick.
  bool Init();
  // The tick: the host's vOnTick, then every running slot 0-106, in
  // ascending order, gets OnTimer_. Returns 1 for the timer message, 0 for
  // any other.
  i64 i64OnMessage(u16 msg, u16 wParam, i64 lParam) override;
  // One tick of one slot (nothing unless it runs); the tick hook runs after it.
  void OnTimer_(u16 slot);
  void vSetTickHook(SEQUENCERTICKHOOK pfn, void* ctx) {
    m_pfnTickHook = pfn;
    m_pTickHookCtx = ctx;
  }
  // Runs the tick hook outside a tick: a sequence was started, paused or
  // rewound from outside, and its status shown must follow at once.
  void vStatusChanged() {
    if (m_pfnTickHook) m_pfnTickHook(m_pTickHookCtx);
  }

  // Status text of a slot (-1 = the active sequence), changing nothing of
  // any sequence: TEXT_LOOPS the pass
  // count ("2 / 5" or "Loop"), TEXT_STATE the state as three lines with an
  // empty first line. A static buffer of TEXT_SIZE bytes that the next call
  // overwrites; empty for no sequence.
  u8* GetSequenceText(i32 slot, u8 flags);

  void vSetHost(MSequencerHost* host) { m_pHost = host; }
  MSequencerHost* ptGetHost() const { return m_pHost; }

  // Resolves a slot number: 0-106 the slot, SEQSLOT_ACTIVE the active
  // sequence; null for any other number or without a host.
  Sequence* ptGetSequence(u16 slot);

  // Starts or resumes (start -1 = now, else a time of day in seconds for a
  // relative sequence). Starting a weekday programme or the OFF programme by
  // number first pauses and rewinds every running one of them (slots
  // 99-106), so at most one runs.
  void StartSequence(u16 slot, i32 start = -1);
  void StartSequence(Sequence* seq, i32 start = -1);
  // Pauses a running sequence and its children; records the stop time.
  void StopSequence(u16 slot);
  void StopSequence(Sequence* seq);
  // Rewinds: next event and pass 0, start now, no child; a paused sequence
  // becomes idle with broadcast scene group and its child is rewound too.
  void ResetSequence(u16 slot);
  void ResetSequence(Sequence* seq);

  // Executes one event for that sequence; nothing when either is missing.
  void DoEvent(EVENT* ev, u16 slot);
  void DoEvent(EVENT* ev, Sequence* seq);
  // Executes the event before the next one again (the sequence's current state).
  void ResendLastScene(u16 slot);
  void ResendLastScene(Sequence* seq);

  u32 m_u32InhibitTime;  // seconds during which scene and colour events are not sent
  u8 m_u8LastSecond;     // second of the clock seen by the previous tick

 private:
  void vStart(Sequence* seq, i32 start);
  void vPause(Sequence* seq, int depth);
  void vRewind(Sequence* seq, int depth);
  void vTakeOverChild(Sequence* seq);
  void vTick(Sequence* seq, int depth);
  void vFire(Sequence* seq, i32 t);
  bool bIsProgramme(const Sequence* seq);
  const char* pszText(u16 id, const char* english, const char* conversions);

  MSequencerHost* m_pHost;
  SEQUENCERTICKHOOK m_pfnTickHook;
  void* m_pTickHookCtx;
};
