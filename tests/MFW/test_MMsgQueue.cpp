// The message queue: capacity, timer de-duplication, coalescing of pen moves
// and redraws, deleting a target's entries.
#include <gtest/gtest.h>

#include <vector>

#include "MMsgQueue.h"

namespace {

// An empty target. The queue tells targets apart by address, so two instances are all the tests
// need.
class Dummy : public MCmdTarget {};

// Takes every waiting entry that is not a deleted one.
std::vector<tagMMSG> TakeLive(MMsgQueue& q) {
  std::vector<tagMMSG> out;
  // A deleted entry keeps its slot and is still handed out by GetMsg, with the code
  // MFWMSG_DELETED, so it has to be filtered here. Null marks the end of the queue.
  while (tagMMSG* m = q.GetMsg())
    if (m->code != MFWMSG_DELETED) out.push_back(*m);
  return out;
}

TEST(MMsgQueue, HoldsOneLessThanItsSlotsAndAcceptsAgainAfterATake) {
  MMsgQueue q;
  q.Init(500);
  Dummy t;
  // One slot of the ring stays free, so that a full ring can be told from an empty one: 500 slots
  // hold 499 entries.
  for (int i = 0; i < 499; ++i) ASSERT_EQ(q.Add(&t, 1000, static_cast<u16>(i), i), 1) << i;
  EXPECT_EQ(q.Add(&t, 1000, 499, 499), 0);
  tagMMSG* first = q.GetMsg();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->wParam, 0);
  // Taking one entry makes room for exactly one, so 500 goes in and 501 is refused.
  EXPECT_EQ(q.Add(&t, 1000, 500, 500), 1);
  EXPECT_EQ(q.Add(&t, 1000, 501, 501), 0);
  // Entries come out in the order they went in, across the wrap.
  std::vector<tagMMSG> rest = TakeLive(q);
  ASSERT_EQ(rest.size(), 499u);
  // Entries 1 to 498 are followed by 500, because 499 was refused earlier. The last one is
  // therefore checked on its own.
  for (size_t i = 0; i + 1 < rest.size(); ++i) EXPECT_EQ(rest[i].wParam, i + 1);
  EXPECT_EQ(rest.back().wParam, 500);
}

// A queue that was not initialised and one with zero slots both have to refuse entries and return
// null without touching any storage.
TEST(MMsgQueue, WithoutARingEverythingIsRefused) {
  MMsgQueue q;
  Dummy t;
  EXPECT_EQ(q.Add(&t, 1000, 0, 0), 0);
  EXPECT_EQ(q.GetMsg(), nullptr);
  q.Init(0);
  EXPECT_EQ(q.Add(&t, 1000, 0, 0), 0);
}

TEST(MMsgQueue, ATimerIsNeverWaitingTwiceForOneTargetAndId) {
  MMsgQueue q;
  q.Init(10);
  Dummy a, b;
  EXPECT_EQ(q.Add(&a, MFWMSG_TIMER, 7, 0), 1);
  // Target and id together identify a timer. The repeat is refused with 0, while another id or
  // another target is let in, which leaves three entries.
  EXPECT_EQ(q.Add(&a, MFWMSG_TIMER, 7, 0), 0);
  EXPECT_EQ(q.Add(&a, MFWMSG_TIMER, 8, 0), 1);
  EXPECT_EQ(q.Add(&b, MFWMSG_TIMER, 7, 0), 1);
  EXPECT_EQ(TakeLive(q).size(), 3u);
  // Once taken, the same timer may be queued again.
  EXPECT_EQ(q.Add(&a, MFWMSG_TIMER, 7, 0), 1);
}

