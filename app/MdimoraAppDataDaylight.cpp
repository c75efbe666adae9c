// The circadian daylight control of the data model: the settings and the
// control's clock and flags live here, the curve and the solstice arithmetic
// in the engine (MCircadian), which reaches these members through the host.
#include "MdimoraAppData.h"

tagSOLSTICE MdimoraAppData::CircadianHost::tGetSolstice() {
  return {m_pData->m_u32MidwinterSunrise, m_pData->m_u32MidwinterSunset, m_pData->m_u32MidsummerSunrise,
          m_pData->m_u32MidsummerSunset, m_pData->m_bCircadianNorth != 0};
}

MTime MdimoraAppData::CircadianHost::tGetNow() {
  MTime t;
  t.vGetSystemTime();
  return t;
}

void MdimoraAppData::CircadianHost::vSetColorTemperature(u32 kelvin) {
  m_pData->m_u32DaylightTc = static_cast<i32>(kelvin);
  m_pData->m_bDaylightTcSet = 1;  // the daylight graph redraws
}

// The update goes out paced: a touch in the minute is answered at once. By
// broadcast it reaches every colour gear, addressed or not; to the chosen
// groups it goes only to those whose bus holds colour-temperature gear in
// them.
void MdimoraAppData::CircadianHost::vSendBroadcast(u32 kelvin) {
  // A live colour temperature: nothing records it, and the control sends
  // its value again with its next update.
  MdimoraAppData* d = m_pData;
  d->vQueueBurst(MPacedSender::BURST_CIRCADIAN, nullptr, [d, kelvin] {
    (void)d->m_tDALIBusA.SetColorTemperature(static_cast<int>(kelvin), ADDR_BROADCAST, 0, true);
    (void)d->m_tDALIBusB.SetColorTemperature(static_cast<int>(kelvin), ADDR_BROADCAST, 0, true);
  });
}

void MdimoraAppData::CircadianHost::vSendGroups(u32 kelvin, i32 groupMask) {
  MdimoraAppData* d = m_pData;
  const tagBUSGROUPS groups = d->tGroupsWithGear(true);
  d->vQueueBurst(MPacedSender::BURST_CIRCADIAN, groups.au16, [d, kelvin, groupMask] {
    (void)d->i32SetColorTemperature_active_groups_only(static_cast<int>(kelvin), groupMask);
  });
}

void MdimoraAppData::vUpdateDayLight(bool minuteChanged) {
  MCircadian::vUpdate(m_tCircadianHost, minuteChanged);
}

void MdimoraAppData::vUpdateDayLightInterpolateTime(MTime& t) {
  MCircadian::vInterpolateTime(t, m_tCircadianHost.tGetSolstice());
}
