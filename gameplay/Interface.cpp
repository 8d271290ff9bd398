/*
 * Runs the display laid over a level: remaining time, score, level number, treasure icons, item
 * slots and panels. Init loads the art and creates the panels, then calls ResetForLevel to put the
 * level state back to its start. Update advances the clock, fades, flashes and key handling from
 * the shared level counters, and Render draws the result while the game state is Game. ReleaseAll
 * frees what Init made and is used by the destructor as well as by a repeated Init.
 */
#include "gameplay/Interface.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/GE_BitmapLoader.h"
#include "engine/GE_Input.h"
#include "engine/GE_Sound.h"
#include "engine/GE_String.h"
#include "engine/GE_Timer.h"
#include "gameplay/ItemMenu.h"
#include "platform/ini/ini.h"
#include "world/AppState.h"
#include "world/Colour.h"
#include "world/DefinitionNumbers.h"
#include "world/LevelGlobals.h"
#include "world/SoundBank.h"
#include "world/SpriteTables.h"

CInterface GameInterface;
// 1 while BlinkValue rises and -1 while it falls; Update turns it round at 255 and 0.
int32_t HudBlinkDirection = 1;
// Has meaning just after CountdownSecondTaken has become true.
int32_t CountdownLastSecond = 0;
bool CountdownSecondTaken = false;

namespace {

constexpr const char* kInterfaceIni = "data\\config\\interface.ini";
constexpr const char* kStrings = "data\\config\\unistring.uini";
constexpr const char* kFolder = "data\\game\\interface\\";
constexpr uint32_t kWhite = 0xFFFFFFFFu;
// Seconds per tick: the countdown runs in real seconds.
constexpr double kSecondsPerTick = 0.011764705882352941;

int32_t ReadInt(const char* section, const char* key, int32_t fallback = 0, const char* file = kInterfaceIni) {
  return ReadDefinitionInt(section, key, fallback, file);
}

// The buffer holds kGameOverTextUnits units, terminator included, and belongs to the caller;
// "PLAY" is handed over as the fallback text.
std::unique_ptr<char16_t[]> ReadGameText(const char* key) {
  auto text = std::make_unique<char16_t[]>(kGameOverTextUnits);
  ReadUiniString("Game", key, u"PLAY", text.get(), kGameOverTextUnits, kStrings);
  return text;
}

// The record is listed even when the load fails; ReleaseAll skips null textures.
void LoadHudSprite(std::vector<SpriteRecord*>& list, SpriteRecord* record, const char* stem) {
  GE_BitmapLoader::LoadTexture(record, (std::string(kFolder) + stem + ".dds").c_str());
  list.push_back(record);
}

// The keyboard's state; all keys up when there is no keyboard or it cannot be read.
void ReadKeyboard(uint8_t keys[256]) {
  // Cleared before the read for the case without a keyboard, and again after a failed read, which
  // may have left part of the buffer written.
  std::fill(keys, keys + 256, 0);
  if (pKeyboard && FAILED(pKeyboard->GetDeviceState(256, keys))) std::fill(keys, keys + 256, 0);
}

// The number of bars of one kind at home.
int32_t AtHome(int32_t total, int32_t stolen, int32_t carried) { return total - stolen - carried; }

// Icons of one kind: those at home are reset, those leaving start their flash.
void UpdateIcons(std::vector<FishBarIcon>& icons, int32_t total, int32_t stolen, int32_t carried,
                 int32_t (*xOf)(int32_t)) {
  // With 5 bars, 1 stolen and 1 carried, home is 3: icons 0 to 2 are reset, icon 3 starts its
  // flash and icon 4 is left alone. Icons are matched by X alone, so gold and silver positions
  // must not coincide.
  const int32_t home = AtHome(total, stolen, carried);
  for (int32_t i = 0; i < home; ++i)
    for (FishBarIcon& icon : icons)
      if (icon.X == xOf(i)) {
        // Clearing Gone lets the flash play again when a bar that came home is taken once more.
        icon.Removing = 0;
        icon.Gone = 0;
        icon.Scale = 1.0;
        icon.Alpha = 0.0;
      }
  // The lower bound keeps the index from going negative. Testing Gone and Removing starts the
  // flash once per departure, although this runs on each update.
  for (int32_t i = std::max(home, 0); i < total - stolen; ++i)
    for (FishBarIcon& icon : icons)
      if (icon.X == xOf(i) && !icon.Gone && !icon.Removing) icon.Removing = 1;
}

int32_t GoldX(int32_t i) { return GoldIconX(i); }
int32_t SilverX(int32_t i) { return SilverIconX(i); }

}  // namespace

