// The sheet of the group assignment on the main window (layout 66 in
// application type 0): one page without cards or a button column, the DALI
// group page, or the Ostra group page after a physical selection. Leaving it through home or settings asks
// the page it shows about unsaved edits; the configuration is then saved.
#pragma once
#include "AddressPage.h"
#include "MOnePageSheet.h"

enum { ADDRESSWND_ID = 10122 };

class AddressWnd : public MOnePageSheet {
 public:
  AddressWnd();
  ~AddressWnd() override;

  bool OnCreate() override;
  i64 OnNotify(u16 code, i64 lParam) override;

  // The sheet as the main window's page: a child of parent at 0, 0, 800 x
  // 405 (window style 11) showing its page.
  bool bCreateEmbedded(MWnd* parent);
  // A new sheet created so; the caller destroys and deletes it. Null when it
  // could not be created.
  static MWnd* ptCreate(MWnd* parent);

  // The page shown, null before the sheet shows one.
  AddressPage* ptPage() const;

 protected:
  MWnd* ptCreatePage(const MRect& rect) override;
};

// The main window's page of layout 66: the zone page in the colour
// application types (1 and 2), the group assignment sheet otherwise.
MWnd* ptCreateAssignmentPage(MWnd* parent);
