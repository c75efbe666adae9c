// The fixture of the sequence pages' tests: the colour pages' fixture (the
// page fixture with the drawn images in the test home), the sequence sheet
// on the main window's page area, and pen helpers in the time line's own
// coordinates.
#pragma once
#include <string>

#include "MSystemMgr.h"
#include "MdimoraAppData.h"
#include "ScenePageTest.h"
#include "SequencePage.h"
#include "SequenceWnd.h"

class SequencePagesTest : public ScenePageTest {
 protected:
  // The texts the tests read are the English ones (language 1).
  void SetUp() override {
    ScenePageTest::SetUp();
    theSystem.SetLanguage(1, false);
  }
  void TearDown() override {
    if (m_pSheet) {
      m_pSheet->DestroyWindow();
      delete m_pSheet;
      m_pSheet = nullptr;
    }
    ScenePageTest::TearDown();
  }

  // The sheet on the main window, on user sequences or weekday programmes.
  SequencePage& Open(bool schedule = false) {
    m_pSheet = new SequenceWnd;
    EXPECT_TRUE(m_pSheet->bCreateEmbedded(&Host().MainWnd(), schedule));
    Host().Run(2);
    return *m_pSheet->ptPage();
  }
  SequenceWnd& Sheet() { return *m_pSheet; }

  // x of a time in the page's current view (the page must be open).
  int X(i32 time) { return m_pSheet->ptPage()->GetSceneXPos(time); }
  // The y on the icons of the events.
  int IconY() { return m_pSheet->ptPage()->m_tView.yA - 50; }

  // Drags the selector's item and drops it so that the dropped image lies
  // at time t in the band.
  void DropSelectorAt(i32 t) {
    SequencePage& p = *m_pSheet->ptPage();
    const MRect s = p.m_tSelectorRect;
    const int cx = (s.left + s.right) / 2, cy = (s.top + s.bottom) / 2;
    const int grabX = cx - s.left - 45, grabY = cy - s.top - 45;
    const int x = X(t) + grabX, y = p.m_tView.yA - 30 + grabY;
    Host().PenDown(cx, cy).PenMove(cx, cy + 40).PenMove(x, y).PenUp(x, y);
  }
  // Drags the event at time from onto time to (both in the view).
  void DragEvent(i32 from, i32 to) {
    const int x0 = X(from), x1 = X(to), y = IconY();
    // The drag starts beyond 5 pixels and drops the image 5 pixels right.
    Host().PenDown(x0, y).PenMove(x0 + (x1 > x0 ? 8 : -8), y).PenMove(x1 - 5, y).PenUp(x1 - 5, y);
  }
  // Texts of the event list as "time:kind/target", in order.
  static std::string Events(const Sequence& s) {
    std::string r;
    for (i32 i = 0; i < s.i32GetNumberOfEntries(); ++i) {
      const EVENT* e = s.tFindEntryAtIndex(i);
      r += (r.empty() ? "" : " ") + std::to_string(e->m_i32Time) + ":" + std::to_string(e->m_u8Type) + "/" +
           std::to_string(e->m_u8Target);
    }
    return r;
  }

 private:
  SequenceWnd* m_pSheet = nullptr;
};
