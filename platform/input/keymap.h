// Which DIK code each SDL scancode reads as.
#pragma once

#include "platform/wintypes.h"

namespace plat::input {

// 0 for keys the original keyboard does not have, or for values outside the scancode range.
BYTE DikFromScancode(int sdlScancode);

}  // namespace plat::input
