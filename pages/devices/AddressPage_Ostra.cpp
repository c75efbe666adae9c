#include "AddressPage_Ostra.h"

#include <cstdio>

namespace {
const u32 kTerminate = 256;
const u32 kAnyType = 0xFFFFFFFFu;

bool bOstraText(u8 type, char* text, int size) {
  return AddressPage_Ostra::Get_OstraDeviceTypeText(type, text, size) == 1;
}
}  // namespace

AddressPage_Ostra::AddressPage_Ostra() : AddressPage(std::make_unique<OstraSelector>(bOstraText, 5)) {
  m_pOstraSel = static_cast<OstraSelector*>(&m_tSel);
}

int AddressPage_Ostra::Get_OstraDeviceTypeText(u8 type, char* text, int size) {
  if (!text || size <= 0) return 0;
  text[0] = 0;
  if (type > 6) return 0;
  std::snprintf(text, static_cast<size_t>(size), "text%u", type);
  return 1;
}

int AddressPage_Ostra::Get_OstraDeviceTypeTextFromAddress(MDALIBusEx* bus, int n, char* text, int size) {
  if (text && size > 0) text[0] = 0;
  bus = ptBusOfNumber(bus, n);
  if (!bus) return 0;
  const OstraDevice* d = bus->ptGetOstraDeviceAt(MARMDALIBus::kOstraClass, static_cast<u32>(n), kAnyType);
  return d ? Get_OstraDeviceTypeText(d->m_u8TypeBits, text, size) : 0;
}

void AddressPage_Ostra::vForEachDevice(const DEVICEVISIT& f) {
  MdimoraAppData* data = ptGetAppData();
  if (!data) return;
  for (MDALIBusEx* bus : {&data->m_tDALIBusA, &data->m_tDALIBusB})
    for (OstraDevice& d : bus->m_aOstraDevice)
      if (d.m_u8Class == m_u8Class && d.m_u8Address <= 63)
        f(data->i32DeviceNumber(bus, d.m_u8Address), d.m_u16Word);
}

bool AddressPage_Ostra::OnInitDialog() {
  m_pOstraSel->vSetClass(m_u8Class);
  return AddressPage::OnInitDialog();
}

bool AddressPage_Ostra::OnDestroy() {
  // Ends an addressing state the devices may still be in; they leave it by
  // themselves too, and no record follows it.
  if (MdimoraAppData* data = ptGetAppData())
    (void)data->u32SendDALICommand(DALI_BUS_BOTH, kTerminate, 0, ADDR_BROADCAST, 255, DALI_FLAG_STANDARD);
  // The DALI page's clean-up (group masks, status flags, colour modes) is not
  // for Ostra devices.
  return MPageDlg::OnDestroy();
}