TEST(MMsgQueue, PenMovesAndRedrawsAreDeliveredOnceAtTheNewestPosition) {
  MMsgQueue q;
  q.Init(20);
  Dummy a, b;
  q.Add(nullptr, MFWMSG_PENMOVE, 64, 1);
  q.Add(nullptr, 1000, 0, 0);
  // Coalescing removes the older entry and appends the new one, so the move is delivered after
  // message 1000 and with position 3. In the same way the redraw for a ends up behind the one for
  // b.
  q.Add(nullptr, MFWMSG_PENMOVE, 64, 2);
  q.Add(nullptr, MFWMSG_PENMOVE, 64, 3);
  q.Add(&a, MFWMSG_REDRAW, 0, 0);
  q.Add(&b, MFWMSG_REDRAW, 0, 0);
  q.Add(&a, MFWMSG_REDRAW, 0, 0);
  // Same code for another target or wParam is a separate entry.
  q.Add(&a, MFWMSG_PENMOVE, 1, 0);
  q.Add(&a, MFWMSG_PENMOVE, 2, 0);
  std::vector<tagMMSG> got = TakeLive(q);
  struct Want {
    MCmdTarget* target;
    u16 code;
    u16 wParam;
    i64 lParam;
  };
  const Want want[] = {{nullptr, 1000, 0, 0},      {nullptr, MFWMSG_PENMOVE, 64, 3},
                       {&b, MFWMSG_REDRAW, 0, 0},  {&a, MFWMSG_REDRAW, 0, 0},
                       {&a, MFWMSG_PENMOVE, 1, 0}, {&a, MFWMSG_PENMOVE, 2, 0}};
  // An ASSERT, because the loop below indexes want by the size of got.
  ASSERT_EQ(got.size(), std::size(want));
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].target, want[i].target) << i;
    EXPECT_EQ(got[i].code, want[i].code) << i;
    EXPECT_EQ(got[i].wParam, want[i].wParam) << i;
    EXPECT_EQ(got[i].lParam, want[i].lParam) << i;
  }
}

TEST(MMsgQueue, APenMoveIntoAFullQueueLosesTheWaitingOneAndTheNewOne) {
  MMsgQueue q;
  q.Init(4);
  q.Add(nullptr, MFWMSG_PENMOVE, 64, 1);
  q.Add(nullptr, 1000, 0, 0);
  q.Add(nullptr, 1001, 0, 0);
  // Four slots hold three entries, so the queue is full. The waiting move is marked deleted first
  // but goes on using its slot, so there is no room for the new one and neither is delivered.
  EXPECT_EQ(q.Add(nullptr, MFWMSG_PENMOVE, 64, 2), 0);
  std::vector<tagMMSG> got = TakeLive(q);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].code, 1000);
  EXPECT_EQ(got[1].code, 1001);
}

TEST(MMsgQueue, DeleteMsgSilencesOneTargetOnly) {
  MMsgQueue q;
  q.Init(10);
  Dummy a, b;
  q.Add(&a, 1000, 1, 11);
  q.Add(&b, 1000, 2, 22);
  q.Add(&a, 1001, 3, 33);
  // The return value is not a count: two entries of a are deleted and it is still 1.
  EXPECT_EQ(q.DeleteMsg(&a), 1);
  std::vector<tagMMSG> all;
  while (tagMMSG* m = q.GetMsg()) all.push_back(*m);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].code, MFWMSG_DELETED);
  // Clearing the target matters because its object may be gone by the time the entry is taken out.
  // lParam keeps its old value, 11.
  EXPECT_EQ(all[0].target, nullptr);
  EXPECT_EQ(all[0].wParam, 0);
  EXPECT_EQ(all[0].lParam, 11);
  EXPECT_EQ(all[1].target, &b);
  EXPECT_EQ(all[1].code, 1000);
  EXPECT_EQ(all[2].code, MFWMSG_DELETED);
}

TEST(MMsgQueue, GetMsgOnAnEmptyQueueLeavesTheIndices) {
  MMsgQueue q;
  q.Init(3);
  q.Add(nullptr, 1000, 0, 0);
  q.GetMsg();
  // Head and tail are compared before and after, since a step past the end of an empty ring would
  // make it look filled.
  const i32 head = q.m_i32Head, tail = q.m_i32Tail;
  EXPECT_EQ(q.GetMsg(), nullptr);
  EXPECT_EQ(q.m_i32Head, head);
  EXPECT_EQ(q.m_i32Tail, tail);
}

}  // namespace
