// The address selector of the group and zone pages: a tile that shows one
// device of either bus with its address and type, stepped through all
// devices of both buses with two arrow buttons and dragged with the pen onto
// a list, which adds the device to that list's group. The device shown is
// made recognisable on site: it is driven to maximum level and the one shown
// before back down. A page holds one selector, hands it its pen messages and
// asks it for the row texts of its group lists.
#pragma once
#include "DeviceSet.h"
#include "MDC.h"
#include "MdimoraAppData.h"

class MDialogTmplWnd;
struct tagMLISTCELL;

// Fills text with the page's type text of the device; false (text empty)
// when the type has none.
typedef bool (*DEVTYPETEXT)(const DALIBallast* device, char* text, int size);

enum {
  SELECTOR_PLACEHOLDER = 1096,  // the hidden button whose place the tile takes
  SELECTOR_PREV = 1145,
  SELECTOR_NEXT = 1146,
  SELECTOR_BITMAP = 252,
  SELECTOR_BACKGROUND = 146,
  SELECTOR_TEXT_COLOUR = 255,
  SELECTOR_ADDRESS_FONT = 12,
  SELECTOR_TYPE_FONT = 7,
  SELECTOR_WALK = 10,  // the second cursor slot (2), wrapping (8)
  SELECTOR_ANY_TYPE = 256,
  ROW_ADDRESS_STRING = 5237,  // "Address %s"
};

// How a list row shows the type text after the address.
enum tagROWSTYLE {
  ROW_COLON,        // "Address A1: LED"
  ROW_PARENTHESES,  // "Address A1  (LED)"
};

class DeviceSelector {
 public:
  // typeText: the page's type table. groupPage: the group pages fill the
  // tile with the page colour first and their drag image sits one pixel lower.
  DeviceSelector(DEVTYPETEXT typeText, bool groupPage);
  virtual ~DeviceSelector() = default;

  // Takes the tile's place from the page's placeholder button, which is hidden.
  void vAttach(MDialogTmplWnd* page);

  // ---- the walk over the control gear of both buses (bus A, then bus B) ----
  DALIBallast* ptFirst();
  DALIBallast* ptNext();
  DALIBallast* ptPrevious();

  // Shows the first device of both buses with RECALL MAX LEVEL; false (none
  // shown) when there is no device.
  bool bShowFirst();
  // The arrows: the next or previous device (wrapping), identified; false and
  // nothing changed when there is no device.
  bool bStep(bool next);
  // A list row: device number n becomes the shown device, identified, and the
  // cursor moves to it; false when n is no installed device.
  bool bShowDevice(int n);
  // The cursor and the bus back on the device shown (after a walk over the
  // device tables).
  void vRestore();

  bool bValid() const { return m_bSelValid != 0; }
  // The shown device's number (0-127), -1 when none is shown.
  int i32ShownNumber() const;
  // The device at the cursor (the one a drop adds), its number or -1.
  virtual int i32CursorNumber();
  // The control gear shown (null when none, or when the selector walks
  // another kind of device).
  DALIBallast* ptShown() const;

  // ---- drawing ----
  const MRect& rcTile() const { return m_tSelectorRect; }
  // Draws the tile with dc (the page's drawing context).
  void DrawAddrSelector(MDC* dc, bool redraw);
  // Draws the tile on the page at once (outside the page's own drawing).
  void vRedrawTile();
  // Draws the tile's address onto the drag surface.
  void DrawDraggedAddr(MDC* dc, int width, int height);
  // The row text of device n: "Address A1" with the type text in the style.
  void vRowText(int n, tagROWSTYLE style, char* text, int size) const;
  // Draws the row of a group list for device n (n < 0 draws nothing), in
  // font (-1: the list's own).
  void vDrawRow(tagMLISTCELL& cell, int n, tagROWSTYLE style, int font = -1) const;

