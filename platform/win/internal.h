// Shared between the window layer's own files and its tests.
#pragma once

namespace plat::win {

bool Headless();
bool ExclusiveMouse();
// The pointer shows: the display count is not negative and a cursor shape is set.
bool CursorShown();
int CursorCount();

}  // namespace plat::win