CInterface::~CInterface() { ReleaseAll(); }

// On E_FAIL the panels and buttons are still null, as ReleaseAll left them, while the fonts and
// pictures loaded so far stay listed for the next ReleaseAll.
int CInterface::Init(int, int, int) {
  plat::ini::ReadBatch batch;
  // A second Init without ReleaseAll would leak what the first one made.
  ReleaseAll();

  struct FontFile {
    GE_Font* Font;
    const char* Stem;
  };
  for (const FontFile& f : {FontFile{&ScoreFont, "score_font"}, FontFile{&LevelFont, "level_font"},
                            FontFile{&TimeFont, "time_font"}, FontFile{&ItemFont, "item_font"}}) {
    const std::string base = std::string(kFolder) + f.Stem;
    f.Font->Load((base + ".dds").c_str(), (base + ".ufpt").c_str());
    SpriteList.push_back(&f.Font->Page);
  }

  GameOverGoldText = ReadGameText("GameOverGold");
  GameOverSilverText = ReadGameText("GameOverSilver");
  GameOverStolenText = ReadGameText("GameOverStolen");

  SlotCentre = 400;
  // Must be read before the slot rectangles, whose Top and Bottom are relative to it: a Top of 10
  // with a SlotY of 500 gives 510.
  SlotY = ReadInt("ItemInMenu", "Ypos");
  SlotSpacing = ReadInt("ItemInMenu", "SizeBetween");
  for (int i = 0; i < kItemSlots; ++i) {
    const char* section = kItemMenuSections[i];
    SlotRects[i].left = ReadInt(section, "Left");
    SlotRects[i].top = ReadInt(section, "Top") + SlotY;
    SlotRects[i].right = ReadInt(section, "Right");
    SlotRects[i].bottom = ReadInt(section, "Bottom") + SlotY;
  }

  ScoreTextX = ReadInt("Score", "ScoreXPos");
  ScoreSpriteX = ReadInt("Score", "Xpos");
  ScoreSpriteY = ReadInt("Score", "Ypos");
  LevelTextX = ReadInt("Level", "LevelXPos");
  LevelSpriteX = ReadInt("Level", "Xpos");
  LevelSpriteY = ReadInt("Level", "Ypos");

  LoadHudSprite(SpriteList, &LevelSprite, "level");
  LoadHudSprite(SpriteList, &ScoreSprite, "score");
  LoadHudSprite(SpriteList, &GoldIcon, "gold");
  LoadHudSprite(SpriteList, &GoldEmptyIcon, "gold_empty");
  LoadHudSprite(SpriteList, &SilverIcon, "silver");
  LoadHudSprite(SpriteList, &SilverEmptyIcon, "silver_empty");
  LoadHudSprite(SpriteList, &StolenFlash, "fish_stolen");

  // Listed first, so ReleaseAll also frees the pages of a strip that failed part way.
  SheetList.push_back(&PanelItemSheet);
  if (FAILED(LoadSlicedTexture(&PanelItemSheet, "data\\game\\interface\\panel_item.dds"))) return E_FAIL;
  if (FAILED(LoadAnimation(&PanelItemAnim, "PanelItem", "PanelItem", kInterfaceIni))) return E_FAIL;

  // PanelButtons owns the buttons; the named pointers assigned below merely refer to them.
  auto button = [this](const char* name) {
    MenuButton* b = new MenuButton(name, nullptr, 0, 1);
    PanelButtons.push_back(b);
    return b;
  };
  HelpPanel = new CGamePanel("data\\game\\interface\\panel_help.dds", false, nullptr);
  HelpOkButton = button("GameHelpOk");
  LevelCompletePanel = new CGamePanel("data\\game\\interface\\panel_lc.dds", false, nullptr);
  LevelCompleteOkButton = button("GameLevelComplitedOk");
  GameOverPanel = new CGamePanel("data\\game\\interface\\panel_go.dds", false, nullptr);
  GameOverOkButton = button("GameGameOverOk");
  PausePanel = new CGamePanel("data\\game\\interface\\panel_esc.dds", false, nullptr);
  ContinueButton = button("GameContinue");
  HelpButton = button("GameHelp");
  MainMenuButton = button("GameMainMenu");
  PauseShown = PauseButtonsActive = HelpShown = HelpButtonsActive = LevelCompleteShown = GameOverShown = 0;

  ZzzAnim = GuardSprites.ZzzAnim;
  ZzzX = ReadInt("ZZZ", "Xpos", 600, "Data\\Config\\interface.ini");
  ZzzY = ReadInt("ZZZ", "Ypos", 600, "Data\\Config\\interface.ini");

  ResetForLevel();
  Fade = 0.0;
  FadeTarget = 100.0;
  return 0;
}

