// The pointer list through an int-record subclass: hooks, insertion modes with the
// equal-record rule, searches, deletion and ownership of the records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MPtrList.h"

namespace {

// The record type kept in the list under test.
struct Rec {
  int v;
  bool fresh;  // marks the record of the insertion under test
  // Set by NewData(int) alone and left out by bCopyData, so it tells which of the two hooks made a
  // record.
  int param;
};

// Records alive: raised by NewData and NewElem, lowered by DeleteElementData. A leak leaves it
// above 0 and a double free takes it below.
int g_live = 0;
// Values of the freed records in the order of their deletion.
std::vector<int> g_freed;

class IntList : public MPtrList {
 public:
  // The list is emptied here because in the base class destructor DeleteElementData would no
  // longer reach this class, and the records would not be freed.
  ~IntList() override { DeleteAllElements(); }
  void* NewData() override {
    ++g_live;
    return new Rec{0, false, 0};
  }
  void* NewData(int param) override {
    // Goes through the other hook, so the record is counted once.
    Rec* r = (Rec*)NewData();
    r->param = param;
    return r;
  }
  void DeleteElementData(void* p) override {
    // An element may carry no record; null is neither counted nor logged.
    if (!p) return;
    g_freed.push_back(((Rec*)p)->v);
    --g_live;
    delete (Rec*)p;
  }
  bool bCopyData(void* dst, void* src) override {
    ((Rec*)dst)->v = ((Rec*)src)->v;
    ((Rec*)dst)->fresh = ((Rec*)src)->fresh;
    return true;
  }
  bool bDataEqual(void* a, void* b) override { return ((Rec*)a)->v == ((Rec*)b)->v; }
  bool bDataLess(void* a, void* b) override { return ((Rec*)a)->v < ((Rec*)b)->v; }
  bool bDataGreater(void* a, void* b) override { return ((Rec*)a)->v > ((Rec*)b)->v; }

  // Passing a local record is fine, as Add stores a copy made through NewData and bCopyData.
  void vFill(std::vector<int> values) {
    for (int v : values) {
      Rec r{v, false, 0};
      Add(&r, ADD_TAIL, 0);
    }
  }
  // Lists the values from the head, with a star behind a fresh one, such as "3,5*,5,7".
  std::string Text() {
    std::string s;
    for (MPLElem* e = m_pHead; e; e = e->pNext) {
      if (!s.empty()) s += ",";
      s += std::to_string(((Rec*)e->pData)->v) + (((Rec*)e->pData)->fresh ? "*" : "");
    }
    return s;
  }
};

// Builds an element the way a caller of Append does. It bypasses NewData and so counts its record
// itself. The list that accepts it takes over both element and record.
MPLElem* NewElem(int v, MPLElem* staleNext = nullptr) {
  MPLElem* e = new MPLElem;
  ++g_live;
  e->pData = new Rec{v, true, 0};
  e->pNext = staleNext;
  return e;
}

class PtrListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_live = 0;
    g_freed.clear();
  }
  // Runs after the test body, when its local lists have already been destroyed.
  void TearDown() override { EXPECT_EQ(g_live, 0) << "every record freed exactly once"; }
};

}  // namespace

// Mode 1 adds at the tail, 2 sorts upwards, 3 sorts downwards, and 0, 5 and -1 add at the head. A
// sorted record goes before the first equal one, unless that is the head: then it goes right
// behind it, so 3 into 3,5 gives 3,3*,5.
TEST_F(PtrListTest, AddByModeWithTheEqualRecordRule) {
  struct {
    std::vector<int> list;
    int value, mode;
    const char* expect;
  } cases[] = {
      {{3, 5, 7}, 5, 2, "3,5*,5,7"}, {{3, 5}, 3, 2, "3,3*,5"},  {{5}, 5, 2, "5,5*"},
      {{3, 5}, 1, 2, "1*,3,5"},      {{3, 5}, 9, 2, "3,5,9*"},  {{}, 4, 2, "4*"},
      {{7, 5, 3}, 5, 3, "7,5*,5,3"}, {{7, 5}, 7, 3, "7,7*,5"},  {{7, 5}, 9, 3, "9*,7,5"},
      {{7, 5}, 1, 3, "7,5,1*"},      {{3, 5}, 9, 0, "9*,3,5"},  {{3, 5}, 1, 1, "3,5,1*"},
      {{3, 5}, 9, 5, "9*,3,5"},      {{3, 5}, 9, -1, "9*,3,5"}, {{}, 9, 1, "9*"},
  };
  for (auto& c : cases) {
    IntList l;
    l.vFill(c.list);
    Rec r{c.value, true, 0};
    EXPECT_EQ(l.Add(&r, c.mode, 0), 1);
    EXPECT_EQ(l.Text(), c.expect) << "mode " << c.mode << " value " << c.value;
    // Append of an element takes the same road.
    IntList m;
    m.vFill(c.list);
    EXPECT_EQ(m.Append(NewElem(c.value), c.mode), 1);
    EXPECT_EQ(m.Text(), c.expect) << "Append mode " << c.mode;
  }
}

TEST_F(PtrListTest, AddUsesTheParameterHookOnlyForANonZeroParameter) {
  IntList l;
  Rec r{4, false, 0};
  l.Add(&r, 0, 0);
  l.Add(&r, 0, 17);
  // Mode 0 adds at the head, so the later record, made with 17, is at index 0.
  EXPECT_EQ(((Rec*)l.FindAtIndex(0)->pData)->param, 17);
  EXPECT_EQ(((Rec*)l.FindAtIndex(1)->pData)->param, 0);
}