  // ---- the drag ----
  // Pen down: inside the tile (bounds included) a drag starts (true).
  bool bPenDown(int x, int y);
  void vPenMove(int x, int y);
  // Pen up: the drag image goes; true when a drag of this page ended here.
  bool bPenUp(int x, int y);
  bool bDragging() const { return m_bDragging != 0; }

  // The type text of a record as the tile shows it ("DT8-Mult" for a DT8
  // text longer than 7 characters).
  bool bTileTypeText(const DALIBallast* d, char* text, int size) const;

  // The selector's walk and records: the control gear of both buses here,
  // other kinds of device in a derived selector.
 protected:
  // Moves the cursor to the first (step 0), next (1) or previous (-1)
  // device; its bus, or null when there is none (*address then untouched).
  virtual MDALIBusEx* ptWalk(int step, int* address);
  // Moves the cursor onto device number n (0-127); its bus, or null (cursor
  // untouched) when there is no such device.
  virtual MDALIBusEx* ptCursorTo(int n, int* address);
  virtual bool bHasDevice(const MDALIBusEx* bus, int address) const;
  // The page's type text of the device (false, text empty: none).
  virtual bool bTypeTextAt(const MDALIBusEx* bus, int address, char* text, int size) const;
  // The device at address on bus becomes the shown one. touched: chosen on
  // a list row, not by the arrows or on opening.
  virtual void vIdentify(MDALIBusEx* bus, int address, MDALIBusEx* oldBus, bool touched);
  void vTakeShown(MDALIBusEx* bus, int address);
  u8 u8BusOf(const MDALIBusEx* bus) const;

 public:
  // Members as the pages name them.
  i32 m_i32SelAddr = 0;
  u8 m_bSelValid = 0;
  MDALIBusEx* m_pBus = nullptr;
  MRect m_tSelectorRect = {0, 0, 0, 0};
  i32 m_tDrag[4] = {0, 0, 0, 0};
  u8 m_bDragging = 0;
  DALIDEVPOS m_tCursor;

 private:
  // The gear walk's first (step 0), next (1) or previous (-1) record; the
  // selector's bus follows the cursor.
  DALIBallast* ptGearWalk(int step);
  bool bShownValid() const;
  bool bTileText(const MDALIBusEx* bus, int address, char* text, int size) const;
  // The tile in tile: the selector's image centred and the shown device's
  // address over it, and its type text when typeText.
  void vDrawTile(MDC* dc, MRect tile, bool typeText) const;

  DEVTYPETEXT m_pfnTypeText;
  bool m_bGroupPage;
  MDialogTmplWnd* m_pPage = nullptr;
};

// The Ostra type text of a record's type byte; false (text empty) for a type
// without one.
typedef bool (*OSTRATYPETEXT)(u8 type, char* text, int size);

// The selector over the Ostra devices of one class on both buses. Stepping
// and opening send nothing; only a device chosen on a list row is driven to
// maximum level (a standard frame at its address), the one shown before is
// left as it is.
class OstraSelector : public DeviceSelector {
 public:
  OstraSelector(OSTRATYPETEXT typeText, u8 cls)
      : DeviceSelector(nullptr, true), m_pfnOstraText(typeText), m_u8Class(cls) {}
  void vSetClass(u8 cls) { m_u8Class = cls; }
  u8 u8Class() const { return m_u8Class; }
  int i32CursorNumber() override;

  OSTRADEVPOS m_tOstraCursor;

 protected:
  MDALIBusEx* ptWalk(int step, int* address) override;
  MDALIBusEx* ptCursorTo(int n, int* address) override;
  bool bHasDevice(const MDALIBusEx* bus, int address) const override;
  bool bTypeTextAt(const MDALIBusEx* bus, int address, char* text, int size) const override;
  void vIdentify(MDALIBusEx* bus, int address, MDALIBusEx* oldBus, bool touched) override;

 private:
  OSTRATYPETEXT m_pfnOstraText;
  u8 m_u8Class;
};
