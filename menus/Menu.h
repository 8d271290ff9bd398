// The main menu: its screens, pictures, buttons and texts, the volume sliders, the high-score and player-name
// entries, the player list, the music playlist and the keyboard layout that names are typed in. It runs over
// a live level of the menu pack, which the shell updates and draws before each menu frame.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/GE_Font.h"
#include "engine/GE_Render.h"
#include "engine/GE_Sound.h"
#include "menus/MenuSurface.h"
#include "platform/win/win.h"
#include "playerdata/ProfileStore.h"
#include "world/MenuButton.h"

enum class MenuScreen : int32_t {
  Main = 0,
  Options = 1,
  Highscore = 2,
  Help = 3,
  Exit = 4,
  LevelPreview = 6,
  ChangeName = 7,
};

enum class MenuAction : int32_t {
  MainPlay = 0,
  MainHighscore = 2,
  MainOptions = 3,
  MainHelp = 4,
  MainExit = 5,
  Back = 6,
  ExitYes = 7,
  OptionOk = 8,
  OptionCancel = 9,
  PlayStart = 10,
  HelpPrevious = 11,
  HelpNext = 12,
  ChangePlayer = 15,
  ChangeOk = 16,
  ChangeNew = 17,
  ChangeDelete = 18,
  DeleteYes = 19,
  DeleteNo = 20,
  NewPlayerOk = 21,
  AlreadyOk = 22,
  ScrollDown = 23,
  ScrollUp = 24,
  SendScore = 30,
  ChangeDepth = 37,
  VSync = 38,
  LevelUp = 48,
  LevelDown = 49,
  PlayPackPrevious = 50,
  PlayPackNext = 51,
};

// The texts of the screens; the eight titles come first, in the order of TitlePos.
enum MenuText : int {
  kTextMainTitle,
  kTextOptionsTitle,
  kTextHighscoreTitle,
  kTextHelpTitle,
  kTextExitTitle,
  kTextLevelPreviewTitle1,
  kTextLevelPreviewTitle2,
  kTextChangeNameTitle,
  kTextLevel,
  kTextLevelOf,
  kTextPlayer,
  kMenuTextCount
};
constexpr int kMenuTitleCount = 8;
constexpr int kMenuTextLength = 100;
constexpr int kMaxHelpPages = 10;

struct MenuPoint {
  int32_t x = 0, y = 0;
};

// The player list on the change-name panel, in pixels from (ListX, ListTop); ListTop is the window's Ypos less
// kListTopAboveWindow.
namespace player_list {
constexpr int kListTopAboveWindow = 33;
constexpr int kRowHeight = 22;
constexpr int kVisibleRows = 4;
// The rows a press can pick, the first row's top edge to the last row's bottom edge, and across.
constexpr int kRowsTop = 115;
constexpr int kRowsBottom = kRowsTop + kVisibleRows * kRowHeight;
constexpr int kRowsLeft = 10, kRowsRight = 240;
// Where the first name is written.
constexpr int kNameX = 17, kNameY = 128;
// How far the slider's thumb travels, and the part of its picture that grabs it.
constexpr int kThumbTravel = 24;
constexpr RECT kThumbGrip{5, 6, 29, 23};
}  // namespace player_list

// The level previews: square cells of one level each, read row by row from the large picture, then from the
// small one.
namespace level_preview {
constexpr int kCell = 128;
constexpr int kLargeSide = 1024, kSmallSide = 512;
constexpr int kLargeColumns = kLargeSide / kCell, kSmallColumns = kSmallSide / kCell;
constexpr int kLargeLevels = kLargeColumns * kLargeColumns;
}  // namespace level_preview

// Background-panel scale per screen, in the order of CMenu::PanelTargets.
enum PanelScreen : int {
  kPanelMain,
  kPanelExit,
  kPanelHelp,
  kPanelLevelPreview,
  kPanelOptions,
  kPanelChangeName,
  kPanelHighscore,
  kPanelScreenCount
};

class CMenu : public GE_Render {
 public:
  // Binds the player data (which outlives the menu and is saved after it) and selects the keyboard layout
  // that names are typed in.
  explicit CMenu(ProfileStore& profile);
  ~CMenu();
  CMenu(const CMenu&) = delete;
  CMenu& operator=(const CMenu&) = delete;

