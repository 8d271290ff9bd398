// The Direct3D device part of the engine chain; the device, its buffers and settings are process-wide.
#pragma once

#include <cstdint>

#include "engine/GE_Window.h"

// Display settings from Config.ini, read at start-up.
extern int32_t FullScreen;
extern int32_t LoadingLog;
extern int32_t D3DManaged;

class GE_D3DDevice : public GE_Window {};
