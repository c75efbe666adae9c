#include "MSequencer.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "MDALIBus.h"
#include "MDALICommand.h"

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

u32 u32Seconds(const tagMTIMEDIFF& d) {
  return d.u16Days * 86400u + d.u8Hours * 3600u + d.u8Minutes * 60u + d.u8Seconds;
}

tagMTIMEDIFF dSpan(u32 seconds) {
  tagMTIMEDIFF d;
  d.u16Days = static_cast<u16>(seconds / 86400);
  d.u8Hours = static_cast<u8>(seconds % 86400 / 3600);
  d.u8Minutes = static_cast<u8>(seconds % 3600 / 60);
  d.u8Seconds = static_cast<u8>(seconds % 60);
  return d;
}

bool bUndated(const MTime& t) { return t.u8Day == 0 && t.u8Month == 0 && t.u16Year == 0; }

// Whether a format's conversions are exactly these letters in this order
// (flags and a width allowed), so a text from the resources can be given the
// arguments meant for the built-in one.
bool bConversionsAre(const char* fmt, const char* want) {
  std::string got;
  for (const char* p = fmt; *p; ++p) {
    if (*p != '%') continue;
    ++p;
    if (!*p) return false;
    if (*p == '%') continue;
    while (*p && std::strchr("-+ #0123456789", *p)) ++p;
    if (!*p) return false;
    got += *p;
  }
  return got == want;
}

}  // namespace

MSequencer::MSequencer()
    : m_u32InhibitTime(0),
      m_u8LastSecond(0),
      m_pHost(nullptr),
      m_pfnTickHook(nullptr),
      m_pTickHookCtx(nullptr) {}

bool MSequencer::Init() {
  m_u32InhibitTime = 0;
  return bSetTimer(TIMER_TICK, TICK_PERIOD_MS);
}

i64 MSequencer::i64OnMessage(u16 msg, u16, i64) {
  if (msg != MFWMSG_TIMER) return 0;
  if (m_pHost) m_pHost->vOnTick();
  // The OFF programme is ticked with the others: the weekly plan runs it on
  // a day without programme, and its event switches the lights off.
  for (u16 slot = 0; slot < SEQSLOT_COUNT; ++slot) {
    Sequence* seq = m_pHost ? m_pHost->ptGetSequence(slot) : nullptr;
    if (seq && seq->m_u8State == SEQSTATE_RUNNING) OnTimer_(slot);
  }
  return 1;
}

void MSequencer::OnTimer_(u16 slot) {
  Sequence* seq = slot < SEQSLOT_COUNT ? ptGetSequence(slot) : nullptr;
  if (seq) {
    vTick(seq, 0);
  } else if (m_pfnTickHook) {
    m_pfnTickHook(m_pTickHookCtx);
  }
}

void MSequencer::vTick(Sequence* seq, int depth) {
  if (seq->m_u8State == SEQSTATE_RUNNING) {
    // The child first, unless it is the active user sequence (the walk
    // ticks it anyway). A damaged cycle of links ends at the depth bound.
    const u16 child = seq->m_u16Child;
    if (child != SEQ_NO_CHILD && depth < kMaxChildDepth &&
        !(m_pHost->i32GetSequenceMode() == 1 && child == m_pHost->u16GetActiveSequence()))
      if (Sequence* c = m_pHost->ptGetSequence(child)) vTick(c, depth + 1);
  }
  // The child's events may have stopped this sequence.
  if (seq->m_u8State == SEQSTATE_RUNNING) {
    const MTime now = tNow();
    // The inhibit time counts clock seconds while sequences run.
    if (m_u32InhibitTime != 0 && now.u8Second != m_u8LastSecond) --m_u32InhibitTime;
    m_u8LastSecond = now.u8Second;

    // A jump of 30 s or more: the panel was off or the clock was set.
    const tagMTIMEDIFF jump = now - seq->m_tLastTick;
    if (u32Seconds(jump) >= 30) {
      if (seq->m_i32Mode == 0)
        seq->m_tStart = tUndated(seq->m_i32StartTime);
      else
        // The time elapsed in the pass stays what it was at the last tick.
        seq->m_tStart = now > seq->m_tLastTick ? seq->m_tStart + jump : seq->m_tStart - jump;
      seq->m_i32NextEvent = 0;
    }

    if (bUndated(seq->m_tStart)) {
      // Date the pass: it began today, or yesterday when it runs over
      // midnight, or it still waits for its time of day.
      MTime today = now;
      today.u8Hour = seq->m_tStart.u8Hour;
      today.u8Minute = seq->m_tStart.u8Minute;
      today.u8Second = seq->m_tStart.u8Second;
      i32 len = seq->m_i32Length % 86400;
      if (len < 0) len += 86400;
      const tagMTIMEDIFF length = dSpan(static_cast<u32>(len));
      const MTime yesterday = today - dSpan(86400);
      if (now > today && now < today + length)
        seq->m_tStart = today;
      else if (now > yesterday && now < yesterday + length)
        seq->m_tStart = yesterday;
      vFire(seq, -1);
    } else {
      // The difference is absolute: a start in the future counts as time
      // already elapsed (a sequence event's time read as a time of day).
      const u32 t = u32Seconds(now - seq->m_tStart);
      if (t == 0 || static_cast<i64>(t) <= seq->m_i32Length) {
        vFire(seq, static_cast<i32>(t));
      } else {
        seq->m_i32Pass += 1;
        if (seq->m_i32Loops == 0 || seq->m_i32Pass <= seq->m_i32Loops) {
          seq->m_i32NextEvent = 0;
          if (seq->m_i32Mode == 0) {
            seq->m_tStart.u8Day = 0;
            seq->m_tStart.u8Month = 0;
            seq->m_tStart.u16Year = 0;
          } else {
            seq->m_tStart = now;
          }
        } else {
          // The last pass is over: the last event once more, then idle.
          const i32 n = seq->i32GetNumberOfEntries();
          if (n > 0) DoEvent(seq->tFindEntryAtIndex(n - 1), seq);
          seq->m_i32SceneGroup = 255;
          seq->m_i32Pass = 0;
          seq->m_u8State = SEQSTATE_IDLE;
          seq->m_i32NextEvent = 0;
        }
      }
    }
    seq->m_tLastTick = now;
  }
  if (m_pfnTickHook) m_pfnTickHook(m_pTickHookCtx);
}