  // Builds every picture, button, font and text of the menu; always true.
  bool Load();
  // Frees what Load built; the sliders survive.
  void Release();
  // One frame: fades, intro, panel easing, the current screen, and the fade-out of what it left out.
  void Frame();

  // Input, forwarded by the game cursor (with CursorHitRect) and the window procedure.
  void OnMouseDown(RECT rect);
  void OnMouseUp(RECT rect);
  void OnMouseMove(RECT rect);
  void OnChar(char16_t ch);
  void DoAction(MenuAction action);

  // High-score entry: 0 from the screen every frame, 13 commits, 8 erases, anything else is typed.
  void OnHighscoreChar(char16_t key);
  void OnNewPlayerChar(char16_t key);

  void DrawScreen(MenuScreen screen, int32_t x, int32_t y);
  void UpdatePlayButtons();
  void UpdateVolumeColours();
  // Steps the music playlist; force skips to the next track at once.
  void UpdateMusic(bool force);

  ProfileStore& Profile;
  MenuScreen Screen = MenuScreen::Main;
  uint8_t TypingNewPlayer = 0;
  uint8_t NameExistsShown = 0;
  uint8_t DeleteConfirmShown = 0;
  uint8_t Loaded = 0;  // resources loaded and input accepted
  MenuRegulator* SoundRegulator = nullptr;
  MenuRegulator* MusicRegulator = nullptr;
  uint8_t IntroDone = 0;

  std::vector<std::unique_ptr<MenuSurface>> Surfaces;  // every picture, in creation order
  MenuSurface* PanelSurface = nullptr;
  MenuSurface* NotAvailableSurface = nullptr;
  MenuSurface* LogoSurface = nullptr;
  MenuSurface* ReallySurface = nullptr;
  MenuSurface* HelpPages[kMaxHelpPages] = {};
  MenuSurface* OptionsPageSurface = nullptr;
  MenuSurface* SoundBarSurface = nullptr;
  MenuSurface* MusicBarSurface = nullptr;
  MenuSurface* KnobSurface = nullptr;
  MenuSurface* Depth16Surface = nullptr;
  MenuSurface* Depth32Surface = nullptr;
  MenuSurface* VSyncOnSurface = nullptr;
  MenuSurface* VSyncOffSurface = nullptr;
  MenuSurface* PlayerWindowSurface = nullptr;
  MenuSurface* PlayerSelectedSurface = nullptr;
  MenuSurface* ScrollbarSurface = nullptr;
  MenuSurface* SliderSurface = nullptr;
  MenuSurface* NewPlayerSurface = nullptr;
  MenuSurface* DeletePlayerSurface = nullptr;
  MenuSurface* AlreadyExistSurface = nullptr;
  MenuSurface* LevelPreview1Surface = nullptr;
  MenuSurface* LevelPreview2Surface = nullptr;
  MenuSurface* ScrollDownSurface = nullptr;
  MenuSurface* ScrollUpSurface = nullptr;
  MenuSurface* WarningSurface = nullptr;
  MenuSurface* PressKeySurface = nullptr;

  RECT ScrollDownRect{0, 0, 0, 0};
  RECT ScrollUpRect{0, 0, 0, 0};
  std::array<std::array<char16_t, kMenuTextLength>, kMenuTextCount> Texts{};
  MenuPoint TitlePos[kMenuTitleCount];
  double NewPlayerBlinkTime = 0.0;
  double EntryBlinkTime = 0.0;
  uint8_t CursorVisible = 0;
  int32_t EntryRow = 0;
  int32_t HelpPage = 0;
  int32_t HelpPageCount = 0;
  RECT VSyncRect{0, 0, 0, 0};

