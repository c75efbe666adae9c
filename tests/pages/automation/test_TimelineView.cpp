// The time line's arithmetic on its own: the view's largest offset, the zoom
// and scroll steps, the mapping of times to x and back, the selector's cycle
// by application type and mode, and the hit test of overlapping icons.
#include <gtest/gtest.h>

#include "Sequence.h"
#include "TimelineView.h"

namespace {

tagTIMELINE View(i32 offset, i32 step) {
  tagTIMELINE t{};
  vTimelineFromRect(t, MRect{0, 0, 800, 405});
  t.i32Offset = offset;
  t.i32Step = step;
  return t;
}

TEST(TimelineView, TheBandAndTheMappingFollowThePageRectangle) {
  const tagTIMELINE t = View(0, 60);
  EXPECT_EQ(t.x0, 40);
  EXPECT_EQ(t.x1, 760);
  EXPECT_EQ(t.y0, 136);
  EXPECT_EQ(t.y1, 276);
  EXPECT_EQ(t.yA, 229);
  EXPECT_EQ(t.W, 700);
  // Five steps of 60 s over 700 pixels from x0 + 10.
  EXPECT_EQ(i32TimelineX(t, 0), 50);
  EXPECT_EQ(i32TimelineX(t, 300), 750);
  EXPECT_EQ(i32TimelineX(t, 301), -1);
  const tagTIMELINE scrolled = View(600, 60);
  EXPECT_EQ(i32TimelineX(scrolled, 599), -1);
  EXPECT_EQ(i32TimelineX(scrolled, 690), 260);
  i32 at = -1;
  ASSERT_TRUE(bTimelineTimeAt(scrolled, 260, &at));
  EXPECT_EQ(at, 690);
  EXPECT_FALSE(bTimelineTimeAt(scrolled, 760, &at));  // past the view's last second
  EXPECT_FALSE(bTimelineTimeAt(scrolled, 30, &at));   // left of its first
}

TEST(TimelineView, OffsetZoomAndScrollSteps) {
  struct {
    i32 length, step, max;
  } offsets[] = {{3600, 60, 3300}, {3630, 60, 3360}, {300, 60, 0}, {200, 60, 0}, {86400, 3600, 68400}};
  for (const auto& c : offsets)
    EXPECT_EQ(i32TimelineMaxOffset(c.length, c.step), c.max) << c.length << "/" << c.step;

  struct {
    i32 step;
    int dir;
    i32 to;
  } zooms[] = {{3600, 1, 3600}, {12, -1, 12},   {6, -1, 12},      {6, 1, 12},  {60, -1, 12},
               {60, 1, 300},    {900, 1, 1800}, {5000, -1, 3600}, {45, 1, 300}};
  for (const auto& c : zooms) EXPECT_EQ(i32TimelineZoom(c.step, c.dir), c.to) << c.step << " " << c.dir;

  EXPECT_EQ(i32TimelineScrollUnit(60), 60);
  EXPECT_EQ(i32TimelineScrollUnit(3600), 3600);
  EXPECT_EQ(i32TimelineScrollUnit(6), 30);
  EXPECT_EQ(i32TimelineScrollUnit(12), 60);
  EXPECT_EQ(i32TimelineDisplayStep(0), 60);
}

TEST(TimelineView, TheSelectorCyclesThroughTheGroupsOnOffer) {
  struct {
    const char* what;
    tagSELECTORITEM from;
    int delta;
    bool sequences, colour;
    tagSELECTORITEM to;
  } cases[] = {
      {"user sequence, type 0: OFF wraps to scene 0", {EVENT_SCENE, 16}, 1, false, false, {EVENT_SCENE, 0}},
      {"user sequence, type 0: back from scene 0", {EVENT_SCENE, 0}, -1, false, false, {EVENT_SCENE, 16}},
      {"user sequence, colour type: OFF to colour", {EVENT_SCENE, 16}, 1, false, true, {EVENT_COLOR, 0}},
      {"user sequence, colour type: colour to scene 0", {EVENT_COLOR, 0}, 1, false, true, {EVENT_SCENE, 0}},
      {"programme: OFF to the first sequence", {EVENT_SCENE, 16}, 1, true, false, {EVENT_SEQUENCE, 0}},
      {"programme: last sequence to scene 0", {EVENT_SEQUENCE, 98}, 1, true, false, {EVENT_SCENE, 0}},
      {"programme: back from scene 0 to colour", {EVENT_SCENE, 0}, -1, true, true, {EVENT_COLOR, 0}},
      {"programme: back from colour to SQ99", {EVENT_COLOR, 0}, -1, true, true, {EVENT_SEQUENCE, 98}},
      {"a repeat tick drops its remainder", {EVENT_SCENE, 14}, 5, true, false, {EVENT_SEQUENCE, 0}},
      {"a repeat tick within the group", {EVENT_SEQUENCE, 10}, -5, true, false, {EVENT_SEQUENCE, 5}},
      {"a repeat tick back out of the group", {EVENT_SEQUENCE, 3}, -5, true, false, {EVENT_SCENE, 16}},
  };
  for (const auto& c : cases) {
    tagSELECTORITEM item = c.from;
    vTimelineStepSelector(item, c.delta, c.sequences, c.colour);
    EXPECT_EQ(item.u8Kind, c.to.u8Kind) << c.what;
    EXPECT_EQ(item.u16Number, c.to.u16Number) << c.what;
  }
  // A user sequence never reaches a sequence, in either direction.
  for (int dir : {1, -1, 5, -5}) {
    tagSELECTORITEM item{EVENT_SCENE, 0};
    for (int i = 0; i < 60; ++i) {
      vTimelineStepSelector(item, dir, false, true);
      ASSERT_NE(item.u8Kind, EVENT_SEQUENCE);
    }
  }
}

TEST(TimelineView, OverlappingIconsAreHitNearestFirstThenInTurn) {
  const tagTIMELINE t = View(0, 60);
  Sequence seq;
  // x 120, 134 and 141: all within 40 pixels of x 136; 300 s lies at x 750.
  for (i32 time : {30, 36, 39, 300}) seq.bAddEntry(time, 1, 0, EVENT_SCENE, 0, false);
  tagCLICKLIST c;
  vClearClicks(c);
  EXPECT_EQ(i32TimelineHit(t, seq, c, 136, 200), 1);  // 36 s, 2 pixels away
  EXPECT_EQ(c.i32Count, 3);
  EXPECT_EQ(i32TimelineHit(t, seq, c, 130, 190), 2);  // in the box: the next one
  EXPECT_EQ(i32TimelineHit(t, seq, c, 130, 190), 0);
  EXPECT_EQ(i32TimelineHit(t, seq, c, 130, 190), 1);
  EXPECT_EQ(c.tBox.left, 80);
  EXPECT_EQ(c.tBox.right, 181);
  // Outside the box a new test is made; above the band or below the axis
  // nothing is hit.
  EXPECT_EQ(i32TimelineHit(t, seq, c, 745, 200), 3);
  EXPECT_EQ(c.i32Count, 1);
  EXPECT_EQ(i32TimelineHit(t, seq, c, 136, 100), -1);
  EXPECT_EQ(i32TimelineHit(t, seq, c, 136, 240), -1);
  EXPECT_EQ(c.i32Count, 0);
  // Equal distances keep the list order; events off the view are never hit.
  Sequence two;
  two.bAddEntry(33, 1, 0, EVENT_SCENE, 0, false);
  two.bAddEntry(39, 2, 0, EVENT_SCENE, 0, false);
  two.bAddEntry(400, 3, 0, EVENT_SCENE, 0, false);
  vClearClicks(c);
  EXPECT_EQ(i32TimelineHit(t, two, c, 134, 200), 0);
  EXPECT_EQ(c.i32Count, 2);
}

}  // namespace
