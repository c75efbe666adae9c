/*
 * Keeps a time-ordered list of events on top of a generic pointer list, which calls back into the
 * hooks here to allocate, copy, compare and free the records. Insertion goes through bAddEntry,
 * which refuses a time already present, so the time identifies an event in lookups, deletion and
 * loading. Copying and loading feed their events through the same function and inherit that rule.
 * The header fields and events are what gets compared, copied and stored; the run fields stay
 * outside all three.
 */
#include "Sequence.h"

#include "MArchive.h"

namespace {

// The cast is unchecked: it relies on every element's data having been created as an EVENT by
// NewData.
const EVENT* ptEvent(const MPLElem* e) { return static_cast<const EVENT*>(e->pData); }

}  // namespace

bool EVENT::operator==(const EVENT& o) const {
  return m_i32Time == o.m_i32Time && m_u8Target == o.m_u8Target && m_u8Type == o.m_u8Type &&
         m_u8Value == o.m_u8Value && m_u32Color == o.m_u32Color && m_bRGBW == o.m_bRGBW;
}

// A new object is not in the state vReset gives: here mode is 0 and length and grid are 0, whereas
// vReset sets mode 1, length 3600 and grid 60.
Sequence::Sequence()
    : m_i32Mode(0),
      m_i32StartTime(0),
      m_i32ViewOffset(0),
      m_i32Length(0),
      m_i32GridStep(0),
      m_i32Loops(0),
      m_u32WeekdayMask(0),
      m_u8State(SEQSTATE_IDLE),
      m_tStart(kMTimeEpoch),
      m_tStop(kMTimeEpoch),
      m_tLastTick(kMTimeEpoch),
      m_i32NextEvent(0),
      m_i32Pass(0),
      m_u16Child(SEQ_NO_CHILD),
      m_i32SceneGroup(255) {}

// The base destructor would free the elements but not the EVENTs.
Sequence::~Sequence() { DeleteAllElements(); }

void* Sequence::NewData() { return new EVENT(); }
void* Sequence::NewData(int) { return NewData(); }
// The cast back to EVENT must match the type allocated in NewData, since deleting through a void
// pointer is undefined.
void Sequence::DeleteElementData(void* p) { delete static_cast<EVENT*>(p); }

bool Sequence::bCopyData(void* dst, void* src) {
  if (!dst || !src) return false;
  *static_cast<EVENT*>(dst) = *static_cast<const EVENT*>(src);
  return true;
}

// The ordering hooks look at the time alone, unlike EVENT's own operator==, so two different
// actions at second 60 count as equal here.
bool Sequence::bDataEqual(void* a, void* b) {
  return static_cast<EVENT*>(a)->m_i32Time == static_cast<EVENT*>(b)->m_i32Time;
}
bool Sequence::bDataLess(void* a, void* b) {
  return static_cast<EVENT*>(a)->m_i32Time < static_cast<EVENT*>(b)->m_i32Time;
}
bool Sequence::bDataGreater(void* a, void* b) {
  return static_cast<EVENT*>(a)->m_i32Time > static_cast<EVENT*>(b)->m_i32Time;
}

void Sequence::vReset() {
  DeleteAllElements();
  m_i32Mode = 1;
  m_i32StartTime = 0;
  m_i32ViewOffset = 0;
  m_i32Length = 3600;
  m_i32GridStep = 60;
  m_i32Loops = 0;
  m_u32WeekdayMask = 0;
}

// The three time stamps keep their old values; only state, position, pass, child and scene group
// are cleared.
void Sequence::vResetRunState() {
  m_u8State = SEQSTATE_IDLE;
  m_i32NextEvent = 0;
  m_i32Pass = 0;
  m_u16Child = SEQ_NO_CHILD;
  m_i32SceneGroup = 255;
}

MPLElem* Sequence::ptFindElem(i32 time) const {
  for (MPLElem* e = m_pHead; e; e = e->pNext)
    if (ptEvent(e)->m_i32Time == time) return e;
  return nullptr;
}

bool Sequence::bAddEntry(const EVENT* ev) {
  // The first event at a time wins: adding a second one at 60 returns false and leaves the
  // existing one unchanged.
  if (!ev || ptFindElem(ev->m_i32Time)) return false;
  Add(const_cast<EVENT*>(ev), ADD_ASCENDING, 0);
  return true;
}

// Value comes before kind here, while EVENT declares type before value; both are u8, so swapped
// arguments compile without complaint.
bool Sequence::bAddEntry(i32 time, u8 target, u8 value, u8 kind, u32 color, bool rgbw) {
  EVENT ev;
  ev.m_i32Time = time;
  ev.m_u8Target = target;
  ev.m_u8Value = value;
  ev.m_u8Type = kind;
  ev.m_u32Color = color;
  ev.m_bRGBW = rgbw;
  return bAddEntry(&ev);
}

// With three events, index 2 steps twice to the last one, while index 3 runs off the end and gives
// null. An index holds only until an earlier event is inserted or deleted.
EVENT* Sequence::tFindEntryAtIndex(i32 index) const {
  if (index < 0) return nullptr;
  MPLElem* e = m_pHead;
  for (i32 i = 0; e && i < index; ++i) e = e->pNext;
  return e ? static_cast<EVENT*>(e->pData) : nullptr;
}

EVENT* Sequence::tFindEntry(i32 time) const {
  MPLElem* e = ptFindElem(time);
  return e ? static_cast<EVENT*>(e->pData) : nullptr;
}

EVENT* Sequence::tFindEntry(const EVENT* ev) const { return ev ? tFindEntry(ev->m_i32Time) : nullptr; }

