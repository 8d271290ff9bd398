#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "tests/world/world_grids.h"
#include "world/GameObject.h"

namespace {

// An inert object that says when it is destroyed and places itself on its cell.
class Inert : public InertObject {
 public:
  explicit Inert(bool* destroyed = nullptr) : destroyed_(destroyed) {}
  ~Inert() override {
    if (destroyed_ != nullptr) *destroyed_ = true;
  }
  int Init(int col, int row, int) override {
    PlaceOnCell(col, row, PlacementRecord{});
    return kInitPlaced;
  }

 private:
  bool* destroyed_;
};

TEST(WorldObjectModel, PlacementOnACell) {
  WorldGrids level(20);  // W = 80
  struct Case {
    int col, row;
    PlacementRecord placement;
    double x, y, depth;
  };
  const Case cases[] = {
      {10, 20, {}, 480, 720, 90},
      {10, 20, {-7, 12, 3, 2, 2}, 473, 732, 93},
      {0, 0, {0, 0, -5, 1, 1}, 0, 640, 75},
      {79, 0, {5, -3, 0, 1, 1}, 1269, 5, 1},
  };
  for (const Case& c : cases) {
    Inert o;
    o.PlaceOnCell(c.col, c.row, c.placement);
    EXPECT_EQ(o.X, c.x) << c.col << "," << c.row;
    EXPECT_EQ(o.Y, c.y) << c.col << "," << c.row;
    EXPECT_EQ(o.Depth, c.depth) << c.col << "," << c.row;
    EXPECT_EQ(o.Col, c.col);
    EXPECT_EQ(o.Row, c.row);
  }
  // Equal row - col and MoveZ: the same draw layer, wherever the cells lie.
  Inert a, b;
  a.PlaceOnCell(3, 8, PlacementRecord{10, 0, 2, 1, 1});
  b.PlaceOnCell(40, 45, PlacementRecord{-4, 9, 2, 1, 1});
  EXPECT_EQ(std::floor(a.Depth), std::floor(b.Depth));
}

TEST(WorldObjectModel, DefaultReactionsAndLifeCycle) {
  bool destroyed = false;
  std::unique_ptr<CBase> base = std::make_unique<Inert>(&destroyed);
  auto* o = static_cast<Inert*>(base.get());
  EXPECT_EQ(o->X, 0);
  EXPECT_EQ(o->Depth, 0);
  EXPECT_FALSE(o->Remove);
  EXPECT_FALSE(o->Busy);
  EXPECT_FALSE(o->WantsTarget);
  EXPECT_EQ(o->BonusCount, 0);
  EXPECT_EQ(o->TypeId, ObjectType::None);

  CGameObject* g = o;
  bool pickable = true;
  EXPECT_FALSE(g->Hit(0, 0, 800, 600, 63));
  EXPECT_FALSE(g->PickTest(0, 0, 800, 600, &pickable));
  EXPECT_TRUE(pickable);  // left as it was
  EXPECT_FALSE(g->Explode(100, 100));
  EXPECT_FALSE(g->Burn(0, 0, 800, 600));
  EXPECT_EQ(base->Init(1, 2, 21), kInitPlaced);

  base.reset();  // deleting through the root runs the class's own destructor
  EXPECT_TRUE(destroyed);
}

}  // namespace
