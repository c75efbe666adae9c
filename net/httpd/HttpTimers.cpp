// Timers in 67 buckets, each a list sorted by due time (newest first among
// equal times). A run may be re-entered by handlers that create or cancel
// timers: cancelled records are only recycled after the run, and the walk of
// a bucket starts over after every handler.
#include "HttpTimers.h"

#include <cstdlib>

#include "HttpLog.h"
#include "LHost.h"

namespace {
const int kBuckets = 67;
TimerEntry* timers[kBuckets];
TimerEntry* free_timers;
TimerEntry* dead_timers;  // cancelled during a run, recycled after it
int alloc_count, active_count, free_count;
int running;
u32 run_serial;

int hash(i64 due) {
  u32 sec = static_cast<u32>(due / 1000);
  u32 usec = static_cast<u32>((due % 1000) * 1000);
  return static_cast<int>((sec ^ usec) % kBuckets);
}

void l_add(TimerEntry* t) {
  int h = hash(t->due);
  t->bucket = h;
  TimerEntry* prev = nullptr;
  TimerEntry* cur = timers[h];
  while (cur && cur->due < t->due) {
    prev = cur;
    cur = cur->next_timer;
  }
  t->prev_timer = prev;
  t->next_timer = cur;
  if (prev)
    prev->next_timer = t;
  else
    timers[h] = t;
  if (cur) cur->prev_timer = t;
}

void l_remove(TimerEntry* t) {
  if (t->prev_timer)
    t->prev_timer->next_timer = t->next_timer;
  else
    timers[t->bucket] = t->next_timer;
  if (t->next_timer) t->next_timer->prev_timer = t->prev_timer;
  t->prev_timer = t->next_timer = nullptr;
}
}  // namespace

i64 tmr_now_ms() {
  static bool started = false;
  static u32 last = 0;
  static i64 total = 0;
  u32 cur = HostMonotonicMs();
  if (!started) {
    started = true;
    total = cur;
  } else {
    total += static_cast<u32>(cur - last);
  }
  last = cur;
  return total;
}

void tmr_init() {
  for (int h = 0; h < kBuckets; ++h) timers[h] = nullptr;
  free_timers = dead_timers = nullptr;
  alloc_count = active_count = free_count = 0;
  running = 0;
}

TimerEntry* tmr_create(i64 now_ms, TimerProc* handler, ClientData data, long period_ms, int periodic) {
  TimerEntry* t;
  if (free_timers) {
    t = free_timers;
    free_timers = t->next_timer;
    --free_count;
  } else {
    t = static_cast<TimerEntry*>(malloc(sizeof(TimerEntry)));
    if (!t) return nullptr;
    ++alloc_count;
  }
  if (now_ms < 0) now_ms = tmr_now_ms();
  t->handler = handler;
  t->data = data;
  t->period_ms = period_ms;
  t->repeat = periodic;
  t->due = now_ms + period_ms;
  // A timer made by a handler waits for the next run.
  t->run_serial = running ? run_serial : run_serial - 1;
  t->active = 1;
  l_add(t);
  ++active_count;
  return t;
}

i64 tmr_next_due() {
  // Each bucket is sorted by due time, so its head is its earliest timer.
  i64 next = -1;
  for (int h = 0; h < kBuckets; ++h)
    if (timers[h] && (next < 0 || timers[h]->due < next)) next = timers[h]->due;
  return next;
}

void tmr_run(i64 now_ms) {
  ++running;
  ++run_serial;
  u32 serial = run_serial;
  for (int h = 0; h < kBuckets; ++h) {
    TimerEntry* t = timers[h];
    while (t && t->due <= now_ms) {
      if (t->run_serial == serial) {
        t = t->next_timer;
        continue;
      }
      t->run_serial = serial;
      t->handler(t->data, now_ms);
      if (t->active) {
        if (!t->repeat) {
          tmr_cancel(t);
        } else {
          // Keep the phase; periods missed by a long gap are skipped rather
          // than run one after another.
          t->due += t->period_ms;
          if (t->due <= now_ms && t->period_ms > 0)
            t->due += ((now_ms - t->due) / t->period_ms + 1) * t->period_ms;
          l_remove(t);
          l_add(t);
        }
      }
      t = timers[h];
    }
  }
  if (--running == 0) {
    while (dead_timers) {
      TimerEntry* d = dead_timers;
      dead_timers = d->next_timer;
      d->next_timer = free_timers;
      free_timers = d;
      ++free_count;
    }
  }
}

void tmr_cancel(TimerEntry* t) {
  if (!t || !t->active) return;
  l_remove(t);
  t->active = 0;
  --active_count;
  if (running) {
    t->next_timer = dead_timers;
    dead_timers = t;
  } else {
    t->next_timer = free_timers;
    free_timers = t;
    ++free_count;
  }
}

void tmr_cleanup() {
  while (free_timers) {
    TimerEntry* t = free_timers;
    free_timers = t->next_timer;
    free(t);
    --free_count;
    --alloc_count;
  }
}

void tmr_destroy() {
  for (int h = 0; h < kBuckets; ++h)
    while (timers[h]) tmr_cancel(timers[h]);
  tmr_cleanup();
}

void tmr_logstats(long secs) {
  (void)secs;
  httpd_syslog(LOG_INFO, "  timers - %d allocated, %d active, %d free", alloc_count, active_count,
               free_count);
  if (active_count + free_count != alloc_count) httpd_syslog(LOG_ERR, "timer counts don't add up!");
}

int tmr_alloc_count() { return alloc_count; }
int tmr_active_count() { return active_count; }
int tmr_free_count() { return free_count; }