i32 Sequence::i32GetEntryIndex(i32 time) const {
  i32 i = 0;
  for (MPLElem* e = m_pHead; e; e = e->pNext, ++i)
    if (ptEvent(e)->m_i32Time == time) return i;
  return -1;
}

i32 Sequence::i32GetNumberOfEntries() const {
  i32 n = 0;
  for (MPLElem* e = m_pHead; e; e = e->pNext) ++n;
  return n;
}

bool Sequence::bDeleteEntry(i32 time) {
  MPLElem* e = ptFindElem(time);
  return e && DeleteElem(e);
}

bool Sequence::bCopyFrom(const Sequence* src) {
  if (!src) return false;
  if (src == this) return true;  // emptying first would lose the events to copy
  DeleteAllElements();
  // Any other source mode leaves this sequence's own mode in place, so the copy can then compare
  // unequal to its source.
  if (src->m_i32Mode == 0 || src->m_i32Mode == 1) m_i32Mode = src->m_i32Mode;
  m_i32StartTime = src->m_i32StartTime;
  m_i32ViewOffset = src->m_i32ViewOffset;
  m_i32Length = src->m_i32Length;
  m_i32GridStep = src->m_i32GridStep;
  m_i32Loops = src->m_i32Loops;
  m_u32WeekdayMask = src->m_u32WeekdayMask;
  for (MPLElem* e = src->m_pHead; e; e = e->pNext) bAddEntry(ptEvent(e));
  return true;
}

bool Sequence::operator==(const Sequence& o) const {
  if (m_i32Mode != o.m_i32Mode || m_i32StartTime != o.m_i32StartTime ||
      m_i32ViewOffset != o.m_i32ViewOffset || m_i32Length != o.m_i32Length ||
      m_i32GridStep != o.m_i32GridStep || m_i32Loops != o.m_i32Loops ||
      m_u32WeekdayMask != o.m_u32WeekdayMask)
    return false;
  const MPLElem* a = m_pHead;
  const MPLElem* b = o.m_pHead;
  for (; a && b; a = a->pNext, b = b->pNext)
    if (*ptEvent(a) != *ptEvent(b)) return false;
  // Both lists must end together; if one has three events and the other the same three plus a
  // fourth, one pointer is still set and the result is false.
  return !a && !b;
}

// The record: version, event count, mode, start, length, grid, loops, weekday
// mask, view offset, then per event time, target, value, kind, colour, RGBW.
// Older versions hold less; what a version lacks keeps its value.
bool Sequence::bSerialize(MArchive& ar) {
  if (!ar.bIsLoading()) {
    // Fields must be written in exactly the order the loading half reads them, and a change of
    // layout needs a new version number with a matching check there.
    ar.vStoreI32(kVersion);
    ar.vStoreI32(i32GetNumberOfEntries());
    ar.vStoreI32(m_i32Mode);
    ar.vStoreI32(m_i32StartTime);
    ar.vStoreI32(m_i32Length);
    ar.vStoreI32(m_i32GridStep);
    ar.vStoreI32(m_i32Loops);
    ar.vStoreU32(m_u32WeekdayMask);
    ar.vStoreI32(m_i32ViewOffset);
    for (MPLElem* e = m_pHead; e; e = e->pNext) {
      const EVENT* ev = ptEvent(e);
      ar.vStoreI32(ev->m_i32Time);
      ar.vStoreU8(ev->m_u8Target);
      ar.vStoreU8(ev->m_u8Value);
      ar.vStoreU8(ev->m_u8Type);
      ar.vStoreU32(ev->m_u32Color);
      ar.vStoreB(ev->m_bRGBW);
    }
    return !ar.bFailed();
  }

  i32 version = 0;
  ar.vLoadI32(version);
  if (ar.bFailed()) return false;
  // Records of version 63 or less hold nothing this reader takes; not even
  // the count is read.
  if (version <= 63) return true;

  // The header goes into locals first, so a failure before the assignments below leaves the
  // sequence as it was.
  i32 n = 0, mode = 0, start = 0, length = 0, grid = 0, loops = 0, view = 0;
  u32 mask = 0;
  ar.vLoadI32(n);
  ar.vLoadI32(mode);
  ar.vLoadI32(start);
  ar.vLoadI32(length);
  ar.vLoadI32(grid);
  ar.vLoadI32(loops);
  if (version >= 65) ar.vLoadU32(mask);
  if (version >= 66) ar.vLoadI32(view);
  if (ar.bFailed()) return false;
  // Without this check a negative count would skip the event loop and pass as a successful load.
  if (n < 0) {
    ar.vSetFailed();
    return false;
  }
  m_i32Mode = mode;
  m_i32StartTime = start;
  m_i32Length = length;
  m_i32GridStep = grid;
  m_i32Loops = loops;
  if (version >= 65) m_u32WeekdayMask = mask;
  if (version >= 66) m_i32ViewOffset = view;

  // The count comes from the file: the loop ends as soon as the data does, so
  // a damaged count costs at most one pass over the bytes that are there.
  for (i32 i = 0; i < n; ++i) {
    // A fresh EVENT each round supplies defaults for what older records lack: a version 64 event
    // has no kind, so it stays 0, a scene event.
    EVENT ev;
    ar.vLoadI32(ev.m_i32Time);
    ar.vLoadU8(ev.m_u8Target);
    ar.vLoadU8(ev.m_u8Value);
    if (version >= 65) ar.vLoadU8(ev.m_u8Type);
    if (version >= 67) {
      ar.vLoadU32(ev.m_u32Color);
      ar.vLoadB(ev.m_bRGBW);
    }
    // Checked before adding, so a half-read event never enters the list; the new header and the
    // events read before it remain.
    if (ar.bFailed()) return false;
    bAddEntry(&ev);
  }
  return true;
}
