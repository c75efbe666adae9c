// The bus object on the serial DALI interface: binds the hooks of MDALIBus to
// the DALI port (16-bit and 24-bit forward frames, answers, the monitor
// callback), maps second addresses of emergency gear to short addresses, and
// wraps frames for a bus behind a line (line 1-7). It owns the bus's device
// tables.
#pragma once
#include "DALIDevice.h"
#include "LDALI.h"
#include "MDALIBus.h"

class MARMDALIBus : public MDALIBus {
 public:
  MARMDALIBus();
  ~MARMDALIBus() override;

  // Installs the monitor callback of this bus (called on the reader thread).
  bool bInstallDALICmdHandler(DALICMDHANDLER handler);

  u8 m_u8InitialiseMode;     // 1 during the initialisation phase on a line bus
  u32 m_u32InitialiseCount;  // INITIALISE commands output in a row on a line bus
  DALIBallast m_aDALIBallast[64];
  OstraDevice m_aOstraDevice[64];

  // Device tables (MARMDALIBusDevices.cpp). Control gear: mode 3 = by short
  // address, any other mode = by second address; a device type of 255 or more
  // accepts every type. Ostra devices: only class 5 has a table (any other class
  // gives 0, null or false); a record fits a mask when its type bits are all in
  // it. Walk flags: 1 by second address, 2 cursor index 1, 4 only control gear
  // without a second address, 8 wrap around, 16 look for a free second address.
  enum { DEV_BY_SECOND = 1, DEV_INDEX1 = 2, DEV_NO_SECOND = 4, DEV_WRAP = 8, DEV_FREE_SECOND = 16 };
  static const u8 kOstraClass = 5;
  u32 u32GetNoOfInstalledDevices(u32 type, bool second);
  DALIBallast* ptGetDeviceAt(u32 address, u32 mode, u32 type);
  bool bIsDeviceInstalled(u32 address, u32 mode, u32 type);
  u8 u8GetNextAvailableDALIAddress();
  DALIBallast* AddDevice(u32 second, u8 shortAddress, u8 type, u8 features);
  DALIBallast* ptAddDevice(const DALIBallast* device);
  bool bDeleteDeviceFromList(u32 address, u32 mode);
  bool bDeleteAllDevicesFromList();
  bool bDeleteParams(u32 shortAddress, u32 flags);
  bool bDeleteAllParams(u32 flags);
  u32 u32GetNoOfDevicesWithSwitchAddr(u32 switchAddress, u32 flags);

  u32 u32GetNoOfInstalledOstraDevices(u8 cls, u32 mask);
  OstraDevice* ptGetOstraDeviceAt(u8 cls, u32 address, u32 mask);
  bool bIsOstraDeviceInstalled(u8 cls, u32 address, u32 mask);
  u8 u8GetNextAvailableOstraAddress(u8 cls);
  OstraDevice* ptAddOstraDevice(const OstraDevice* device);
  OstraDevice* ptAddOstraDevice(u8 cls, u8 address, u8 typeBits);
  bool bDeleteOstraDevicesFromList(u8 cls, u32 address);
  bool bDeleteAllOstraDevicesFromList(u8 cls);
  OstraDevice* ptGetOstraDeviceFromClass(u8 cls);

  DALIBallast* ptGetFirstDevice(DEVPOS* pos, u32 flags, u32 type);
  DALIBallast* ptGetNextDevice(DEVPOS* pos, u32 flags, u32 type);
  DALIBallast* ptGetPreviousDevice(DEVPOS* pos, u32 flags, u32 type);
  DALIBallast* ptGetCurrentDevice(DEVPOS* pos, u32 flags);
  u32 u32GetCurrentAddress(DEVPOS* pos, u32 flags);
  u32 u32SetCurrentAddress(DEVPOS* pos, u32 flags, u32 address, u32 type);
  u32 u32GetNextAvailableAddress(DEVPOS* pos, u32 flags);
  u32 u32GetPreviousAvailableAddress(DEVPOS* pos, u32 flags);
  OstraDevice* ptGetFirstOstraDevice(DEVPOS* pos, u32 flags, u8 cls, u32 mask);
  OstraDevice* ptGetNextOstraDevice(DEVPOS* pos, u32 flags, u8 cls, u32 mask);
  OstraDevice* ptGetPreviousOstraDevice(DEVPOS* pos, u32 flags, u8 cls, u32 mask);
  OstraDevice* ptGetCurrentOstraDevice(DEVPOS* pos, u32 flags, u8 cls);
  u32 u32SetCurrenteAddress(DEVPOS* pos, u32 flags, u8 cls, u32 address, u32 mask);
  u32 u32GetNextAvailableeAddress(DEVPOS* pos, u32 flags, u8 cls);

  // Stores or loads both tables: version 1002, the line, 64 control gear and
  // 64 Ostra records. With bOlder the stream holds only the control gear. On
  // loading, version 1000-1001 has no Ostra table and below 1000 nothing. False
  // when the archive ran out or held a record it cannot take: the data is then
  // invalid.
  static const i32 kArchiveVersion = 1002;
  [[nodiscard]] bool bSerialize(MArchive& ar, bool bOlder);

 protected:
  bool bOnDALIBusInit(bool) override;
  bool bOnDALIBusCleanupAndSave() override;
  bool bOnDALIBusOpen(u8 bus) override;
  bool bOnDALIBusClose() override;
  [[nodiscard]] u32 u32OnDALIOut(u32 frame, bool) override;
  [[nodiscard]] u16 u16OnGetDALIAnswer() override;
  // The short address of the emergency gear with this second address; 255
  // (refused by the encoder) when there is none.
  u8 u8OnGetDALIAddress(u32 secondAddress) override;

  // The DALI port as this bus reaches it (unit tests stand in here).
  [[nodiscard]] virtual u8 u8PortOut(u32 frame, u32 type) { return u8DaliOut(frame, 0, type, m_u8Bus, 0); }
  [[nodiscard]] virtual u16 u16PortAnswer() { return GetDALIAnswer(m_u8Bus); }
  // How often the port's link has turned present (LDALI::u32PresentCount).
  virtual u32 u32PortPresentCount() { return DALIPort.u32PresentCount(); }

 private:
  u32 u32LinePrefix() const;
};
