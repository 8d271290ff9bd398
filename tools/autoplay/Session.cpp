#include "tools/autoplay/Session.h"

#include <cstdio>
#include <sstream>

#include "app/AppMain.h"
#include "app/AppObjects.h"
#include "app/FrameState.h"
#include "engine/GE_Timer.h"
#include "gameplay/GameLoop.h"
#include "gameplay/Interface.h"
#include "platform/env/env.h"
#include "platform/gfx/gfx_test.h"
#include "platform/ini/ini.h"
#include "platform/time/time.h"
#include "playerdata/SettingsFolder.h"
#include "tools/autoplay/Players.h"
#include "world/AppState.h"
#include "world/GameShared.h"
#include "world/LevelGlobals.h"
#include "world/MenuButton.h"

namespace autoplay {

namespace {

// A hint counts as seen once it is more than half faded in.
constexpr double kHintSeenAlpha = 128;

// The countdown plus this much again: a level that has not ended by then is stuck.
constexpr double kSlackSeconds = 60;

// The stretch of the virtual clock each level has, and the levels of a pack a seed's stretches cover.
constexpr uint64_t kLevelClockMs = 480000;
constexpr uint64_t kLevelsPerSeed = 36;
constexpr uint64_t kClockBaseMs = 120000;

// The help panel of a pack's first level holds play until its OK is clicked; every player clicks it.
void ClickHelpOk(Hand& hand) {
  const MenuButton* ok = GameInterface.HelpOkButton;
  if (!ok) return;
  hand.Goal((ok->HitRect.left + ok->HitRect.right) / 2.0, (ok->HitRect.top + ok->HitRect.bottom) / 2.0);
  if (hand.Down())
    hand.Release();
  else if (hand.AtGoal() && GameInterface.HelpButtonsActive)
    hand.Press();
}

}  // namespace

LevelResult Session::Play(int pack, int level, int seed, Player& player) {
  LevelResult r;
  // Each level of each seed has its own stretch of the virtual clock, far enough apart that no level reaches
  // into the next one's.
  const uint64_t startMs = kClockBaseMs + static_cast<uint64_t>(seed % 200) * kLevelsPerSeed * kLevelClockMs +
                           static_cast<uint64_t>(level % kLevelsPerSeed) * kLevelClockMs;
  if (!started_) {
    // Start-up moves the clock on too (its waits); the level's stretch begins after it.
    plat::SetVirtualClock(static_cast<uint32_t>(startMs - kClockBaseMs + 1000));
    // Play without drawing, unless frames are captured to be looked at: the frame still runs every draw call,
    // but no pixel is filled.
    plat::gfx::test::DiscardDraws(plat::env::CaptureDir().empty());
  }
  ProfileStore& profile = TheProfile();
  if (pack < 0 || static_cast<size_t>(pack) >= profile.Packs.size() || level < 0 ||
      static_cast<size_t>(level) >= profile.Packs[static_cast<size_t>(pack)].size()) {
    r.error = "no such level";
    return r;
  }
  if (!started_) {
    // The tutorial's hints are on, whatever the template says: they are watched.
    WritePrivateProfileStringA("CONFIG", "ShowHints", "1", (SettingsFolder + "Config.ini").c_str());
    // Straight into the game state: no logo and no menu.
    GameState = Game;
    AppInstance = GetModuleHandleA(nullptr);
    if (InitApp() < 0) {
      r.error = "start-up failed";
      return r;
    }
  }
  if (timeGetTime() > startMs) {
    r.error = "the clock ran past the level's start (a level longer than its stretch of the clock?)";
    return r;
  }
  plat::AdvanceVirtualClock(static_cast<uint32_t>(startMs - timeGetTime()));
  // Time stands still while a level loads.
  AppTimer.LastMs = 0;
  FrameStep = UiStep = 0;

  profile.SelectLevel(static_cast<uint32_t>(pack), static_cast<uint32_t>(level), false);
  FrameTargets& t = *GetFrameTargets();
  if (!started_) {
    t.LoadCurrentLevel(true);
    t.GameStartGame();
    t.InterfaceInit();
    t.InterfaceResetForLevel();
    t.CursorBindTargets();
    started_ = true;
  } else {
    t.LevelReleaseTextures();
    t.InterfaceReleaseAll();
    t.LoadCurrentLevel(true);
    t.GameStartLevel();
    t.InterfaceInit();
    t.InterfaceResetForLevel();
  }
  GameScore = 0;

  Hand hand(player.HandSpeed());
  const double frameMs = plat::env::FrameMs();
  const double limitMs = (LevelTimeLeft + kSlackSeconds) * 1000.0;
  for (;;) {
    MSG msg{};
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        r.error = "the window closed";
        return r;
      }
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    if (GameInterface.HelpPanelShown())
      ClickHelpOk(hand);
    else
      player.Frame(hand, frameMs);
    hand.Step(frameMs);
    RenderFrame();
    ++r.frames;
    // Hints are on the screen only while the game runs unpaused.
    if (GameLoop.ShowHints && !Paused && GameState == Game)
      for (int h = 0; h < kHintCount; ++h)
        if (GameLoop.Hints.PictureAlpha[h] > kHintSeenAlpha) r.hintsSeen |= 1u << h;
    if (LevelTimeUp || GameOver) break;
    if (r.frames * frameMs > limitMs) {
      r.error = "the level did not end";
      return r;
    }
  }
  r.played = true;
  r.won = LevelTimeUp && !GameOver;
  r.score = GameScore;
  r.goldTotal = GoldTotal;
  r.goldLeft = GoldTotal - GoldStolen;
  r.silverTotal = SilverTotal;
  r.silverLeft = SilverTotal - SilverStolen;
  r.timeLeft = LevelTimeLeft;
  return r;
}

