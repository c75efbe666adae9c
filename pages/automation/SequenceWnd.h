// The sequence sheet of the main window (window 10121): one page, the
// sequence editor, on user sequences (layout 68) or weekday programmes
// (layout 69). Leaving it through home or settings with an edited working
// copy asks "Save changes before closing?".
#pragma once
#include "MOnePageSheet.h"
#include "SequencePage.h"

enum { SEQUENCEWND_ID = 10121 };

class SequenceWnd : public MOnePageSheet {
 public:
  SequenceWnd();
  ~SequenceWnd() override;

  bool OnCreate() override;
  i64 OnNotify(u16 code, i64 lParam) override;

  // The sheet as the main window's page at 0, 0, 800 x 405, on weekday
  // programmes when schedule is set, showing its page.
  bool bCreateEmbedded(MWnd* parent, bool schedule);
  // A new sheet created so; the caller destroys and deletes it. Null when it
  // could not be created.
  static MWnd* ptCreate(MWnd* parent, bool schedule);

  SequencePage* ptPage() const;
  bool m_bSchedule = false;

 protected:
  MWnd* ptCreatePage(const MRect& rect) override;
};
