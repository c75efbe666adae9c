/*
 * Answers a property sheet's questions for page 0, 0 alone; other indices get null or 0. Pages
 * made by ptCreatePage belong to the sheet, and OnDestroyPropPage deletes them.
 */
#include "MOnePageSheet.h"

MOnePageSheet::MOnePageSheet(const u8* cardText, int helpId, const tagSHEETFOOTER& footer)
    : m_pu8CardText(cardText), m_i32HelpId(helpId), m_tFooter(footer) {
  m_u32CardStyle = MPSCS_TEXT;
}

MOnePageSheet::~MOnePageSheet() = default;

MWnd* MOnePageSheet::OnCreatePropPage(int page, int sub) {
  if (!ValidatePageIndex(page, sub)) return nullptr;
  return ptCreatePage(m_rcPage);
}

bool MOnePageSheet::OnDestroyPropPage(MWnd* page) {
  if (!page) return true;
  // The base still works with the window, so the delete has to follow it.
  MPropSheet::OnDestroyPropPage(page);
  delete page;
  return true;
}

int MOnePageSheet::GetHelpPageID(int page, int sub) { return ValidatePageIndex(page, sub) ? m_i32HelpId : 0; }

const u8* MOnePageSheet::GetCardText(int page, int sub, int* extra) {
  if (extra) *extra = 0;
  return ValidatePageIndex(page, sub) ? m_pu8CardText : nullptr;
}
