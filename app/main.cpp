#include "app/AppMain.h"

// The game reads no command line.
int main() { return WinMain(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWDEFAULT); }
