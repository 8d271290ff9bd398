// The level view: the ground tiles and the border drawn at once, then the grass decorations and the editor's
// object pictures through the layered draw queue.
#include <algorithm>
#include <cmath>

#include "engine/GE_Timer.h"
#include "world/AppState.h"
#include "world/Colour.h"
#include "world/GameShared.h"
#include "world/Grid.h"
#include "world/GroundTiles.h"
#include "world/Level.h"
#include "world/LevelGlobals.h"
#include "world/SpriteTables.h"

void CLevel::Render() {
  DrawGround();
  DrawBorder();
  ClearDrawQueue();
  QueueGrassItems();
  if (GameState == Editor) QueueEditorPictures();
  DrawQueuedLayers(-60, 3 * ObjectGridSize);
}

void CLevel::DrawGround() {
  const int n = GroundGridSize;
  if (!TileMap || n <= 0) return;
  // Screen rows: diagonal P holds the cells with N - 1 + row - col = P, left to right.
  for (int p = 0; p <= 2 * n - 2; ++p) {
    int col = p < n ? n - 1 - p : 0;
    int row = p < n ? 0 : p - n + 1;
    for (; col < n && row < n; ++col, ++row) {
      const double x = CameraX + 64.0 * (col + row);
      const double y = CameraY + 32.0 * (n - 1 + row - col);
      if (!(x > -64 && x < 864 && y > -32 && y < 632)) continue;
      const uint8_t tile = TileMap[static_cast<size_t>(row) * n + col];
      const SpriteRecord* sprite = nullptr;
      if (tile < kTransitionTiles)
        sprite = &TileSprites[tile];
      else if (tile == kTileGrass)
        sprite = &GrassSprite;
      else if (tile == kTileGrass1)
        sprite = &Grass1Sprite;
      else if (tile == kTileGround)
        sprite = &GroundSprite;
      else if (tile == kTileGround1)
        sprite = &Ground1Sprite;
      if (sprite) DrawSprite(*sprite, x, y, false, true);
    }
  }
}

void CLevel::DrawBorder() {
  const int l = LevelRect.left, t = LevelRect.top, r = LevelRect.right, b = LevelRect.bottom;
  // A piece that cannot reach the 800 x 600 screen would draw nothing: most of a large map's border is
  // skipped before any of the drawing's work.
  auto piece = [this](const SpriteRecord& sprite, double x, double y, const RECT* part) {
    const double w = part ? part->right : sprite.Width, h = part ? part->bottom : sprite.Height;
    if (!(x < 801 && x + w > -1 && y < 601 && y + h > -1)) return;
    DrawSprite(sprite, x, y, false, false, 0xFFFFFFFF, nullptr, part);
  };
  for (int j = 0; j < (r - l) / 128 + 1; ++j) {
    const double x = CameraX + l - 40 + 128 * j;
    if (l + 128 * j + 88 >= r - 48) {
      // Widths 9 to 18 past a multiple of 128 leave nothing of the last piece.
      const RECT part{0, 0, r - 128 * j - l - 18, 32};
      if (part.right <= 0) break;
      piece(BorderHSprite, x, CameraY + t - 28, &part);
      piece(BorderHSprite, x, CameraY + b - 52, &part);
      break;
    }
    piece(BorderHSprite, x, CameraY + t - 28, nullptr);
    piece(BorderHSprite, x, CameraY + b - 52, nullptr);
  }
  for (int j = 0; j < (b - t) / 128 + 1; ++j) {
    const double y = CameraY + t + 128 * j - 4;
    if (t + 128 * j + 124 >= b - 56) {
      const RECT part{0, 0, 32, b - 128 * j - t - 44};
      if (part.bottom <= 0) break;
      piece(BorderVSprite, CameraX + l - 48, y, &part);
      piece(BorderVSprite, CameraX + r - 80, y, &part);
      break;
    }
    piece(BorderVSprite, CameraX + l - 48, y, nullptr);
    piece(BorderVSprite, CameraX + r - 80, y, nullptr);
  }
}

void CLevel::QueueGrassItems() {
  const int w = ObjectGridSize;
  if (!pObjectGrid || w <= 0) return;
  double reach = 0;
  for (const SpriteRecord& sprite : GrassItemSprites)
    reach = std::max({reach, 0.0 + sprite.Width, 0.0 + sprite.Height});
  // A cell's item lies at x = CameraX + 16 (col + row) - 48, y = CameraY + 8 (w + row - col) - 24: only the
  // cells whose sums and differences put it near the screen are looked at (the grid has hundreds of
  // thousands of cells, the screen a few thousand), then each is tested exactly.
  const double sumLo = std::floor((-reach + 48 - CameraX) / 16) - 1,
               sumHi = std::ceil((800 + reach + 48 - CameraX) / 16) + 1;
  const double diffLo = std::floor((-reach + 24 - CameraY) / 8) - w - 1,
               diffHi = std::ceil((600 + reach + 24 - CameraY) / 8) - w + 1;
  if (!(sumLo <= sumHi && diffLo <= diffHi)) return;
  const auto clampRow = [w](double v) { return static_cast<int>(std::clamp(v, -1.0, static_cast<double>(w))); };
  const int rowLo = std::max(0, clampRow(std::floor((sumLo + diffLo) / 2))),
            rowHi = std::min(w - 1, clampRow(std::ceil((sumHi + diffHi) / 2)));
  for (int row = rowLo; row <= rowHi; ++row) {
    const int colLo = std::max(0, clampRow(std::max(sumLo - row, row - diffHi)));
    const int colHi = std::min(w - 1, clampRow(std::min(sumHi - row, row - diffLo)));
    for (int col = colLo; col <= colHi; ++col) {
      const int code = pObjectGrid[static_cast<size_t>(row) * w + col];
      if (!IsGrassItemCode(code)) continue;
      const SpriteRecord& sprite = GrassItemSprites[GrassItemKind(code)];
      const double x = CameraX + CellToWorldX(col, row) - 48, y = CameraY + CellToWorldY(col, row) - 24;
      // Centred on (x, y): one whose picture cannot reach the screen is not queued at all.
      const double size = std::max(sprite.Width, sprite.Height);
      if (!(x > -size && x < 800 + size && y > -size && y < 600 + size)) continue;
      QueueSprite(sprite, w - col + row, x, y, false, true);
    }
  }
}

