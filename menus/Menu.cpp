/*
 * Builds the menu from two ini files, a string table and fixed tables, runs it frame by frame, and
 * tears it down when a game starts. The tables pair member pointers of CMenu with their sources,
 * so Load fills the slots and Release nulls them by walking the same rows. Surfaces and AllButtons
 * own the objects; the named members only borrow them. Frame expects Load to have run: it eases
 * the panel, draws the current screen, then fades what that screen left out. Once StartFadeOut is
 * set, it fades to black, releases the menu and hands over through GameState.
 */
#include "menus/Menu.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/GE_String.h"
#include "engine/GE_Timer.h"
#include "platform/crt/crt.h"
#include "platform/ini/ini.h"
#include "platform/time/time.h"
#include "world/AppState.h"
#include "world/GameShared.h"

double MenuFade = 0.0;
double IntroTime = 0.0;
int32_t MenuFirstLoad = 1;
int32_t MusicTrackIndex = 0;
int32_t ScorePending = 1;
void (*MenuLoadingStepHook)(int32_t step) = nullptr;

namespace {

constexpr const char* kSurfacesIni = "Data\\Config\\MenuSurfaces.ini";
constexpr const char* kButtonsIni = "Data\\Config\\MenuButtons.ini";
constexpr const char* kStringTable = "data\\config\\unistring.uini";

// A missing key reads as 600, not 0, so an absent section puts a picture at (600, 600) and gives a
// rectangle without any area.
int32_t ReadInt(const char* section, const char* key, const char* ini = kSurfacesIni) {
  return static_cast<int32_t>(GetPrivateProfileIntA(section, key, 600, ini));
}

MenuPoint ReadPos(const char* section) { return {ReadInt(section, "Xpos"), ReadInt(section, "Ypos")}; }

RECT ReadRect(const char* section, const char* ini) {
  return RECT{ReadInt(section, "Left", ini), ReadInt(section, "Top", ini), ReadInt(section, "Right", ini),
              ReadInt(section, "Bottom", ini)};
}

// The value arrives as text and is parsed here; a missing key gives 50.0. The buffer holds 19
// characters and the terminator, so longer text is cut off before parsing.
double ReadDouble(const char* section, const char* key) {
  char text[20] = {};
  GetPrivateProfileStringA(section, key, "50.0", text, sizeof(text), kSurfacesIni);
  return plat::ParseDouble(text);
}

// Does nothing while the hook is null, so Load can run without a loading screen.
void LoadingStep(int32_t step) {
  if (MenuLoadingStepHook) MenuLoadingStepHook(step);
}

struct ButtonEntry {
  const char* Name;
  uint8_t Style;
  // A member pointer rather than an address, so one constant table serves whichever CMenu is being
  // loaded or released.
  MenuButton* CMenu::*Slot;
};

// Creation order, which is also the order in which hidden buttons fade.
const ButtonEntry kButtons[] = {
    {"MainPlay", 0, &CMenu::MainPlay},
    {"MainHighscore", 0, &CMenu::MainHighscore},
    {"MainOptions", 0, &CMenu::MainOptions},
    {"MainHelp", 0, &CMenu::MainHelp},
    {"MainExit", 0, &CMenu::MainExit},
    {"ExitYes", 1, &CMenu::ExitYes},
    {"ExitNo", 1, &CMenu::ExitNo},
    {"OptionOk", 1, &CMenu::OptionOk},
    {"OptionCancel", 1, &CMenu::OptionCancel},
    {"ChangeDepth1", 1, &CMenu::ChangeDepth1},
    {"ChangeDepth2", 1, &CMenu::ChangeDepth2},
    {"HighscoreOk", 1, &CMenu::HighscoreOk},
    {"SendScore", 1, &CMenu::SendScore},
    {"HelpOk", 1, &CMenu::HelpOk},
    {"HelpPrevious", 1, &CMenu::HelpPrevious},
    {"HelpNext", 1, &CMenu::HelpNext},
    {"PlayStart", 1, &CMenu::PlayStart},
    {"PlayCancel", 1, &CMenu::PlayCancel},
    {"PlayPackPrevious", 1, &CMenu::PlayPackPrevious},
    {"PlayPackNext", 1, &CMenu::PlayPackNext},
    {"LevelUp", 1, &CMenu::LevelUp},
    {"LevelDown", 1, &CMenu::LevelDown},
    {"ChangePlayer", 1, &CMenu::ChangePlayer},
    {"ChangeNew", 1, &CMenu::ChangeNew},
    {"ChangeDelete", 1, &CMenu::ChangeDelete},
    {"ChangeOk", 1, &CMenu::ChangeOk},
    {"DeleteYes", 1, &CMenu::DeleteYes},
    {"DeleteNo", 1, &CMenu::DeleteNo},
    {"NewPlayerOk", 1, &CMenu::NewPlayerOk},
    {"AlreadyOk", 1, &CMenu::AlreadyOk},
};

// Every picture of the menu but the help pages, in creation order. Its place: the section's Xpos and Ypos in
// MenuSurfaces.ini, or the top left of a rectangle of the menu's, or else (X, Y).
struct SurfaceEntry {
  MenuSurface* CMenu::*Slot;
  const char* File;
  const char* Section;
  // The rectangle must already hold its ini values when Load reaches the row, since its corner is
  // copied at that moment.
  RECT CMenu::*Corner;
  int32_t X, Y;
  bool Centred;
  LONG SourceSize;  // a square of this size from the top left of the file; 0: the whole file
};
using M = CMenu;
// clang-format off
const SurfaceEntry kSurfaces[] = {
    {&M::PanelSurface,          "surfaces\\panel.dds",
     nullptr,          nullptr,            400, 300, true,  0},
    {&M::LogoSurface,           "surfaces\\logo.dds",
     "Logo",           nullptr,            0,   0,   false, 0},
    {&M::ReallySurface,         "surfaces\\really.dds",
     "Really",         nullptr,            0,   0,   false, 0},
    {&M::OptionsPageSurface,    "surfaces\\optionspage.dds",
     "Options",        nullptr,            0,   0,   false, 0},
    {&M::SoundBarSurface,       "surfaces\\volume.dds",
     "OptionsVolume1", nullptr,            0,   0,   false, 0},
    {&M::MusicBarSurface,       "surfaces\\volume.dds",
     "OptionsVolume2", nullptr,            0,   0,   false, 0},
    {&M::Depth16Surface,        "surfaces\\16bits.dds",
     "Video16",        nullptr,            0,   0,   false, 0},
    {&M::Depth32Surface,        "surfaces\\32bits.dds",
     "Video16",        nullptr,            0,   0,   false, 0},
    {&M::VSyncOnSurface,        "surfaces\\vsync_on.dds",
     "VideoVsyncOn",   nullptr,            0,   0,   false, 0},
    {&M::VSyncOffSurface,       "surfaces\\vsync_off.dds",
     "VideoVsyncOn",   nullptr,            0,   0,   false, 0},
    {&M::WarningSurface,        "surfaces\\warning.dds",
     nullptr,          nullptr,            400, 270, true,  0},
    {&M::PressKeySurface,       "surfaces\\presskey.dds",
     nullptr,          nullptr,            400, 560, true,  0},
    {&M::PlayerWindowSurface,   "surfaces\\player_window.dds",
     "PlayerWindow",   nullptr,            0,   0,   false, 0},
    {&M::PlayerSelectedSurface, "surfaces\\player_selected.dds",
     "PlayerWindow",   nullptr,            0,   0,   false, 0},
    {&M::ScrollbarSurface,      "surfaces\\scrollbar.dds",
     "PlayerWindow",   nullptr,            0,   0,   false, 0},
    {&M::SliderSurface,         "surfaces\\slider.dds",
     "PlayerWindow",   nullptr,            0,   0,   false, 0},
    {&M::DeletePlayerSurface,   "surfaces\\del_player_screen.dds",
     "DeletePlayer",   nullptr,            0,   0,   false, 0},
    {&M::NewPlayerSurface,      "surfaces\\new_player_screen.dds",
     "NewPlayer",      nullptr,            0,   0,   false, 0},
    {&M::AlreadyExistSurface,   "surfaces\\alreadyexist.dds",
     "AlreadyExist",   nullptr,            0,   0,   false, 0},
    {&M::LevelPreview2Surface,  "surfaces\\level_preview02.dds",
     "LevPos",         nullptr,            0,   0,   false, level_preview::kSmallSide},
    {&M::LevelPreview1Surface,  "surfaces\\level_preview01.dds",
     "LevPos",         nullptr,            0,   0,   false, level_preview::kLargeSide},
    {&M::ScrollDownSurface,     "buttons\\scroll_down.dds",
     nullptr,          &M::ScrollDownRect, 0,   0,   false, 0},
    {&M::ScrollUpSurface,       "buttons\\scroll_up.dds",
     nullptr,          &M::ScrollUpRect,   0,   0,   false, 0},
    {&M::NotAvailableSurface,   "surfaces\\na.dds",
     "LevPos",         nullptr,            0,   0,   false, 0},
    {&M::KnobSurface,           "surfaces\\regulator.dds",
     nullptr,          nullptr,            0,   0,   false, 0},
};
// clang-format on

struct TextEntry {
  const char* Section;
  const char* Key;
};
// Rows follow the MenuText enum, because Load stores row i in Texts[i]. The keys of the first
// eight rows are also section names in MenuSurfaces.ini, where Load finds the title positions, so
// renaming one affects both lookups.
const TextEntry kTexts[kMenuTextCount] = {
    {"Titles", "MainTitle"},          {"Titles", "OptionsTitle"},    {"Titles", "HighscoreTitle"},
    {"Titles", "HelpTitle"},          {"Titles", "ExitTitle"},       {"Titles", "LevelPreviewTitle1"},
    {"Titles", "LevelPreviewTitle2"}, {"Titles", "ChangeNameTitle"}, {"MenuTexts", "Level"},
    {"MenuTexts", "LevelOf"},         {"PlayerName", "Player"},
};

// Same order as PanelScreen, since Load writes entry i to PanelTargets[i]; a swapped pair would
// give two screens each other's panel size.
const char* const kPanelKeys[kPanelScreenCount] = {"Main",    "Exit",       "Help",     "LevelPreview",
                                                   "Options", "ChangeName", "Highscore"};

// Resetting the record drops the pointer along with the reference, so a second call does not
// release the texture again. The destructor relies on this when Release has already run at the
// start of a game.
void ReleasePage(GE_Font& font) {
  if (font.Page.Texture) font.Page.Texture->Release();
  font.Page = SpriteRecord{};
}

// Moves value by step toward goal; true when it got there (or would have gone past).
bool StepToward(double& value, double goal, double step) {
  // Landing exactly on the goal matters, as Frame compares these doubles with != to decide whether
  // to move. From 0.95 toward 1.0 by 0.1 the sum passes the goal, so value becomes 1.0 and the
  // result is true.
  if (value < goal) {
    value += step;
    if (value >= goal) {
      value = goal;
      return true;
    }
  } else {
    // Equal values come here too: a positive step takes value below the goal, it is set back, and
    // the call reports arrival.
    value -= step;
    if (value <= goal) {
      value = goal;
      return true;
    }
  }
  return false;
}

}  // namespace

