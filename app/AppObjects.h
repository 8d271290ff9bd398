// The long-lived objects of the program, built on first use in a fixed order rather than by the order in
// which static constructors of different files happen to run. Their destructors run after the program's
// entry has returned (the profile is saved then).
#pragma once

#include "menus/Menu.h"
#include "playerdata/ProfileStore.h"

// The player data and level packs. Building it makes the settings folder, copies Config.ini there and reads
// the packs and the profile, so everything that reads Config.ini asks for it first.
ProfileStore& TheProfile();

// The one main menu, bound to the player data; built after it, so the profile outlives the menu and is
// saved after it.
CMenu& TheMenu();
