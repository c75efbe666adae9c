// The platform functions the framework calls (device services, the GTK
// host's pump, the data-file names).
#pragma once
#include "LTypes.h"

int HWOnIdle();
void vSetHWOnIdleHook(int (*pfn)());
u16 RTCTimeGet(int item);
u32 SysGetTicks();
u32 SysGetTickDiff(u32 since);
int PlaySystemSound(int n);
int LCDBacklightGetFeature(int feature);
void LCDBacklightOn();
void HWSystemInit();
void HWSystemShutDown();