// Only the last of the events that are due is sent; those it passes over
// are skipped.
void MSequencer::vFire(Sequence* seq, i32 t) {
  i32 n = seq->m_i32NextEvent < 0 ? 0 : seq->m_i32NextEvent;
  const EVENT* ev = seq->tFindEntryAtIndex(n);
  if (!ev || ev->m_i32Time > t) return;
  while ((ev = seq->tFindEntryAtIndex(n)) != nullptr && ev->m_i32Time <= t) ++n;
  seq->m_i32NextEvent = n;
  DoEvent(seq->tFindEntryAtIndex(n - 1), seq);
}

const char* MSequencer::pszText(u16 id, const char* english, const char* conversions) {
  const u8* s = m_pHost ? m_pHost->pu8LoadString(id) : nullptr;
  const char* text = reinterpret_cast<const char*>(s);
  return (text && *text && bConversionsAre(text, conversions)) ? text : english;
}

u8* MSequencer::GetSequenceText(i32 slot, u8 flags) {
  static char s_text[TEXT_SIZE];
  s_text[0] = 0;
  Sequence* seq = nullptr;
  if (slot == -1)
    seq = ptGetSequence(SEQSLOT_ACTIVE);
  else if (slot >= 0 && slot < SEQSLOT_COUNT)
    seq = ptGetSequence(static_cast<u16>(slot));
  if (!seq) return reinterpret_cast<u8*>(s_text);

  char loops[64] = "";
  if (flags & TEXT_LOOPS) {
    if (seq->m_i32Loops != 0)
      std::snprintf(loops, sizeof loops, pszText(708, "%d / %d", "dd"), seq->m_i32Pass, seq->m_i32Loops);
    else
      std::snprintf(loops, sizeof loops, "%s", pszText(608, "Loop", ""));
  }
  if (!(flags & TEXT_STATE)) {
    std::snprintf(s_text, sizeof s_text, "%s", loops);
    return reinterpret_cast<u8*>(s_text);
  }
  const MTime now = tNow();
  if (seq->m_u8State == SEQSTATE_RUNNING) {
    if (seq->m_i32Mode == 0 && !bUndated(seq->m_tStart)) {
      std::snprintf(s_text, sizeof s_text, pszText(703, "%s\nstarted\n%s", "ss"), "", loops);
    } else if (seq->m_i32Mode == 0) {
      std::snprintf(s_text, sizeof s_text, pszText(705, "%s\n waiting for start\n%s", "ss"), "", loops);
    } else {
      const tagMTIMEDIFF d = now - seq->m_tStart;
      std::snprintf(s_text, sizeof s_text, pszText(702, "%s\n(%02d:%02d:%02d)\n%s", "sddds"), "", d.u8Hours,
                    d.u8Minutes, d.u8Seconds, loops);
    }
  } else if (seq->m_u8State == SEQSTATE_PAUSED) {
    if (seq->m_i32Mode == 0) {
      std::snprintf(s_text, sizeof s_text, pszText(700, "%s\n(paused)\n%s", "ss"), "", loops);
    } else {
      const tagMTIMEDIFF d = seq->m_tStop - seq->m_tStart;
      std::snprintf(s_text, sizeof s_text, pszText(701, "%s\n(%02d:%02d:%02d - paused)\n%s", "sddds"), "",
                    d.u8Hours, d.u8Minutes, d.u8Seconds, loops);
    }
  }
  return reinterpret_cast<u8*>(s_text);
}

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
  // The OFF programme belongs to the programmes here: the weekly plan runs
  // it in place of one, and it must not switch the lights off beside one.
  if (bIsProgramme(seq)) {
    for (u16 s = SEQSLOT_FIRST_SCHEDULE; s <= SEQSLOT_OFF; ++s) {
      Sequence* p = m_pHost->ptGetSequence(s);
      if (!p) continue;
      if (p->m_u8State == SEQSTATE_RUNNING) vPause(p, 0);
      if (p->m_u8State == SEQSTATE_PAUSED) vRewind(p, 0);
    }
  }
  vStart(seq, start);
}

bool MSequencer::bIsProgramme(const Sequence* seq) {
  for (u16 s = SEQSLOT_FIRST_SCHEDULE; s <= SEQSLOT_OFF; ++s)
    if (m_pHost->ptGetSequence(s) == seq) return true;
  return false;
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
          // OFF by broadcast on both buses (bus 255).
          m_pHost->u32SendDALICommand(255, DALI_OFF, 0, ADDR_BROADCAST, 255, DALI_FLAG_STANDARD);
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
      if (!m_pHost->bColourEvents()) break;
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
