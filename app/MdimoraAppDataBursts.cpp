// The panel's own bursts of commands: the circadian update, the sequencer's
// events and the power-up action take the one road of commands as every
// other sender does, with the bus objects recording instead of sending; what
// they recorded is kept to the groups whose gear takes it and goes out paced,
// one command per pass (MPacedSender), so that the loop never stalls for the
// bus while they run.
#include "MdimoraAppData.h"

namespace {
// The commands to groups without the gear for them leave the list, each with
// the ENABLE DEVICE TYPE right before it; a list left with nothing that acts
// on gear is emptied.
void vKeepGroups(std::vector<tagDALISEND>& sends, u16 groups) {
  std::vector<tagDALISEND> kept;
  kept.reserve(sends.size());
  bool acts = false;
  for (const tagDALISEND& s : sends) {
    if (s.u8Mode == ADDR_GROUP && s.u8Address <= 15 && !(groups >> s.u8Address & 1)) {
      if (!kept.empty() && MPacedSender::bIsEnable(kept.back())) kept.pop_back();
      continue;
    }
    acts = acts || MPacedSender::bActsOnGear(s);
    kept.push_back(s);
  }
  if (!acts) kept.clear();
  sends.swap(kept);
}
}  // namespace

u16 MdimoraAppData::u16GroupsWithGear(u8 bus, bool colourTemperature) {
  MDALIBusEx& b = bus ? m_tDALIBusB : m_tDALIBusA;
  u16 groups = 0;
  for (u32 a = 0; a < 64; a++) {
    const DALIBallast* d = b.ptGetDeviceAt(a, ADDR_SHORT, 255);
    if (!d) continue;
    if (colourTemperature && !(d->m_u8DeviceType == 8 && (d->m_u8ColourFeatures & 0x02))) continue;
    groups |= d->m_u16GroupMask;
  }
  return groups;
}

void MdimoraAppData::vQueueBurst(u8 kind, const u16* groups, const std::function<void()>& op) {
  std::vector<tagDALISEND> sends[2];
  std::vector<tagDALISEND>* const outer[2] = {m_tDALIBusA.m_ptCapture, m_tDALIBusB.m_ptCapture};
  m_tDALIBusA.m_ptCapture = &sends[0];
  m_tDALIBusB.m_ptCapture = &sends[1];
  op();
  m_tDALIBusA.m_ptCapture = outer[0];
  m_tDALIBusB.m_ptCapture = outer[1];
  if (groups)
    for (int b = 0; b < 2; ++b) vKeepGroups(sends[b], groups[b]);
  m_tPacedSender.vQueue(kind, sends[0], sends[1]);
}

// The sequencer's events (and with them the switch of a weekly plan, which
// starts the day's programme) go out paced, as live commands: no record
// follows them, and the programme's next step sends again. The results say nothing: the
// commands are recorded, not sent.
i32 MdimoraAppData::SequencerHost::i32RecallSceneSequencer(int scene, int fade, int group) {
  MdimoraAppData* d = m_pData;
  const tagBUSGROUPS groups = d->tGroupsWithGear(false);
  d->vQueueBurst(MPacedSender::BURST_SEQUENCER, groups.au16,
                 [d, scene, fade, group] { (void)d->i32RecallSceneSequencer(scene, fade, group); });
  return 0;
}

u32 MdimoraAppData::SequencerHost::u32SendDALICommand(u8 bus, u32 command, u32 value, u8 addrKind, u8 address,
                                                      u32 flags) {
  MdimoraAppData* d = m_pData;
  const tagBUSGROUPS groups = d->tGroupsWithGear(false);
  d->vQueueBurst(MPacedSender::BURST_SEQUENCER, groups.au16, [=] {
    // A live command of the programme: its next step sends again.
    (void)d->u32SendDALICommand(bus, command, value, addrKind, address, flags);
    d->vSetStatusFlagsAccordingCmd(command, static_cast<int>(value), bus, addrKind, address, false);
  });
  return 0;
}

i32 MdimoraAppData::SequencerHost::i32SetRGBLevel(u32 color, int zone, int fade, bool rgbw) {
  MdimoraAppData* d = m_pData;
  const tagBUSGROUPS groups = d->tGroupsWithGear(false);
  d->vQueueBurst(MPacedSender::BURST_SEQUENCER, groups.au16,
                 [d, color, zone, fade, rgbw] { (void)d->i32SetRGBLevel(color, zone, fade, rgbw); });
  return 0;
}