// GoldTotal, SilverTotal and CurrentLevelIndex must already belong to the new level, because the
// icons and the help flags are built from them. LevelTimeLeft is not set here.
void CInterface::ResetForLevel() {
  HelpPending = CurrentLevelIndex == 0 ? 1 : 0;
  FirstLevelHelp = CurrentLevelIndex == 0 ? 1 : 0;

  VisibleSlots = 0;
  for (int i = 0; i < kItemSlots; ++i) {
    PrevCounts[i] = 0;
    SlotX[i] = SlotTargetX[i] = kSlotHidden;
    SlotScale[i] = 1.0;
  }

  GoldStolenSeen = SilverStolenSeen = 0;
  Paused = 0;
  QuitToMenu = 0;

  PauseShown = PauseButtonsActive = 0;
  HelpShown = HelpButtonsActive = 0;
  LevelCompleteShown = 0;
  GameOverShown = 0;
  // The panels are null until Init has created them.
  for (CGamePanel* panel : {PausePanel, HelpPanel, LevelCompletePanel, GameOverPanel})
    if (panel) panel->Reset();

  GoldBonus = SilverBonus = 0;
  BonusTimer = -70.0;
  LastGoldCounted = LastSilverCounted = -1;

  Fade = 0.0;
  FadeTarget = 100.0;
  LevelTimeUp = 0;
  GameOver = 0;

  Icons.clear();
  for (int32_t i = 0; i < GoldTotal; ++i) Icons.push_back(FishBarIcon{0.0, 1.0, GoldIconX(i), 0, 0});
  for (int32_t i = 0; i < SilverTotal; ++i) Icons.push_back(FishBarIcon{0.0, 1.0, SilverIconX(i), 0, 0});

  for (MenuButton* b : PanelButtons) b->Alpha = 0.0;
}

