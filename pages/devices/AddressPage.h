// The group assignment page of DALI control gear (application type 0): the
// installer loads the membership of one of the 16 groups into an edit list,
// adds devices by dragging the address selector onto the list or with the
// add button, removes them with "Delete address", and writes the list back
// to a group with "save group", which sends ADD TO GROUP and REMOVE FROM
// GROUP to exactly the devices whose membership changes. The sheet
// AddressWnd shows it on the main window.
#pragma once
#include <functional>
#include <memory>

#include "DeviceSelector.h"
#include "DeviceSet.h"
#include "GroupListPage.h"

enum {
  ADDRESSPAGE_TEMPLATE = 266,
  ADDRPAGE_HEADING = 1156,
  ADDRPAGE_LOAD = 1290,
  ADDRPAGE_SAVE = 1291,
  ADDRPAGE_ADD = 1296,
  ADDRPAGE_DELETE = 1154,
  ADDRPAGE_LIST = 1001,
  ADDRPAGE_HINT = 1259,
  ADDRPAGE_NUMBERING_LABEL = 1,
  ADDRPAGE_FROM_ONE = 1000,
  ADDRPAGE_FROM_ZERO = 1002,
  ADDRESSING_OF_STRING = 517,  // "Addressing of"
};

class AddressPage : public GroupListPage {
 public:
  AddressPage();
  ~AddressPage() override;

  bool OnDestroy() override;
  bool OnInitDialog() override;
  const tagPAGECTRL* ptUsedControls(int* count) const override;

  int GetNoOfAddr() const { return m_tEditSet.i32Count(); }
  // The device number of the row-th member of the edit list (0 past the last).
  int GetAddr(u8 row) const;
  void AddAddrInTmpGroupArray(int addr);
  void DeleteAddrFromTmpGroupArray(int n);
  bool GroupChanged() const { return m_tEditSet != m_atGroupSet[m_u32Group & 15]; }
  void UpdateControls(bool redraw);

  // The type texts: 1 with the text, 0 (text emptied) for a type without one.
  static int GetDeviceTypeText(u8 type, u8 features, char* text, int size);
  // "DT8-" and the colour features: "RGB" (bits 2-7), "Tc" (bit 1), "XY" (bit 0), joined by "/".
  static void GetDeviceDT8Text(u8 features, char* text, int size);
  // The type text of short address n on bus; without a bus n above 63 is bus B.
  static int GetDeviceTypeTextFromAddress(MDALIBusEx* bus, int n, char* text, int size);
  // The bus of a device number: without a bus n above 63 is bus B and n is
  // made its address; null for a number out of range.
  static MDALIBusEx* ptBusOfNumber(MDALIBusEx* bus, int& n);

 private:
  std::unique_ptr<DeviceSelector> m_pSelector;  // m_tSel names it

 public:
  u32 m_u32Group = 0;
  DeviceSelector& m_tSel;
  tagDEVSET m_tEditSet;

 protected:
  // A page over another kind of device brings its own selector.
  explicit AddressPage(std::unique_ptr<DeviceSelector> selector);
  // Calls f(device number, group mask) for every device the page assigns.
  typedef std::function<void(int n, u16 mask)> DEVICEVISIT;
  virtual void vForEachDevice(const DEVICEVISIT& f);
  // Whether the devices are Ostra devices (the data model's group sets).
  virtual bool bOstraDevices() const { return false; }
  // After group g was programmed into the devices.
  virtual void vGroupSaved(u32 g);
  virtual tagROWSTYLE eRowStyle() const { return ROW_COLON; }

  DeviceSelector& tSelector() override { return m_tSel; }
  void vDropped(int x, int y) override;
  void vLoadCommand() override { vLoadGroup(); }
  void vSaveCommand() override { vSaveGroup(); }
  i64 i64OnPageNotify(u16 code, i64 lParam) override;
  bool bHasUnsavedChanges() override { return GroupChanged(); }
  int i32AnswerLeave() override { return i32AskDiscardBeforeLeaving(); }

 private:
  void vLoadGroupSets();
  void vSetRowCount();
  void vLoadGroup();
  void vSaveGroup();
};
