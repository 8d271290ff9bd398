// A gold or silver pile: the bars the thieves come for. The pile owns one record per bar; whoever moves a bar
// (thief, worker, the game loop) changes that record's flags, and the pile counts, each sub-step, how many of
// its bars are stolen or being carried off. It draws itself by the number of bars left on it and every bar
// lying loose on the map with its own shine.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/SpriteRecords.h"
#include "world/GameObject.h"

// Bar pictures: two of each metal, one drawn at random whenever a bar is put down.
constexpr int32_t kGoldBarKindA = 91, kGoldBarKindB = 92;
constexpr int32_t kSilverBarKindA = 95, kSilverBarKindB = 96;

inline bool IsGoldBarKind(int32_t kind) { return kind == kGoldBarKindA || kind == kGoldBarKindB; }

// One bar. On the pile: OnMap and AtPile. Loose: OnMap only. Carried: CarriedByThief or CarriedByWorker.
// Stolen: Stolen only, for good. ClaimedByWorker is set on a loose bar while a worker walks to it.
struct TreasureBar {
  int32_t SpriteKind = 0;  // 91/92 gold, 95/96 silver
  int32_t Col = 0;         // where the bar lies
  int32_t Row = 0;
  uint8_t OnMap = 0;
  uint8_t Stolen = 0;
  uint8_t CarriedByThief = 0;
  uint8_t CarriedByWorker = 0;
  uint8_t ClaimedByWorker = 0;
  uint8_t AtPile = 0;
};

class CTreasures : public CGameObject {
 public:
  CTreasures() = default;
  ~CTreasures() override = default;

  // 0 when built; 1 when the cell is outside the grid or taken, the code is not a pile, or the level's
  // treasure table holds no bars for the cell.
  int Init(int col, int row, int code) override;
  // Shine pauses and the stolen and carried counters.
  void Update() override;
  // Both passes: advances the loose bars' shine in the update pass, queues the pile and the loose bars.
  void Render() override;
  bool Hit(int left, int top, int right, int bottom, int power) override;
  bool PickTest(int left, int top, int right, int bottom, bool* pickable) override;
  bool Explode(int x, int y) override;
  bool Burn(int left, int top, int right, int bottom) override;

  bool IsGold() const { return Code == kCodeGoldPile; }
  // A fresh picture for a bar of this pile's metal: the odd/even draw of rand().
  int32_t NewSpriteKind() const;
  // The bar at index, or null when the index is outside the pile.
  TreasureBar* Bar(int index);
  // Bars on the pile right now.
  int BarsAtPile() const;

  int32_t Code = 0;               // kCodeGoldPile or kCodeSilverPile
  int32_t BarCount = 0;           // bars the pile was built with
  AnimationRecord PileAnimation;  // frame = bars on the pile - 1
  std::vector<TreasureBar> Bars;
  std::vector<AnimationRecord> BarAnimations;  // per bar: the lying-bar shine
  std::vector<uint8_t> BarWaiting;             // per bar: the shine rests
  std::vector<double> BarWaitTimers;           // per bar: ticks left of the rest
  double AnimWaitMin = 0;                      // ticks
  double AnimWaitMax = 0;
};
