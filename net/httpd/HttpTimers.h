// The HTTP server's own one-shot and periodic millisecond timers, run by the
// server's poll pass with the time of that pass. Times are milliseconds of
// the monotonic clock, so setting the panel's wall clock never moves them.
#pragma once
#include "LTypes.h"

union ClientData {
  void* p;
  int i;
  long l;
};

typedef void TimerProc(ClientData client_data, i64 now_ms);

struct TimerEntry {
  TimerProc* handler;
  ClientData data;
  long period_ms;
  int repeat;  // 1 periodic, 0 one-shot
  i64 due;     // monotonic ms
  TimerEntry* prev_timer;
  TimerEntry* next_timer;
  int bucket;
  // Bookkeeping for a safe run: which run last called it, and whether it is
  // still in a bucket (a handler may cancel any timer, itself included).
  u32 run_serial;
  int active;
};

// The monotonic clock in ms, widened past the 32-bit tick's wrap.
i64 tmr_now_ms();

void tmr_init();
// now_ms < 0 takes the clock. Returns null when no memory could be had.
TimerEntry* tmr_create(i64 now_ms, TimerProc* handler, ClientData data, long period_ms, int periodic);
void tmr_run(i64 now_ms);
// The due time of the earliest timer, -1 when there is none.
i64 tmr_next_due();
void tmr_cancel(TimerEntry* t);
void tmr_cleanup();
void tmr_destroy();
void tmr_logstats(long secs);

// Counters, for the statistics line and tests.
int tmr_alloc_count();
int tmr_active_count();
int tmr_free_count();
