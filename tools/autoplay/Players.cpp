#include "tools/autoplay/Players.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "gameplay/GameLoop.h"
#include "gameplay/Interface.h"
#include "platform/win/host.h"
#include "world/GameShared.h"
#include "world/Grid.h"
#include "world/LevelGlobals.h"
#include "world/objects/Bonus.h"
#include "world/objects/Guard.h"
#include "world/objects/Items.h"
#include "world/objects/Thief.h"
#include "world/objects/Treasures.h"
#include "world/objects/Tree.h"

namespace autoplay {

// ---- The hand ----

void Hand::Goal(double x, double y) {
  goalX_ = std::clamp(x, 0.0, 799.0);
  goalY_ = std::clamp(y, 0.0, 599.0);
}

bool Hand::AtGoal() const { return std::hypot(goalX_ - x_, goalY_ - y_) < 1.0; }

void Hand::Step(double ms) {
  const double dx = goalX_ - x_, dy = goalY_ - y_, d = std::hypot(dx, dy), reach = speed_ * ms;
  if (d <= reach) {
    x_ = goalX_;
    y_ = goalY_;
  } else {
    x_ += dx / d * reach;
    y_ += dy / d * reach;
  }
  const int ix = static_cast<int>(std::lround(x_)), iy = static_cast<int>(std::lround(y_));
  if (ix != sentX_ || iy != sentY_) {
    plat::win::HostEvent e;
    e.kind = plat::win::HostEvent::Kind::MouseTo;
    e.x = ix;
    e.y = iy;
    plat::win::InjectHostEvent(e);
    sentX_ = ix;
    sentY_ = iy;
  }
  if (wantDown_ != down_) {
    plat::win::HostEvent e;
    e.kind = plat::win::HostEvent::Kind::MouseButton;
    e.button = 0;
    e.down = wantDown_;
    plat::win::InjectHostEvent(e);
    down_ = wantDown_;
  }
}

namespace {

// ---- What the screen shows ----

struct Point {
  double x = 0, y = 0;
};

double Distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The screen point of an object's anchor: where the game draws it and centres its pick box.
Point Anchor(const CGameObject& o) { return {CameraX + o.X - 48, CameraY + o.Y - 24}; }

Point RectCentre(Point origin, const RECT& r) {
  return {origin.x + (r.left + r.right) / 2.0, origin.y + (r.top + r.bottom) / 2.0};
}

// Where on the screen a press lands well: inside the map's part of the screen, off the edge bands that scroll.
constexpr double kLeft = 24, kRight = 776, kTop = 40, kBottom = 540;
bool OnScreen(Point p) { return p.x > kLeft && p.x < kRight && p.y > kTop && p.y < kBottom; }

bool Carrying(ThiefState s) { return s == ThiefState::Take || s == ThiefState::Carry; }

struct SeenThief {
  CThief* thief;
  Point aim;        // the middle of its hit area on the screen
  Point velocity;   // screen pixels per ms, from the last frame
  double toGo = 0;  // world pixels from the thief to where it walks
  bool carrying = false;
  bool lastBar = false;  // it carries the last bar of its metal that is not yet carried or stolen
  bool gold = false;
};

struct SeenPickup {
  CGameObject* object;
  Point at;
  int slot = -1;  // items: their item slot; bonuses: -1
  int points = 0;
};

// The screen as a player reads it in one frame.
struct Scene {
  std::vector<SeenThief> thieves;
  std::vector<SeenPickup> pickups;
  std::vector<CTreeItem*> trees;
  std::vector<CGuard*> sleepingGuards;
  std::vector<CTreasures*> piles;
  Point levelTopLeft, levelBottomRight;  // the level's rectangle on the screen
};

int SlotOfItemCode(int32_t code) {
  switch (code) {
    case 111:
      return kSlotBomb;
    case 115:
      return kSlotPump;
    case 113:
      return kSlotTorch;
    case 116:
      return kSlotBox;
    case 117:
      return kSlotHammer;
    case 118:
      return kSlotTornado;
    case 119:
      return kSlotBell;
    case 120:
      return kSlotWhistle;
    case 121:
      return kSlotSpeaker;
    case 122:
      return kSlotFlute;
    default:
      return -1;
  }
}

// Bars of one metal still at home, loose or carried home by a worker: what the last-bar warnings count.
int BarsLeft(bool gold, const std::vector<CTreasures*>& piles) {
  int n = 0;
  for (CTreasures* p : piles)
    if (p->IsGold() == gold)
      for (const TreasureBar& b : p->Bars) n += b.OnMap || b.AtPile || b.CarriedByWorker;
  return n;
}

Scene Look(std::map<CThief*, Point>& lastAim, double ms) {
  Scene s;
  RECT hitArea{-2, -50, 34, 2};
  if (!CThief::ThiefRects.empty()) hitArea = CThief::ThiefRects.front();
  for (CGameObject* o : GameLoop.Objects) {
    switch (o->TypeId) {
      case ObjectType::Treasures:
        s.piles.push_back(static_cast<CTreasures*>(o));
        break;
      case ObjectType::Tree: {
        auto* t = static_cast<CTreeItem*>(o);
        if (t->State == TreeStanding && !t->HitRects.empty()) s.trees.push_back(t);
        break;
      }
      case ObjectType::Guard: {
        auto* g = static_cast<CGuard*>(o);
        if (g->State == GuardState::Asleep) s.sleepingGuards.push_back(g);
        break;
      }
      case ObjectType::Item: {
        auto* item = static_cast<CItems*>(o);
        if (item->State == ItemLying) s.pickups.push_back({o, Anchor(*o), SlotOfItemCode(item->Code), 0});
        break;
      }
      case ObjectType::Bonus: {
        auto* b = static_cast<CBonus*>(o);
        if (b->State == 0 || b->State == BonusWaiting) s.pickups.push_back({o, Anchor(*o), -1, b->Points});
        break;
      }
      default:
        break;
    }
  }
  const bool goldLast = BarsLeft(true, s.piles) == 0, silverLast = BarsLeft(false, s.piles) == 0;
  std::map<CThief*, Point> aims;
  for (CGameObject* o : GameLoop.Objects) {
    if (o->TypeId != ObjectType::Thief) continue;
    auto* t = static_cast<CThief*>(o);
    if (t->State == ThiefState::WaitToEnter) continue;
    SeenThief v{t, RectCentre(Anchor(*t), hitArea), {}, 0};
    auto last = lastAim.find(t);
    if (last != lastAim.end() && ms > 0)
      v.velocity = {(v.aim.x - last->second.x) / ms, (v.aim.y - last->second.y) / ms};
    aims[t] = v.aim;
    v.toGo =
        std::hypot(CellToWorldX(t->TargetCol, t->TargetRow) - t->X, CellToWorldY(t->TargetCol, t->TargetRow) - t->Y);
    v.carrying = Carrying(t->State);
    if (v.carrying && t->Pile) {
      v.gold = t->Pile->IsGold();
      v.lastBar = v.gold ? goldLast : silverLast;
    }
    s.thieves.push_back(v);
  }
  lastAim.swap(aims);
  s.levelTopLeft = {CameraX + LevelRect.left - 48, CameraY + LevelRect.top - 24};
  s.levelBottomRight = {CameraX + LevelRect.right - 48, CameraY + LevelRect.bottom - 24};
  return s;
}

// Whether a hit of this power takes the thief now.
bool Hittable(const CThief& t, int power) {
  if (t.Busy) return false;
  switch (t.State) {
    case ThiefState::WalkToBar:
    case ThiefState::Take:
    case ThiefState::Carry:
      return true;
    case ThiefState::Stunned:
    case ThiefState::RunAway:
      return power > 45;
    default:
      return false;
  }
}

// Pump and torch take thieves that walk, take or carry.
bool Pumpable(const CThief& t) {
  return t.State == ThiefState::WalkToBar || t.State == ThiefState::Take || t.State == ThiefState::Carry ||
         t.State == ThiefState::Attention;
}

Point TreeAim(const CTreeItem& t) { return RectCentre(Anchor(t), t.HitRects.front()); }

Point GuardAim(const CGuard& g) { return RectCentre(Anchor(g), g.HitRect); }

// The middle of an item slot in the menu at the bottom of the screen, or nothing when it is not shown.
bool SlotPoint(int slot, Point* at) {
  const double x = GameInterface.SlotX[slot];
  if (x == -100.0 || InventoryCounts[slot] <= 0) return false;
  const RECT& r = GameInterface.SlotRects[slot];
  *at = {x + (r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0};
  return true;
}

// The kind the cursor takes with an item of each slot in hand.
int32_t InHandKind(int slot) {
  static const int32_t kinds[kItemSlots] = {
      kCursorWithBomb,    kCursorWithPump, kCursorWithTorch,   kCursorWithBox,     kCursorWithHammer,
      kCursorWithTornado, kCursorWithBell, kCursorWithWhistle, kCursorWithSpeaker, kCursorWithFlute};
  return kinds[slot];
}

int HeldSlot() {
  for (int i = 0; i < kItemSlots; ++i)
    if (GameLoop.Cursor.Kind == InHandKind(i)) return i;
  return -1;
}

// ---- The players ----

class IdlePlayer final : public Player {
 public:
  void Frame(Hand&, double) override {}
};

// How one kind of player plays.
struct Style {
  double reactionMs;          // from seeing a new target to moving on it
  double handSpeed;           // pixels per ms
  double aimError;            // pixels: the spread of where a press lands around the aim
  double knockPower;          // the power released on a thief to knock it down
  double powerError;          // the spread of the released power
  bool chasesWalkers;         // also hits thieves on their way to a bar
  bool finishesStunned;       // throws knocked-down thieves off the map when there is time
  bool wakesGuards;           // wakes sleeping guards when thieves are about
  bool hitsTrees;             // shakes trees for their items when there is time
  double useChancePerSecond;  // how often an item held is brought into play
  bool usesItemsWell;         // brings items into play only where they pay, and uses them fully
  bool throwsOffComebacks;    // throws thieves off the map where knocked-down ones mostly come back
};

// Above 45 a hit throws a thief off the map.
constexpr double kThrowPower = 48;

constexpr Style kCasual{400, 0.9, 12, 28, 11, false, false, false, false, 0.02, false, false};
constexpr Style kSkilled{130, 4.0, 2, 18, 1, true, true, true, true, 1.0, true, true};

// Chases thieves with charged clicks, picks up items and bonuses, and brings items into play.
class Chaser : public Player {
 public:
  Chaser(const Style& style, uint32_t seed) : style_(style), rng_(seed) {}
  double HandSpeed() const override { return style_.handSpeed; }

  void Frame(Hand& hand, double ms) override {
    now_ += ms;
    scene_ = Look(lastAim_, ms);
    Noticed();
    if (GameLoop.Cursor.Kind == kCursorInterface) {
      hand.Release();
      task_ = Task{};
      return;
    }
    if (hand.WantsDown() != hand.Down()) return;  // a press or a release is on its way
    // An item in hand is all the cursor can use until it is spent.
    if (HeldSlot() >= 0 && task_.kind != TaskKind::Wait) task_ = Task{};
    switch (task_.kind) {
      case TaskKind::None:
        if (HeldSlot() < 0) Choose(hand);
        break;
      case TaskKind::Wait:
        if (now_ >= task_.until) task_ = Task{};
        break;
      case TaskKind::Charge:
        Charge(hand);
        break;
      case TaskKind::Pick:
        Pick(hand);
        break;
      case TaskKind::FromMenu:
        FromMenu(hand);
        break;
      case TaskKind::Scroll:
        Scroll(hand);
        break;
    }
    if (task_.kind == TaskKind::None && HeldSlot() >= 0) UseHeld(hand);
  }

 protected:
  enum class TaskKind { None, Wait, Charge, Pick, FromMenu, Scroll };
  struct Task {
    TaskKind kind = TaskKind::None;
    CGameObject* object = nullptr;  // the thief, tree, guard or pickup aimed at
    double power = 0;               // Charge: release at this power
    Point offset;                   // Charge: the aim error of this press
    double until = 0;               // Wait: the time it ends; Charge: the time it is given up
    bool pressed = false;
    int slot = -1;   // FromMenu
    Point scrollTo;  // Scroll: the screen point to bring into view, when the task began
    Point camera;    // Scroll: the camera then
    bool cameraTaken = false;
  };

  // Hooks for the tutor.
  virtual void Noticed() {}
  virtual bool WantsThief(const SeenThief& t) const {
    if (style_.chasesWalkers) return true;
    return t.carrying;
  }
  virtual bool MayUseItems() const { return true; }

  const SeenThief* Find(const CGameObject* o) const {
    for (const SeenThief& t : scene_.thieves)
      if (t.thief == o) return &t;
    return nullptr;
  }

  // How much a thief matters now: carriers first, the nearer their exit the more; the hand's way counts against.
  // A casual player simply goes for the carrier nearest its pointer.
  double Urgency(const SeenThief& t, Point from) const {
    if (!style_.chasesWalkers) return (t.carrying ? 2000 : 0) - Distance(from, t.aim);
    double u;
    if (t.thief->State == ThiefState::Carry)
      u = 2000 - t.toGo;
    else if (t.thief->State == ThiefState::Take)
      u = 1500;
    else if (t.thief->State == ThiefState::WalkToBar)
      u = t.toGo < 160 ? 900 - t.toGo : 200 - t.toGo / 10;
    else
      u = 50;
    if (t.lastBar) u += 500;
    // One click takes every thief under it: thieves close together are worth more.
    for (const SeenThief& o : scene_.thieves)
      if (&o != &t && std::abs(o.aim.x - t.aim.x) < 16 && std::abs(o.aim.y - t.aim.y) < 24 &&
          Hittable(*o.thief, static_cast<int>(style_.knockPower)))
        u += o.carrying ? 600 : 200;
    return u - Distance(from, t.aim) * 0.6;
  }

  // The power a click on this thief wants: a knock-down, the quickest hit that drops the bar; where knocked-down
  // thieves mostly get up and steal again, a skilled player throws them off the map instead, unless the
  // thief is about to leave with its bar.
  double PowerFor(const SeenThief& t) const {
    if (!style_.throwsOffComebacks || ThiefReturnChance < 4) return style_.knockPower;
    if (t.thief->State == ThiefState::Carry && t.toGo < 200) return style_.knockPower;
    return kThrowPower;
  }

  bool Roll(double chance) { return std::uniform_real_distribution<double>(0, 1)(rng_) < chance; }
  double Normal(double sd) { return sd > 0 ? std::normal_distribution<double>(0, sd)(rng_) : 0.0; }

  void StartCharge(const SeenThief& t, double power) {
    task_ = Task{};
    task_.kind = TaskKind::Charge;
    task_.object = t.thief;
    task_.power = std::clamp(power, 1.0, 63.0);
    task_.offset = {Normal(style_.aimError), Normal(style_.aimError)};
    task_.until = now_ + 3000;
    // The player needs a moment to see a new target.
    if (t.thief != lastTarget_) {
      task_.until += style_.reactionMs;
      readyAt_ = now_ + style_.reactionMs;
    }
    lastTarget_ = t.thief;
  }

  void Choose(Hand& hand) {
    const Point from{hand.X(), hand.Y()};
    // The thieves worth a click, the most pressing first.
    const SeenThief* best = nullptr;
    double bestUrgency = -1e9;
    for (const SeenThief& t : scene_.thieves) {
      if (!WantsThief(t) || !Hittable(*t.thief, static_cast<int>(style_.knockPower))) continue;
      if (!OnScreen(t.aim)) continue;
      const double u = Urgency(t, from);
      if (u > bestUrgency) bestUrgency = u, best = &t;
    }
    if (best && (best->carrying || bestUrgency > 300)) {
      StartCharge(*best, PowerFor(*best) + Normal(style_.powerError));
      return;
    }
    // A bar on its way off the map out of sight comes before anything on the screen.
    if (ScrollTo(OffScreenCarrier(), style_.reactionMs * 2.5)) return;
    if (MayUseItems() && HeldSlot() < 0 && TakeFromMenu()) return;
    for (const SeenPickup& p : scene_.pickups) {
      if (!OnScreen(p.at) || (p.slot < 0 && p.points <= 0) || unreachable_.count(p.object)) continue;
      if (!style_.usesItemsWell && Distance(from, p.at) > 300) continue;
      task_ = Task{};
      task_.kind = TaskKind::Pick;
      task_.object = p.object;
      task_.until = now_ + 2500;
      return;
    }
    if (style_.wakesGuards && !scene_.sleepingGuards.empty() && ActiveThieves() > 0) {
      for (CGuard* g : scene_.sleepingGuards) {
        const Point at = GuardAim(*g);
        if (!OnScreen(at)) continue;
        task_ = Task{};
        task_.kind = TaskKind::Charge;
        task_.object = g;
        task_.power = 8;
        task_.until = now_ + 2000;
        return;
      }
    }
    if (best) {
      StartCharge(*best, PowerFor(*best) + Normal(style_.powerError));
      return;
    }
    // Only a quiet moment leaves time for the long charges.
    if (ActiveOnScreen() > 0) return;
    if (style_.finishesStunned) {
      for (const SeenThief& t : scene_.thieves)
        if (t.thief->State == ThiefState::Stunned && !t.thief->Busy && OnScreen(t.aim) && t.thief->StunTimer > 90) {
          StartCharge(t, kThrowPower);
          return;
        }
    }
    if (style_.hitsTrees) {
      for (CTreeItem* tree : scene_.trees) {
        const Point at = TreeAim(*tree);
        if (!OnScreen(at) || shaken_.count(tree)) continue;
        shaken_.insert(tree);
        task_ = Task{};
        task_.kind = TaskKind::Charge;
        task_.object = tree;
        task_.power = 50;
        task_.until = now_ + 2500;
        return;
      }
    }
    // Nothing to do here: back to where the bars are.
    ScrollTo(Home(), style_.reactionMs * 4);
  }

  int ActiveOnScreen() const {
    int n = 0;
    for (const SeenThief& t : scene_.thieves)
      n += (t.thief->State == ThiefState::WalkToBar || t.carrying) && OnScreen(t.aim);
    return n;
  }

  int ActiveThieves() const {
    int n = 0;
    for (const SeenThief& t : scene_.thieves) n += t.thief->State == ThiefState::WalkToBar || t.carrying;
    return n;
  }

  // The carrier out of sight nearest to its exit; a point off the screen, or the middle of the screen for none.
  Point OffScreenCarrier() const {
    const SeenThief* best = nullptr;
    for (const SeenThief& t : scene_.thieves)
      if (t.carrying && !OnScreen(t.aim) && (!best || t.toGo < best->toGo)) best = &t;
    return best ? best->aim : Point{400, 300};
  }

  // The middle of the piles that still hold bars, on the screen.
  Point Home() const {
    Point sum;
    int n = 0;
    for (CTreasures* p : scene_.piles)
      if (p->BarsAtPile() > 0) {
        const Point at = Anchor(*p);
        sum.x += at.x, sum.y += at.y, ++n;
      }
    if (n == 0) return {400, 300};
    return {sum.x / n, sum.y / n};
  }

  // Moves the view until the screen point lies well inside it; false when it already does.
  bool ScrollTo(Point at, double delayMs) {
    if (at.x > 160 && at.x < 640 && at.y > 140 && at.y < 440) return false;
    task_ = Task{};
    task_.kind = TaskKind::Scroll;
    task_.scrollTo = at;
    task_.until = now_ + 1500;
    readyAt_ = now_ + delayMs;
    return true;
  }

  void Scroll(Hand& hand) {
    if (!task_.cameraTaken) {
      task_.camera = {CameraX, CameraY};
      task_.cameraTaken = true;
    }
    // The view moved by the camera since the task began.
    const Point at{task_.scrollTo.x + (CameraX - task_.camera.x), task_.scrollTo.y + (CameraY - task_.camera.y)};
    const bool inside = at.x > 200 && at.x < 600 && at.y > 160 && at.y < 420;
    if (inside || now_ > task_.until) {
      task_ = Task{};
      return;
    }
    if (now_ < readyAt_) return;
    // The pointer in the edge band on the point's side moves the view.
    const double x = at.x < 200 ? 4 : at.x > 600 ? 796 : 400;
    const double y = at.y < 160 ? 4 : at.y > 420 ? 596 : 300;
    hand.Goal(x, y);
  }

  Point ChargeAim(const CGameObject* o, bool* ok) const {
    *ok = true;
    if (const SeenThief* t = Find(o)) return t->aim;
    for (CTreeItem* tree : scene_.trees)
      if (tree == o) return TreeAim(*tree);
    for (CGuard* g : scene_.sleepingGuards)
      if (g == o) return GuardAim(*g);
    *ok = false;
    return {};
  }

  void Charge(Hand& hand) {
    bool ok = false;
    Point aim = ChargeAim(task_.object, &ok);
    const SeenThief* thief = Find(task_.object);
    if (!ok || now_ > task_.until || (thief && !Hittable(*thief->thief, static_cast<int>(task_.power)))) {
      // The target is gone or no longer takes the hit: let go where the hand is.
      if (hand.Down()) hand.Release();
      task_ = Task{};
      return;
    }
    if (now_ < readyAt_) return;
    // Aim ahead by the hand's own lag.
    if (thief) aim = {aim.x + thief->velocity.x * 60, aim.y + thief->velocity.y * 60};
    aim = {aim.x + task_.offset.x, aim.y + task_.offset.y};
    hand.Goal(aim.x, aim.y);
    if (!task_.pressed) {
      if (Distance({hand.X(), hand.Y()}, aim) < 6 && GameLoop.Cursor.Kind == kCursorGeneral) {
        hand.Press();
        task_.pressed = true;
      }
      return;
    }
    if (GameLoop.Cursor.ChargePower >= task_.power) {
      hand.Release();
      task_ = Task{};
    }
  }

  void Pick(Hand& hand) {
    const SeenPickup* p = nullptr;
    for (const SeenPickup& q : scene_.pickups)
      if (q.object == task_.object) p = &q;
    if (!p || now_ > task_.until) {
      if (p) unreachable_.insert(p->object);  // behind a rock, or under something else
      if (hand.Down()) hand.Release();
      task_ = Task{};
      return;
    }
    if (task_.pressed) {
      hand.Release();
      task_ = Task{};
      return;
    }
    // The cursor learns what lies under it when it moves: a resting hand twitches.
    double twitch = 0;
    if (hand.AtGoal() && GameLoop.Cursor.Kind != kCursorTakeItemInMap)
      twitch = (static_cast<long>(now_) / 40) % 2 ? 1 : -1;
    hand.Goal(p->at.x + twitch, p->at.y);
    if (GameLoop.Cursor.Kind == kCursorTakeItemInMap && Distance({hand.X(), hand.Y()}, p->at) < 4) {
      hand.Press();
      task_.pressed = true;
    }
  }

  // An item from the menu into the hand, when there is work for it.
  bool TakeFromMenu() {
    int pressure = 0, carriers = 0;
    for (const SeenThief& t : scene_.thieves)
      if (OnScreen(t.aim) && Pumpable(*t.thief)) ++pressure, carriers += t.carrying;
    for (int slot = 0; slot < kItemSlots; ++slot) {
      if (InventoryCounts[slot] <= 0) continue;
      if (style_.usesItemsWell) {
        const bool summons = slot == kSlotBell || slot == kSlotWhistle || slot == kSlotFlute;
        if (pressure < (summons ? 3 : 2) && carriers == 0) continue;
      } else {
        if (carriers == 0 || !Roll(style_.useChancePerSecond * std::max(1.0, now_ - lastMenuLook_) / 1000.0)) continue;
      }
      Point at;
      if (!SlotPoint(slot, &at)) continue;
      task_ = Task{};
      task_.kind = TaskKind::FromMenu;
      task_.slot = slot;
      task_.until = now_ + 2000;
      lastMenuLook_ = now_;
      return true;
    }
    lastMenuLook_ = now_;
    return false;
  }

  void FromMenu(Hand& hand) {
    if (HeldSlot() >= 0 || now_ > task_.until) {
      if (hand.Down()) hand.Release();
      task_ = Task{};
      return;
    }
    if (task_.pressed) {
      hand.Release();
      task_.pressed = false;
      return;
    }
    if (GameLoop.Cursor.TakingFromMenu) return;
    Point at;
    if (!SlotPoint(task_.slot, &at)) {
      task_ = Task{};
      return;
    }
    hand.Goal(at.x, at.y);
    if (hand.AtGoal() && ItemSlotHover[task_.slot]) {
      hand.Press();
      task_.pressed = true;
    }
  }

  // With an item in hand: press where it does most.
  void UseHeld(Hand& hand) {
    const int slot = HeldSlot();
    if (hand.Down()) {
      hand.Release();
      return;
    }
    Point target;
    bool found = false;
    const Point from{hand.X(), hand.Y()};
    double best = -1e9;
    for (const SeenThief& t : scene_.thieves) {
      if (!OnScreen(t.aim) || !WantsThief(t)) continue;
      const bool takes =
          (slot == kSlotPump || slot == kSlotTorch) ? Pumpable(*t.thief) : (!t.thief->Busy && Hittable(*t.thief, 63));
      if (!takes) continue;
      // Bombs, tornadoes and speakers want company; the rest want the most pressing thief.
      double u = Urgency(t, from);
      if (slot == kSlotBomb || slot == kSlotTornado || slot == kSlotSpeaker)
        for (const SeenThief& o : scene_.thieves)
          if (&o != &t && Distance(o.aim, t.aim) < 120 && Pumpable(*o.thief)) u += 400;
      if (u > best) best = u, target = t.aim, found = true;
    }
    if (slot == kSlotBell || slot == kSlotWhistle || slot == kSlotFlute) {
      target = {400, 300};
      found = true;
    }
    if (!found) {
      if (!style_.usesItemsWell && (slot == kSlotBomb || slot == kSlotTornado)) {
        target = {400, 300};  // a casual player lets it off anywhere rather than keep holding it
        found = true;
      } else {
        return;
      }
    }
    hand.Goal(target.x, target.y);
    if (Distance({hand.X(), hand.Y()}, target) < 8) {
      hand.Press();
      task_ = Task{};
      task_.kind = TaskKind::Wait;
      task_.until = now_ + (style_.usesItemsWell ? 40 : 600);
    }
  }

  Style style_;
  std::mt19937 rng_;
  Scene scene_;
  Task task_;
  double now_ = 0;
  double readyAt_ = 0;
  double lastMenuLook_ = 0;
  const CGameObject* lastTarget_ = nullptr;
  std::map<CThief*, Point> lastAim_;
  std::set<const CTreeItem*> shaken_;
  std::set<const CGameObject*> unreachable_;
};

constexpr Style kTutor{200, 3.0, 2, 20, 1, false, false, false, true, 1.0, true, false};

// A new player who does what the tutorial's hints ask, so that every hint of the first ten levels comes up:
// lets the thieves show themselves before clicking, takes the pump and brings it into play once the hint
// says so, lets the guard fall asleep, and on the last-bar levels lets thieves empty the two piles the
// warnings watch.
class Tutor final : public Chaser {
 public:
  explicit Tutor(uint32_t seed) : Chaser(kTutor, seed) {}

 private:
  void Noticed() override {
    for (int h = 0; h < kHintCount; ++h)
      if (GameLoop.Hints.PictureAlpha[h] > 128) seen_ |= 1u << h;
    std::map<const CThief*, double> still;
    for (const SeenThief& t : scene_.thieves)
      if (t.carrying) {
        auto it = carryingSince_.find(t.thief);
        still[t.thief] = it != carryingSince_.end() ? it->second : now_;
      }
    carryingSince_.swap(still);
  }
  bool Seen(int hint) const { return (seen_ >> hint) & 1u; }
  // Bars of a pile neither stolen nor carried off.
  static int AtHome(const CTreasures* pile) {
    int n = 0;
    for (const TreasureBar& b : pile->Bars) n += !b.Stolen && !b.CarriedByThief;
    return n;
  }
  double CarriedFor(const SeenThief& t) const {
    auto it = carryingSince_.find(t.thief);
    return it != carryingSince_.end() ? now_ - it->second : 0;
  }

  bool WantsThief(const SeenThief& t) const override {
    const double carried = CarriedFor(t);
    const bool escaping = t.thief->State == ThiefState::Carry && t.toGo < 250;
    if (CurrentLevelIndex == 8 || CurrentLevelIndex == 9) {
      // The warnings watch the first gold and the first silver pile. Their bars are let go, the gold first (the
      // fish are kept until the gold warnings have shown), so that each pile runs low and then empty; thieves
      // on their way to any other bar are turned away, and every other bar is saved, as is the last bar of a
      // metal.
      const CTreasures* pile = t.thief->Pile;
      const CTreasures *gold = GameLoop.Hints.GoldPile, *silver = GameLoop.Hints.SilverPile;
      // The fish go one at a time until their last-bar warning has shown, so that one is left for it.
      bool letGo = pile == gold || (pile == silver && Seen(12) && (Seen(15) || AtHome(silver) >= 1));
      // While the piles' own hint shows, the gold pile may lose all bars but one, so that its warnings can
      // follow each other quickly once that hint has gone.
      if (!GameLoop.Hints.Done[11]) letGo = pile == gold && AtHome(gold) >= 1;
      if (t.carrying) return t.lastBar ? carried > 2500 || escaping : !letGo;
      return t.thief->State == ThiefState::WalkToBar && pile && !letGo;
    }
    if (!t.carrying) return false;
    return carried > 800 || escaping;
  }

  // On the pump level the pump stays in the menu until its hint has shown; the last-bar levels are played with
  // clicks alone, which leave the thieves that are let go alone.
  bool MayUseItems() const override {
    if (CurrentLevelIndex == 8 || CurrentLevelIndex == 9) return false;
    return CurrentLevelIndex != 3 || Seen(4);
  }

  uint32_t seen_ = 0;
  std::map<const CThief*, double> carryingSince_;
};

}  // namespace

const std::vector<std::string>& StrategyNames() {
  static const std::vector<std::string> names = {"idle", "casual", "skilled"};
  return names;
}

std::unique_ptr<Player> MakePlayer(const std::string& strategy, uint32_t seed) {
  if (strategy == "idle") return std::make_unique<IdlePlayer>();
  if (strategy == "casual") return std::make_unique<Chaser>(kCasual, seed);
  if (strategy == "skilled") return std::make_unique<Chaser>(kSkilled, seed);
  if (strategy == "tutor") return std::make_unique<Tutor>(seed);
  return nullptr;
}

}  // namespace autoplay