void CInterface::Update() {
  // At a FrameStep of 1 the value moves by 30, so a sweep from 0 to 255 takes 8.5 steps.
  BlinkValue += HudBlinkDirection * 30 * FrameStep;
  if (BlinkValue > 255.0) {
    BlinkValue = 255.0;
    HudBlinkDirection = -1;
  } else if (BlinkValue < 0.0) {
    BlinkValue = 0.0;
    HudBlinkDirection = 1;
  }

  if (GameState == Game) {
    // The factor is 1/85, so 85 steps of 1.0 take one second off the clock.
    LevelTimeLeft -= FrameStep * kSecondsPerTick;
    // LevelTimeUp makes this happen once; otherwise the effects would be stopped and the sound
    // restarted on each later update.
    if (!LevelTimeUp && LevelTimeLeft <= 0.0) {
      LevelTimeLeft = 0.0;
      LevelTimeUp = 1;
      GE_Sound::StopAllEffects();
      PlayEffect(pSoundLevelcompleted1);
    }
    const int32_t whole = static_cast<int32_t>(LevelTimeLeft);
    // The first pass just notes the second. Afterwards the timer sounds on each change below 11:
    // at 10.9 the whole part is 10, and it sounds again for 9 down to 0.
    if (!CountdownSecondTaken) {
      CountdownLastSecond = whole;
      CountdownSecondTaken = true;
    } else if (LevelTimeLeft < 11.0 && whole != CountdownLastSecond) {
      PlayEffect(pSoundTimer);
      CountdownLastSecond = whole;
    }
  }

  uint8_t keys[256];
  ReadKeyboard(keys);
  for (uint8_t key : keys)
    if (key) OnAnyKey();
  // The old state has to be saved before the new read. Escape acts on release, so holding it down
  // toggles the pause once.
  std::copy(KeysNow, KeysNow + 256, KeysPrev);
  ReadKeyboard(KeysNow);
  if (KeysPrev[DIK_ESCAPE] && !KeysNow[DIK_ESCAPE] && GameState == Game) TogglePause();

  UpdatePanels();

  // Falls by 2 and rises by 3 per UiStep. Clamping to the target stops it from overshooting and
  // swinging back.
  if (Fade > FadeTarget) Fade = std::max(FadeTarget, Fade - 2 * UiStep);
  if (Fade < FadeTarget) Fade = std::min(FadeTarget, Fade + 3 * UiStep);
  GameFade = Fade;
  GE_Render::SetBrightness(100.0);

  MoveItemSlots();

  UpdateIcons(Icons, GoldTotal, GoldStolen, GoldCarried, GoldX);
  UpdateIcons(Icons, SilverTotal, SilverStolen, SilverCarried, SilverX);
  for (FishBarIcon& icon : Icons) {
    if (!icon.Removing || icon.Gone) continue;
    // From 1.0 to 2.6 the flash lasts about 80 steps: alpha climbs by 12.75 over the first 20,
    // reaching about 255, holds, then sinks by 6.3 over the last 40.
    icon.Scale += 0.02 * FrameStep;
    if (icon.Scale >= 2.6) {
      icon.Gone = 1;
      icon.Removing = 0;
    }
    if (icon.Scale < 1.4) icon.Alpha = std::min(255.0, icon.Alpha + 12.75 * FrameStep);
    if (icon.Scale > 1.8) icon.Alpha = std::max(0.0, icon.Alpha - 6.3 * FrameStep);
  }

  // Sounds when one bar is left, for example 4 stolen of 5. The seen count prevents repeats, and a
  // pile that starts with a single bar stays quiet because both counts are 0.
  if (GoldTotal - GoldStolen == 1 && GoldStolenSeen != GoldStolen) {
    PlayEffect(pSoundLastfish);
    GoldStolenSeen = GoldStolen;
  }
  if (SilverTotal - SilverStolen == 1 && SilverStolenSeen != SilverStolen) {
    PlayEffect(pSoundLastfish);
    SilverStolenSeen = SilverStolen;
  }
}

