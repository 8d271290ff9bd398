// Debugger output: standard error when BRINDLEMOOR_DEBUG=1, else nowhere.
#pragma once

void OutputDebugStringA(const char* text);
