// The group assignment page of the Ostra devices of one class on both buses:
// the same page as for the DALI control gear, over the Ostra records. The
// address selector steps through them without a command; a device touched
// in the list is driven to maximum level. Saving a group sends ADD TO GROUP
// and REMOVE FROM GROUP to the devices whose membership changes and keeps
// their records' group masks; closing only terminates both buses.
#pragma once
#include "AddressPage.h"

class AddressPage_Ostra : public AddressPage {
 public:
  AddressPage_Ostra();

  bool OnInitDialog() override;
  bool OnDestroy() override;

  // "text0" to "text6" for the type bytes 0-6; 0 (text emptied) for any other.
  static int Get_OstraDeviceTypeText(u8 type, char* text, int size);
  // The type text of the Ostra device of the page's class at n on bus;
  // without a bus n above 63 is bus B.
  static int Get_OstraDeviceTypeTextFromAddress(MDALIBusEx* bus, int n, char* text, int size);

  u8 m_u8Class = 5;  // the class shown; set before the page is created

 protected:
  void vForEachDevice(const DEVICEVISIT& f) override;
  bool bOstraDevices() const override { return true; }
  // The scenes' colour modes are not recomputed for Ostra devices.
  void vGroupSaved(u32) override {}
  tagROWSTYLE eRowStyle() const override { return ROW_PARENTHESES; }

 private:
  OstraSelector* m_pOstraSel;
};