void CInterface::Render() {
  if (GameState != Game) return;
  UpdateItemMenu();

  struct Row {
    int32_t Total, Stolen, Carried;
    int32_t (*X)(int32_t);
    const SpriteRecord *Full, *Empty;
  };
  // Bars at home are drawn full, carried ones full but blinking, and stolen ones empty, from left
  // to right in index order.
  for (const Row& row : {Row{GoldTotal, GoldStolen, GoldCarried, GoldX, &GoldIcon, &GoldEmptyIcon},
                         Row{SilverTotal, SilverStolen, SilverCarried, SilverX, &SilverIcon, &SilverEmptyIcon}}) {
    const int32_t home = AtHome(row.Total, row.Stolen, row.Carried);
    for (int32_t i = 0; i < row.Total; ++i) {
      if (i < home)
        DrawSprite(*row.Full, row.X(i), kIconRowY, false, true, kWhite);
      else if (i < row.Total - row.Stolen)
        DrawSprite(*row.Full, row.X(i), kIconRowY, false, true, WhiteWithAlpha(BlinkValue));
      else
        DrawSprite(*row.Empty, row.X(i), kIconRowY, false, true, kWhite);
    }
  }

  for (const FishBarIcon& icon : Icons) {
    if (!icon.Removing) continue;
    const float scale[2] = {static_cast<float>(icon.Scale), static_cast<float>(icon.Scale)};
    if (pd3dDevice) {
      // The flash needs its own blend mode. The usual one is set again after the draw, or the
      // texts and panels that follow would be blended like the flash.
      pd3dDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_DESTCOLOR);
      pd3dDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_SRCALPHA);
    }
    DrawSprite(StolenFlash, icon.X, kIconRowY, false, true, WhiteWithAlpha(icon.Alpha), nullptr, nullptr, scale);
    if (pd3dDevice) {
      pd3dDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
      pd3dDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    }
  }

  char text[32];
  // Fractions are cut off: 125.9 seconds become 125 and show as "2:05".
  const int32_t seconds = static_cast<int32_t>(LevelTimeLeft);
  const int32_t m = seconds / 60, s = seconds % 60;
  std::snprintf(text, sizeof text, s < 10 ? "%d:0%d" : "%d:%d", m, s);
  TimeFont.DrawChangingTextA(text, 400, 30, &TimeTextState, 1.0, false, true, kWhite, FrameStep);

  const int32_t level = CurrentLevelIndex + 1;
  std::snprintf(text, sizeof text, level >= 0 && level < 10 ? "0%d" : "%d", level);
  LevelFont.DrawChangingTextA(text, LevelTextX, 558, &LevelTextState, 1.0, false, true, kWhite, FrameStep);
  DrawSprite(LevelSprite, LevelSpriteX, LevelSpriteY, false, true, kWhite);

  std::string score = std::to_string(GameScore);
  // Pads to six digits, so 250 shows as "000250"; a longer score is shown in full.
  if (score.size() < 6) score.insert(0, 6 - score.size(), '0');
  ScoreFont.DrawChangingTextA(score.c_str(), ScoreTextX, 558, &ScoreTextState, 1.0, false, true, kWhite, UiStep);
  DrawSprite(ScoreSprite, ScoreSpriteX, ScoreSpriteY, false, true, kWhite);

  RenderPanels();
}

// Leaves the lists empty and the pointers null, so a second call finds nothing to do. Font pages
// are freed through SpriteList, where Init entered them.
void CInterface::ReleaseAll() {
  for (SpriteRecord* record : SpriteList) {
    if (record->Texture) record->Texture->Release();
    record->Texture = nullptr;
  }
  SpriteList.clear();
  for (SpriteSheet* sheet : SheetList) {
    for (IDirect3DTexture8* page : sheet->Pages)
      if (page) page->Release();
    sheet->Pages.clear();
  }
  SheetList.clear();
  // The addresses of the members are listed, not their values, so that the members themselves can
  // be set to null.
  for (CGamePanel** panel : {&PausePanel, &LevelCompletePanel, &HelpPanel, &GameOverPanel}) {
    delete *panel;
    *panel = nullptr;
  }
  for (MenuButton* b : PanelButtons) delete b;
  PanelButtons.clear();
  // These referred to the buttons just deleted.
  ContinueButton = HelpButton = MainMenuButton = HelpOkButton = LevelCompleteOkButton = GameOverOkButton = nullptr;
  GameOverGoldText.reset();
  GameOverSilverText.reset();
  GameOverStolenText.reset();
}
