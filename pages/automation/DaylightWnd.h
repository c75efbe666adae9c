// The daylight page (layout 75): a one-page sheet whose page shows the
// day's colour temperature curve with the control's clock and value, the
// "active" and "Test!" switches of the circadian control and the button of
// the group choice. Leaving the sheet stores the active switch and ends the
// test run.
#pragma once
#include "MBitmap.h"
#include "MOnePageSheet.h"
#include "MPageDlg.h"

enum {
  DAYLIGHTWND_ID = 10123,
  DAYLIGHTDLG_TEMPLATE = 5348,
  DAYLIGHTMENU_TEMPLATE = 5351,
  DAYLIGHT_GRAPH_ID = 113,
};

// The graph: the curve picture and the marker of the control's clock.
class MMyWnd : public MWnd {
 public:
  enum { TIMER_POLL = 1, POLL_MS = 100, MARKER_COLOUR = 111 };
  bool OnCreate() override;
  bool OnDestroy() override;
  void OnTimer(u16 id) override;
  bool OnDraw(MDC* dc) override;
  void OnDrawWindowBorder(MDC* dc, MRect* rect) override;
  // x of the marker at M minutes of the day, -1 when none is drawn (before
  // 01:00 and from 23:00); y of the dot of a colour temperature, kept within
  // the plot (1500 K at 415, 6000 K at 104).
  static i32 i32MarkerX(i32 minutes);
  static i32 i32DotY(i32 kelvin);
  bool m_bEditorOpen = false;

 private:
  MBitmap m_tPicture;
  bool m_bLoaded = false;
};

class DaylightDlg : public MPageDlg {
 public:
  enum { ID_ACTIVE = 111, ID_TEST = 112, ID_EDIT = 5349, TIMER_SYNC = 2, SYNC_MS = 200 };
  bool OnCreate() override;
  bool OnInitDialog() override;
  bool OnDestroy() override;
  void OnTimer(u16 id) override;
  bool OnPenDown(int, int) override { return true; }
  const tagPAGECTRL* ptUsedControls(int* count) const override;
  MMyWnd m_tGraph;

 protected:
  i64 i64OnPageNotify(u16 code, i64 lParam) override;

 private:
  void vEditGroups();
};

// The group choice of the circadian control (template 5351): broadcast, or
// the groups G1-G16; changes act at once, Cancel restores the choice from
// before.
class DaylightConfigMenu : public MPageDlg {
 public:
  enum { ID_BROADCAST = 1280, ID_GROUP = 1281, ID_FIRST_GROUP = 1214 };
  bool OnInitDialog() override;
  bool OnCloseDialog(int) override { return true; }
  const tagPAGECTRL* ptUsedControls(int* count) const override;
  void vShow(bool redraw);

 protected:
  i64 i64OnPageNotify(u16 code, i64 lParam) override;
};

class DaylightWnd : public MOnePageSheet {
 public:
  DaylightWnd();
  ~DaylightWnd() override;
  bool OnCreate() override;
  i64 OnNotify(u16 code, i64 lParam) override;
  bool bCreateEmbedded(MWnd* parent);
  static MWnd* ptCreate(MWnd* parent);
  DaylightDlg* ptPage() const;

 protected:
  MWnd* ptCreatePage(const MRect& rect) override;
};
