// The panel's own bursts of DALI commands, paced. What the panel sends by
// itself (the circadian update, the sequencer's events, which a weekly-plan
// switch fires too, and the power-up action) waits here and goes out one
// command per pass of the system loop, so that a pass never waits on the bus
// for more than one frame and a touch in the middle of a burst is handled in
// the next pass.
//
// A user's own commands do not queue: they go out at once, between two of a
// burst's commands. A burst tells that by the bus's count of sends and, before
// its next command that acts on gear, puts back what that command needs of
// the gear: the DTR, DTR1 and DTR2 values the burst loaded, and the ENABLE
// DEVICE TYPE that came right before it.
//
// Bursts of the sequencer and of the power-up action go before a circadian
// one, which yields between two of its commands and goes on afterwards. A
// circadian burst that has not begun is replaced by the next one; beyond
// MAX_WAITING commands the oldest bursts that have not begun are given up.
// While hold() says so (a device search runs) nothing is sent. A bus that
// refuses a command (no interface, or it is closed) gets nothing more of
// that burst: the panel repeats its own state later (the next minute, the
// next event), and nothing piles up behind a silent interface.
#pragma once
#include <deque>
#include <functional>
#include <vector>

#include "LTypes.h"
#include "MCmdTarget.h"
#include "MDALIBus.h"

class MPacedSender : public MCmdTarget {
 public:
  enum { TIMER_STEP = 1, STEP_PERIOD_MS = 20 };
  enum { BURST_SEQUENCER = 0, BURST_POWERUP = 1, BURST_CIRCADIAN = 2 };
  enum { MAX_WAITING = 1024 };

  // The target's timer goes with it (MCmdTarget).
  MPacedSender() = default;

  // The two bus objects (bus A, bus B) and what holds every burst back.
  void vBind(MDALIBus* busA, MDALIBus* busB, std::function<bool()> hold);

  // Queues a burst: the commands for bus A and for bus B, each list in its
  // order (bus A's go first). A command that loads DTR itself (its flags ask
  // for the DTR first) is queued as the DTR and the command. Empty lists
  // queue nothing.
  void vQueue(u8 kind, const std::vector<tagDALISEND>& busA, const std::vector<tagDALISEND>& busB);

  // One command of the burst whose turn it is; false when nothing waits.
  bool bStep();

  // Commands still to go, in all bursts (without those a burst may add to put
  // back what another sender changed).
  size_t nWaiting() const;
  size_t nBursts() const { return m_atBursts.size(); }
  // Bursts given up since the start: replaced, over the limit, or refused by
  // a bus.
  u32 u32GivenUp() const { return m_u32GivenUp; }
  void vClear();

  i64 i64OnMessage(u16 msg, u16 wParam, i64 lParam) override;

  // ENABLE DEVICE TYPE; and whether a command acts on gear (anything but
  // that and the loads of DTR, DTR1 and DTR2, which only prepare the next).
  static bool bIsEnable(const tagDALISEND& s);
  static bool bActsOnGear(const tagDALISEND& s);

 private:
  // What one burst knows of one bus's gear from its own commands.
  struct tagBUSSTATE {
    i32 ai32Reg[3] = {-1, -1, -1};            // DTR, DTR1, DTR2 as the burst loaded them; -1 not loaded
    bool abFresh[3] = {false, false, false};  // ...and not changed by another sender since
    i32 i32Enable = -1;                       // the device type the burst enabled for its next command
    bool bEnableFresh = false;                // ...and that ENABLE was the bus's last frame
    bool bStarted = false;
    bool bRefused = false;  // the bus refused a command: the rest is given up
    u32 u32Seen = 0;        // the bus's send count after the burst's last command
  };
  struct tagBURST {
    u8 u8Kind;
    std::vector<tagDALISEND> atSends[2];
    size_t anNext[2] = {0, 0};
    tagBUSSTATE atBus[2];
    bool bStarted() const { return atBus[0].bStarted || atBus[1].bStarted; }
    size_t nLeft() const { return atSends[0].size() - anNext[0] + atSends[1].size() - anNext[1]; }
  };

  std::deque<tagBURST>::iterator itTurn();
  // Sends one call on the bus; the state follows what went out.
  void vSend(tagBURST& b, int bus, const tagDALISEND& s);
  void vArm();

  MDALIBus* m_apBus[2] = {nullptr, nullptr};
  std::function<bool()> m_fnHold;
  std::deque<tagBURST> m_atBursts;
  u32 m_u32GivenUp = 0;
};
