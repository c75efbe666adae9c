// The program's entry and its one GTK window: undecorated, 800 x 480, drawn
// from the back buffer. The signal handlers only unpack GTK's events and call
// the host's GTK-free functions; the pass source runs one framework pass
// whenever the framework has work (at most every 20 ms, as often as its
// timers, input and the HTTP server ask). SIGINT, SIGTERM and SIGHUP end
// the program by the road of a closed window.
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "LApplication.h"
#include "LDevice.h"
#include "LDisplay.h"
#include "LHost.h"
#include "LHostInput.h"
#include "LHostLoop.h"
#include "LNetServices.h"
#include "LOptions.h"
#include "LPath.h"
#include "LTime.h"
#include "LTrace.h"

namespace {
GtkWidget* g_pWindow = nullptr;
cairo_t* pIS = nullptr;  // context on the window, kept for the run
u32 g_u32StartTick = 0;
bool g_bInMessageBox = false;        // the box runs its own GTK loop; no framework pass meanwhile
GtkWidget* g_pMessageBox = nullptr;  // that box, while it runs
i64 g_i64ExitAfterMs = -1;

// ---- waiting for GLib --------------------------------------------------------------
// A GLib iteration asks the display connection for events (a read on its
// socket) as it prepares, whether or not anything came. At rest nearly every
// wake-up is only a framework timer, so the host keeps what GLib said when it
// last prepared (its descriptors and time-out) and polls those again after a
// pass that did not touch GLib; it prepares anew after GLib dispatched and
// after a pass that worked the window or GLib (a redraw queued, a nested
// iteration, the message box, the window destroyed):
// each of these bumps g_iGlibTouches. GLib sees the usual prepare, query,
// poll, check and dispatch; its poll merely returns early now and then.
const u32 kLongestSleepMs = 1000;
// Events of the display taken after one wait, at most; a pointer dragged
// without pause cannot hold the loop there.
const int kEventsPerWait = 64;
int g_iGlibTouches = 0;
bool g_bQuit = false;  // the window was destroyed: the main loop ends

struct tagGLIBWAIT {
  bool bPrepared = false;
  int iTouches = 0;
  gint iPriority = 0;
  gint64 i64DueUs = -1;                                // GLib's own time-out, monotonic; -1 none
  std::vector<GPollFD> fds = std::vector<GPollFD>(8);  // GLib's, then the server's
  gint iFds = 0;                                       // GLib's
  std::vector<struct pollfd> server = std::vector<struct pollfd>(8);
};
tagGLIBWAIT g_tGlib;

void PrepareGlib() {
  tagGLIBWAIT& w = g_tGlib;
  gint timeout = -1;
  GMainContext* ctx = g_main_context_default();
  g_main_context_prepare(ctx, &w.iPriority);
  for (;;) {
    w.iFds = g_main_context_query(ctx, w.iPriority, &timeout, w.fds.data(), static_cast<gint>(w.fds.size()));
    if (w.iFds <= static_cast<gint>(w.fds.size())) break;
    w.fds.resize(static_cast<size_t>(w.iFds));
  }
  w.i64DueUs = timeout < 0 ? -1 : g_get_monotonic_time() + static_cast<gint64>(timeout) * 1000;
  w.iTouches = g_iGlibTouches;
  w.bPrepared = true;
}

// What ended a wait: the time, GLib, or work for the next pass (one of the
// server's descriptors, or the loop's wake).
enum tagWAITEND { WAIT_TIME_UP, WAIT_GLIB, WAIT_SERVER };

// Waits until GLib has something to do (one of its descriptors is ready or
// its time-out came), one of the HTTP server's descriptors is ready, the
// loop is woken (vHostWakeLoop), or ms passed. GLib then checks and
// dispatches; the server and the wake are the next pass's.
tagWAITEND WaitForGlib(u32 ms) {
  tagWAITEND end = WAIT_TIME_UP;
  tagGLIBWAIT& w = g_tGlib;
  if (!w.bPrepared || w.iTouches != g_iGlibTouches) PrepareGlib();
  gint wait = static_cast<gint>(ms);
  if (w.i64DueUs >= 0) {
    const gint64 left = w.i64DueUs - g_get_monotonic_time();
    const gint64 leftMs = left <= 0 ? 0 : (left + 999) / 1000;
    if (leftMs < wait) wait = static_cast<gint>(leftMs);
  }
  // The server's descriptors, after GLib's (the same layout as poll's).
  i32 timer = -1;
  const int room = static_cast<int>(w.server.size());
  int n = TCPIPGetWaitSet(w.server.data(), room, &timer);
  if (n > room) {
    w.server.resize(static_cast<size_t>(n));
    n = TCPIPGetWaitSet(w.server.data(), n, &timer);
  }
  // Last, the loop's own wake descriptor (another thread has work for it).
  if (w.fds.size() < static_cast<size_t>(w.iFds + n + 1)) w.fds.resize(static_cast<size_t>(w.iFds + n + 1));
  for (int i = 0; i < n; ++i)
    w.fds[static_cast<size_t>(w.iFds + i)] =
        GPollFD{w.server[static_cast<size_t>(i)].fd,
                static_cast<gushort>(w.server[static_cast<size_t>(i)].events), 0};
  w.fds[static_cast<size_t>(w.iFds + n)] = GPollFD{iHostWakeFd(), G_IO_IN, 0};
  const gint ready = g_poll(w.fds.data(), static_cast<guint>(w.iFds + n + 1), wait);
  if (ready > 0) {
    for (int i = 0; i < n; ++i)
      if (w.fds[static_cast<size_t>(w.iFds + i)].revents) end = WAIT_SERVER;
    if (w.fds[static_cast<size_t>(w.iFds + n)].revents && bHostTakeWake()) end = WAIT_SERVER;
  }
  const bool glibDue = w.i64DueUs >= 0 && g_get_monotonic_time() >= w.i64DueUs;
  bool glibReady = false;
  if (ready > 0)
    for (int i = 0; i < w.iFds; ++i)
      if (w.fds[static_cast<size_t>(i)].revents) glibReady = true;
  if (!glibReady && !glibDue) return end;
  w.bPrepared = false;
  GMainContext* ctx = g_main_context_default();
  if (g_main_context_check(ctx, w.iPriority, w.fds.data(), w.iFds)) g_main_context_dispatch(ctx);
  // One dispatch hands GTK one event of the display, though the display
  // sent more at once (a tap's press and release come together). The rest
  // are taken now, so the whole tap is posted before the next pass instead
  // of one event per pass behind the work of each.
  for (int i = 0; i < kEventsPerWait && gdk_events_pending(); ++i) gtk_main_iteration_do(FALSE);
  return end == WAIT_SERVER ? WAIT_SERVER : WAIT_GLIB;
}

// ---- what the host loop asks of the window -----------------------------------
// Set when the host has just waited on GLib's descriptors and let it dispatch
// what was ready: the main loop runs its passes right after such a wait, and
// a modal loop's wait ends with one. The pass that follows skips its pump,
// which would only poll the display connection once more; any other pass
// pumps.
bool g_bJustDispatched = false;

void PumpEvents() {
  if (g_bJustDispatched) {
    g_bJustDispatched = false;
    return;
  }
  ++g_iGlibTouches;
  while (gtk_events_pending()) gtk_main_iteration();
}

void QueueDraw(int x, int y, int w, int h) {
  ++g_iGlibTouches;
  if (g_pWindow) gtk_widget_queue_draw_area(g_pWindow, x, y, w, h);
}

void DestroyWindowState() {
  // The back buffer's context goes with its surface, so a drawing later in
  // the same pass finds no context instead of a dangling one.
  vPlatformDestroyBackBuffer();
  if (pIS) cairo_destroy(pIS);
  pIS = nullptr;
  ++g_iGlibTouches;
  g_bQuit = true;
}

const tagHOSTWINDOW kWindow = {PumpEvents, QueueDraw, DestroyWindowState};

// Between the passes of a modal loop at rest: the screen is brought up to
// date, then the host sleeps until GLib has an event (which it dispatches)
// or the time is up.
void WaitForEvents(u32 ms) {
  vHostFlushDirtyRect();
  WaitForGlib(ms);
  g_bJustDispatched = true;
}

// ---- signal handlers -------------------------------------------------------------
gboolean OnExpose(GtkWidget* widget, GdkEventExpose* event, gpointer) {
  if (!g_bAppRunning) return TRUE;
  if (!pIS) pIS = gdk_cairo_create(widget->window);
  cairo_surface_t* back = ptGetBackBufferSurface();
  if (!pIS || !back) return TRUE;
  const GdkRectangle& a = event->area;
  cairo_set_source_surface(pIS, back, 0, 0);
  cairo_rectangle(pIS, a.x, a.y, a.width + 1, a.height + 1);
  cairo_fill(pIS);
  cairo_surface_t* drag = ptGetDragImageSurface();
  if (g_bDoDragDrop && drag) {
    cairo_set_source_surface(pIS, drag, g_iTrackX - cairo_image_surface_get_width(drag) / 2,
                             g_iTrackY - cairo_image_surface_get_height(drag) / 2);
    cairo_paint(pIS);
  }
  return TRUE;
}

void OnDestroy(GtkWidget*, gpointer) {
  vHostDestroy();
  g_pWindow = nullptr;
}

gboolean OnMotion(GtkWidget*, GdkEventMotion* event, gpointer) {
  vHostPenMove(static_cast<int>(event->x), static_cast<int>(event->y));
  // The window asks for hinted motion; without this request GTK sends no
  // further motion after the first, and drags would stall.
  gdk_event_request_motions(event);
  return TRUE;
}

gboolean OnButtonPress(GtkWidget*, GdkEventButton* event, gpointer) {
  // A double click also reports a second, synthetic press; only real presses count.
  if (event->type != GDK_BUTTON_PRESS) return TRUE;
  vHostPenPress(static_cast<int>(event->x), static_cast<int>(event->y), LTime::getTickCount());
  return TRUE;
}

gboolean OnButtonRelease(GtkWidget*, GdkEventButton* event, gpointer) {
  vHostPenRelease(static_cast<int>(event->x), static_cast<int>(event->y));
  return TRUE;
}

// The key as the framework takes it: a key that types a character comes as
// that character whatever keysym the keyboard's layout gives it (Cyrillic,
// Latin-2, Turkish ...), a Latin-1 one as its code and any other as its
// Unicode keysym (0x01000000 plus the code point); a key that types no
// character (Return, Escape, the arrows, F4) as its keysym.
u32 u32FrameworkKey(guint keyval) {
  const gunichar ch = gdk_keyval_to_unicode(keyval);
  if (ch < 0x20 || ch == 0x7F || (ch >= 0x80 && ch < 0xA0) || ch > 0x10FFFF) return keyval;
  return ch <= 0xFF ? ch : 0x01000000u | ch;
}

gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer) {
  if (event->type != GDK_KEY_PRESS) return FALSE;
  vHostKey(u32FrameworkKey(event->keyval), event->state);
  return TRUE;
}

