#pragma once

#include <vector>

#include "tools/sounds/synth.h"

namespace snd {

// Every file the generator writes: the game's and the menu's effects in load order, then the music.
const std::vector<Recipe>& Recipes();

}  // namespace snd
