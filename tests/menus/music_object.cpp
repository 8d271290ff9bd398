// The shell owns the one music object; the menu tests stand in for it.
#include "engine/GE_Sound.h"

GE_Sound* pMusic = nullptr;
