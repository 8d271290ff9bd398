// The level being played: everything that lives on the map. It builds one object per cell of the level's
// object grid, hides the level's items in trees, sends the thieves in, owns every map object, floating
// score, message letter and the effects, and runs the rules of play once per frame in a fixed order.
#pragma once

#include <cstdint>
#include <vector>

#include "gameplay/GameCursor.h"
#include "gameplay/Hints.h"
#include "platform/wintypes.h"
#include "world/Level.h"

class CInitGame;
class CGameParticles;
class CFlyScore;
class CHintSymbol;
struct QueuedMessage;
class CTreeItem;
class CHouseItem;
class CThief;
class CWorker;
class CGuard;

constexpr int kMessageCount = 16;
constexpr int kMessageLength = 100;

// Sub-steps of at most one tick that together make up the frame step; a step of 0 still gives one
// sub-step, so a paused frame updates every object once with SubStep 0.
std::vector<double> CutIntoSubSteps(double frameStep);
// The most bonuses one house or rock may drop when the level's bonuses are shared among them.
int32_t ShareBonuses(int32_t bonusCount, int32_t houseRockCount);
// Points of a thief hit by power.
int32_t ThiefHitPoints(int32_t power);
// The draw layer an effect spawned at a depth goes to: the depth rounded down.
int EffectLayer(double depth);

class CGameLoop : public CLevel {
 public:
  CGameLoop();
  ~CGameLoop() override;
  CGameLoop(const CGameLoop&) = delete;
  CGameLoop& operator=(const CGameLoop&) = delete;

  void Update() override;
  void Render() override;

  // Play begins (a game, or the live level behind the menu). Always 0.
  int StartGame();
  // (Re)starts the level that the level globals hold; CLevel::Init has run.
  void StartLevel();
  // Play ends: textures, effects and map objects go; floating scores, letters and queued messages stay
  // until the next level start.
  void ReleaseGame();

  // Steps of StartLevel.
  int BuildLevel();
  void CreateObject(int col, int row, int code);
  void HideItemsInTrees();
  int CreateThieves();

  // One sub-step of every map object, and of every floating score.
  void UpdateObjects();
  void UpdateFlyScores();
  void UpdateEdgeIndicators(CThief* thief);
  bool ChooseThiefTarget(CThief* thief);
  bool ChooseWorkerTarget(CWorker* worker);
  void ChooseGuardTarget(CGuard* guard);

  // The player's actions of a frame.
  void PickUnderCursor();
  void ExplodeBomb();
  void ProcessClick(RECT rect);
  void ApplyMovingItems();
  void ApplyItemRequests();

  // Message1 .. Message16 at the message line, for 200 ticks.
  void ShowMessage(int number);

  CHints Hints;
  char TextBuffer[256] = {};
  CInitGame* InitGame = nullptr;
  CGameCursor Cursor;
  CGameParticles* Particles = nullptr;
  std::vector<CFlyScore*> FlyScores;
  std::vector<CHintSymbol*> MessageLetters;
  std::vector<QueuedMessage*> MessageQueue;
  std::vector<CGameObject*> Objects;  // creation order is the order of every update, hit test and draw
  double LeftArrowAlpha = 0;
  double RightArrowAlpha = 0;
  bool ShowHints = true;
  int32_t HouseRockCount = 0;
  WCHAR Messages[kMessageCount][kMessageLength] = {};
  bool LettersShown = false;
  bool Message13Shown = false;
  bool TornadoHitFlag = false;
  bool StrongHitSeen = false;
  std::vector<CTreeItem*> Trees;  // not owned: the trees among Objects

 private:
  void DestroyObjects();
  void DestroyObjectAt(size_t index);
  // A bonus asked for by the object just hit or exploded.
  void ServeBonusRequest(CGameObject* source);
  // A floating score of TextBuffer's text, 80 px above (x, y).
  void AddFlyScore(double x, double y);
  void AddFlyScore(int points, double x, double y);
  void SpawnHouseEffects(CHouseItem* house, int power);
  void UpdateLastBarWarnings();
  // Sparkle and fire timers of one object after its update.
  void RunEffectTimers(CGameObject* object);
  // Builds the character grid that the thief or guard at `self` sees: every other character's footprint.
  void MarkOtherCharacters(const CGameObject* self);
  void Spawn(int kind, int power, double x, double y, int layer, const CGameObject* shapeOf);

  void ReadShowHints();

  std::vector<double> subSteps_;
  bool showHintsRead_ = false;  // read once the settings folder was known
  int leftThieves_ = 0;         // beyond the left screen edge in this sub-step
  int rightThieves_ = 0;        // beyond the right one
};

extern CGameLoop GameLoop;
