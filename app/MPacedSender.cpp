#include "MPacedSender.h"

#include "LTrace.h"
#include "MDALICommand.h"

namespace {
bool bGear(const tagDALISEND& s) { return ((s.u32Command >> DALI_CMD_KIND_SHIFT) & 15) == DALI_KIND_GEAR; }

// The register a command loads: 0 DTR, 1 DTR1, 2 DTR2; -1 for any other.
int iRegister(const tagDALISEND& s) {
  if (!bGear(s)) return -1;
  switch (s.u32Command & 0xFFFF) {
    case DALI_DTR:
      return 0;
    case DALI_DTR1:
      return 1;
    case DALI_DTR2:
      return 2;
    default:
      return -1;
  }
}

// Whether a command that acts on gear takes a value from DTR, DTR1 or DTR2
// (with the device type enabled before it, -1 none): not the level and
// scene commands, nor ACTIVATE and the colour steps of colour gear.
bool bReadsRegisters(const tagDALISEND& s, i32 enabled) {
  if (!bGear(s)) return true;
  const u32 code = s.u32Command & 0xFFFF;
  if (code < DALI_RESET || code >= DALI_PSEUDO_KIND4) return false;
  if (enabled == 8)
    return !(code == DALI_DT8_ACTIVATE ||
             (code >= DALI_DT8_X_COORDINATE_STEP_UP && code <= DALI_DT8_Y_COORDINATE_STEP_DOWN) ||
             code == DALI_DT8_COLOUR_TEMPERATURE_STEP_COOLER ||
             code == DALI_DT8_COLOUR_TEMPERATURE_STEP_WARMER);
  return true;
}

tagDALISEND tLoad(int reg, i32 value) {
  static const u32 kCode[3] = {DALI_DTR, DALI_DTR1, DALI_DTR2};
  return {kCode[reg], static_cast<u32>(value), ADDR_NONE, 0, DALI_FLAG_STANDARD, 4};
}

tagDALISEND tEnable(i32 type) {
  return {DALI_ENABLE_DEVICE_TYPE, static_cast<u32>(type), ADDR_NONE, 0, DALI_FLAG_STANDARD, 4};
}

// A flag of the low byte that asks for nothing else (as STORE DTR AS SCENE
// right after its own DTR is sent).
const u32 kFlagNoPreload = 0x04;

// A frame the interface put on the bus (with or without an answer).
bool bCarried(i32 r) { return r >= 0 || r == DALI_RES_NO_ANSWER || r == DALI_RES_NO_BACKWARD_FRAME; }

// The DTR that a command has the encoder send first becomes a command of its
// own, so that each step sends one frame (and a command sent twice, its two
// copies). The command's flags keep a non-zero low byte: it is still sent
// twice where it must be.
std::vector<tagDALISEND> tOneFrameEach(const std::vector<tagDALISEND>& in) {
  std::vector<tagDALISEND> out;
  out.reserve(in.size());
  for (const tagDALISEND& s : in) {
    const u32 code = s.u32Command & 0xFFFF;
    const tagDALICMD* c = bGear(s) && code < 256 ? ptDALIFindCommand(code, 0) : nullptr;
    if (!c || !c->bPreloadDTR || !(s.u32Flags & DALI_FLAG_DTR)) {
      out.push_back(s);
      continue;
    }
    out.push_back(tLoad(0, static_cast<i32>(s.u32Value & 0xFF)));
    tagDALISEND t = s;
    t.u32Flags &= ~static_cast<u32>(DALI_FLAG_DTR);
    if (!(t.u32Flags & 0xFF)) t.u32Flags |= kFlagNoPreload;
    out.push_back(t);
  }
  return out;
}
}  // namespace

bool MPacedSender::bIsEnable(const tagDALISEND& s) {
  return bGear(s) && (s.u32Command & 0xFFFF) == DALI_ENABLE_DEVICE_TYPE;
}

bool MPacedSender::bActsOnGear(const tagDALISEND& s) { return iRegister(s) < 0 && !bIsEnable(s); }

void MPacedSender::vBind(MDALIBus* busA, MDALIBus* busB, std::function<bool()> hold) {
  m_apBus[0] = busA;
  m_apBus[1] = busB;
  m_fnHold = std::move(hold);
}

size_t MPacedSender::nWaiting() const {
  size_t n = 0;
  for (const tagBURST& b : m_atBursts) n += b.nLeft();
  return n;
}

void MPacedSender::vClear() {
  m_atBursts.clear();
  bKillTimer(TIMER_STEP);
}

// Set anew with every burst: a framework reset (a test's) forgets timers.
void MPacedSender::vArm() {
  if (!bSetTimer(TIMER_STEP, STEP_PERIOD_MS)) debugmsg("paced sender: no timer left, the bursts wait\n");
}

