// The arithmetic of the sequence editor's time line, free of windows so it
// can be checked on its own: the band and axis from the page's rectangle,
// the mapping of times to x and back for a view of five grid steps, the
// largest view offset, the zoom and scroll steps, the selector's cycle of
// scenes, sequences and colour, and the hit test of event icons under the
// pen. All divisions are integer divisions, as the page draws with them.
#pragma once
#include "LTypes.h"
#include "MTypes.h"

class Sequence;

enum {
  TIMELINE_STEPS = 5,  // grid steps in one view
  TIMELINE_ICON_HALF = 40,
  TIMELINE_CLICKS = 50,  // entries of the click list
  TIMELINE_ZOOM_STEPS = 8,
};

struct tagTIMELINE {
  i32 x0, x1, y0, y1;  // the band
  i32 yA;              // the axis
  i32 W;               // usable width, from x0 + 10 to x1 - 10
  i32 i32Offset;       // first second of the view
  i32 i32Step;         // display step in seconds
};

// Band and axis of a page whose rectangle is r.
void vTimelineFromRect(tagTIMELINE& t, const MRect& r);
// The seconds one view shows.
inline i32 i32TimelineSpan(const tagTIMELINE& t) { return TIMELINE_STEPS * t.i32Step; }
// x of a time, -1 when the time is off the view.
i32 i32TimelineX(const tagTIMELINE& t, i32 time);
// The time of a drop at x: true with the absolute time when x lies within
// the view's span (0 <= t' <= 5 steps).
bool bTimelineTimeAt(const tagTIMELINE& t, i32 x, i32* time);
// The largest view offset for a sequence of that length: the last view ends
// at or just past the length; never below 0.
i32 i32TimelineMaxOffset(i32 length, i32 step);
// The grid steps of the zoom in seconds, finest first.
extern const i32 g_ai32TimelineZoomSteps[TIMELINE_ZOOM_STEPS];
// The index of the first zoom step at or above step; TIMELINE_ZOOM_STEPS
// when step is above them all.
int i32TimelineZoomIndex(i32 step);
// The grid step one zoom click in (dir -1) or out (dir 1) gives: 12 s to 3600 s.
i32 i32TimelineZoom(i32 step, int dir);
// Seconds one scroll unit moves: the step from 60 s on, else 30 s for a grid
// of 6 s and 60 s otherwise.
i32 i32TimelineScrollUnit(i32 step);
// A step stored below 1 is shown as 60 s.
inline i32 i32TimelineDisplayStep(i32 stored) { return stored < 1 ? 60 : stored; }

// The selector's item: kind (EVENT_SCENE, EVENT_SEQUENCE, EVENT_COLOR) and
// number (scene 0-16 where 16 is OFF, sequence 0-98, colour 0).
struct tagSELECTORITEM {
  u8 u8Kind;
  u16 u16Number;
};
// Moves the selector by delta items (1 a click, 5 a repeat tick, negative
// back). The groups run scenes, then sequences (only when sequences are
// offered: weekday programmes), then colour (only when a colour is offered:
// an application type other than 0), cyclically. Leaving a group goes to the
// first (forward) or last (back) item of the next group; the rest of the
// move is dropped.
void vTimelineStepSelector(tagSELECTORITEM& item, int delta, bool sequences, bool colour);

// The click list of one hit test: the events under the pen, nearest first,
// the current one and the box that a further tap must fall into to cycle.
struct tagCLICKLIST {
  i32 ai32Event[TIMELINE_CLICKS];  // list index of the event
  i32 ai32Distance[TIMELINE_CLICKS];
  i32 i32Count;
  i32 i32Current;
  MRect tBox;
};
inline void vClearClicks(tagCLICKLIST& c) {
  c.i32Count = 0;
  c.i32Current = 0;
  c.tBox = MRect{0, 0, 0, 0};
}
bool bInClickBox(const tagCLICKLIST& c, i32 x, i32 y);
// One tap at x, y: the list index of the event to select, or -1. A tap in
// the box of a list that is not empty selects the next entry (cyclically);
// otherwise the list is made anew from the events in the view whose x lies
// within 39 pixels, sorted by distance (equal distances keep list order).
i32 i32TimelineHit(const tagTIMELINE& t, const Sequence& seq, tagCLICKLIST& c, i32 x, i32 y);
