// A singly linked list of pointers to records. The list knows nothing of its records:
// a derived class says through the virtual hooks how a record is created, copied,
// freed and compared, and the list uses them to add copies, keep the list sorted, find
// and delete records.
//
// The base destructor frees the elements but, being the base, reaches only the base
// DeleteElementData, which frees nothing: a derived list that owns its records calls
// DeleteAllElements() in its own destructor.
#pragma once

struct MPLElem {
  MPLElem() : pData(nullptr), pNext(nullptr) {}
  ~MPLElem() { pData = nullptr; }

  void* pData;     // the record, owned by the list
  MPLElem* pNext;  // null at the end
};

class MPtrList {
 public:
  // Insertion modes; any other value inserts at the head.
  enum { ADD_HEAD = 0, ADD_TAIL = 1, ADD_ASCENDING = 2, ADD_DESCENDING = 3 };

  MPtrList() : m_pHead(nullptr) {}
  virtual ~MPtrList();

  // Hooks. In every search and sort the first argument is the record looked for or
  // inserted, the second the record of the list element.
  virtual void* NewData() { return nullptr; }
  virtual void* NewData(int param);
  virtual void DeleteElementData(void* p) { (void)p; }
  virtual bool bCopyData(void* dst, void* src) {
    (void)dst;
    (void)src;
    return false;
  }
  virtual bool bDataEqual(void* a, void* b) {
    (void)a;
    (void)b;
    return false;
  }
  virtual bool bDataLess(void* a, void* b) {
    (void)a;
    (void)b;
    return false;
  }
  virtual bool bDataGreater(void* a, void* b) {
    (void)a;
    (void)b;
    return false;
  }

  // Adds a copy of src (a record made by NewData(param), or NewData() for param 0).
  int Add(void* src, int mode, int param);
  // Take over an element the caller made with new.
  int Append(MPLElem* e, int mode);
  int AppendHead(MPLElem* e);
  int AppendTail(MPLElem* e);
  // Modes 2 and 3 only (else nothing is inserted and 0 returned). A new record goes in
  // front of the first equal record after the head, but behind an equal head.
  int AppendSorted(MPLElem* e, int mode);

  MPLElem* FindData(void* p);
  int IsDataInList(void* p);
  // 0-based; 0 or a negative index gives the head; null past the end.
  MPLElem* FindAtIndex(int i);
  // The element whose pNext is e; null for the head or an element not in the list.
  MPLElem* FindPreviousElement(MPLElem* e);
  int GetNumberOfItems();
  int GetIndex(void* p);

  int Delete(void* p);
  // Unlinks e when it is in the list; e and its record are freed in any case.
  int DeleteElem(MPLElem* e);
  // Frees the records from the second to the last, then the first.
  void DeleteAllElements();

  MPLElem* m_pHead;

 private:
  void vUnlink(MPLElem* e);
};
