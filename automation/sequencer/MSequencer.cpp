#include "MSequencer.h"

namespace {

// Children link slots, so a chain is at most as long as there are slots; the
// bound keeps a damaged chain from recursing without end.
const int kMaxChildDepth = SEQSLOT_COUNT;

MTime tNow() {
  MTime t;
  t.vGetSystemTime();
  return t;
}

// A time of day in seconds (taken modulo one day, so never negative) as
// hour, minute and second.
void vSetTimeOfDay(MTime& t, i32 seconds) {
  i32 s = seconds % 86400;
  if (s < 0) s += 86400;
  t.u8Second = (u8)(s % 60);
  t.u8Minute = (u8)(s % 3600 / 60);
  t.u8Hour = (u8)(s / 3600);
}

// Not yet dated: only the time of day of the start is set.
MTime tUndated(i32 startTime) {
  MTime t;
  vSetTimeOfDay(t, startTime);
  t.u8Day = 0;
  t.u8Month = 0;
  t.u16Year = 0;
  t.u8WeekDay = 1;
  return t;
}

}  // namespace

MSequencer::MSequencer() : m_u32InhibitTime(0), m_u8LastSecond(0), m_pHost(nullptr) {}

MSequencer::~MSequencer() {}

Sequence* MSequencer::ptGetSequence(u16 slot) {
  if (!m_pHost) return nullptr;
  if (slot == SEQSLOT_ACTIVE) return m_pHost->ptGetActiveSequence();
  if (slot >= SEQSLOT_COUNT) return nullptr;
  return m_pHost->ptGetSequence(slot);
}

void MSequencer::StartSequence(u16 slot, i32 start) {
  Sequence* seq = ptGetSequence(slot);
  if (!seq) return;
  // At most one weekday programme runs, and the one started begins afresh.
  bool schedule = false;
  for (u16 s = SEQSLOT_FIRST_SCHEDULE; s < SEQSLOT_FIRST_SCHEDULE + SEQSLOT_SCHEDULE_COUNT; ++s)
    if (m_pHost->ptGetSequence(s) == seq) schedule = true;
  if (schedule) {
    for (u16 s = SEQSLOT_FIRST_SCHEDULE; s < SEQSLOT_FIRST_SCHEDULE + SEQSLOT_SCHEDULE_COUNT; ++s) {
      Sequence* p = m_pHost->ptGetSequence(s);
      if (!p) continue;
      if (p->m_u8State == SEQSTATE_RUNNING) vPause(p, 0);
      if (p->m_u8State == SEQSTATE_PAUSED) vRewind(p, 0);
    }
  }
  vStart(seq, start);
}

void MSequencer::StartSequence(Sequence* seq, i32 start) {
  if (seq) vStart(seq, start);
}

void MSequencer::vStart(Sequence* seq, i32 start) {
  m_u32InhibitTime = 0;
  seq->m_u16Child = SEQ_NO_CHILD;  // a running child is unlinked, not stopped
  const MTime now = tNow();
  if (seq->m_u8State == SEQSTATE_IDLE) {
    seq->m_i32NextEvent = 0;
    if (seq->m_i32Mode == 0) {
      seq->m_tStart = tUndated(seq->m_i32StartTime);
    } else if (start == -1) {
      seq->m_tStart = now;
    } else {
      // Today at the given time of day (a sequence event's time).
      MTime t = now;
      vSetTimeOfDay(t, start);
      seq->m_tStart = t;
    }
    seq->m_tLastTick = now;
    seq->m_i32Pass = 1;
  } else if (seq->m_u8State == SEQSTATE_PAUSED && seq->m_i32Mode != 0) {
    // The pause does not count towards the elapsed time of a relative pass.
    seq->m_tStart = seq->m_tStart + (now - seq->m_tStop);
    seq->m_tLastTick = now;
  }
  // Resuming or restarting re-sends the sequence's current state.
  if (seq->m_i32NextEvent >= 1) DoEvent(seq->tFindEntryAtIndex(seq->m_i32NextEvent - 1), seq);
  seq->m_u8State = SEQSTATE_RUNNING;
}

