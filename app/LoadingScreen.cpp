/*
 * Loading runs outside the frame loop, so each new stage draws and presents a whole frame by
 * itself. The step counter and the texture records are shared state: a record without a texture is
 * skipped, and a loaded name picture switches the layout.
 */
#include "app/LoadingScreen.h"

#include "app/AppMain.h"
#include "engine/GE_Render.h"

int32_t LoadingStep = 0;
SpriteRecord LoadingTexture;
SpriteRecord ProgressTexture;
SpriteRecord NameTexture;

namespace {

// Emptying the record makes a second release harmless and lets the drawing code's null tests see
// that the picture is gone.
void Release(SpriteRecord& record) {
  if (record.Texture) record.Texture->Release();
  record = SpriteRecord{};
}

void DrawPieces(int x, int y) {
  if (!ProgressTexture.Texture) return;
  for (int i = 0; i < LoadingStep; ++i) MainRender.DrawSprite(ProgressTexture, x + 25 * i, y);
}

}  // namespace

// With a name picture loaded and withName false, neither branch runs and the frame stays black.
void DrawLoadingScreen(bool withName) {
  MainRender.Clear(0xFF000000);
  GE_Render::SetBrightness(100);
  MainRender.BeginScene();
  if (!NameTexture.Texture) {
    if (LoadingTexture.Texture) MainRender.DrawSprite(LoadingTexture, 400, 300, false, true);
    DrawPieces(247, 284);
  } else if (withName) {
    MainRender.DrawSprite(NameTexture, NamePosX, NamePosY, false, true);
    DrawPieces(NamePosX - 153, NamePosY + 111);
  }
  MainRender.EndScene();
  MainRender.Present();
}

void SetLoadingStep(int32_t step) {
  if (step < 1 || step > 12) return;
  LoadingStep = step;
  DrawLoadingScreen(true);
}

void LoadLoadingTextures() {
  GE_BitmapLoader::LoadTexture(&ProgressTexture, "data\\menu\\progress.dds");
  GE_BitmapLoader::LoadTexture(&LoadingTexture, "data\\menu\\loading.dds");
}

void FreeLoadingTextures() {
  Release(LoadingTexture);
  Release(ProgressTexture);
}

void LoadNameTexture() { GE_BitmapLoader::LoadTexture(&NameTexture, "data\\menu\\custom\\name.dds"); }

void FreeNameTexture() { Release(NameTexture); }