std::string FormatResult(int pack, int level, const std::string& strategy, int seed, const LevelResult& r) {
  char line[256];
  std::snprintf(line, sizeof line,
                "result pack=%d level=%d strategy=%s seed=%d played=%d won=%d score=%d gold=%d/%d silver=%d/%d "
                "time=%.1f hints=%u frames=%ld",
                pack, level, strategy.c_str(), seed, r.played ? 1 : 0, r.won ? 1 : 0, r.score, r.goldLeft, r.goldTotal,
                r.silverLeft, r.silverTotal, r.timeLeft, r.hintsSeen, r.frames);
  return line;
}

bool ParseResult(const std::string& line, int* pack, int* level, std::string* strategy, int* seed, LevelResult* r) {
  std::istringstream in(line);
  std::string word;
  if (!(in >> word) || word != "result") return false;
  int fields = 0;
  while (in >> word) {
    const size_t eq = word.find('=');
    if (eq == std::string::npos) return false;
    const std::string key = word.substr(0, eq), value = word.substr(eq + 1);
    int a = 0, b = 0;
    if (key == "pack")
      *pack = std::stoi(value);
    else if (key == "level")
      *level = std::stoi(value);
    else if (key == "strategy")
      *strategy = value;
    else if (key == "seed")
      *seed = std::stoi(value);
    else if (key == "played")
      r->played = value == "1";
    else if (key == "won")
      r->won = value == "1";
    else if (key == "score")
      r->score = std::stoi(value);
    else if ((key == "gold" || key == "silver") && std::sscanf(value.c_str(), "%d/%d", &a, &b) == 2)
      (key == "gold" ? r->goldLeft : r->silverLeft) = a, (key == "gold" ? r->goldTotal : r->silverTotal) = b;
    else if (key == "time")
      r->timeLeft = std::stod(value);
    else if (key == "hints")
      r->hintsSeen = static_cast<uint32_t>(std::stoul(value));
    else if (key == "frames")
      r->frames = std::stol(value);
    else
      continue;
    ++fields;
  }
  return fields >= 12;
}

}  // namespace autoplay
