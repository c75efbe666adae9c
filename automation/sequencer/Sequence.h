// Sequences: timed lists of light actions (recall a scene, start another
// sequence, set a colour on up to four zones). A Sequence owns its EVENTs,
// keeps them in ascending order of their time, stores and loads itself through
// the archive in its own versioned record, and carries the run fields the
// sequencer works on (never stored).
#pragma once
#include "LTypes.h"
#include "MPtrList.h"
#include "MTime.h"

class MArchive;

// Kinds of event.
enum { EVENT_SCENE = 0, EVENT_SEQUENCE = 1, EVENT_COLOR = 2 };
// Run states of a sequence.
enum { SEQSTATE_IDLE = 0, SEQSTATE_RUNNING = 1, SEQSTATE_PAUSED = 2 };

// Slot numbers of the data model's sequences.
enum {
  SEQSLOT_FIRST_USER = 0,  // 0-98 user sequences SQ1-SQ99
  SEQSLOT_USER_COUNT = 99,
  SEQSLOT_FIRST_SCHEDULE = 99,  // 99-105 weekday programmes SDL1-SDL7
  SEQSLOT_SCHEDULE_COUNT = 7,
  SEQSLOT_OFF = 106,  // the OFF programme of a day without programme
  SEQSLOT_COUNT = 107,
  SEQSLOT_ACTIVE = 65535,  // the active sequence of the sequence mode
  SEQ_NO_CHILD = 65535,
};

// One entry of a sequence; the constructor clears every field.
struct EVENT {
  EVENT() : m_i32Time(0), m_u8Target(0), m_u8Type(0), m_u8Value(0), m_u32Color(0), m_bRGBW(false) {}

  i32 m_i32Time;   // seconds from the start of the pass; the key of the list
  u8 m_u8Target;   // scene: scene 0-15, 16 or more = all off; sequence: slot to start;
                   // colour: zone mask, bit 0 zone 1 .. bit 3 zone 4
  u8 m_u8Type;     // EVENT_SCENE, EVENT_SEQUENCE, EVENT_COLOR
  u8 m_u8Value;    // fade-time index 0-15, 16 = no fade time is sent
  u32 m_u32Color;  // colour event: 0xWWRRGGBB
  bool m_bRGBW;    // colour event: the white byte is sent as well

  // All six fields equal.
  bool operator==(const EVENT& o) const;
  bool operator!=(const EVENT& o) const { return !(*this == o); }
};

class Sequence : public MPtrList {
 public:
  // Record version written by bSerialize.
  static const i32 kVersion = 67;

  Sequence();
  ~Sequence() override;
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;

  // List hooks: records are EVENTs owned by the list, keyed by their time.
  void* NewData() override;
  void* NewData(int param) override;
  void DeleteElementData(void* p) override;
  bool bCopyData(void* dst, void* src) override;
  bool bDataEqual(void* a, void* b) override;
  bool bDataLess(void* a, void* b) override;
  bool bDataGreater(void* a, void* b) override;

  // Stores or loads the record by the archive's direction. Loading appends to
  // the events already in the list and drops events whose time is taken. A
  // load that runs out of data, or finds a negative event count, stops there,
  // marks the archive failed and returns false.
  virtual bool bSerialize(MArchive& ar);

  // Deletes every event and sets the header to relative, start 0, view 0,
  // length 3600, grid 60, endless, no weekdays. Run fields are not touched.
  void vReset();
  // Clears the run fields: idle, next event and pass 0, no child, scene group
  // 255 (broadcast). The data model does this for every slot at start-up.
  void vResetRunState();

  // Inserts a copy in time order; false for a null event or a time already taken.
  bool bAddEntry(const EVENT* ev);
  // The same from the fields, in this argument order.
  bool bAddEntry(i32 time, u8 target, u8 value, u8 kind, u32 color, bool rgbw);
  // The event at list position index (0 = earliest), null when there is none.
  EVENT* tFindEntryAtIndex(i32 index) const;
  // The event with that time (or with the time of ev), null when there is none.
  EVENT* tFindEntry(i32 time) const;
  EVENT* tFindEntry(const EVENT* ev) const;
  // List position of the event with that time, -1 when there is none.
  i32 i32GetEntryIndex(i32 time) const;
  i32 i32GetNumberOfEntries() const;
  bool bDeleteEntry(i32 time);
  // Empties this list and copies the header (the mode only when the source's
  // is 0 or 1) and every event of src; run fields are not copied. False for null.
  bool bCopyFrom(const Sequence* src);

  // Header and events equal (run fields are not compared).
  bool operator==(const Sequence& o) const;
  bool operator!=(const Sequence& o) const { return !(*this == o); }

  // Header, stored in the archive.
  i32 m_i32Mode;         // 0 time of day, 1 relative (starts when started)
  i32 m_i32StartTime;    // start time of day in seconds, 0-86399 (mode 0)
  i32 m_i32ViewOffset;   // first second shown by the timeline editor
  i32 m_i32Length;       // length of one pass in seconds
  i32 m_i32GridStep;     // timeline grid step in seconds
  i32 m_i32Loops;        // number of passes, 0 = endless
  u32 m_u32WeekdayMask;  // bit 0 Sunday .. bit 6 Saturday

  // Run fields, kept by the sequencer, never stored.
  u8 m_u8State;         // SEQSTATE_*
  MTime m_tStart;       // start of the current pass; day, month, year 0 = not yet dated
  MTime m_tStop;        // when last paused
  MTime m_tLastTick;    // when the sequencer last handled it
  i32 m_i32NextEvent;   // list index of the next event to fire
  i32 m_i32Pass;        // pass counter, 1 during the first pass
  u16 m_u16Child;       // slot its last sequence event started, SEQ_NO_CHILD none
  i32 m_i32SceneGroup;  // group of its scene recalls, above 15 (255) = broadcast

 private:
  MPLElem* ptFindElem(i32 time) const;
};
