// What the window procedure does with typed keys and characters: the typed words and single-letter debug
// keys of the menu and the game, the level editor's keys, and characters for the menu's name entry.
#pragma once

#include <cstdint>

#include "app/FrameState.h"

// A WM_KEYDOWN's virtual key (letters are their capitals).
void HandleKeyDown(FrameTargets& t, uint32_t key);
// A WM_CHAR's character byte, converted through the typed code page; only the menu takes it.
void HandleChar(FrameTargets& t, uint8_t character, int codePage);
