#include "AddressWnd.h"

#include "AddressPage_Ostra.h"
#include "MdimoraAppData.h"
#include "ZonePage.h"

namespace {
const u8 kCardText[] = "AddressWnd";
const u32 kHandOverOstra = 8;

// The footer slots report no command: the page's own buttons load and save.
const tagSHEETFOOTER kFooter = {{
    {0, FOOTER_CARD_STYLE, nullptr, 5195, 5340, 290},
    {0, FOOTER_CARD_STYLE, nullptr, 5196, 5341, 369},
    {FOOTER_KEY_COMBINED_LAMPS, FOOTER_CARD_STYLE, nullptr, FOOTER_IMAGE_COMBINED_LAMPS,
     FOOTER_IMAGE_COMBINED_LAMPS_PRESSED, 731},
}};
}  // namespace

AddressWnd::AddressWnd() : MOnePageSheet(kCardText, 0, kFooter) { m_bButtonColumn = 0; }
AddressWnd::~AddressWnd() = default;

bool AddressWnd::OnCreate() {
  m_bCardsShown = 0;
  return MOnePageSheet::OnCreate();
}

MWnd* AddressWnd::ptCreatePage(const MRect& rect) {
  MdimoraAppData* data = ptGetAppData();
  // The device search leaves the method it used behind once: after the
  // physical selection the Ostra devices of class 5 are assigned, after any
  // other method the DALI control gear.
  AddressPage* page = nullptr;
  if (data && static_cast<u32>(data->m_u32PageHandOver) == kHandOverOstra) {
    auto* ostra = new AddressPage_Ostra;
    ostra->m_u8Class = MARMDALIBus::kOstraClass;
    page = ostra;
  } else {
    page = new AddressPage;
  }
  if (data) data->m_u32PageHandOver = -1;
  if (!page->bCreateEmbedded(this, ADDRESSPAGE_TEMPLATE, rect)) {
    page->DestroyWindow();
    delete page;
    return nullptr;
  }
  return page;
}

AddressPage* AddressWnd::ptPage() const { return static_cast<AddressPage*>(GetPageWnd()); }

i64 AddressWnd::OnNotify(u16 code, i64 lParam) {
  i64 answer = 0;
  // The page that is shown answers whether its unsaved edits may be left.
  if (u32FooterLeaveKey(code, lParam)) {
    AddressPage* page = ptPage();
    answer = page ? page->i64SendMsg(MFWMSG_NOTIFY, code, lParam) : 1;
    if (!page) {
      // A failed write is told by the save itself; the running configuration
      // stays in use and the next save writes it.
      if (MdimoraAppData* data = ptGetAppData()) (void)data->bSaveAll();
    }
  }
  MOnePageSheet::OnNotify(code, lParam);
  return answer;
}

bool AddressWnd::bCreateEmbedded(MWnd* parent) {
  if (!Create(parent, ADDRESSWND_ID, 0, 0, PAGE_EMBEDDED_WIDTH, PAGE_EMBEDDED_HEIGHT, kCardText,
              PAGE_EMBEDDED_STYLE))
    return false;
  SetActivePage(0, 0, true);
  return true;
}

MWnd* AddressWnd::ptCreate(MWnd* parent) {
  auto* sheet = new AddressWnd;
  if (!sheet->bCreateEmbedded(parent)) {
    sheet->DestroyWindow();
    delete sheet;
    return nullptr;
  }
  return sheet;
}

MWnd* ptCreateAssignmentPage(MWnd* parent) {
  MdimoraAppData* data = ptGetAppData();
  const i32 type = data ? data->m_u32ApplicationType : APPTYPE_BASIC;
  if (type == APPTYPE_COLOR || type == APPTYPE_DORVEX) return ZonePage::ptCreate(parent);
  return AddressWnd::ptCreate(parent);
}
