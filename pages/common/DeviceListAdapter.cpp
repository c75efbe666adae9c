/*
 * Takes a snapshot of device numbers from the data model and serves a list control from it.
 * i32Fill must run first and again whenever the devices change; it also keeps the page and data
 * pointers, which are not owned and have to stay valid while rows are drawn. A draw request goes
 * from bOnNotify through i32DeviceAt and ptDeviceAt to vDrawCell, so the numbers are as old as the
 * last fill but the record is looked up anew for each cell.
 */
#include "DeviceListAdapter.h"

#include <algorithm>
#include <cstdio>

#include "MDC.h"
#include "MDialogTmplWnd.h"
#include "MListCtrl.h"
#include "MTextLayout.h"
#include "MdimoraAppData.h"

namespace {
// Plain walk (no wrap-around) over short addresses 0-63 of both buses.
const int kWalkFlags = 2;
}  // namespace

DeviceListAdapter::DeviceListAdapter(int listId, int type) : m_i32ListId(listId), m_i32Type(type) {}
DeviceListAdapter::~DeviceListAdapter() = default;

int DeviceListAdapter::i32Fill(MDialogTmplWnd* page, MdimoraAppData* data) {
  m_pPage = page;
  m_pData = data;
  // Cleared before the data check, so a fill without a data model leaves an empty list instead of
  // old rows.
  m_ai32Devices.clear();
  if (data) {
    DALIDEVPOS pos;
    // At most every short address of both buses, whatever the cursor does.
    for (DALIBallast* d = data->ptGetFirstDevice(&pos, kWalkFlags, m_i32Type);
         d && m_ai32Devices.size() < 128; d = data->ptGetNextDevice(&pos, kWalkFlags, m_i32Type)) {
      const i32 n = data->i32GetCurrentDeviceAddress(&pos);
      // Numbers outside 0 to 127 and repeated ones are dropped, so each device has one row and
      // i32RowOf has one answer.
      if (n >= 0 && n < 128 &&
          std::find(m_ai32Devices.begin(), m_ai32Devices.end(), n) == m_ai32Devices.end())
        m_ai32Devices.push_back(n);
    }
  }
  // Set once the numbers are complete, because the list may ask for any row within this count.
  if (page) page->SetDlgItemNumberOfItems(m_i32ListId, i32Count());
  return i32Count();
}

i32 DeviceListAdapter::i32DeviceAt(int row) const {
  return row >= 0 && row < i32Count() ? m_ai32Devices[static_cast<size_t>(row)] : -1;
}

int DeviceListAdapter::i32RowOf(i32 device) const {
  auto it = std::find(m_ai32Devices.begin(), m_ai32Devices.end(), device);
  return it == m_ai32Devices.end() ? -1 : static_cast<int>(it - m_ai32Devices.begin());
}

DALIBallast* DeviceListAdapter::ptDeviceAt(int row) const {
  const i32 n = i32DeviceAt(row);
  if (n < 0 || !m_pData) return nullptr;
  DALIDEVPOS pos;
  return m_pData->ptGetDeviceAt(&pos, n, m_i32Type);
}

bool DeviceListAdapter::bOnNotify(u16 code, i64 lParam) {
  if (code != NN_DRAWITEM || !lParam) return false;
  tagMLISTCELL* cell = reinterpret_cast<tagMLISTCELL*>(lParam);
  if (static_cast<int>(cell->u32Id) != m_i32ListId) return false;
  // The request belongs to this list, so it is answered true even when there is nothing to draw.
  if (cell->i32Row < 0 || !cell->pDC) return true;
  const i32 n = i32DeviceAt(cell->i32Row);
  if (n >= 0) vDrawCell(*cell, n, ptDeviceAt(cell->i32Row));
  return true;
}

void DeviceListAdapter::vDrawCell(tagMLISTCELL& cell, i32 device, DALIBallast* d) {
  if (!m_pData) return;
  char text[300];
  const char* address =
      reinterpret_cast<const char*>(m_pData->pu8GetDeviceAddressString(static_cast<u32>(device)));
  const char* name = d ? d->m_szText1 : "";
  // Without a page one column is assumed, and address and name share the cell. With more than two
  // columns, those after the second stay blank.
  const int columns = m_pPage ? m_pPage->GetDlgItemNumberOfColumns(m_i32ListId) : 1;
  if (columns >= 2 && cell.i32Column == 0)
    std::snprintf(text, sizeof text, "%s", address);
  else if (columns >= 2)
    std::snprintf(text, sizeof text, "%s", cell.i32Column == 1 ? name : "");
  else
    std::snprintf(text, sizeof text, "%s %s", address, name);
  const u8 colour = cell.bSelected ? DEVLIST_SELECTED_TEXT_COLOUR : DEVLIST_TEXT_COLOUR;
  MRect rc = cell.rect;
  rc.left += 4;
  cell.pDC->TextOut(&rc, reinterpret_cast<u8*>(text), MFW_TA_LEFT | MFW_TA_VCENTER | MFW_TF_TRANSPARENT,
                    colour);
}
