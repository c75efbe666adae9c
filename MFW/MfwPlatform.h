// The platform functions the framework calls: the host's pass, the device
// services, the data-file names and the message trace.
#pragma once
#include "LDevice.h"
#include "LFlashFile.h"
#include "LHostLoop.h"
#include "LTrace.h"