// A stop asked for by a signal (LHostLoop.h): the window goes as when it is
// closed, wherever the program waits (the main loop, a modal loop of the
// framework, the platform's own box). The box runs GTK's loop: it is
// answered first, and the window goes once it has returned. The descriptor
// stays readable, so this runs again until the window is gone.
gboolean OnStopAsked(gint, GIOCondition, gpointer) {
  if (g_pMessageBox) {
    gtk_dialog_response(GTK_DIALOG(g_pMessageBox), GTK_RESPONSE_CANCEL);
    return G_SOURCE_CONTINUE;
  }
  ++g_iGlibTouches;
  if (g_pWindow) gtk_widget_destroy(g_pWindow);
  return G_SOURCE_REMOVE;
}

gboolean OnIdle(gpointer) {
  if (g_bInMessageBox) return TRUE;
  if (g_i64ExitAfterMs >= 0 && static_cast<i64>(LTime::getTickCount() - g_u32StartTick) >= g_i64ExitAfterMs) {
    vHostDestroy();
  }
  g_bJustDispatched = true;
  if (LApplication* app = LGetApplication()) app->OnIdle();
  g_bJustDispatched = false;
  vHostFlushDirtyRect();
  return TRUE;
}

// The program's main loop: sleeps until GLib has something to do or the
// framework's next pass is due (its timers, the clock's second, input, the
// time-out of --exit-after), then runs that; ends when the window is gone.
u32 MsToNextPass() {
  u32 ms = kLongestSleepMs;
  if (g_i64ExitAfterMs >= 0) {
    const i64 left = g_i64ExitAfterMs - static_cast<i64>(LTime::getTickCount() - g_u32StartTick);
    ms = left <= 0 ? 0 : left < kLongestSleepMs ? static_cast<u32>(left) : kLongestSleepMs;
  }
  return HostPassDelayMs(ms);
}

