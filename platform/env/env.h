// Settings from environment variables, for tests, benchmarks and packagers. Each is read on first use,
// so they work before main.
#pragma once

#include <optional>
#include <string>

namespace plat::env {

// BRINDLEMOOR_ROOT, else the installed game folder beside the executable's folder
// (../share/games/brindlemoor) when it exists, else the executable's own folder. No trailing separator.
const std::string& GameRoot();
// BRINDLEMOOR_SETTINGS when set (may be empty: not set).
std::optional<std::string> SettingsOverride();
// BRINDLEMOOR_HEADLESS=1
bool Headless();
// BRINDLEMOOR_FRAMES: close after this many presented frames; -1 = never.
int FramesLimit();
// BRINDLEMOOR_FRAME_MS: virtual milliseconds per presented frame (default 16).
int FrameMs();
// BRINDLEMOOR_INPUT: scripted input file, empty when none.
const std::string& InputScript();
// BRINDLEMOOR_CAPTURE: folder for PNG captures, empty when none.
const std::string& CaptureDir();
// BRINDLEMOOR_CAPTURE_FRAMES: which frame numbers to capture; empty = all.
const std::string& CaptureFrames();
// True when frame `n` is one of BRINDLEMOOR_CAPTURE_FRAMES (or that list is empty).
bool CaptureFrameWanted(long n);
// BRINDLEMOOR_DEBUG=1
bool DebugOutput();

// Tests only: forget every cached value so the next call reads the environment again.
void ResetForTests();

}  // namespace plat::env