// Creates no pictures or buttons. Loaded stays 0, so the input handlers ignore events until Load
// has finished, and with EntryClosed at 1 OnChar sends nothing to the high-score entry at first.
CMenu::CMenu(ProfileStore& profile) : Profile(profile) {
  Screen = MenuScreen::Main;
  HelpPage = 0;
  TypingNewPlayer = NameExistsShown = DeleteConfirmShown = Loaded = IntroDone = 0;
  EntryClosed = 1;
  SoundRegulator = MusicRegulator = nullptr;
  MenuFade = 0.0;
  SelectKeyboardLayout();
}

// Release keeps the sliders, so they are deleted here. pButtonHoverFlag outlives the menu; it is
// cleared only if it points into this object, so another listener's flag stays in place.
CMenu::~CMenu() {
  Release();
  delete SoundRegulator;
  delete MusicRegulator;
  SoundRegulator = MusicRegulator = nullptr;
  if (KeyboardLayoutLoaded) UnloadKeyboardLayout(KeyboardLayout);
  if (pButtonHoverFlag == &HoverFlag) pButtonHoverFlag = nullptr;
}

void CMenu::LoadHelpPages() {
  // Numbered pages are packed without gaps, and one entry always stays free for the closing page.
  HelpPageCount = 0;
  for (MenuSurface*& page : HelpPages) page = nullptr;
  const MenuPoint p = ReadPos("HelpPage");
  // Tries the numbers 0 to 9 but stores at most nine pages. With files 0, 2 and 3 present, they
  // land in slots 0, 1 and 2, the closing page takes slot 3 and HelpPageCount ends at 4.
  for (int i = 0; i < kMaxHelpPages && HelpPageCount < kMaxHelpPages - 1; ++i) {
    std::snprintf(TextScratch, sizeof(TextScratch), "data\\menu\\surfaces\\helppage%d.dds", i);
    if (!FileExists(TextScratch)) continue;
    std::snprintf(TextScratch, sizeof(TextScratch), "surfaces\\helppage%d.dds", i);
    HelpPages[HelpPageCount++] = AddSurface(p.x, p.y, TextScratch, nullptr, false);
  }
  HelpPages[HelpPageCount++] = AddSurface(p.x, p.y, "custom\\helplastpage.dds", nullptr, false);
}

