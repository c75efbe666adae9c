// The configuration sheet of the main window (layout 70, and the emergency
// edition's page 3): the display, system, names, TCP/IP, layout (or, on an
// emergency panel, emergency), user page and e-mail pages under cards. The
// user page card is offered only while user pages exist, the e-mail card
// only on an emergency panel. The main window's footer steps the cards;
// leaving the sheet renumbers the home page cycle from the page mask and
// stores the configuration.
#pragma once
#include "EMFeaturesPage.h"
#include "EthernetDlg.h"
#include "LayoutPage.h"
#include "MDisplaySettingsWnd.h"
#include "MPropSheet.h"
#include "NamePage.h"
#include "NamePageEm.h"
#include "PageFooter.h"
#include "SystemPage.h"
#include "UserPagesOnOff.h"
#include "eMailDlg.h"

class MdimoraAppData;
class MdimoraWnd;

// The number of cards before the application type's own (5, or 6 with user
// pages), counted each time the sheet is created.
extern u8 numpages;

class SystemWnd : public MPropSheet {
 public:
  enum {
    IDD = 10170,
    BACKGROUND_COLOUR = 146,
    CARD_STYLE = 2,
    PAGE_STYLE = 11,
    MSG_SHEET_CLOSED = 1005,
    CARD_DISPLAY = 0,
    CARD_SYSTEM,
    CARD_NAMES,
    CARD_TCPIP,
    CARD_LAYOUT,
    CARD_USER_PAGES,
    CARD_EMAIL,
  };

  SystemWnd();
  ~SystemWnd() override;

  bool OnCreate() override;
  bool OnDestroy() override;
  i64 OnNotify(u16 code, i64 lParam) override;
  MWnd* OnCreatePropPage(int page, int sub) override;
  int GetHelpPageID(int, int) override { return 0; }
  bool OnClosePropSheet() override { return true; }
  bool ValidatePageIndex(int page, int sub) override;
  int GetNumberOfPages() override;
  int GetNumberOfSubPages(int) override { return 0; }
  const u8* GetCardText(int page, int sub, int* extra) override;

  // Renumbers the home page cycle from the page mask: a layout whose bit is
  // clear leaves the cycle (255), the others keep consecutive positions in
  // their old order, and layouts newly added follow by their numbers.
  static void ReorderLayouts(MdimoraAppData& data);
  // The main window's footer slots for this sheet: previous and next card.
  bool ExtButtons(int slot, u32* id, u32* style, const u8** text, u32* image, u32* pressedImage,
                  i32* x) const;

  // The page kind (CARD_...) shown on a card of the current sheet, -1 outside.
  int i32CardKind(int card) const;

  // The sheet as a main window's page: a child of parent at 0, 0, 800 x
  // height showing its first card; the sheet lives as long as the program.
  static MWnd* ptCreate(MWnd* parent, int height = PAGE_EMBEDDED_HEIGHT);

  // The cards' pages, created as windows when their card is shown and only
  // destroyed when it goes.
  MDisplaySettingsWnd m_tDisplaySettingsWnd;
  NamePage m_tNamePage;
  NamePageEm m_tNamePageEm;
  SystemPage m_tSystemPage;
  EMFeaturesPage m_tFeaturesPage;
  LayoutPage m_tLayoutPage;
  UserPagesOnOff m_tUserPagesOnOff;
  EthernetDlg m_tEthernetDlg;
  eMailDlg m_tMailDlg;

 private:
  // Fills the user page card's site table from pages.xml or, when it names
  // no site 1-16, from page1.xml to page16.xml: whether any site was found.
  bool bReadUserSites();
  // Where the card row ends after card last when it starts with card first,
  // laid as the sheet lays it (with the card buttons or without them).
  int i32RowEnd(int first, int last, bool buttons);
  int m_iCardPage = -1;  // the page whose card the row was last kept whole for

  bool m_bEmergency;
};

// The main window's page of layout 70: the configuration sheet.
MWnd* ptSystemWnd(MdimoraWnd& wnd, u32 layout);
