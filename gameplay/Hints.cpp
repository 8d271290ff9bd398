#include "gameplay/Hints.h"

#include <cmath>
#include <string>

#include "platform/crt/crt.h"
#include "platform/ini/ini.h"
#include "world/LevelGlobals.h"
#include "world/SpriteTables.h"

namespace {

constexpr const char* kInterfaceIni = "data\\config\\interface.ini";

}  // namespace

CHints::CHints() {
  for (int k = 0; k < kHintTimers; ++k) {
    char text[20] = {};
    std::string key = "Hint" + std::to_string(k);
    GetPrivateProfileStringA("HintWaitTime", key.c_str(), "", text, sizeof(text), kInterfaceIni);
    double seconds = plat::ParseDouble(text);
    WaitTime[k] = std::isfinite(seconds) ? seconds * 85 : 0.0;
  }
}

CHints::~CHints() = default;

int CHints::Init(int, int, int) {
  Reset();
  return 0;
}

void CHints::Reset() {
  for (int k = 0; k < kHintTimers; ++k) WaitLeft[k] = WaitTime[k];
  for (int h = 0; h < kHintCount; ++h) {
    PictureAlpha[h] = ArrowAlpha[h] = 0;
    HintX[h] = HintY[h] = -300;
    Pending[h] = Done[h] = 0;
  }
  for (AnimationRecord& a : ArrowAnims) a = HintSprites.ArrowAnim;
  for (int h : {0, 1, 3, 6, 7, 8, 9, 10, 11, 14}) Pending[h] = 1;
  Pending[2] = CurrentLevelIndex == 1;
  for (CThief*& t : FirstThieves) t = nullptr;
  for (CGameObject*& p : FirstPumps) p = nullptr;
  GoldCarrier = SilverCarrier = nullptr;
  FirstTree = FirstHouse = FirstWorker = nullptr;
  FirstGuard = nullptr;
  GoldPile = SilverPile = nullptr;
  TreeItemsReleased = 0;
  ThiefPumped[0] = ThiefPumped[1] = 0;
}

void CHints::Update() {}
void CHints::Render() {}

CThief* CHints::FindCarriedItem(const CTreasures*, int) const { return nullptr; }