  // Buttons, each named by its section in MenuButtons.ini.
  MenuButton* MainPlay = nullptr;
  MenuButton* MainHighscore = nullptr;
  MenuButton* MainOptions = nullptr;
  MenuButton* MainHelp = nullptr;
  MenuButton* MainExit = nullptr;
  MenuButton* ExitYes = nullptr;
  MenuButton* ExitNo = nullptr;
  MenuButton* OptionOk = nullptr;
  MenuButton* OptionCancel = nullptr;
  MenuButton* ChangeDepth1 = nullptr;
  MenuButton* ChangeDepth2 = nullptr;
  MenuButton* HighscoreOk = nullptr;
  MenuButton* SendScore = nullptr;
  MenuButton* HelpOk = nullptr;
  MenuButton* HelpPrevious = nullptr;
  MenuButton* HelpNext = nullptr;
  MenuButton* PlayStart = nullptr;
  MenuButton* PlayCancel = nullptr;
  MenuButton* PlayPackPrevious = nullptr;
  MenuButton* PlayPackNext = nullptr;
  MenuButton* LevelUp = nullptr;
  MenuButton* LevelDown = nullptr;
  MenuButton* ChangePlayer = nullptr;
  MenuButton* ChangeNew = nullptr;
  MenuButton* ChangeDelete = nullptr;
  MenuButton* ChangeOk = nullptr;
  MenuButton* DeleteYes = nullptr;
  MenuButton* DeleteNo = nullptr;
  MenuButton* NewPlayerOk = nullptr;
  MenuButton* AlreadyOk = nullptr;
  std::vector<std::unique_ptr<MenuButton>> AllButtons;  // every button, in creation order

  GE_Font HighscoreFont, TitleFont;
  uint8_t EntryClosed = 1;  // no high-score entry armed or being typed
  int32_t ListX = 0, ListTop = 0;
  uint8_t StartFadeOut = 0;
  int32_t ListFirst = 0, ListEnd = 0;  // visible rows of the player list
  uint8_t ThumbDragging = 0;
  int32_t ThumbGrabOffset = 0;
  int32_t ThumbMinY = 0, ThumbMaxY = 0;
  MenuPoint PlayerChangePos, PlayerPos, BestPlayersPos, BestScoresPos;
  char TextScratch[256] = {};
  int32_t SavedMusicPercent = 0, SavedSoundPercent = 0;
  MenuPoint LevelNumPos;
  double PanelTargets[kPanelScreenCount] = {};
  double PanelFactor = 0.0;
  double PanelTarget = 0.0;
  double PanelOvershoot = 0.0;
  double PanelPrevious = 0.0;
  uint8_t PanelSettling = 0;
  uint8_t HoverFlag = 0;  // where the buttons report hovering while nobody else listens
  // SendScore's state outlives the buttons, which every Load makes anew: a game disables it until its score
  // has been entered.
  uint8_t SendScoreEnabled = 1;
  // What the pending colour-depth request is for: a depth change, a vertical-sync change, or both.
  uint8_t DepthChangeAsked = 0;
  uint8_t VSyncChangeAsked = 0;
  HKL KeyboardLayout = nullptr;
  uint8_t KeyboardLayoutLoaded = 0;

 private:
  MenuSurface* AddSurface(int32_t x, int32_t y, const char* file, const RECT* source, bool centred);
  // The numbered help pages that exist, then the closing page.
  void LoadHelpPages();
  void SelectKeyboardLayout();
  void ReactivateKeyboardLayout();
  void PlaySwitch();
  void EnableSendScore(bool on);
  int PlayerCount() const { return static_cast<int>(Profile.GetPlayerNames().size()); }
  int CurrentPlayerIndex() const;
  void SelectPlayer();
  void SliderFollowsPlayer();
  void InitPlayerList();
  void ShowPlayerButtons(bool visible);
  void ScrollListDown();
  void ScrollListUp();
  void PressIntoList(RECT rect);
  void DragSlider();
  void PlayerAction(MenuAction action);
  bool TypeInto(std::array<char16_t, 100>& name, char16_t key);
  void AdvanceBlink(double& blinkTime);
  void DrawTitle(int text, MenuButton* colourOf, int32_t dx, int32_t dy);
  void DrawPlayerLine(MenuPoint at, uint32_t colour, int32_t dx, int32_t dy);
  double SurfaceSpeedIn = 50.0, SurfaceSpeedOut = 50.0;  // fade speeds of every picture
};

// Menu state the shell and the other screens read.
extern double MenuFade;          // 0..100: how far the menu has faded in from black
extern double IntroTime;         // ticks the intro screen has been shown
extern int32_t MenuFirstLoad;    // 1 until the first Load has finished
extern int32_t MusicTrackIndex;  // the playing track's index in the music list
extern int32_t ScorePending;     // 1 while the next high-score entry still has to place GameScore
// Where Load reports its loading-screen steps (1 and 2); the shell points it at the loading screen.
extern void (*MenuLoadingStepHook)(int32_t step);
// The one music object. The shell defines it and deletes it at shutdown; the playlist creates it.
extern GE_Sound* pMusic;
