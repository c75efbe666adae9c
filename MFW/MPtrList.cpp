/*
 * Keeps records in a chain that starts at m_pHead and leaves creating, copying, comparing and
 * freeing them to virtual hooks. Add builds an element around a new record and hands it to one of
 * the append methods, which only relink pointers. Deleting runs the other way: find the element,
 * unlink it, free the record through the hook, then free the element.
 */
#include "MPtrList.h"

MPtrList::~MPtrList() {
  // Only the elements: the derived part, and with it its DeleteElementData, is gone.
  while (m_pHead) {
    MPLElem* next = m_pHead->pNext;
    delete m_pHead;
    m_pHead = next;
  }
}

void* MPtrList::NewData(int param) {
  (void)param;
  return NewData();
}

int MPtrList::Add(void* src, int mode, int param) {
  MPLElem* e = new MPLElem;
  e->pData = param != 0 ? NewData(param) : NewData();
  // When NewData returns null, as the base version does, the element is still inserted with a null
  // record and 1 is returned.
  if (e->pData) bCopyData(e->pData, src);
  if (mode == ADD_ASCENDING || mode == ADD_DESCENDING)
    AppendSorted(e, mode);
  else if (mode == ADD_TAIL)
    AppendTail(e);
  else
    AppendHead(e);
  return 1;
}

int MPtrList::Append(MPLElem* e, int mode) {
  if (mode == ADD_ASCENDING || mode == ADD_DESCENDING) return AppendSorted(e, mode);
  if (mode == ADD_TAIL) return AppendTail(e);
  return AppendHead(e);
}

int MPtrList::AppendHead(MPLElem* e) {
  e->pNext = m_pHead;
  m_pHead = e;
  return 1;
}

// Walks the whole chain, as no tail pointer is kept, so each append costs time in proportion to
// the length.
int MPtrList::AppendTail(MPLElem* e) {
  e->pNext = nullptr;
  if (!m_pHead) {
    m_pHead = e;
    return 1;
  }
  MPLElem* last = m_pHead;
  while (last->pNext) last = last->pNext;
  last->pNext = e;
  return 1;
}

int MPtrList::AppendSorted(MPLElem* e, int mode) {
  if (mode != ADD_ASCENDING && mode != ADD_DESCENDING) return 0;
  if (!m_pHead) {
    e->pNext = nullptr;
    m_pHead = e;
    return 1;
  }
  const bool ascending = mode == ADD_ASCENDING;
  // Before the head when it sorts strictly before it.
  if (ascending ? bDataLess(e->pData, m_pHead->pData) : bDataGreater(e->pData, m_pHead->pData)) {
    e->pNext = m_pHead;
    m_pHead = e;
    return 1;
  }
  // Else in front of the first later element it does not sort after.
  MPLElem* prev = m_pHead;
  // Ascending, 7 into 3, 5, 8 passes 5 and lands before 8; prev trails c by one element so the new
  // one can be linked in.
  for (MPLElem* c = m_pHead->pNext; c; prev = c, c = c->pNext) {
    bool after = ascending ? bDataGreater(e->pData, c->pData) : bDataLess(e->pData, c->pData);
    if (!after) {
      e->pNext = c;
      prev->pNext = e;
      return 1;
    }
  }
  e->pNext = nullptr;
  prev->pNext = e;
  return 1;
}

MPLElem* MPtrList::FindData(void* p) {
  if (!p) return nullptr;
  for (MPLElem* c = m_pHead; c; c = c->pNext)
    if (bDataEqual(p, c->pData)) return c;
  return nullptr;
}

int MPtrList::IsDataInList(void* p) { return FindData(p) ? 1 : 0; }

MPLElem* MPtrList::FindAtIndex(int i) {
  MPLElem* c = m_pHead;
  for (; c && i > 0; --i) c = c->pNext;
  return c;
}

MPLElem* MPtrList::FindPreviousElement(MPLElem* e) {
  if (!e) return nullptr;
  for (MPLElem* c = m_pHead; c; c = c->pNext)
    if (c->pNext == e) return c;
  return nullptr;
}

int MPtrList::GetNumberOfItems() {
  int n = 0;
  for (MPLElem* c = m_pHead; c; c = c->pNext) ++n;
  return n;
}

int MPtrList::GetIndex(void* p) {
  (void)p;
  return -1;
}

void MPtrList::vUnlink(MPLElem* e) {
  if (e == m_pHead) {
    m_pHead = e->pNext;
  } else if (MPLElem* prev = FindPreviousElement(e)) {
    // An element that is not in the list has no predecessor, so the chain stays as it is.
    prev->pNext = e->pNext;
  }
}

// Removes only the first record that compares equal; later duplicates stay.
int MPtrList::Delete(void* p) {
  MPLElem* e = FindData(p);
  if (!e) return 0;
  return DeleteElem(e);
}

int MPtrList::DeleteElem(MPLElem* e) {
  if (!e) return 0;
  vUnlink(e);
  DeleteElementData(e->pData);
  delete e;
  return 1;
}

void MPtrList::DeleteAllElements() {
  if (!m_pHead) return;
  // Taking out the second element each time keeps m_pHead valid until the last one is freed.
  while (MPLElem* second = m_pHead->pNext) {
    m_pHead->pNext = second->pNext;
    DeleteElementData(second->pData);
    delete second;
  }
  DeleteElementData(m_pHead->pData);
  delete m_pHead;
  m_pHead = nullptr;
}