TEST_F(PtrListTest, SortedAppendRefusesOtherModes) {
  IntList l;
  l.vFill({3, 5});
  MPLElem* e = NewElem(4);
  // A refused element still belongs to the caller, so it is freed below; otherwise the live count
  // would fail the test.
  EXPECT_EQ(l.AppendSorted(e, 1), 0);
  EXPECT_EQ(l.Text(), "3,5");
  EXPECT_EQ(l.DeleteElem(e), 1);  // not in the list: freed all the same
  EXPECT_EQ(l.Text(), "3,5");
}

TEST_F(PtrListTest, AppendingAStaleElementSetsItsNextPointer) {
  // Stands for a leftover next pointer. An insertion that kept it would link this stack object
  // into the list, and the count and the walk would run into it.
  MPLElem bogus;
  IntList l;
  EXPECT_EQ(l.AppendHead(NewElem(1, &bogus)), 1);  // into an empty list
  EXPECT_EQ(l.AppendTail(NewElem(2, &bogus)), 1);
  EXPECT_EQ(l.Append(NewElem(3, &bogus), 2), 1);  // sorted, at the tail
  EXPECT_EQ(l.GetNumberOfItems(), 3);
  EXPECT_EQ(l.Text(), "1*,2*,3*");
  IntList empty;
  EXPECT_EQ(empty.AppendSorted(NewElem(1, &bogus), 2), 1);
  EXPECT_EQ(empty.GetNumberOfItems(), 1);
}

TEST_F(PtrListTest, FindsByRecordIndexAndPredecessor) {
  IntList l;
  EXPECT_EQ(l.FindAtIndex(0), nullptr);
  EXPECT_EQ(l.GetNumberOfItems(), 0);
  l.vFill({3, 5, 7});
  MPLElem* head = l.m_pHead;
  EXPECT_EQ(l.FindAtIndex(0), head);
  // A negative index gives the head, while one past the end gives null.
  EXPECT_EQ(l.FindAtIndex(-1), head);
  EXPECT_EQ(((Rec*)l.FindAtIndex(2)->pData)->v, 7);
  EXPECT_EQ(l.FindAtIndex(3), nullptr);
  // Null means both "is the head" and "not in the list"; the result alone does not tell them
  // apart.
  EXPECT_EQ(l.FindPreviousElement(head), nullptr);
  EXPECT_EQ(l.FindPreviousElement(head->pNext), head);
  MPLElem foreign;
  EXPECT_EQ(l.FindPreviousElement(&foreign), nullptr);

  Rec five{5, false, 0}, six{6, false, 0};
  // Found through bDataEqual by value, so a local record matches although its address is not in
  // the list.
  EXPECT_EQ(l.FindData(&five), head->pNext);
  EXPECT_EQ(l.IsDataInList(&five), 1);
  EXPECT_EQ(l.FindData(&six), nullptr);
  EXPECT_EQ(l.IsDataInList(&six), 0);
  EXPECT_EQ(l.FindData(nullptr), nullptr);
  EXPECT_EQ(l.GetIndex(&five), -1);
  EXPECT_EQ(l.GetNumberOfItems(), 3);
}

TEST_F(PtrListTest, DeletesRecordsAndElements) {
  IntList l;
  l.vFill({3, 5, 7});
  Rec six{6, false, 0}, five{5, false, 0}, three{3, false, 0};
  EXPECT_EQ(l.Delete(&six), 0);
  EXPECT_EQ(l.Delete(nullptr), 0);
  EXPECT_EQ(l.Text(), "3,5,7");
  EXPECT_EQ(l.Delete(&five), 1);
  EXPECT_EQ(l.Text(), "3,7");
  // Removing the first record has to move m_pHead on to the next element.
  EXPECT_EQ(l.Delete(&three), 1);
  EXPECT_EQ(l.Text(), "7");
  EXPECT_EQ(l.DeleteElem(nullptr), 0);
  EXPECT_EQ(l.DeleteElem(l.m_pHead), 1);
  EXPECT_EQ(l.m_pHead, nullptr);
  EXPECT_EQ(l.Delete(&three), 0);
  // The failed deletions free nothing and leave no entry.
  EXPECT_EQ(g_freed, (std::vector<int>{5, 3, 7}));
}

TEST_F(PtrListTest, DeleteAllFreesSecondToLastThenFirst) {
  {
    IntList l;
    l.vFill({1, 2, 3, 4});
    l.DeleteAllElements();
    EXPECT_EQ(l.m_pHead, nullptr);
    // The head stays in place until the others are gone, so 1 comes last.
    EXPECT_EQ(g_freed, (std::vector<int>{2, 3, 4, 1}));
    l.DeleteAllElements();
    l.vFill({8, 9});
  }  // the subclass destructor empties the list
  // The destructor follows the same order: 9 before 8.
  EXPECT_EQ(g_freed, (std::vector<int>{2, 3, 4, 1, 9, 8}));
}

TEST_F(PtrListTest, BaseHooksStoreNullRecordsAndFindNothing) {
  // The plain base class makes no records: elements are linked and counted, but their data is
  // null, so searching and deleting by value find no match.
  MPtrList l;
  int v = 3;
  EXPECT_EQ(l.Add(&v, 1, 0), 1);
  EXPECT_EQ(l.Add(&v, 2, 5), 1);
  EXPECT_EQ(l.GetNumberOfItems(), 2);
  EXPECT_EQ(l.m_pHead->pData, nullptr);
  EXPECT_EQ(l.FindData(&v), nullptr);
  EXPECT_EQ(l.Delete(&v), 0);
}
