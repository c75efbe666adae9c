// The pass of the window host without GTK: the framework's first step of
// every pass, the GTK pump behind a small function table, the periodic
// flush of the dirty rectangle, and the end of the program.
#pragma once
#include <string>

#include "LTypes.h"

extern bool g_bAppRunning;  // from start until the window is destroyed

// ---- what the window system does for the host ------------------------------------
// A small function table the GTK host installs; without it the loop pumps
// nothing and queues nothing (tests, benchmarks).
struct tagHOSTWINDOW {
  void (*pfnPumpEvents)();                           // run every pending window event
  void (*pfnQueueDraw)(int x, int y, int w, int h);  // queue a part of the window for redraw
  void (*pfnDestroy)();                              // release the window's surfaces, leave the main loop
};
void vSetHostWindow(const tagHOSTWINDOW* win);

// ---- the pass ------------------------------------------------------------------
// The framework's first step of every pass: runs what other threads left for
// this pass (vHostRunInNextPass), then the installed hook (the GTK host
// installs ZEPHRunSystemLoop). Without a hook: one HTTP poll, then 1.
int HWOnIdle();
void vSetHWOnIdleHook(int (*pfn)());
// Between the passes of a nested loop at rest: waits until the window system
// has an event or ms milliseconds have passed, through the installed hook
// (the GTK host's flushes the screen and blocks in GTK; a test host may move
// its clock). Without a hook it returns at once. While the HTTP server runs
// the wait ends at the server's next timer, and the hook also ends it when
// one of the server's descriptors is ready (TCPIPGetWaitSet); a server
// without that hook is polled every kHostPassMs.
void HWWaitForEvents(u32 ms);
void vSetHWWaitHook(void (*pfn)(u32 ms));

// ---- waking the loop from another thread ---------------------------------------------
// Any thread: fn(ctx) runs on the GUI thread at the start of the next pass
// (in HWOnIdle, before the hook), once however often it was asked for until
// then, and the host's wait ends so that this pass comes at once. The serial
// reader hands a frame heard on a bus to the main window this way.
void vHostRunInNextPass(void (*fn)(void*), void* ctx);
// GUI thread: forgets what waits for ctx (its owner is going away).
void vHostCancelRunInNextPass(void* ctx);
// Any thread: ends the host's wait so that a pass runs at once. The host
// waits on iHostWakeFd beside its other descriptors and empties it with
// bHostTakeWake (true when a wake had come) before the pass it runs.
void vHostWakeLoop();
int iHostWakeFd();
bool bHostTakeWake();

// ---- a stop asked for by a signal ------------------------------------------------
// SIGINT, SIGTERM and SIGHUP ask the program to stop as closing its window
// does. The handler only notes the request and makes iHostStopFd readable
// (nothing else is safe in a signal handler); the window host waits on that
// descriptor beside its others and ends its loop by the road of a closed
// window, so the program's orderly end writes what waits for its files. A
// second of these signals ends the process at once, by that signal's
// default action: a stop that hangs never holds the machine's own stop.
// Installed once, as early in main as can be, so a signal during the start
// is kept for the loop.
void vHostCatchStopSignals();
// True once one of the signals came (any thread).
bool bHostStopAsked();
// Readable from the first of them on, for good; -1 before vHostCatchStopSignals.
int iHostStopFd();

// ---- when the next top-level pass is due ------------------------------------------
// The interval of the top-level passes when the framework says nothing of its
// next deadline, and of the polls of a server that does not say what it
// waits for.
const u32 kHostPassMs = 20;
// The framework's answer to "how long may the loop sleep before its next pass
// has work", at most maxMs (0: at once). The program installs it.
void vSetPassDelayHook(u32 (*pfn)(u32 maxMs));
// How long the host may wait for input before it runs the next pass: the
// framework's delay (kHostPassMs without a hook), bounded like a wait of
// HWWaitForEvents while the HTTP server runs, at most maxMs. The host also
// ends the wait when one of the server's descriptors is ready.
u32 HostPassDelayMs(u32 maxMs);
// Pumps the window events, every 51st call sleeps 10 ms and flushes the dirty
// rectangle, polls the HTTP server; returns g_bAppRunning.
int ZEPHRunSystemLoop();
// Hands the back buffer's dirty rectangle (if any) to the window for redraw
// and empties it.
void vHostFlushDirtyRect();
// Queues a part of the window for redraw (nothing without a window).
void vHostQueueDraw(int x, int y, int w, int h);
// What the window's destroy signal does (also Alt+F4): the window releases
// its surfaces and leaves its main loop, g_bAppRunning := 0.
void vHostDestroy();
// Running := 1 and the pass counter cleared, as at program start.
void vHostLoopReset();
