// The device search pages: the sheet of main-window layout 76 with its one
// page, the page with the addressing methods and the bus communication test,
// the progress dialog a run works in, and the confirmation of a
// reinitialisation. The search itself is the application core's state
// machine (MDeviceSearch); the page starts it, ticks it every 200 ms and
// shows its texts.
#pragma once
#include "MDeviceSearch.h"
#include "MOnePageSheet.h"
#include "MPageDlg.h"

enum {
  IDD_DEVSEARCH = 1292,
  IDD_QUERY_REINSTAL = 1293,
  IDD_SEARCH_PROGRESS = 1294,
  IDC_SEARCH_METHOD_EXTEND = 930,
  IDC_SEARCH_METHOD_REINIT = 932,
  IDC_SEARCH_METHOD_PHYSEL = 1279,
  IDC_SEARCH_METHOD_GROUPING = 935,
  IDC_SEARCH_TEST_A = 933,
  IDC_SEARCH_TEST_B = 934,
  IDC_SEARCH_START = 1022,
  IDC_PROGRESS_EDIT_GROUPS = 100,
  IDC_PROGRESS_CANCEL = 101,
  IDC_PROGRESS_BUS_B = 102,
  DEVSEARCH_TIMER = 7101,
  DEVSEARCH_TICK_MS = 200,
  DEVSEARCH_SHEET_ID = 10120,
};

// The progress of a run (template 1294).
class SearchProgress : public MPageDlg {
 public:
  u8 m_u8Method = SEARCHMETHOD_EXTEND;
  u8 m_bBusNotA = 0;
  bool OnInitDialog() override;
  const tagPAGECTRL* ptUsedControls(int* count) const override;

 protected:
  i64 i64OnPageNotify(u16 code, i64 lParam) override;
};

// "Delete all?" before a reinitialisation (template 1293): 100 OK, 101 Cancel.
class QueryReinstal : public MPageDlg {
 public:
  bool OnInitDialog() override;
};

class DevSearchDlg : public MPageDlg {
 public:
  DevSearchDlg();
  ~DevSearchDlg() override;

  bool OnCreate() override;
  bool OnDestroy() override;
  void OnTimer(u16 id) override;
  bool OnInitDialog() override;
  bool OnCloseDialog(int) override { return true; }
  const tagPAGECTRL* ptUsedControls(int* count) const override;

  // After "Edit Groups": the main window shows the group assignment
  // (layout 66); it installs this hook. The hand-over word holds the method.
  static void (*s_pfnEditGroups)();

  MDeviceSearch& tSearch() { return m_tSearch; }
  SearchProgress m_tProgress;
  // The pause after each found-devices text (platform loop passes).
  static u32 s_u32PumpPasses;

 protected:
  i64 i64OnPageNotify(u16 code, i64 lParam) override;

 private:
  // The search's texts go to the progress dialog while it is open.
  class View : public MDeviceSearchAppHost {
   public:
    View(DevSearchDlg* page, MdimoraAppData* data) : MDeviceSearchAppHost(data), m_pPage(page) {}
    void vSetText(u16 id, const char* text, int font) override;
    void vRunEnded() override;
    bool bCancelRequested() override;

   private:
    DevSearchDlg* m_pPage;
    u32 m_u32LastLook = 0;
  };
  void vRun();
  void vOnCheck(u16 id);

  View m_tView;
  MDeviceSearch m_tSearch;
};

// The sheet of layout 76: the one page, no card row, no footer buttons of
// its own.
class DevSearchWnd : public MOnePageSheet {
 public:
  DevSearchWnd();
  bool OnCreate() override;
  i64 OnNotify(u16 code, i64 lParam) override;
  DevSearchDlg* ptPage() { return m_pPage; }

 protected:
  MWnd* ptCreatePage(const MRect& rect) override;

 private:
  DevSearchDlg* m_pPage = nullptr;
};