void RunMainLoop() {
  g_main_context_acquire(g_main_context_default());
  while (!g_bQuit) {
    // A wait that GLib did not end lasted until the pass is due (or ended a
    // little early on a signal: a pass run early does no harm). A pass that
    // is due at once still lets GLib take what is ready (a wait of 0 ms):
    // while passes follow each other without a pause (HTTP clients keeping
    // the server busy, say), the touch screen's events would otherwise wait
    // for the first pass that leaves one.
    const u32 ms = MsToNextPass();
    if (WaitForGlib(ms) == WAIT_GLIB && ms > 0) continue;
    if (!g_bQuit) OnIdle(nullptr);
  }
  g_main_context_release(g_main_context_default());
}

// The plain modal "Message" box of the platform.
int GtkMessageBox(const char* text) {
  if (!g_pWindow) return 0;
  GtkWidget* dialog = gtk_dialog_new_with_buttons("Message", GTK_WINDOW(g_pWindow), GTK_DIALOG_MODAL,
                                                  "gtk-ok", GTK_RESPONSE_OK, nullptr);
  gtk_dialog_set_has_separator(GTK_DIALOG(dialog), FALSE);
  GtkWidget* box = gtk_hbox_new(FALSE, 5);
  gtk_container_set_border_width(GTK_CONTAINER(box), 10);
  gtk_box_pack_start(GTK_BOX(box), gtk_image_new_from_stock("gtk-dialog-info", GTK_ICON_SIZE_DIALOG), FALSE,
                     FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), gtk_label_new(text), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(GTK_DIALOG(dialog)->vbox), box, FALSE, FALSE, 0);
  gtk_widget_show_all(dialog);
  g_bInMessageBox = true;
  g_pMessageBox = dialog;
  ++g_iGlibTouches;
  gtk_dialog_run(GTK_DIALOG(dialog));
  g_pMessageBox = nullptr;
  g_bInMessageBox = false;
  gtk_widget_destroy(dialog);
  return 1;
}

