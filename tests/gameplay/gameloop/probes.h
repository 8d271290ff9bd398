// Map objects whose answers a test chooses: each derives from the real class (the game loop casts by type)
// and replaces the reactions and the update with recorded, scripted ones.
#pragma once

#include <functional>
#include <vector>

#include "world/GameShared.h"
#include "world/objects/Guard.h"
#include "world/objects/House.h"
#include "world/objects/Items.h"
#include "world/objects/Lake.h"
#include "world/objects/Rock.h"
#include "world/objects/Thief.h"
#include "world/objects/Tree.h"
#include "world/objects/Worker.h"

// A test sets the public answer fields and reads the public records. Each record is written before
// its hook runs, so a hook that looks at hitPowers or subSteps finds the current call already
// there.
template <class Base, ObjectType kType>
class Probe : public Base {
 public:
  explicit Probe(double depth = 0) {
    // The base is a template parameter, so its members are found only through this->; a bare name
    // would not be looked up there.
    this->TypeId = kType;
    this->Depth = depth;
  }
  void Update() override {
    subSteps.push_back(SubStep);
    if (onUpdate) onUpdate();
  }
  void Render() override {}
  bool Hit(int, int, int, int, int power) override {
    hitPowers.push_back(power);
    if (onHit) onHit();
    return acceptHit;
  }
  // While answersPick is false the caller's flag stays untouched, so only a probe that answers
  // reports takeable.
  bool PickTest(int, int, int, int, bool* pickable) override {
    if (!answersPick) return false;
    *pickable = takeable;
    return true;
  }
  bool Explode(int, int) override {
    if (onBlast) onBlast();
    return acceptBlast;
  }
  bool Burn(int, int, int, int) override {
    ++burns;
    return acceptBurn;
  }

  // An untouched probe accepts hits but refuses blasts, burns and picks.
  bool acceptHit = true;
  bool acceptBlast = false;
  bool acceptBurn = false;
  bool answersPick = false;
  bool takeable = false;
  int burns = 0;
  std::vector<int> hitPowers;
  std::vector<double> subSteps;
  std::function<void()> onUpdate;
  std::function<void()> onHit;
  std::function<void()> onBlast;
};

using ProbeThief = Probe<CThief, ObjectType::Thief>;
using ProbeWorker = Probe<CWorker, ObjectType::Worker>;
using ProbeGuard = Probe<CGuard, ObjectType::Guard>;
using ProbeTree = Probe<CTreeItem, ObjectType::Tree>;
using ProbeHouse = Probe<CHouseItem, ObjectType::House>;
using ProbeRock = Probe<CRockItem, ObjectType::Rock>;
using ProbeItem = Probe<CItems, ObjectType::Item>;
using ProbeLake = Probe<CLakeItem, ObjectType::Lake>;
