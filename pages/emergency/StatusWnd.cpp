#include "StatusWnd.h"

#include <cstdio>
#include <cstring>

#include "MAppText.h"
#include "MApplication.h"
#include "MDC.h"
#include "MListCtrl.h"
#include "MSystemMgr.h"
#include "MTextLayout.h"
#include "MdimoraAppData.h"
#include "SaveTestResultDlg.h"
#include "StartTestDlg.h"

namespace {
const tagPAGECTRL kUsed[] = {
    {STATUSWND_ID_TITLE, MFW_CLASS_STATICTEXT},
    {STATUSWND_ID_LIST, MFW_CLASS_LIST},
    {STATUSWND_ID_SEND, MFW_CLASS_BUTTON},
    {STATUSWND_ID_ERROR, MFW_CLASS_BUTTON},
};
// The columns' widths: the label with its test group, the name, the test
// and its date; the status takes the rest, room for a failure's words.
const int kColumnWidth[3] = {120, 180, 170};
const int kHeaderString[4] = {229, 232, 233, 236};  // "Addr", "Name", "Test", "Status"
const u8 kGridColour = 0xFF;
// Ink on the green and red rows, white on the selected one.
const u8 kTextColour = 0;
// Black on the lavender heading row: white there stood out at only 3:1.
const u8 kHeaderColour = 0;
const u8 kSelectedTextColour = 0xFF;
const int kCellFont = 7;
// The headings in the cells' font: no smaller than the rows they head.
const int kHeaderFont = kCellFont;
// The status cell's words, in the row's size and a row clear of each grid
// line: the font's cell is 16 rows high and its capitals start at the top.
const int kResultFont = 7;
const int kResultInset = 2;
const int kCellInset = 5;
// The test book holds at most this many entries (640 KiB of 44-byte records).
const int kMaxRows = static_cast<int>(MTestBook::kImageSize / sizeof(TestEntry));

TestEntry tEntryAt(const u8* p) {
  TestEntry e;
  std::memcpy(static_cast<void*>(&e), p, sizeof e);
  return e;
}
}  // namespace

StatusWnd::StatusWnd() : m_i32Rows(0), m_pu8DrawEntry(nullptr) {}
StatusWnd::~StatusWnd() = default;

const tagPAGECTRL* StatusWnd::ptUsedControls(int* count) const {
  if (count) *count = static_cast<int>(sizeof kUsed / sizeof kUsed[0]);
  return kUsed;
}

MTestBook_Varnix* StatusWnd::ptBook() {
  MdimoraAppData* d = ptGetAppData();
  return d ? &d->m_tTestBook : nullptr;
}

// The rows are counted the way they are read, backwards from the newest
// entry: a count taken forwards over the whole image could hold entries no
// backward walk reaches, and those rows would repeat the oldest one.
int StatusWnd::i32RowCount() {
  MTestBook_Varnix* book = ptBook();
  if (!book) return 0;
  u8* keep = book->m_pu8Cursor;
  int n = 0;
  u8* p = book->tGotoLastEntry(nullptr, TESTBOOK_TESTENTRY);
  if (p && book->bIsValidEntry(p, TESTBOOK_TESTENTRY)) {
    n = 1;
    while (n < kMaxRows) {
      u8* q = book->tGotoPrevEntry(TESTBOOK_TESTENTRY);
      if (!q || q == p) break;
      p = q;
      ++n;
    }
  }
  book->m_pu8Cursor = keep;
  return n;
}

u8* StatusWnd::ptRowEntry(int row) {
  MTestBook_Varnix* book = ptBook();
  if (!book || row < 0) return nullptr;
  u8* p = book->tGotoLastEntry(nullptr, TESTBOOK_TESTENTRY);
  if (!p || !book->bIsValidEntry(p, TESTBOOK_TESTENTRY)) return nullptr;
  for (int i = 0; i < row; ++i) {
    u8* q = book->tGotoPrevEntry(TESTBOOK_TESTENTRY);
    if (!q || q == p) return nullptr;
    p = q;
  }
  return p;
}