// The caller gets a borrowed pointer. It survives growth of the vector, because only the
// unique_ptr moves and not the picture, and it ends when Release clears Surfaces. The fade speeds
// are passed at construction, so they must be read before the first call.
MenuSurface* CMenu::AddSurface(int32_t x, int32_t y, const char* file, const RECT* source, bool centred) {
  std::string path = std::string("data\\menu\\") + file;
  Surfaces.push_back(
      std::make_unique<MenuSurface>(x, y, path.c_str(), SurfaceSpeedIn, SurfaceSpeedOut, source, centred));
  return Surfaces.back().get();
}

// Appends to Surfaces and AllButtons without emptying them, so a reload needs Release first. The
// steps depend on one another: speeds and scroll rectangles come before the pictures, and pictures
// before the sliders and the thumb range.
bool CMenu::Load() {
  plat::srand(static_cast<unsigned int>(plat::time()));
  MenuFade = 0.0;
  StartFadeOut = 0;

  HighscoreFont.Load("data\\menu\\fonts\\highscorefont.dds", "data\\menu\\fonts\\highscorefont.ufpt");
  TitleFont.Load("data\\menu\\fonts\\title_font.dds", "data\\menu\\fonts\\title_font.ufpt");

  SurfaceSpeedIn = ReadDouble("SpeedApDis", "SpeedApear");
  SurfaceSpeedOut = ReadDouble("SpeedApDis", "SpeedDisapear");

  ScrollDownRect = ReadRect("ScrollDown", kButtonsIni);
  ScrollUpRect = ReadRect("ScrollUp", kButtonsIni);
  for (const SurfaceEntry& e : kSurfaces) {
    MenuPoint p{e.X, e.Y};
    if (e.Section)
      p = ReadPos(e.Section);
    else if (e.Corner)
      p = {(this->*e.Corner).left, (this->*e.Corner).top};
    const RECT source{0, 0, e.SourceSize, e.SourceSize};
    this->*e.Slot = AddSurface(p.x, p.y, e.File, e.SourceSize ? &source : nullptr, e.Centred);
    if (e.Slot == &CMenu::PanelSurface) PanelSurface->Smooth = 1;
    if (e.Slot == &CMenu::LogoSurface) LogoSurface->Alpha = 255.0;
    if (e.Slot == &CMenu::LogoSurface) LoadingStep(1);
    // Frame fades pictures out in the order of Surfaces, so loading the pages at this point places
    // them after ReallySurface and before OptionsPageSurface there.
    if (e.Slot == &CMenu::ReallySurface) LoadHelpPages();  // the pages come next in creation order
  }

  VSyncRect = ReadRect("VideoVsyncOn", kSurfacesIni);
  PlayerPos = ReadPos("Player");
  PlayerChangePos = ReadPos("PlayerChange");
  ListX = ReadInt("PlayerWindow", "Xpos");
  // With a Ypos of 200 ListTop is 167, so the rows a press can pick run from 167 + 115 = 282 to
  // 167 + 203 = 370.
  ListTop = ReadInt("PlayerWindow", "Ypos") - player_list::kListTopAboveWindow;
  // The slider picture's own Y is the top of the thumb's travel, so SliderSurface must exist by
  // now. A Y of 200 gives the range 200 to 224.
  ThumbMinY = static_cast<int32_t>(std::trunc(SliderSurface->Y));
  ThumbMaxY = ThumbMinY + player_list::kThumbTravel;
  BestPlayersPos = ReadPos("BestPlayersPos");
  BestScoresPos = ReadPos("BestScoresPos");

  // The factor is 1/512, so an ini value of 512 means scale 1.0 and 256 means 0.5. A missing key
  // gives 50/512, a panel at roughly a tenth of its size.
  for (int i = 0; i < kPanelScreenCount; ++i) PanelTargets[i] = ReadDouble("Panel", kPanelKeys[i]) * 0.001953125;
  // Both start at the main screen's scale, so Frame runs no easing while PanelTarget has that
  // value too.
  PanelFactor = PanelPrevious = PanelTargets[kPanelMain];

  const int32_t minX = ReadInt("Regulator", "MinX"), maxX = ReadInt("Regulator", "MaxX");
  const RECT knobRect{ReadInt("Regulator", "rLeft"), ReadInt("Regulator", "rTop"), ReadInt("Regulator", "rRight"),
                      ReadInt("Regulator", "rBottom")};
  // Release leaves the sliders alive, so a reload has to free the old pair here or it would leak.
  // The new pair shares the one knob picture made above.
  delete SoundRegulator;
  delete MusicRegulator;
  SoundRegulator = new MenuRegulator;
  MusicRegulator = new MenuRegulator;
  SoundRegulator->Init(ReadInt("Regulator", "XposSound"), ReadInt("Regulator", "YposSound"), minX, maxX, KnobSurface,
                       knobRect);
  MusicRegulator->Init(ReadInt("Regulator", "XposMusic"), ReadInt("Regulator", "YposMusic"), minX, maxX, KnobSurface,
                       knobRect);

  for (const ButtonEntry& b : kButtons) {
    AllButtons.push_back(std::make_unique<MenuButton>(b.Name, nullptr, 0, b.Style));
    this->*b.Slot = AllButtons.back().get();
  }
  // Must come after the button loop: before it SendScore is null and only the stored flag would be
  // written.
  EnableSendScore(SendScoreEnabled != 0);

  for (int i = 0; i < kMenuTextCount; ++i) {
    Texts[i].fill(0);
    ReadUiniString(kTexts[i].Section, kTexts[i].Key, u"PLAY", Texts[i].data(), kMenuTextLength, kStringTable);
  }

  LevelNumPos = ReadPos("LevelNumPos");
  for (int i = 0; i < kMenuTitleCount; ++i) TitlePos[i] = ReadPos(kTexts[i].Key);

  InitPlayerList();

  GE_Sound::SetMusicVolume(MusicVolume);
  // The sliders take their percentages before the colouring, because UpdateVolumeColours reads
  // them back from the sliders and not from the volume globals.
  SoundRegulator->SetPercent(SoundVolume);
  MusicRegulator->SetPercent(MusicVolume);
  UpdateVolumeColours();

  // Only the first load selects pack 1; a reload, such as the one after a game, leaves the
  // selection alone here.
  if (MenuFirstLoad) Profile.SelectPack(1);
  MenuFirstLoad = 0;
  LoadingStep(2);
  // A load made while a depth switch is requested does not skip to the next track.
  if (!DepthSwitchRequest) UpdateMusic(true);

  SelectPlayer();
  MenuReloadPending = 0;
  // Set at the end, since the mouse and character handlers ignore input while it is 0.
  Loaded = 1;
  return true;
}

