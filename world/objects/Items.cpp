/*
 * Takes an item from its hiding place to the ground: Init only records the cell and code, the
 * first Update calls SetupKind to load the pictures and prepare the jump, and updates move the
 * item while State is ItemJumping. Render ends the jump by switching State to ItemLying, after
 * which the item can be picked. For a hidden item, State and SourceObject must be set before that
 * first Update, because the landing cell and the jump's start depend on them.
 */
#include "world/objects/Items.h"

#include <cmath>

#include "engine/GE_Sound.h"
#include "platform/crt/crt.h"
#include "world/Colour.h"
#include "world/GameShared.h"
#include "world/Grid.h"
#include "world/SoundBank.h"
#include "world/SpriteTables.h"

namespace {

// The sprite table of an item code; null for a code that is no item.
ItemSpriteTable* TableOf(int code) {
  const int slot = SlotOfItemCode(code);
  return slot >= 0 ? ItemSpriteTables[slot] : nullptr;
}

}  // namespace

int CItems::Init(int col, int row, int code) {
  HomeCol = col;
  HomeRow = row;
  Code = code;
  Alpha = 0;
  TrailTimer = 0;
  SetUp = 0;
  StartSoundPlayed = 0;
  TypeId = ObjectType::Item;
  return kInitPlaced;
}

void CItems::SetupKind() {
  SetUp = 1;
  if (const ItemSpriteTable* table = TableOf(Code)) {
    Animation = table->InMapAnim;
    Sheet = &table->InMap;
    Placement = table->Placement;
  }
  X = CellToWorldX(HomeCol, HomeRow);
  Y = CellToWorldY(HomeCol, HomeRow);
  Depth = static_cast<double>(ObjectGridSize) + HomeRow - HomeCol;
  double startX, startY;
  DrawJumpStart(SourceObject, X, Y, &startX, &startY);
  Col = HomeCol;
  Row = HomeRow;
  Remove = Busy = false;
  // Col and Row must already hold the home cell, as the search draws around them. StartJump must
  // come after, as it aims at the X and Y found here.
  if (State == ItemHidden) FindLandingCell();
  StartJump(this, startX, startY, X, Y);
  // A random first frame keeps items of one kind from moving in step; the test avoids a division
  // by zero.
  if (Animation.NumFrames != 0) Animation.Frame = plat::rand() % Animation.NumFrames;
}

void CItems::FindLandingCell() {
  if (!SourceObject) return;
  int c, r;
  DrawLandingCell(Col, Row, Placement, false, &c, &r);
  Col = c;
  Row = r;
  // Items keep their cell's point and add the placement offsets when drawn.
  X = CellToWorldX(c, r);
  Y = CellToWorldY(c, r);
  Depth = static_cast<double>(Placement.MoveZ) - c + r + ObjectGridSize;
}

void CItems::Update() {
  if (!SetUp) SetupKind();
  if (State != ItemJumping) return;
  if (!StartSoundPlayed) {
    PlayEffect(pSoundItemappear);
    StartSoundPlayed = 1;
  }
  Alpha = std::fmin(Alpha + 18 * SubStep, 255.0);
  MoveAlongJump(this);
}

void CItems::Render() {
  if (State != ItemLying && State != ItemJumping) return;
  // Time passes only in pass 0 and drawing happens only in pass 1, so the two together advance the
  // animation once.
  double frameTime = RenderPass ? 0.0 : SubStep;
  bool draw = RenderPass == 1;
  // Used while Sheet is null: before setup, or for a code without a table.
  static const SpriteSheet kNoSheet;
  const SpriteSheet& sheet = Sheet ? *Sheet : kNoSheet;
  if (State == ItemLying) {
    QueueAnimatedSprite(sheet, &Animation, static_cast<int32_t>(Depth), CameraX + X - 48 + Placement.MoveX,
                        CameraY + Y - 24 + Placement.MoveY, frameTime, draw, true, -1, false, true, true);
    return;
  }
  // MoveAlongJump runs on past the landing point, so this test is what ends the jump.
  if (ArcScreenY(*this) > CameraY + Y - 24 + Placement.MoveY) {
    State = ItemLying;
    ArcU = 0;
  }
  QueueJumpingPicture(*this, *this, SourceObject, sheet, Animation, WhiteWithAlpha(Alpha));
}

bool CItems::PickTest(int left, int top, int right, int bottom, bool* pickable) {
  return PickBoxTest(State == ItemLying || State == 1, CameraX + X - 48 + Placement.MoveX,
                     CameraY + Y - 24 + Placement.MoveY, left, top, right, bottom, pickable);
}

bool CItems::Hit(int left, int top, int right, int bottom, int power) {
  return DefaultHit(left, top, right, bottom, power);
}
bool CItems::Explode(int x, int y) { return DefaultExplode(x, y); }
bool CItems::Burn(int left, int top, int right, int bottom) { return DefaultBurn(left, top, right, bottom); }