bool StatusWnd::OnInitDialog() {
  const bool ok = MPageDlg::OnInitDialog();
  SetDlgItemFont(STATUSWND_ID_TITLE, 10, false);
  m_i32Rows = i32RowCount();
  SetDlgItemNumberOfColumns(STATUSWND_ID_LIST, 4);
  for (int c = 0; c < 3; ++c) SetDlgItemColumnWidth(STATUSWND_ID_LIST, c, kColumnWidth[c]);
  SetDlgItemColumnWidth(STATUSWND_ID_LIST, 3, MLIST_AUTO_WIDTH);
  SetDlgItemNumberOfItems(STATUSWND_ID_LIST, m_i32Rows);
  DlgItemSetRowHeight(STATUSWND_ID_LIST, STATUSWND_ROW_HEIGHT);
  SetDlgItemGridLines(STATUSWND_ID_LIST, true, true);
  SetDlgItemGridColor(STATUSWND_ID_LIST, kGridColour);
  SetDlgItemOwnerInvert(STATUSWND_ID_LIST, true);
  SetDlgItemClearCellBkgnd(STATUSWND_ID_LIST, false);
  SetDlgItemStyle(STATUSWND_ID_LIST, GetDlgItemStyle(STATUSWND_ID_LIST) | 0x18);
  // The heading row as tall as its font needs for an accented capital and a
  // descender ("Állapot"), the rows below it as they were.
  if (MListCtrl* list = ptCtrl<MListCtrl>(STATUSWND_ID_LIST)) {
    list->m_i32HeaderHeight = STATUSWND_HEADER_HEIGHT;
    list->RecalculateScrollBar();
  }
  DlgItemScrollToListItem(STATUSWND_ID_LIST, 0, false, false);
  for (int id : {STATUSWND_ID_SEND, STATUSWND_ID_ERROR}) {
    if (MButton* b = ptCtrl<MButton>(id)) {
      b->SetBitmaps_passive_pressed(id == STATUSWND_ID_SEND ? STATUSWND_IMAGE_SEND : STATUSWND_IMAGE_ERROR,
                                    STATUSWND_IMAGE_PRESSED, 5, false);
      b->SetMButtonBackgroundColor(STATUSWND_BUTTON_COLOUR, false);
      // The image at the top, the caption under it.
      b->m_u32TextAlign = MFW_TA_CENTER | MFW_TA_BOTTOM;
    }
  }
  return ok;
}

void StatusWnd::UpdateList(bool redraw) {
  const int n = i32RowCount();
  const int d = n - m_i32Rows;
  m_i32Rows = n;
  MListCtrl* list = ptCtrl<MListCtrl>(STATUSWND_ID_LIST);
  if (!list) return;
  const int top = list->m_i32TopIndex;
  const int selected = list->GetSelectedItem();
  list->m_i32Items = n;
  list->RecalculateScrollBar();
  if (d > 0 && selected >= 0) {
    // The rows are newest first: the selected entry moved down by d rows.
    list->SelectItem(selected + d);
    list->ScrollToListItem(top == 0 ? 0 : top + d, false, false);
  }
  if (redraw) list->RedrawWindow();
}