// The owners are cleared and their borrowed slots nulled, so the null checks in Frame and the
// input code work afterwards. The sliders lose their knob pointer because the knob is among the
// freed pictures. Loaded is left as it is; when a game starts, PlayStart has already cleared it.
void CMenu::Release() {
  Surfaces.clear();
  for (const SurfaceEntry& e : kSurfaces) this->*e.Slot = nullptr;
  for (MenuSurface*& page : HelpPages) page = nullptr;
  // The sliders keep pointing at the knob until Load replaces them; nothing draws them in between.
  if (SoundRegulator) SoundRegulator->Knob = nullptr;
  if (MusicRegulator) MusicRegulator->Knob = nullptr;
  AllButtons.clear();
  for (const ButtonEntry& b : kButtons) this->*b.Slot = nullptr;
  ReleasePage(HighscoreFont);
  ReleasePage(TitleFont);
  for (auto& text : Texts) text.fill(0);
}

void CMenu::Frame() {
  // Three per unit of UiStep: with UiStep 1, 33 frames reach 99 and the 34th is cut back to 100.
  if (MenuFade < 100.0 && !StartFadeOut) MenuFade += UiStep * 3.0;
  if (MenuFade > 100.0) MenuFade = 100.0;

  if (StartFadeOut) {
    MenuFade -= UiStep * 3.0;
    // The hand-over waits for full black. Screen becomes Highscore so that the menu returns on the
    // score entry, and SendScore is turned off through its stored flag, which the next Load
    // applies to the new button.
    if (MenuFade <= 0.0) {
      MenuFade = 0.0;
      StartFadeOut = 0;
      Screen = MenuScreen::Highscore;
      EntryClosed = 0;  // the game's score is placed when the menu comes back
      GameScore = 0;
      EnableSendScore(false);
      if (pMusic) pMusic->Stop();
      Release();
      GameState = Game;
      Clear(0xFF000000);
      // The rest of the frame works on the pictures and buttons that Release has just freed, hence
      // the early return.
      return;
    }
  }

  if (!IntroDone) {
    IntroTime += UiStep;
    Clear(0xFF000000);
    if (WarningSurface) WarningSurface->Draw(0, 0);
    // Counts half periods of 42.5 ticks and draws in the odd ones: at 50 the quotient is 1.17, so
    // the picture shows; at 90 it is 2.1, so it is hidden.
    if (PressKeySurface && static_cast<int64_t>(std::trunc(IntroTime * 2.0 / 85.0)) % 2 == 1)
      PressKeySurface->Draw(0, 0);
    // 1275 ticks are 30 half periods, or 15 blinks. A mouse press or a typed character ends the
    // intro sooner.
    if (IntroTime > 1275.0) IntroDone = 1;
    return;
  }

  // The marks have to be clear before DrawScreen runs, because the two passes at the end fade out
  // what it left unmarked.
  for (auto& s : Surfaces) s->Drawn = 0;
  for (auto& b : AllButtons) b->Shown = false;

  // The panel overshoots its new size by a fifth, then settles back onto it.
  const double step = UiStep / 30.0;
  // Growing from 0.5 to 1.0, the factor first climbs to 1.2 and PanelSettling is set; the other
  // branch then brings it down to 1.0. Shrinking from 1.0 to 0.5 dips to 0.4 first.
  if (!PanelSettling && PanelFactor != PanelTarget) {
    PanelOvershoot = PanelPrevious < PanelTarget ? PanelTarget * 1.2 : PanelTarget * 0.8;
    if (PanelFactor != PanelOvershoot && StepToward(PanelFactor, PanelOvershoot, step)) PanelSettling = 1;
  } else if (PanelFactor != PanelTarget && StepToward(PanelFactor, PanelTarget, step)) {
    // Updated only on arrival, as the direction of the next overshoot is judged from it. A target
    // that changes during settling is approached directly, without a new overshoot.
    PanelPrevious = PanelTarget;
    PanelSettling = 0;
  }
  if (PanelSurface) PanelSurface->ScaleX = PanelSurface->ScaleY = static_cast<float>(PanelFactor);

  // The flag is cleared before drawing, so a hover reported in an earlier frame does not linger.
  if (!pButtonHoverFlag) pButtonHoverFlag = &HoverFlag;
  *pButtonHoverFlag = 0;

  DrawScreen(Screen, 400, 300);

  for (auto& s : Surfaces) s->DrawFadeOut();
  for (auto& b : AllButtons) b->UpdateHidden();
}

// Colours each bar from green through yellow to red. At 25 percent red is 127 and green 255, at 50
// both are 255, and at 75 red is 255 and green 128. The arithmetic expects percentages from 0 to
// 100, as the results are cast to bytes.
void CMenu::UpdateVolumeColours() {
  const std::pair<MenuRegulator*, MenuSurface*> bars[] = {{SoundRegulator, SoundBarSurface},
                                                          {MusicRegulator, MusicBarSurface}};
  for (auto [regulator, bar] : bars) {
    if (!regulator || !bar) continue;
    const int p = regulator->GetPercent();
    bar->Red = p < 50 ? static_cast<uint8_t>(std::trunc(2 * p * 2.55)) : 255;
    bar->Green = p > 50 ? static_cast<uint8_t>(255 - static_cast<int>(std::trunc((2 * p - 100) * 2.55))) : 255;
    bar->Blue = 55;
    bar->RefreshColour();
  }
}