void MakeDir(const std::string& dir) { ::mkdir(dir.c_str(), 0755); }

// Home, host root, trace and the rest of the options. Off the panel the host
// files live below <home>sim-root/ unless another root is given.
void ApplyOptions(const tagHOSTOPTIONS& opt) {
  vSetHostOptions(opt);
  if (!opt.strHome.empty()) vSetHomePath(opt.strHome);
#ifdef VANTOR_PANEL_BUILD
  const std::string defaultRoot;
#else
  const std::string defaultRoot = GetHomePath(0) + "sim-root/";
#endif
  HostSetRoot(opt.strHostRoot.empty() ? defaultRoot : opt.strHostRoot);
  if (!HostGetRoot().empty()) {
    MakeDir(HostGetRoot());
    MakeDir(HostPath("/etc"));
  }
  if (!opt.strTrace.empty() && !HostTraceOpen(opt.strTrace))
    std::fprintf(stderr, "cannot write the trace file %s\n", opt.strTrace.c_str());
  if (!opt.strTimeServer.empty()) vHostSetTimeServer(opt.strTimeServer);
  if (!opt.strSerial.empty() && !bApplySerialDevice(opt.strSerial))
    std::fprintf(stderr, "no DALI link takes the serial device %s\n", opt.strSerial.c_str());
  if (opt.i32HttpPort >= 0 || !opt.strHttpBind.empty())
    vSetHTTPListenSettings(opt.strHttpBind, opt.i32HttpPort >= 0 ? opt.i32HttpPort : 80);
  vSetHeadless(opt.bHeadless);
  g_i64ExitAfterMs = opt.i64ExitAfterMs;
}
}  // namespace