void StatusWnd::vDrawCell(tagMLISTCELL* cell) {
  MdimoraAppData* data = ptGetAppData();
  if (!data || !cell->pDC || !m_pu8DrawEntry) return;
  const TestEntry e = tEntryAt(m_pu8DrawEntry);
  MDC* dc = cell->pDC;
  u8 bg = MdimoraAppData::tGetColor(e.u32Result == 0 ? 1 : 2);
  u8 fg = kTextColour;
  if (cell->bSelected) {
    bg = MdimoraAppData::tGetColor(3);
    fg = kSelectedTextColour;
  }
  MRect r = cell->rect;
  dc->FillSolidRect(&r, bg, 0);
  MRect text = r;
  text.left += kCellInset;
  char buf[320] = {0};
  switch (cell->i32Column) {
    case 0: {
      int group = 0;
      for (int g = 10; g <= 15 && !group; ++g)
        if (e.u16GroupMask & (1u << g)) group = g - 9;
      const char* label = reinterpret_cast<const char*>(data->pu8GetDeviceAddressString(e.u8Device));
      if (group)
        std::snprintf(buf, sizeof buf, "%s (G%d)", label, group);
      else
        std::snprintf(buf, sizeof buf, "%s (G?)", label);
      break;
    }
    case 1: {
      DALIDEVPOS pos;
      DALIBallast* dev = data->ptGetDeviceAt(&pos, e.u8Device, 1);
      std::snprintf(buf, sizeof buf, "%.*s", static_cast<int>(sizeof dev->m_szText1),
                    dev && dev->m_szText1[0] ? dev->m_szText1 : "-");
      break;
    }
    case 2: {
      const int kind = e.u8Kind == 1 ? 5276 : e.u8Kind == 3 ? 5284 : 5275;
      const u8* k = theSystem.GetApp() ? theSystem.GetApp()->LoadStringResource(kind) : nullptr;
      u8 date[40] = {0};
      MTime(e.tTestStart).u32GetDateString(date, 104, sizeof date);
      std::snprintf(buf, sizeof buf, "%s, %s", k ? reinterpret_cast<const char*>(k) : "",
                    reinterpret_cast<const char*>(date));
      break;
    }
    default:
      dc->SetFont(kResultFont);
      r.top += kResultInset;
      r.bottom -= kResultInset - 1;
      text.top = r.top;
      text.bottom = r.bottom;
      if (e.u32Result == 0) {
        dc->TextOut(&r, reinterpret_cast<u8*>(const_cast<char*>("OK")),
                    MFW_TA_CENTER | MFW_TA_VCENTER | MFW_TF_TRANSPARENT, fg);
        return;
      }
      {
        // What failed in words, readable from a step away, and right of them
        // one image per cause from the right edge leftwards; where the words
        // and the images do not both fit, the words alone.
        int causes = 0;
        for (int bit = 0; bit < 5; ++bit) causes += (e.u32Result >> bit) & 1;
        const int images = causes * STATUSWND_ICON_STEP;
        vFailureText(dc, e.u32Result, text.right - text.left - images - kCellInset, buf, sizeof buf);
        const bool withImages = dc->GetTextLength(reinterpret_cast<const u8*>(buf)) <=
                                text.right - text.left - images - kCellInset;
        if (!withImages) vFailureText(dc, e.u32Result, text.right - text.left - kCellInset, buf, sizeof buf);
        int x = r.right;
        for (int bit = 0; bit < 5 && withImages; ++bit) {
          if (!(e.u32Result & (1u << bit))) continue;
          x -= STATUSWND_ICON_STEP;
          MRect icon{x, r.top, x + STATUSWND_ICON_STEP - 1, r.bottom};
          dc->PutBitmap(&icon, STATUSWND_IMAGE_ERROR_FIRST + bit, MFW_TA_CENTER | MFW_TA_VCENTER, 0, nullptr);
        }
        text.right = x - kCellInset;
        dc->TextOut(&text, reinterpret_cast<u8*>(buf), MFW_TA_LEFT | MFW_TA_VCENTER | MFW_TF_TRANSPARENT, fg);
      }
      return;
  }
  dc->SetFont(kCellFont);
  dc->TextOut(&text, reinterpret_cast<u8*>(buf), MFW_TA_LEFT | MFW_TA_VCENTER | MFW_TF_TRANSPARENT, fg);
}

// The causes of a failed result in words ("Lamp Error, Battery Failure"),
// as many as fit the width, the rest counted ("Lamp Error +2").
void StatusWnd::vFailureText(MDC* dc, u32 result, int width, char* out, size_t size) {
  // Lamp, battery, communication, charger, test: the bits of the result.
  static const int kCauseString[5] = {5268, 5270, 5267, 5269, 5277};
  static const char* const kCauseEnglish[5] = {"Lamp Error", "Battery Failure", "Communication Error",
                                               "Charger Failure", "Test Failure"};
  out[0] = 0;
  int shown = 0, left = 0;
  for (int bit = 0; bit < 5; ++bit) {
    if (!(result & (1u << bit))) continue;
    const char* cause = pszAppText(kCauseString[bit], kCauseEnglish[bit]);
    char next[320];
    std::snprintf(next, sizeof next, "%s%s%s", out, shown ? ", " : "", cause);
    if (shown && dc->GetTextLength(reinterpret_cast<const u8*>(next)) > width) {
      ++left;
      continue;
    }
    std::snprintf(out, size, "%s", next);
    ++shown;
  }
  if (left) {
    const size_t n = std::strlen(out);
    std::snprintf(out + n, size - n, " +%d", left);
  }
}

void StatusWnd::vStartTestOnRow(int row) {
  StartTestDlg dlg(1);
  if (dlg.CreateModal(this, STARTTEST_TEMPLATE, MDLG_CENTER, nullptr) != MDLG_OK) return;
  MdimoraAppData* data = ptGetAppData();
  const u8* p = ptRowEntry(row);
  if (!data || !p) return;
  data->bStartTest(dlg.m_u8Function == 1 ? 1 : 0, ADDR_SHORT, tEntryAt(p).u8Device);
}

