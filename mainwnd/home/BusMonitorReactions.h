// The home screen's reactions to frames heard on the buses, taken from the bus
// monitor's mailbox by the main window when the reader posts one: the frame is
// repeated on the other bus as the routing says, two 24-bit frames start and
// stop the active sequence, and the status flags and the lit keys follow what
// was heard; then the home page is composed again.
#pragma once
#include "HomeScreenHost.h"
#include "LTypes.h"

class MSequenceStatus;

class MBusMonitorReactions {
 public:
  enum {
    CODE_OFF = 0,
    CODE_UP = 1,
    CODE_DOWN = 2,
    CODE_STEP_DOWN_AND_OFF = 7,
    CODE_ON_AND_STEP_UP = 8,
    CODE_SCENE_FIRST = 16,
    CODE_SCENE_LAST = 31,
    CODE_24BIT = 952,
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

  // One frame from the mailbox: bus 0 A / 1 B, the code the monitor gave it,
  // the frame, and whether it may be repeated (group, broadcast, 24-bit).
  void vDALICommandHandler(u32 bus, u32 code, u32 frame, u8 forward);
  // The main window's status tick: the keys 5042 and 5043 lit by a heard UP
  // or DOWN go dark again (redrawn only on the home pages).
  void vOnStatusTick();

  u8 m_u8AllUpLit;
  u8 m_u8AllDownLit;

 private:
  void vRepeat(u32 bus, u32 code, u32 frame);
  void vLight(int id, bool lit, bool redraw);
  MHomeScreenHost& m_tHost;
  MSequenceStatus& m_tStatus;
  // The last frame repeated, the bus it went to and when.
  u32 m_u32RepeatedFrame;
  u32 m_u32RepeatedBus;
  u32 m_u32RepeatedTick;
  bool m_bRepeated;
};