int main(int argc, char** argv) {
  // First of all: a stop asked for during the start is kept for the loop.
  vHostCatchStopSignals();
  struct rlimit rl;
  if (getrlimit(RLIMIT_STACK, &rl) == 0)
    std::printf("Stack Size at start: %dByte\n", static_cast<int>(rl.rlim_cur));

  tagHOSTOPTIONS opt;
  std::string err;
  if (!bParseHostOptions(argc, argv, opt, err)) {
    std::fprintf(stderr, "%s (%s)\n", strHostUsage(argv[0]).c_str(), err.c_str());
    return 2;
  }
  ApplyOptions(opt);
  g_u32StartTick = LTime::getTickCount();

  pIS = nullptr;
  g_bDrawToDragDC = false;
  vHostReset();
  vHostLoopReset();

  LApplication* app = LGetApplication();
  app->OnAppInit();
  int gtkArgc = 1;
  char** gtkArgv = argv;
  if (!gtk_init_check(&gtkArgc, &gtkArgv)) {
    std::fprintf(stderr, "vantor: cannot open the display\n");
    return 1;
  }

  g_pWindow = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  app->m_pWidget = g_pWindow;
  const int w = app->m_rcClient.right - app->m_rcClient.left;
  const int h = app->m_rcClient.bottom - app->m_rcClient.top;
  gtk_widget_set_double_buffered(g_pWindow, FALSE);
  gtk_widget_set_app_paintable(g_pWindow, TRUE);
  gtk_widget_set_size_request(g_pWindow, w, h);
  gtk_window_set_default_size(GTK_WINDOW(g_pWindow), w, h);
  gtk_window_set_position(GTK_WINDOW(g_pWindow), GTK_WIN_POS_CENTER);
  gtk_window_set_title(GTK_WINDOW(g_pWindow), app->m_strTitle.c_str());
  gtk_window_set_decorated(GTK_WINDOW(g_pWindow), FALSE);

  g_signal_connect(g_pWindow, "expose-event", G_CALLBACK(OnExpose), nullptr);
  g_signal_connect(g_pWindow, "destroy", G_CALLBACK(OnDestroy), nullptr);
  g_signal_connect(g_pWindow, "motion_notify_event", G_CALLBACK(OnMotion), nullptr);
  g_signal_connect(g_pWindow, "button_press_event", G_CALLBACK(OnButtonPress), nullptr);
  g_signal_connect(g_pWindow, "button_release_event", G_CALLBACK(OnButtonRelease), nullptr);
  g_signal_connect(g_pWindow, "key-press-event", G_CALLBACK(OnKeyPress), nullptr);
  gtk_widget_set_events(g_pWindow, GDK_EXPOSURE_MASK | GDK_POINTER_MOTION_MASK |
                                       GDK_POINTER_MOTION_HINT_MASK | GDK_BUTTON_PRESS_MASK |
                                       GDK_BUTTON_RELEASE_MASK | GDK_KEY_PRESS_MASK | GDK_LEAVE_NOTIFY_MASK);

  vSetHostWindow(&kWindow);
  vSetHWOnIdleHook(ZEPHRunSystemLoop);
  vSetHWWaitHook(WaitForEvents);
  vSetMessageBoxHook(GtkMessageBox);
  if (iHostStopFd() >= 0) g_unix_fd_add(iHostStopFd(), G_IO_IN, OnStopAsked, nullptr);

  // The back buffer exists before the application draws its first window:
  // what the start draws is kept and shown by the first expose.
  if (!bPlatformCreateBackBuffer(w, h)) {
    std::fprintf(stderr, "vantor: no memory for the screen's back buffer\n");
    return 1;
  }
  gtk_widget_show(g_pWindow);
  app->OnAppStart();
  // A reboot during the start ended the program already.
  if (g_bAppRunning) RunMainLoop();
  app->OnAppShutdown();
  // A stop asked for wins over a reboot under way: the program ends.
  if (!bHostStopAsked()) HostRestartIfRebooted(argv);
  return 0;
}
