// Tutorial hints of the first ten levels of a pack: per level a script of pictures with animated arrows that
// fade in over the object they explain, follow it, and fade out once the player has done what they ask, their
// time is up or the object is gone. The game loop records the objects they point at while it builds the level.
#pragma once

#include <cstdint>

#include "engine/SpriteRecords.h"
#include "world/GameObject.h"

class CThief;
class CTreasures;
class CGuard;

constexpr int kHintCount = 16;
constexpr int kHintTimers = 6;

class CHints : public CBase {
 public:
  // Reads the six wait times (seconds) of data\config\interface.ini [HintWaitTime] Hint0..Hint5.
  CHints();
  ~CHints() override;

  int Init(int a, int b, int c) override;  // Reset; 0
  void Update() override;                  // one game sub-step, levels 0..9
  void Render() override;                  // once per frame, game state, not paused, levels 0..9
  // Level start. LastGoldBar and LastSilverBar carry over.
  void Reset();
  // The first of FirstThieves taking or carrying that bar of that pile, or null.
  CThief* FindCarriedItem(const CTreasures* pile, int barIndex) const;

  // Filled by the game loop while it builds the level; a null entry means the level has no such object.
  CThief* FirstThieves[4] = {};
  CThief* GoldCarrier = nullptr;
  CThief* SilverCarrier = nullptr;
  CGameObject* FirstPumps[3] = {};  // the game loop clears an entry when that pump is taken
  CGameObject* FirstTree = nullptr;
  CGameObject* FirstHouse = nullptr;
  CGameObject* FirstWorker = nullptr;
  CGuard* FirstGuard = nullptr;
  CTreasures* GoldPile = nullptr;
  CTreasures* SilverPile = nullptr;
  double PictureAlpha[kHintCount] = {};
  double ArrowAlpha[kHintCount] = {};
  int32_t TreeItemsReleased = 0;  // items strong hits shook out of trees this level, counted by the game loop
  AnimationRecord ArrowAnims[kHintCount + 1] = {};  // the last one is hint 11's second arrow
  uint8_t Pending[kHintCount] = {};
  uint8_t Done[kHintCount] = {};
  int32_t HintX[kHintCount] = {};
  int32_t HintY[kHintCount] = {};
  double WaitLeft[kHintTimers] = {};
  double WaitTime[kHintTimers] = {};  // ticks
  uint8_t ThiefPumped[2] = {};
  double GoldBarPos[2] = {};  // world position where the last bar was last seen
  double SilverBarPos[2] = {};
  int32_t LastGoldBar = 0;  // index of the last bar in its pile
  int32_t LastSilverBar = 0;

 private:
  void Show(int hint);
  void Hide(int hint);
  void Wait(int hint, int timer);
  void PointAt(int hint, const CGameObject* object, int dx, int dy);
  void UpdateLevel0();
  void UpdateLevel3();
  void UpdateLevels8And9();
  void UpdateCarrierHint(int hint, CTreasures* pile, int32_t* lastBar, CThief** carrier, int other1, int other2,
                         int other3);
  void UpdateLastBarHint(int hint, CTreasures* pile, double* barPos, bool shown, int other1, int other2, int other3,
                         int hideDx, int hideDy);
  void DrawHint(int hint);
};
