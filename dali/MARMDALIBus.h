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

  u8 m_u8InitialiseMode;       // 1 during the initialisation phase on a line bus
  u32 m_u32InitialiseCount;    // INITIALISE commands output in a row on a line bus
  DALIBallast m_aDALIBallast[64];
  OstraDevice m_aOstraDevice[64];

 protected:
  bool bOnDALIBusInit(bool) override;
  bool bOnDALIBusCleanupAndSave() override;
  bool bOnDALIBusOpen(u8 bus) override;
  bool bOnDALIBusClose() override;
  u32 u32OnDALIOut(u32 frame, bool) override;
  u16 u16OnGetDALIAnswer() override;
  // The short address of the emergency gear with this second address; 255
  // (refused by the encoder) when there is none.
  u8 u8OnGetDALIAddress(u32 secondAddress) override;

  // The DALI port as this bus reaches it (unit tests stand in here).
  virtual u8 u8PortOut(u32 frame, u32 type) { return u8DaliOut(frame, 0, type, m_u8Bus, 0); }
  virtual u16 u16PortAnswer() { return GetDALIAnswer(m_u8Bus); }

 private:
  u32 u32LinePrefix() const;
};
