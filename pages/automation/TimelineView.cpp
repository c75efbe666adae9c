/*
 * Converts between seconds and pixels on a time line, steps its zoom and selector, and finds the
 * events under a tap. vTimelineFromRect has to run first, since both conversions read the x0 and W
 * it sets, while offset and step come from the caller. i32TimelineHit places events with
 * i32TimelineX and keeps its result between taps in the caller's click list, which must be cleared
 * before its first use.
 */
#include "TimelineView.h"

#include "Sequence.h"

// Must stay in ascending order, as i32TimelineZoomIndex takes the first entry that is large
// enough.
const i32 g_ai32TimelineZoomSteps[TIMELINE_ZOOM_STEPS] = {6, 12, 60, 300, 600, 900, 1800, 3600};

namespace {
enum { SCENE_ITEMS = 17, SEQUENCE_ITEMS = 99 };
}  // namespace

void vTimelineFromRect(tagTIMELINE& t, const MRect& r) {
  t.x0 = r.left + 40;
  t.x1 = r.right - 40;
  // The band is 140 high, centred and moved down by 4. A rectangle 0, 0, 800, 405 gives x 40 to
  // 760, y 136 to 276, the axis at 229 and W 700.
  t.y0 = (r.top + r.bottom - 140) / 2 + 4;
  t.y1 = (r.top + r.bottom + 140) / 2 + 4;
  t.yA = t.y0 + 2 * (t.y1 - t.y0) / 3;
  t.W = t.x1 - 20 - t.x0;
}

i32 i32TimelineX(const tagTIMELINE& t, i32 time) {
  const i32 span = i32TimelineSpan(t);
  if (span <= 0 || time < t.i32Offset || time > t.i32Offset + span) return -1;
  // With x0 40, W 700, offset 0 and a step of 60, second 150 lies at 40 + 10 + 150 * 700 / 300 =
  // 400.
  return t.x0 + 10 + static_cast<i32>(static_cast<i64>(time - t.i32Offset) * t.W / span);
}

bool bTimelineTimeAt(const tagTIMELINE& t, i32 x, i32* time) {
  const i32 span = i32TimelineSpan(t);
  if (span <= 0 || t.W <= 0) return false;
  const i32 rel = static_cast<i32>(static_cast<i64>(span) * (x - t.x0 - 10) / t.W);
  // Integer division truncates toward zero: a pen a few pixels left of the
  // first second still gives 0, as on the panel.
  if (rel < 0 || rel > span) return false;
  *time = t.i32Offset + rel;
  return true;
}

i32 i32TimelineMaxOffset(i32 length, i32 step) {
  if (step < 1) return 0;
  // For a step of 60, a length of 610 gives 60 * (10 - 4) = 360, a view of 360 to 660. A length of
  // 600 would give the same, so the exact multiple goes one step back to 300 and the view ends at
  // 600.
  i32 m = step * (length / step - (TIMELINE_STEPS - 1));
  if (length % step == 0) m -= step;
  return m < 0 ? 0 : m;
}

int i32TimelineZoomIndex(i32 step) {
  for (int i = 0; i < TIMELINE_ZOOM_STEPS; ++i)
    if (g_ai32TimelineZoomSteps[i] >= step) return i;
  return TIMELINE_ZOOM_STEPS;
}

i32 i32TimelineZoom(i32 step, int dir) {
  int index = i32TimelineZoomIndex(step) + (dir < 0 ? -1 : 1);
  // Index 0, the 6 s grid, is not reachable by zooming. A step between entries counts as the next
  // larger one: from 100 s, zooming in gives 60 and out gives 600.
  if (index < 1) index = 1;
  if (index > TIMELINE_ZOOM_STEPS - 1) index = TIMELINE_ZOOM_STEPS - 1;
  return g_ai32TimelineZoomSteps[index];
}

i32 i32TimelineScrollUnit(i32 step) {
  if (step >= 60) return step;
  return step == 6 ? 30 : 60;
}

void vTimelineStepSelector(tagSELECTORITEM& item, int delta, bool sequences, bool colour) {
  // The groups in cycle order with their sizes.
  struct Group {
    u8 kind;
    int size;
  } groups[3];
  int n = 0;
  groups[n++] = {EVENT_SCENE, SCENE_ITEMS};
  if (sequences) groups[n++] = {EVENT_SEQUENCE, SEQUENCE_ITEMS};
  if (colour) groups[n++] = {EVENT_COLOR, 1};
  int g = 0;
  for (int i = 0; i < n; ++i)
    if (groups[i].kind == item.u8Kind) g = i;
  // A kind that is not offered here starts from scene 0.
  int number = groups[g].kind == item.u8Kind ? item.u16Number : 0;
  if (number >= groups[g].size) number = groups[g].size - 1;
  number += delta;
  // Scene 14 moved by 5 would be 19, past the last scene 16, so the next group starts at 0. With
  // scenes alone the next group is the scenes again.
  if (number >= groups[g].size) {
    g = (g + 1) % n;
    number = 0;
  } else if (number < 0) {
    g = (g + n - 1) % n;
    number = groups[g].size - 1;
  }
  item.u8Kind = groups[g].kind;
  item.u16Number = static_cast<u16>(number);
}

// The count is tested first, so the zero box of a cleared list never takes a tap.
bool bInClickBox(const tagCLICKLIST& c, i32 x, i32 y) { return c.i32Count > 0 && MfwPtInRect(c.tBox, x, y); }

i32 i32TimelineHit(const tagTIMELINE& t, const Sequence& seq, tagCLICKLIST& c, i32 x, i32 y) {
  // A tap here answers from the stored indices without looking at the sequence, so the caller has
  // to clear the list when the events or the view change.
  if (bInClickBox(c, x, y)) {
    c.i32Current = (c.i32Current + 1) % c.i32Count;
    return c.ai32Event[c.i32Current];
  }
  vClearClicks(c);
  if (y < t.y0 || y > t.yA) return -1;
  const i32 n = seq.i32GetNumberOfEntries();
  bool first = true;
  // Stopping at TIMELINE_CLICKS keeps the insertion below within the arrays.
  for (i32 i = 0; i < n && c.i32Count < TIMELINE_CLICKS; ++i) {
    const EVENT* ev = seq.tFindEntryAtIndex(i);
    const i32 ex = ev ? i32TimelineX(t, ev->m_i32Time) : -1;
    if (ex < 0) continue;
    const i32 d = x > ex ? x - ex : ex - x;
    if (d >= TIMELINE_ICON_HALF) continue;
    // Insert behind every entry that is not farther (a stable order).
    int at = c.i32Count;
    while (at > 0 && c.ai32Distance[at - 1] > d) {
      c.ai32Event[at] = c.ai32Event[at - 1];
      c.ai32Distance[at] = c.ai32Distance[at - 1];
      --at;
    }
    c.ai32Event[at] = i;
    c.ai32Distance[at] = d;
    ++c.i32Count;
    const i32 left = ex - TIMELINE_ICON_HALF < 0 ? 0 : ex - TIMELINE_ICON_HALF;
    const i32 right = ex + TIMELINE_ICON_HALF;
    if (first) {
      // The box grows to cover the icons of all listed events: events at x 100 and 130 give 60 to
      // 170.
      c.tBox = MRect{left, t.y0, right, t.yA};
      first = false;
    } else {
      if (left < c.tBox.left) c.tBox.left = left;
      if (right > c.tBox.right) c.tBox.right = right;
    }
  }
  if (c.i32Count == 0) return -1;
  c.i32Current = 0;
  return c.ai32Event[0];
}