void MSequencer::StopSequence(u16 slot) {
  if (Sequence* seq = ptGetSequence(slot)) vPause(seq, 0);
}

void MSequencer::StopSequence(Sequence* seq) {
  if (seq) vPause(seq, 0);
}

void MSequencer::vPause(Sequence* seq, int depth) {
  if (seq->m_u8State == SEQSTATE_RUNNING) {
    seq->m_u8State = SEQSTATE_PAUSED;
    if (seq->m_u16Child != SEQ_NO_CHILD && m_pHost && depth < kMaxChildDepth)
      if (Sequence* child = m_pHost->ptGetSequence(seq->m_u16Child)) vPause(child, depth + 1);
  }
  seq->m_tStop = tNow();
}

void MSequencer::ResetSequence(u16 slot) {
  if (Sequence* seq = ptGetSequence(slot)) vRewind(seq, 0);
}

void MSequencer::ResetSequence(Sequence* seq) {
  if (seq) vRewind(seq, 0);
}

void MSequencer::vRewind(Sequence* seq, int depth) {
  seq->m_i32NextEvent = 0;
  seq->m_i32Pass = 0;
  seq->m_tStart = tNow();
  if (seq->m_u8State == SEQSTATE_PAUSED) {
    seq->m_u8State = SEQSTATE_IDLE;
    seq->m_i32SceneGroup = 255;
    if (seq->m_u16Child != SEQ_NO_CHILD && m_pHost && depth < kMaxChildDepth)
      if (Sequence* child = m_pHost->ptGetSequence(seq->m_u16Child)) vRewind(child, depth + 1);
  }
  seq->m_u16Child = SEQ_NO_CHILD;
}

// A scene event takes the light over from the child its sequence started:
// the child is paused and rewound and no longer linked.
void MSequencer::vTakeOverChild(Sequence* seq) {
  if (seq->m_u16Child == SEQ_NO_CHILD) return;
  if (Sequence* child = m_pHost->ptGetSequence(seq->m_u16Child)) {
    vPause(child, 0);
    vRewind(child, 0);
  }
  seq->m_u16Child = SEQ_NO_CHILD;
}

void MSequencer::DoEvent(EVENT* ev, u16 slot) { DoEvent(ev, ptGetSequence(slot)); }

void MSequencer::DoEvent(EVENT* ev, Sequence* seq) {
  if (!ev || !seq || !m_pHost) return;
  switch (ev->m_u8Type) {
    case EVENT_SCENE:
      if (m_u32InhibitTime == 0) {
        if (ev->m_u8Target < 16)
          m_pHost->i32RecallSceneSequencer(ev->m_u8Target, ev->m_u8Value, seq->m_i32SceneGroup);
        else
          m_pHost->u32SendDALICommand(255, 0, 0, 255, 255, 255);  // OFF, broadcast, both buses
      }
      vTakeOverChild(seq);
      break;
    case EVENT_SEQUENCE: {
      const u16 t = ev->m_u8Target;
      if (!ptGetSequence(t)) break;  // no such slot
      StopSequence(t);
      ResetSequence(t);
      StartSequence(t, ev->m_i32Time);
      // A sequence that starts itself is restarted, never its own child.
      if (m_pHost->ptGetSequence(t) != seq) seq->m_u16Child = t;
      break;
    }
    case EVENT_COLOR:
      if (m_pHost->u32GetApplicationType() == 0) break;
      for (int z = 0; z < 4; ++z)
        if ((ev->m_u8Target & (1 << z)) && m_u32InhibitTime == 0)
          m_pHost->i32SetRGBLevel(ev->m_u32Color, z, ev->m_u8Value, ev->m_bRGBW);
      break;
    default:
      break;
  }
}

void MSequencer::ResendLastScene(u16 slot) { ResendLastScene(ptGetSequence(slot)); }

void MSequencer::ResendLastScene(Sequence* seq) {
  if (seq && seq->m_i32NextEvent >= 1) DoEvent(seq->tFindEntryAtIndex(seq->m_i32NextEvent - 1), seq);
}
