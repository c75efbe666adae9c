#include "TemplateWnd.h"

namespace {
const u8 kCardText[] = "TemplateWnd";
const u32 kPageBackground = 146;

// No footer buttons of its own; the slots keep the images a page built on
// it would use.
const tagSHEETFOOTER kFooter = {{
    {0, FOOTER_CARD_STYLE, nullptr, 5195, 5340, 290},
    {0, FOOTER_CARD_STYLE, nullptr, 5196, 5341, 369},
    {0, FOOTER_CARD_STYLE, nullptr, FOOTER_IMAGE_RIGHT, FOOTER_IMAGE_RIGHT_PRESSED, FOOTER_SLOT_X_RIGHT},
}};
}  // namespace

TemplateDlg::TemplateDlg() { m_u8BackgroundColor = kPageBackground; }

TemplateWnd::TemplateWnd() : MOnePageSheet(kCardText, 0, kFooter) {}

MWnd* TemplateWnd::ptCreatePage(const MRect& rect) {
  auto* page = new TemplateDlg;
  if (!page->bCreateEmbedded(this, TEMPLATEDLG_TEMPLATE, rect)) {
    page->DestroyWindow();
    delete page;
    return nullptr;
  }
  return page;
}

i64 TemplateWnd::OnNotify(u16 code, i64 lParam) {
  MOnePageSheet::OnNotify(code, lParam);
  return i64AnswerFooter(code, lParam, [] { return true; });
}
