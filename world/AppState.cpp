/*
 * Gives the application state its start values: the program begins in the menu with FirstFrame
 * raised, and the requests and settings start at zero.
 */
#include "world/AppState.h"

int32_t GameState = Menu;

uint8_t FirstFrame = 1;
uint8_t DepthSwitchRequest = 0;
uint8_t MenuReloadPending = 0;
uint8_t BackToMenuRequest = 0;
uint8_t LevelCompletedRequest = 0;
uint8_t EnterEditorRequest = 0;
uint8_t LeaveEditorRequest = 0;
uint8_t EditorRebuildRequest = 0;
uint8_t EditorInitPending = 0;
uint8_t GameRestartPending = 0;
uint8_t CurrentLevelIsLast = 0;

int32_t ScreenDepth = 0;
int32_t VSyncOn = 0;
int32_t ShowFpsOn = 0;
int32_t DebugCheatsOn = 0;
