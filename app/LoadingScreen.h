// The loading screen: a picture with a row of up to twelve progress pieces, drawn and presented at once by
// each loading stage, outside the frame loop. An optional name picture replaces the plain layout until the
// first menu frame.
#pragma once

#include <cstdint>

#include "engine/SpriteRecords.h"

extern int32_t LoadingStep;
extern SpriteRecord LoadingTexture;
extern SpriteRecord ProgressTexture;
extern SpriteRecord NameTexture;

void DrawLoadingScreen(bool withName);
// 1..12: shows that many pieces; any other value is ignored.
void SetLoadingStep(int32_t step);
void LoadLoadingTextures();
void FreeLoadingTextures();
// "data\menu\custom\name.dds" into NameTexture (start-up), and its release on the first menu frame.
void LoadNameTexture();
void FreeNameTexture();