void CLevel::QueueEditorPictures() {
  const int w = ObjectGridSize;
  if (!pObjectGrid || w <= 0) return;
  for (int row = 0; row < w; ++row)
    for (int col = 0; col < w; ++col) {
      uint32_t colour = 0xFFFFFFFF;
      if (EditorSelectMode && col == EditorSelectedCol && row == EditorSelectedRow) {
        colour = WhiteWithAlpha(BlinkAlpha);
        BlinkAlpha += BlinkStep * FrameStep;
        if (BlinkAlpha > 255) {
          BlinkAlpha = 255;
          BlinkStep = -2;
        } else if (BlinkAlpha < 150) {
          BlinkAlpha = 150;
          BlinkStep = 2;
        }
      }
      const int code = pObjectGrid[static_cast<size_t>(row) * w + col];
      QueueObjectPicture(code, col, row, CameraX + CellToWorldX(col, row) - 48, CameraY + CellToWorldY(col, row) - 24,
                         w - col + row, colour);
    }
}

void CLevel::QueueObjectPicture(int code, int col, int row, double x, double y, int depth, uint32_t colour) {
  auto still = [&](const SpriteRecord& sprite, const PlacementRecord& p) {
    QueueSprite(sprite, depth + p.MoveZ, x + p.MoveX, y + p.MoveY, false, true, colour);
  };
  // Animated pictures play the table's own record, so every cell of a kind shares one running frame.
  auto animated = [&](const SpriteSheet& sheet, AnimationRecord* anim, const PlacementRecord* p) {
    const PlacementRecord none{};
    if (!p) p = &none;
    QueueAnimatedSprite(sheet, anim, depth + p->MoveZ, x + p->MoveX, y + p->MoveY, -1, true, true, -1, false, true,
                        true, colour);
  };
  if (IsTreeCode(code)) {
    if (ShowTrees) still(TreeSprites.Normal[TreeKind(code)], TreeSprites.Placement[TreeKind(code)]);
  } else if (IsMirroredHouseCode(code)) {
    still(HouseSprites.Mirrored[HouseKind(code)], HouseSprites.MirroredPlacement[HouseKind(code)]);
  } else if (IsHouseCode(code)) {
    still(HouseSprites.Normal[HouseKind(code)], HouseSprites.Placement[HouseKind(code)]);
  } else if (IsRockCode(code)) {
    if (ShowRocks) still(RockSprites.Normal[RockKind(code)], RockSprites.Placement[RockKind(code)]);
  } else if (code == kCodeLake1) {
    animated(LakeSprites.Lake[0], &LakeSprites.LakeAnim[0], &LakeSprites.Placement[0]);
  } else if (IsFenceCode(code)) {
    still(FenceSprites[FenceKind(code)], FencePlacement[FenceKind(code)]);
  } else if (IsTreasureCode(code)) {
    // A pile shows as many bars as its slot holds; a cell without a slot, or with an empty one, shows none.
    const int slot = FindTreasureSlot(col, row);
    const int bars = GetTreasureCount(col, row);
    if (slot < 0 || bars <= 0) return;
    AnimationRecord* anim = &TreasureSlotSprites[slot];
    anim->Frame = PileFrame(bars, *anim);
    if (code == kCodeGoldPile)
      animated(TreasureSprites.GoldBars, anim, &TreasureSprites.GoldBarPlacement);
    else
      animated(TreasureSprites.SilverBars, anim, &TreasureSprites.SilverBarPlacement);
  } else if (code == kCodeBomb) {
    animated(BombSprites.InMap, &BombSprites.InMapAnim, nullptr);
  } else if (IsItemCode(code)) {
    ItemSpriteTable* t = ItemSpriteTables[SlotOfItemCode(code)];
    animated(t->InMap, &t->InMapAnim, &t->Placement);
  } else if (code == kCodeWorker) {
    animated(WorkerSprites.Stand[0], &WorkerSprites.StandAnim, &WorkerSprites.Placement);
  } else if (code == kCodeWorker2) {
    animated(Worker2Sprites.Stand[0], &Worker2Sprites.StandAnim, &Worker2Sprites.Placement);
  } else if (code == kCodeGuard) {
    animated(GuardSprites.Stand[0], &GuardSprites.StandAnim, &GuardSprites.Placement);
  }
}