void StatusWnd::vSaveReport() {
  SaveTestResultDlg dlg;
  if (dlg.CreateModal(this, SAVERESULT_TEMPLATE, MDLG_CENTER, nullptr) != MDLG_OK) return;
  if (MdimoraAppData* data = ptGetAppData())
    data->vStoreTestResult(dlg.m_i32Selection, GetDlgItemSelectedItem(STATUSWND_ID_LIST),
                           reinterpret_cast<u8*>(dlg.m_acFileName));
}

void StatusWnd::vNextError() {
  MTestBook_Varnix* book = ptBook();
  const int selected = GetDlgItemSelectedItem(STATUSWND_ID_LIST);
  int row = selected < 0 ? 0 : selected;
  u8* p = ptRowEntry(row);
  if (!book || !p) return;
  for (;;) {
    u8* q = book->tGotoPrevEntry(TESTBOOK_TESTENTRY);
    if (!q || q == p) return;  // the oldest entry passed without a failure
    p = q;
    ++row;
    if (tEntryAt(p).u32Result != 0) break;
  }
  DlgItemSelectItem(STATUSWND_ID_LIST, row, false);
  MListCtrl* list = ptCtrl<MListCtrl>(STATUSWND_ID_LIST);
  if (!list) return;
  const int perPage = list->GetItemsPerPage();
  if (row < list->m_i32TopIndex || row >= list->m_i32TopIndex + perPage)
    list->ScrollToListItem(row, false, false);
  list->RedrawWindow();
}

i64 StatusWnd::i64OnPageNotify(u16 code, i64 lParam) {
  MTestBook_Varnix* book = ptBook();
  switch (code) {
    case NN_LIST_PASSBEGIN:
      m_pu8DrawEntry = ptRowEntry(static_cast<int>(lParam));
      return 0;
    case NN_LIST_ROWDONE:
      if (book && m_pu8DrawEntry) {
        book->m_pu8Cursor = m_pu8DrawEntry;
        u8* q = book->tGotoPrevEntry(TESTBOOK_TESTENTRY);
        // Past the oldest entry there is no row to draw (never a repeat).
        m_pu8DrawEntry = q && q != m_pu8DrawEntry ? q : nullptr;
      }
      return 0;
    case NN_DRAWHEADER: {
      tagMLISTCELL* cell = reinterpret_cast<tagMLISTCELL*>(lParam);
      if (!cell || !cell->pDC || cell->i32Column < 0 || cell->i32Column > 3) return 0;
      MRect r = cell->rect;
      r.left += kCellInset;
      cell->pDC->SetFont(kHeaderFont);
      cell->pDC->TextOut(&r, kHeaderString[cell->i32Column],
                         MFW_TA_LEFT | MFW_TA_VCENTER | MFW_TF_TRANSPARENT, kHeaderColour);
      cell->pDC->DrawLine(cell->rect.left, cell->rect.top, cell->rect.left, cell->rect.bottom, kGridColour,
                          0);
      return 0;
    }
    case NN_DRAWITEM: {
      tagMLISTCELL* cell = reinterpret_cast<tagMLISTCELL*>(lParam);
      if (cell && cell->i32Row >= 0) vDrawCell(cell);
      return 0;
    }
    case NN_LIST_ITEMDOWN:
      if (tagMLISTCELL* cell = reinterpret_cast<tagMLISTCELL*>(lParam)) cell->bPressedOnItem = 1;
      return 0;
    case NN_SKW_RELEASED:
      return 1;
    case NN_LIST_SELECTED: {
      tagMLISTCELL* cell = reinterpret_cast<tagMLISTCELL*>(lParam);
      if (cell && (cell->i32Column == 2 || cell->i32Column == 3)) vStartTestOnRow(cell->i32Row);
      return 0;
    }
    case NN_CLICKED: {
      MWnd* from = reinterpret_cast<MWnd*>(lParam);
      if (from && from->m_u16Id == STATUSWND_ID_SEND) vSaveReport();
      if (from && from->m_u16Id == STATUSWND_ID_ERROR) vNextError();
      break;
    }
    default:
      break;
  }
  return MPageDlg::i64OnPageNotify(code, lParam);
}
