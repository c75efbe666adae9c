// The property sheet: pages shown one at a time under a band of cards (an
// optional second row for the sub-pages of the current page), with a button
// column at the right edge (sub-page toggle, a scroll bar for the page, help
// and close). The sheet knows no pages itself: a derived class supplies their
// number, card texts or images, help ids and page windows, and the sheet
// creates and destroys the page windows as the current page changes.
#pragma once
#include "MBitmap.h"
#include "MButton.h"
#include "MScrollbar.h"
#include "MWnd.h"

enum {
  // Card style bits.
  MPSCS_TEXT = 0x01,
  MPSCS_IMAGE = 0x02,
  MPSCS_ROLLING = 0x04,
  MPSCS_CARDBUTTONS = 0x08,
  // Control ids of the sheet's own windows.
  MPS_ID_NEXT = 123,
  MPS_ID_PREV = 124,
  MPS_ID_HELP = 115,
  MPS_ID_SUBPAGE = 234,
  MPS_ID_CLOSE = 114,
  MPS_ID_SCROLLBAR = 345,
  NN_SHEETCLOSE = 261,
  MPS_USERMSG_PAGE = 200,  // posted on to the page window
  MPS_CARD_PIECE = 22,
  MPS_FIRST_CARD_BMP = 133,
  MPS_CARD_BMPS = 27,  // 133..159: the main row's and the sub-row's pieces
};

class MPropSheet : public MWnd {
 public:
  MPropSheet();
  ~MPropSheet() override;

  i64 i64OnMessage(u16 msg, u16 wParam, i64 lParam) override;
  bool OnDraw(MDC* dc) override;
  bool OnEraseBkGnd(MDC* dc) override;
  bool OnCreate() override;
  bool OnDestroy() override;
  i64 OnNotify(u16 code, i64 lParam) override;
  bool OnPenDown(int x, int y) override;
  void OnPenMove(int x, int y) override;
  void OnDrawCaption(MDC* dc, MRect* rect) override;
  void OnDrawWindowBorder(MDC* dc, MRect* rect) override;
  i64 OnUserMessage(u16 msg, u16 wParam, i64 lParam) override;

  // What a derived sheet supplies.
  virtual bool OnCallHelp(int page, int sub);
  virtual MWnd* OnCreatePropPage(int page, int sub);
  virtual bool OnDestroyPropPage(MWnd* page);
  virtual int GetHelpPageID(int page, int sub);
  virtual bool OnClosePropSheet();
  virtual bool ValidatePageIndex(int page, int sub);
  virtual int GetNumberOfPages();
  virtual int GetNumberOfSubPages(int page);
  virtual bool GetCardBitmap(int page, int sub, MBitmap* bmp);
  virtual const u8* GetCardText(int page, int sub, int* extra);

  int SetActivePage(int page, int sub, bool redraw);
  int ChangePage(bool forward);
  int ReCreatePage();
  void CalculatePropPageRect();
  void ResizeButtons();
  int GetCardTextLen(int page, int sub);
  void DrawCard(MDC* dc);
  int DrawCaptionIfSubItemsActive(MDC* dc);
  int GetActivePage() const { return m_i32Page; }
  int GetActiveSubPage() const { return m_i32SubPage; }
  MWnd* GetPageWnd() const { return m_pPageWnd; }

  MButton m_btnNext;
  MButton m_btnPrev;
  MButton m_btnHelp;
  MButton m_btnSubPage;
  MButton m_btnClose;
  MScrollbar m_ScrollBar;
  i32 m_i32Page;
  i32 m_i32SubPage;
  i32 m_i32SubRowTop;
  MWnd* m_pPageWnd;
  MRect m_rcPage;
  u32 m_u32CardStyle;
  u8 m_bButtonColumn;
  u8 m_bCardsShown;
  u8 m_bNextVisible;
  u8 m_bCardsScrolled;
  i32 m_i32FirstCard;

 private:
  // The page requests of notifications 260, 262, 290 and 291 run from the
  // queue: a page that sends one from its own handler is not destroyed under
  // its own stack frame.
  void vRunPageRequest(u16 code, i64 lParam);
  void vCreateButton(MButton& b, u16 id, int x, int y, int h, int image, bool visible);
  void vPutCardPiece(MDC* dc, int id, int x, int y);
  bool bCardActive(int index, bool first, bool subRow);

  MBitmap m_aCardBmp[MPS_CARD_BMPS];
  bool m_abCardLoaded[MPS_CARD_BMPS];
};
