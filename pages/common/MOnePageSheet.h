// The sheet of the one-card sheets: one page under one card with its text,
// closing allowed, one help page. A derived sheet says only which page
// window it shows (ptCreatePage) and, with its footer table, which footer
// buttons the main window adds for it.
#pragma once
#include "MPropSheet.h"
#include "PageFooter.h"

class MOnePageSheet : public MPropSheet {
 public:
  // cardText: the card's text (kept, not copied); helpId: the help page;
  // footer: the sheet's footer slots (copied).
  MOnePageSheet(const u8* cardText, int helpId, const tagSHEETFOOTER& footer = g_tFooterNone);
  ~MOnePageSheet() override;

  MWnd* OnCreatePropPage(int page, int sub) override;
  bool OnDestroyPropPage(MWnd* page) override;
  int GetHelpPageID(int page, int sub) override;
  bool OnClosePropSheet() override { return true; }
  bool ValidatePageIndex(int page, int sub) override { return page == 0 && sub == 0; }
  int GetNumberOfPages() override { return 1; }
  int GetNumberOfSubPages(int) override { return 0; }
  const u8* GetCardText(int page, int sub, int* extra) override;

  // The main window's footer slots for this sheet (its ExtButtons).
  bool ExtButtons(int slot, u32* id, u32* style, const u8** text, u32* image, u32* pressedImage,
                  i32* x) const {
    return bFooterSlot(m_tFooter, slot, id, style, text, image, pressedImage, x);
  }

 protected:
  // The one page: a window created as a child of the sheet in rect (the
  // sheet's page area); the sheet destroys it. Null shows an empty card.
  virtual MWnd* ptCreatePage(const MRect& rect) = 0;

 private:
  const u8* m_pu8CardText;
  int m_i32HelpId;
  tagSHEETFOOTER m_tFooter;
};
