/*
 * Hosts a single SequencePage as an embedded sheet, for either sequences or weekday programmes.
 * ptCreate builds the sheet, and the kind stored there decides which page ptCreatePage sets up.
 */
#include "SequenceWnd.h"

#include "MdimoraAppData.h"

namespace {
const u8 kCardText[] = "SequenceWnd";
}  // namespace

SequenceWnd::SequenceWnd() : MOnePageSheet(kCardText, 0) { m_bButtonColumn = 0; }
SequenceWnd::~SequenceWnd() = default;

bool SequenceWnd::OnCreate() {
  m_bSchedule = false;
  m_bCardsShown = 0;
  return MOnePageSheet::OnCreate();
}

MWnd* SequenceWnd::ptCreatePage(const MRect& rect) {
  const MdimoraAppData* data = ptGetAppData();
  auto* page = new SequencePage;
  page->m_bScheduleMode = m_bSchedule;
  // The active sequence is edited when it is of the page's kind.
  u16 slot = 0;
  // Otherwise slot 0 stays, so a programme page opens on SDL1 while a sequence is active.
  if (data && data->m_i32SequenceMode == (m_bSchedule ? 2 : 1)) slot = data->m_u16ActiveSequence;
  page->SetSequence(slot);
  if (!page->bCreateEmbedded(this, SEQUENCEPAGE_TEMPLATE, rect)) {
    page->DestroyWindow();
    delete page;
    return nullptr;
  }
  return page;
}

SequencePage* SequenceWnd::ptPage() const { return static_cast<SequencePage*>(GetPageWnd()); }

i64 SequenceWnd::OnNotify(u16 code, i64 lParam) {
  i64 answer = 0;
  // For a leave key the page's answer is returned, or 1 without a page; the base class still gets
  // the notification, but its result is dropped.
  if (u32FooterLeaveKey(code, lParam)) {
    SequencePage* page = ptPage();
    answer = page ? page->i64SendMsg(MFWMSG_NOTIFY, code, lParam) : 1;
  }
  MOnePageSheet::OnNotify(code, lParam);
  return answer;
}

bool SequenceWnd::bCreateEmbedded(MWnd* parent, bool schedule) {
  if (!Create(parent, SEQUENCEWND_ID, 0, 0, PAGE_EMBEDDED_WIDTH, PAGE_EMBEDDED_HEIGHT, kCardText,
              PAGE_EMBEDDED_STYLE))
    return false;
  // Set after Create, since OnCreate resets it to false, and before the page is made, since
  // ptCreatePage reads it.
  m_bSchedule = schedule;
  SetActivePage(0, 0, true);
  return true;
}

MWnd* SequenceWnd::ptCreate(MWnd* parent, bool schedule) {
  auto* sheet = new SequenceWnd;
  if (!sheet->bCreateEmbedded(parent, schedule)) {
    sheet->DestroyWindow();
    delete sheet;
    return nullptr;
  }
  return sheet;
}
