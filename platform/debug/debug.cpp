/*
 * Passes text to stderr unchanged, adding no newline; null is ignored.
 */
#include "platform/debug/debug.h"

#include <cstdio>

#include "platform/env/env.h"

void OutputDebugStringA(const char* text) {
  if (!text || !plat::env::DebugOutput()) return;
  std::fputs(text, stderr);
  std::fflush(stderr);
}
