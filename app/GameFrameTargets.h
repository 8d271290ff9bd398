// The program's binding of the frame state machine to the real engine, player data and screens.
#pragma once

#include "app/FrameState.h"

FrameTargets& GameTargets();

// CMenu::Loaded: the menu's resources are loaded.
bool MenuIsLoaded();
