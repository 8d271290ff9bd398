// What every screen shares with the per-frame state machine: the current state and the one-byte request
// flags through which the world, the gameplay, the menus and the editor ask the frame for a change.
#pragma once

#include <cstdint>

enum AppState : int32_t { Menu = 0, Game = 1, Editor = 2 };

extern int32_t GameState;

extern uint8_t FirstFrame;
extern uint8_t DepthSwitchRequest;
extern uint8_t MenuReloadPending;
extern uint8_t BackToMenuRequest;
extern uint8_t LevelCompletedRequest;
extern uint8_t EnterEditorRequest;
extern uint8_t LeaveEditorRequest;
extern uint8_t EditorRebuildRequest;
extern uint8_t EditorInitPending;
extern uint8_t GameRestartPending;
extern uint8_t CurrentLevelIsLast;

// Settings read at start-up (Config.ini) that the frame and the screens use.
extern int32_t ScreenDepth;
extern int32_t VSyncOn;
extern int32_t ShowFpsOn;
extern int32_t DebugCheatsOn;
