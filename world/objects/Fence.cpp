#include "world/objects/Fence.h"

#include "world/Grid.h"
#include "world/SpriteTables.h"

int CFence::Init(int col, int row, int code) {
  int w = ObjectGridSize;
  if (col >= w || row >= w) return kInitNoRoom;
  Placement = PlacementRecord{0, 0, 0, 0, 0};
  if (!IsFenceCode(code)) return kInitUnknownCode;
  Placement = FencePlacement[FenceKind(code)];
  // Fences are laid over whatever the cells held: the editor draws them along other objects on purpose.
  CoverFootprint(static_cast<uint8_t>(code), col, row, Placement);
  PlaceOnCell(col, row, Placement);
  Code = code;
  Busy = Remove = false;
  TypeId = ObjectType::Fence;
  return kInitPlaced;
}

void CFence::Update() {}

void CFence::Render() {
  if (RenderPass != 1 || !IsFenceCode(Code)) return;
  struct Strip {
    LONG left, right;
    int depthOffset;
  };
  // Each strip sits on the layer of the cells it covers, so characters walking along the fence are hidden
  // by the part in front of them.
  static const Strip kFalling[] = {{0, 80, 0}, {80, 96, -1}, {96, 112, -2}, {112, 128, -3}};
  static const Strip kRising[] = {{0, 26, -4}, {26, 42, -3}, {42, 58, -2}, {58, 128, -1}};
  static const Strip kWhole[] = {{0, 128, 0}};
  const Strip* strips = kWhole;
  int count = 1;
  int kind = FenceKind(Code) % 3;
  if (kind == 0) {
    strips = kFalling;
    count = 4;
  } else if (kind == 1) {
    strips = kRising;
    count = 4;
  }
  const SpriteRecord& picture = FenceSprites[FenceKind(Code)];
  double sx = CameraX + X - 48 - 64, sy = CameraY + Y - 24 - 64;
  for (int i = 0; i < count; ++i) {
    RECT source{strips[i].left, 0, strips[i].right, 128};
    QueueSprite(picture, static_cast<int32_t>(Depth + strips[i].depthOffset), sx + strips[i].left, sy, false, false,
                0xFFFFFFFFu, nullptr, &source);
  }
}

bool CFence::Hit(int left, int top, int right, int bottom, int power) {
  return DefaultHit(left, top, right, bottom, power);
}
bool CFence::PickTest(int left, int top, int right, int bottom, bool* pickable) {
  return DefaultHit(left, top, right, bottom, pickable);
}
bool CFence::Explode(int x, int y) { return DefaultExplode(x, y); }
bool CFence::Burn(int left, int top, int right, int bottom) { return DefaultBurn(left, top, right, bottom); }
