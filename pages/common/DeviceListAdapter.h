// The device lists of the pages: an owner-drawn list control over the data
// model's device cursor. The adapter walks the installed devices of one type
// (bus A first, then bus B), gives the list one row per device and draws a
// row as the device's address ("A1", in the panel's numbering) and name. A
// page hands its notifications to bOnNotify and reads the device of a row.
#pragma once
#include <vector>

#include "LTypes.h"

class MDialogTmplWnd;
class MdimoraAppData;
struct DALIBallast;
struct tagMLISTCELL;

enum {
  DEVLIST_ANY_TYPE = 255,
  DEVLIST_TEXT_COLOUR = 0,
  DEVLIST_SELECTED_TEXT_COLOUR = 255,
};

class DeviceListAdapter {
 public:
  // listId: the list control of the page; type: the device type shown
  // (255 any, 1 the emergency units).
  explicit DeviceListAdapter(int listId, int type = DEVLIST_ANY_TYPE);
  virtual ~DeviceListAdapter();

  // Reads the devices from the data model and sets the list's row count;
  // returns the number of rows (0 without a data model or list).
  int i32Fill(MDialogTmplWnd* page, MdimoraAppData* data);
  int i32Count() const { return static_cast<int>(m_ai32Devices.size()); }
  // The device number (0-127, bus B + 64) of a row, -1 outside the rows.
  i32 i32DeviceAt(int row) const;
  // The row of a device number, -1 when it is not listed.
  int i32RowOf(i32 device) const;
  // The device record of a row as the data model holds it now, or null.
  DALIBallast* ptDeviceAt(int row) const;

  // A notification of the page: draws the cell when it is this list's draw
  // request (245) and answers true; false for everything else.
  bool bOnNotify(u16 code, i64 lParam);

  int i32ListId() const { return m_i32ListId; }

 protected:
  // Draws one cell: with one column the address and the name ("A1 Hall"),
  // with two the address in column 0 and the name in column 1.
  virtual void vDrawCell(tagMLISTCELL& cell, i32 device, DALIBallast* d);

  MdimoraAppData* m_pData = nullptr;
  MDialogTmplWnd* m_pPage = nullptr;

 private:
  int m_i32ListId;
  int m_i32Type;
  std::vector<i32> m_ai32Devices;
};
