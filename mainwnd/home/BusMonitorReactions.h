// The home screen's reactions to frames heard on the buses, taken from the bus
// monitor's mailbox by the main window when the reader posts one: the frame is
// repeated on the other bus as the routing says, two 24-bit frames start and
// stop the active sequence, and the status flags and the lit keys follow what
// was heard; then the home page shows the new status.
#pragma once
#include "DALIMonitorMailbox.h"
#include "HomeScreenHost.h"
#include "LTypes.h"

class MSequenceStatus;

class MBusMonitorReactions {
 public:
  enum {
    ROUTING_A_TO_B = 0,
    ROUTING_B_TO_A = 1,
    ROUTING_BOTH = 2,
    ROUTING_OFF = 3,
    FRAME24_MASK = 0xFF00FF,
    FRAME24_START = 0x060074,
    FRAME24_STOP = 0x060076,
    // A frame heard on the bus the panel has just repeated a frame on, equal
    // to it and within this time, is the panel's own repeat coming back.
    OWN_ECHO_MS = 150,
  };

  MBusMonitorReactions(MHomeScreenHost& host, MSequenceStatus& status);

  // One frame from the mailbox, as the monitor recorded and decoded it.
  void vDALICommandHandler(const tagDALIMONITORFRAME& frame);
  // The main window's status tick: the keys 5042 and 5043 lit by a heard UP
  // or DOWN go dark again (redrawn only on the home pages).
  void vOnStatusTick();

  u8 m_u8AllUpLit;
  u8 m_u8AllDownLit;

 private:
  void vRepeat(const tagDALIMONITORFRAME& frame);
  // A broadcast heard: the scene keys, the sequence and the dimming keys.
  void vOnBroadcast(u32 code, bool redraw);
  void vLight(int id, bool lit, bool redraw);
  MHomeScreenHost& m_tHost;
  MSequenceStatus& m_tStatus;
  // The last frame repeated, the bus it went to and when.
  u32 m_u32RepeatedFrame;
  u32 m_u32RepeatedBus;
  u32 m_u32RepeatedTick;
  bool m_bRepeated;
};
