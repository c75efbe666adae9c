// The scene editor sheet (layout 67 of the main window): four cards of four
// groups each, one group scene editor page on the active card. The page's
// load and save buttons and the main window's footer keys come here: load
// and save run the scene chooser, the card arrows step the cards, and home
// or settings ask to save unsaved changes before the main window leaves.
#pragma once
#include "GroupPage.h"
#include "MPropSheet.h"
#include "PageFooter.h"

class MdimoraWnd;

class GroupWnd : public MPropSheet {
 public:
  enum { SHEET_ID = 10117, CARDS = 4, STR_CARD = 601 };

  GroupWnd();
  ~GroupWnd() override;

  bool OnCreate() override;
  i64 OnNotify(u16 code, i64 lParam) override;
  MWnd* OnCreatePropPage(int page, int sub) override;
  int GetHelpPageID(int, int) override { return 0; }
  // The close key leaves the sheet as the settings key does: the main window
  // asks the page first (save, discard or stay) and then shows the settings
  // menu, so the key never leaves an empty page. The sheet itself stays
  // until the main window takes it away.
  bool OnClosePropSheet() override;
  bool ValidatePageIndex(int page, int sub) override { return page >= 0 && page < CARDS && sub == 0; }
  int GetNumberOfPages() override { return CARDS; }
  int GetNumberOfSubPages(int) override { return 0; }
  const u8* GetCardText(int page, int sub, int* extra) override;

  // Runs the scene chooser in save mode; true when the scene was stored.
  bool SaveSceneDialog();
  // The main window's footer slots: none of the sheet's own.
  bool ExtButtons(int slot, u32* id, u32* style, const u8** text, u32* image, u32* pressedImage,
                  i32* x) const {
    return bFooterSlot(g_tFooterNone, slot, id, style, text, image, pressedImage, x);
  }

  // The sheet as the main window's page at 0, 0, 800 x 405, on the card of
  // the preselected group (the first card without one).
  bool bCreateEmbedded(MWnd* parent);

  GroupPage m_tPage;
  u8 m_u8Scene = 0;
  i8 m_i8PreselectedGroup = -1;

 private:
  void vLoadSceneDialog();
  char m_szCardText[24] = {};
};

// The main window's pages of layouts 67 (this sheet) and 73 (the colour
// scene page), with the ways between the two installed.
MWnd* ptCreateGroupWndPage(MdimoraWnd& wnd, u32 layout);
MWnd* ptCreateColorScenePage(MdimoraWnd& wnd, u32 layout);