void MPacedSender::vQueue(u8 kind, const std::vector<tagDALISEND>& busA,
                          const std::vector<tagDALISEND>& busB) {
  tagBURST burst;
  burst.u8Kind = kind;
  burst.atSends[0] = tOneFrameEach(busA);
  burst.atSends[1] = tOneFrameEach(busB);
  if (!burst.nLeft()) return;
  // A newer circadian value makes one still waiting pointless.
  if (kind == BURST_CIRCADIAN)
    for (auto it = m_atBursts.begin(); it != m_atBursts.end();) {
      if (it->u8Kind == BURST_CIRCADIAN && !it->bStarted()) {
        it = m_atBursts.erase(it);
        ++m_u32GivenUp;
      } else {
        ++it;
      }
    }
  m_atBursts.push_back(std::move(burst));
  // The oldest bursts that have not begun give way to the newest.
  while (nWaiting() > MAX_WAITING) {
    auto old = m_atBursts.begin();
    while (old != m_atBursts.end() - 1 && old->bStarted()) ++old;
    if (old == m_atBursts.end() - 1) break;
    m_atBursts.erase(old);
    ++m_u32GivenUp;
    debugmsg("paced sender: more than %d commands wait, the oldest burst is given up\n", MAX_WAITING);
  }
  vArm();
}

std::deque<MPacedSender::tagBURST>::iterator MPacedSender::itTurn() {
  for (auto it = m_atBursts.begin(); it != m_atBursts.end(); ++it)
    if (it->u8Kind != BURST_CIRCADIAN) return it;
  return m_atBursts.begin();
}

void MPacedSender::vSend(tagBURST& b, int bus, const tagDALISEND& s) {
  tagBUSSTATE& st = b.atBus[bus];
  MDALIBus* p = m_apBus[bus];
  const i32 r =
      p->i32SendDALICommand(s.u32Command, s.u32Value, s.u8Mode, s.u8Address, s.u32Flags, s.u32Spacing);
  st.bStarted = true;
  st.u32Seen = p->m_u32Sends;
  const int reg = iRegister(s);
  if (reg >= 0) {
    st.ai32Reg[reg] = static_cast<i32>(s.u32Value & 0xFF);
    st.abFresh[reg] = true;
  }
  st.bEnableFresh = bIsEnable(s);
  if (r == DALI_RES_INTERFACE_ERROR || r == DALI_RES_BUS_CLOSED) {
    st.bRefused = true;
    ++m_u32GivenUp;
    debugmsg("paced sender: bus %d refused a command (%d), the rest of its burst is given up\n", bus, r);
  } else if (!bCarried(r)) {
    // It may or may not have reached the gear: what the gear holds is not
    // known, and the next command that needs it loads it again.
    for (bool& f : st.abFresh) f = false;
    st.bEnableFresh = false;
  }
}

bool MPacedSender::bStep() {
  if (m_atBursts.empty()) {
    bKillTimer(TIMER_STEP);
    return false;
  }
  if (m_fnHold && m_fnHold()) return true;
  const auto it = itTurn();
  tagBURST& b = *it;
  for (;;) {
    const int bus = b.anNext[0] < b.atSends[0].size() ? 0 : 1;
    if (b.anNext[bus] >= b.atSends[bus].size()) break;
    tagBUSSTATE& st = b.atBus[bus];
    MDALIBus* p = m_apBus[bus];
    if (st.bRefused || !p) {
      b.anNext[bus] = b.atSends[bus].size();
      continue;
    }
    if (st.bStarted && p->m_u32Sends != st.u32Seen) {
      // Another sender came between: the gear's DTRs and enabled device
      // type are no longer what the burst left.
      for (bool& f : st.abFresh) f = false;
      st.bEnableFresh = false;
      st.u32Seen = p->m_u32Sends;
    }
    const tagDALISEND s = b.atSends[bus][b.anNext[bus]];
    if (bActsOnGear(s)) {
      // A command that acts on gear: first what it needs of it, one frame
      // a step.
      static const int kOrder[3] = {1, 2, 0};
      for (int r : kOrder)
        if (st.ai32Reg[r] >= 0 && !st.abFresh[r] && bReadsRegisters(s, st.i32Enable)) {
          vSend(b, bus, tLoad(r, st.ai32Reg[r]));
          return true;
        }
      if (st.i32Enable >= 0 && !st.bEnableFresh) {
        vSend(b, bus, tEnable(st.i32Enable));
        return true;
      }
    }
    ++b.anNext[bus];
    // ENABLE DEVICE TYPE is for the next command alone.
    st.i32Enable = bIsEnable(s) ? static_cast<i32>(s.u32Value) : -1;
    vSend(b, bus, s);
    if (b.nLeft() && !(b.atBus[0].bRefused && b.atBus[1].bRefused)) return true;
    break;
  }
  m_atBursts.erase(it);
  if (m_atBursts.empty()) bKillTimer(TIMER_STEP);
  return true;
}

i64 MPacedSender::i64OnMessage(u16 msg, u16 wParam, i64 lParam) {
  if (msg == MFWMSG_TIMER && wParam == TIMER_STEP) {
    bStep();
    return 1;
  }
  return MCmdTarget::i64OnMessage(msg, wParam, lParam);
}
