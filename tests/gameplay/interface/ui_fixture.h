// Shared by the interface, item-menu and panel tests: a headless game folder with small pictures, fonts,
// layout files and buttons for the in-game interface, a keyboard the test holds keys on, sounds told apart by
// their files' rates, and frame helpers that set the steps the timer would set.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/GE_Font.h"
#include "engine/GE_Input.h"
#include "engine/GE_Render.h"
#include "engine/GE_Sound.h"
#include "engine/GE_Timer.h"
#include "gameplay/Interface.h"
#include "gameplay/ItemMenu.h"
#include "platform/time/time.h"
#include "tests/platform/audio/ogg_writer.h"
#include "tests/support/headless.h"
#include "world/AppState.h"
#include "world/GameShared.h"
#include "world/Level.h"
#include "world/LevelGlobals.h"
#include "world/MenuButton.h"
#include "world/SoundBank.h"
#include "world/SpriteTables.h"

namespace uitest {

using testsupport::HeadlessGame;
using testsupport::SolidDds;

// Picture colours, all distinct from the black the frame is cleared to.
constexpr uint32_t kGold = 0xFFF0C020, kGoldEmpty = 0xFF604010, kSilver = 0xFFC0D0E0, kSilverEmpty = 0xFF405060;
constexpr uint32_t kPanelColour = 0xFF203070, kFlash = 0xFFFFFFFF;
constexpr uint32_t kTextRed = 0xFFFF0000, kTextGreen = 0xFF00FF00;

// Each sound the interface plays has a file of its own rate, so a started channel tells which sound it is.
enum : DWORD { kEscRate = 8000, kTimerRate = 11025, kLastfishRate = 16000, kDone1Rate = 22050, kDone2Rate = 32000 };

// Plays the DirectInput keyboard. Calls that set it up succeed without doing anything, and AddRef
// and Release return a constant instead of counting, because the one instance is a static member
// of UiTest and is not freed by its users.
class FakeKeyboard : public IDirectInputDevice8A {
 public:
  // Indexed by DIK_ code; a test sets 0x80, the high bit DirectInput uses for a held key, and the
  // key stays down until the test clears it.
  uint8_t Keys[256] = {};
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT SetDataFormat(const DIDATAFORMAT*) override { return DI_OK; }
  HRESULT SetCooperativeLevel(HWND, DWORD) override { return DI_OK; }
  HRESULT Acquire() override { return DI_OK; }
  HRESULT Unacquire() override { return DI_OK; }
  HRESULT GetDeviceState(DWORD size, LPVOID data) override {
    if (size != 256 || !data) return DIERR_INVALIDPARAM;
    std::memcpy(data, Keys, 256);
    return DI_OK;
  }
};

inline std::vector<uint8_t> Utf16File(const std::u16string& text) {
  // The byte order mark of little-endian UTF-16; the loop keeps that order, low byte first, so 'G'
  // becomes 47 00.
  std::vector<uint8_t> bytes = {0xFF, 0xFE};
  for (char16_t c : text) {
    bytes.push_back(static_cast<uint8_t>(c));
    bytes.push_back(static_cast<uint8_t>(c >> 8));
  }
  return bytes;
}

// Pairs each cell of the font page with its character and an advance of 10 pixels: cell 0 is '0',
// cell 9 is '9' and cell 10 the colon. The clock, level, score and item counts need no other
// characters.
inline std::vector<GlyphRecord> DigitGlyphs() {
  std::vector<GlyphRecord> glyphs;
  for (uint16_t d = 0; d < 10; ++d) glyphs.push_back({d, static_cast<uint16_t>(u'0' + d), 10});
  glyphs.push_back({10, u':', 10});
  return glyphs;
}

// The gaps are part of the tests: the hammer has no section and [ZZZ] no Ypos, so both show their
// defaults. [PanelItem] stands last, so that cutting the text at PanelItem_FrameWidth spoils no
// other section.
constexpr const char* kInterfaceIni =
    "[ItemInMenu]\r\nYpos=560\r\nSizeBetween=60\r\n"
    "[BombInMenu]\r\nLeft=-20\r\nTop=-20\r\nRight=20\r\nBottom=20\r\n"
    "[PumpInMenu]\r\nLeft=-20\r\nTop=-20\r\nRight=20\r\nBottom=20\r\n"
    "[TorchInMenu]\r\nLeft=-20\r\nTop=-20\r\nRight=20\r\nBottom=20\r\n"
    "[BoxInMenu]\r\nLeft=-21\r\nTop=-22\r\nRight=23\r\nBottom=24\r\n"
    "[FluteInMenu]\r\nLeft=-20\r\nTop=-20\r\nRight=20\r\nBottom=20\r\n"
    "[Score]\r\nScoreXPos=700\r\nXpos=620\r\nYpos=556\r\n"
    "[Level]\r\nLevelXPos=100\r\nXpos=40\r\nYpos=557\r\n"
    "[ZZZ]\r\nXpos=450\r\n"
    "[PanelItem]\r\nPanelItem_NumFrames=0\r\nPanelItem_FramesInLine=1\r\nPanelItem_Frame=0\r\n"
    "PanelItem_FrameWidth=32\r\nPanelItem_FrameHeight=32\r\nPanelItem_AnimSpeed=0\r\n";

// Buttons well apart, each caption "PLAY" (the string table has no [Buttons]) 40 pixels wide.
constexpr const char* kButtonsIni =
    "[SpeedApDis]\r\nSpeedApear=15\r\nSpeedDisapear=15\r\n"
    "[GameContinue]\r\nXpos=400\r\nYpos=240\r\n[GameMainMenu]\r\nXpos=400\r\nYpos=280\r\n"
    "[GameHelp]\r\nXpos=400\r\nYpos=320\r\n[GameHelpOk]\r\nXpos=400\r\nYpos=400\r\n"
    "[GameLevelComplitedOk]\r\nXpos=400\r\nYpos=420\r\n[GameGameOverOk]\r\nXpos=400\r\nYpos=440\r\n";

// Blending may round a channel by one.
inline bool ColourNear(uint32_t a, uint32_t b) {
  // Compares the four bytes one by one, alpha included, and accepts a difference of up to 2: 0x80
  // matches 0x82 but not 0x83. The bytes become int first, so that a negative difference stays
  // negative.
  for (int shift = 0; shift < 32; shift += 8) {
    int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (d < -2 || d > 2) return false;
  }
  return true;
}

inline RECT PointerAt(int x, int y) { return RECT{x - 1, y - 1, x + 1, y + 1}; }

// Splits the work in two: SetUpTestSuite makes the game folder, files, font and sounds once, while
// SetUp gives every test reset counts and a newly built interface.
class UiTest : public ::testing::Test {
 protected:
  static std::unique_ptr<HeadlessGame> game;
  static FakeKeyboard keyboard;
  // Owns the sounds; the global pointers filled in SetUpTestSuite refer to the same objects.
  static std::vector<GE_Sound*> sounds;

  static void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(HeadlessGame::Write(name, bytes)) << name;
  }
  static void WriteText(const std::string& name, const std::string& text) {
    ASSERT_TRUE(HeadlessGame::WriteText(name, text)) << name;
  }

  static void SetUpTestSuite() {
    game = std::make_unique<HeadlessGame>("ui");
    ASSERT_TRUE(game->Ok());
    plat::SetVirtualClock(1000);
    const std::string dir = "data\\game\\interface\\";
    for (const char* font : {"score_font", "level_font", "time_font", "item_font"}) {
      Write(dir + font + ".ufpt", BuildGlyphTable(10, 20, 6, DigitGlyphs()));
      Write(dir + font + ".dds", SolidDds(64, 64, 0xFFFFFFFF));
    }
    Write(dir + "gold.dds", SolidDds(16, 16, kGold));
    Write(dir + "gold_empty.dds", SolidDds(16, 16, kGoldEmpty));
    Write(dir + "silver.dds", SolidDds(16, 16, kSilver));
    Write(dir + "silver_empty.dds", SolidDds(16, 16, kSilverEmpty));
    Write(dir + "fish_stolen.dds", SolidDds(16, 16, kFlash));
    Write(dir + "level.dds", SolidDds(8, 8, 0xFF808080));
    Write(dir + "score.dds", SolidDds(8, 8, 0xFF808080));
    Write(dir + "panel_item.dds", SolidDds(32, 32, 0xFF102040));
    for (const char* panel : {"panel_help", "panel_lc", "panel_go", "panel_esc"})
      Write(dir + panel + ".dds", SolidDds(100, 60, kPanelColour));
    WriteText("data\\config\\interface.ini", kInterfaceIni);

    // Two sets, three pieces and four looks make 24 files; the end pieces _l and _r are 16 pixels
    // wide and the middle one 64.
    for (const char* set : {"button", "button2"})
      for (const char* piece : {"", "_l", "_r"})
        for (const char* look : {"", "_a", "_dis", "_p"})
          Write(std::string("data\\menu\\buttons\\") + set + piece + look + ".dds",
                SolidDds(*piece ? 16 : 64, 32, 0xFF303030));
    Write("data\\menu\\fonts\\button_font.ufpt",
          BuildGlyphTable(10, 20, 4, {{0, u'P', 10}, {1, u'L', 10}, {2, u'A', 10}, {3, u'Y', 10}}));
    for (const char* page : {"button_font", "button_font_dis", "button_font_hover", "button_font_pressed"})
      Write(std::string("data\\menu\\fonts\\") + page + ".dds", SolidDds(64, 64, 0xFFFFFFFF));
    WriteText("Data\\Config\\MenuButtons.ini", kButtonsIni);

    // The game-over lines are one letter each, drawn in a font whose G cell is red and S cell green.
    Write("data\\config\\unistring.uini",
          Utf16File(u"[Game]\r\nGameOverGold=G\r\nGameOverSilver=S\r\nGameOverStolen=G\r\n"));
    // Cells of 16 pixels put G at x 0 to 15 and S at 16 to 31, matching the colour split of the
    // page below.
    Write("data\\game\\text.ufpt", BuildGlyphTable(16, 16, 2, {{0, u'G', 16}, {1, u'S', 16}}));
    Write("data\\game\\text.dds",
          testsupport::MakeDds(32, 16, [](int x, int) { return x < 16 ? kTextRed : kTextGreen; }));
    GameTextFont.Load("data\\game\\text.dds", "data\\game\\text.ufpt");

    struct SoundFile {
      GE_Sound** Pointer;
      const char* Name;
      DWORD Rate;
    };
    for (const SoundFile& s : {SoundFile{&pSoundEsc, "esc", kEscRate}, SoundFile{&pSoundTimer, "timer", kTimerRate},
                               SoundFile{&pSoundLastfish, "lastfish", kLastfishRate},
                               SoundFile{&pSoundLevelcompleted1, "levelcompleted1", kDone1Rate},
                               SoundFile{&pSoundLevelcompleted2, "levelcompleted2", kDone2Rate}}) {
      const std::string rel = std::string("sounds/") + s.Name + ".ogg";
      std::filesystem::create_directories(game->Root() / "sounds");
      test_audio::WriteToneFile((game->Root() / rel).string(), static_cast<int>(s.Rate) * 5, 1,
                                static_cast<int>(s.Rate));
      *s.Pointer = new GE_Sound(rel.c_str(), 4, false, false);
      sounds.push_back(*s.Pointer);
    }
    pKeyboard = &keyboard;
  }

  static void TearDownTestSuite() {
    pKeyboard = nullptr;
    // The bank is emptied before the objects are deleted, so no entry is left pointing at a freed
    // sound.
    for (GE_Sound*& s : SoundBank) s = nullptr;
    for (GE_Sound* s : sounds) delete s;
    sounds.clear();
    BASS_Free();
    AudioReady = false;
    // These lists hold handles that ended with BASS_Free; left in place they would mix with those
    // of a later suite.
    SampleList.clear();
    PlayingList.clear();
    if (GameTextFont.Page.Texture) GameTextFont.Page.Texture->Release();
    GameTextFont.Page = SpriteRecord{};
    game.reset();
  }

  void SetUp() override {
    // Globals outlive a test, so the ones below are put back here, before Init and the first
    // Update can read them.
    std::fill(keyboard.Keys, keyboard.Keys + 256, 0);
    GameState = Game;
    CurrentLevelIndex = 3;  // not the first level: no help opens by itself
    GoldTotal = SilverTotal = GoldCarried = GoldStolen = SilverCarried = SilverStolen = 0;
    GameScore = 0;
    LevelTimeLeft = 100.0;
    std::fill(InventoryCounts, InventoryCounts + kItemSlots, 0);
    CursorX = CursorY = 0;
    CursorHitRect = PointerAt(0, 0);
    MenuReloadPending = BackToMenuRequest = LevelCompletedRequest = 0;
    FrameStep = UiStep = 0.0;
    ui = std::make_unique<CInterface>();
    ASSERT_EQ(ui->Init(0, 0, 0), 0);
    // PlayingList can still hold channels from earlier tests; marking them keeps them out of this
    // test's counts.
    MarkSounds();
  }
  void TearDown() override {
    ui.reset();
    // A global that outlives the interface, so it must not go on pointing at something freed with
    // it.
    pButtonHoverFlag = nullptr;
  }

  // One Update of `ticks` as the timer gives it: FrameStep is 0 while paused.
  void Step(double ticks) {
    UiStep = ticks;
    // Paused is read before Update, so the step that opens the pause still has its full FrameStep
    // and the next one has 0. UiStep goes on meanwhile.
    FrameStep = Paused ? 0.0 : ticks;
    ui->Update();
  }
  void Steps(int count, double ticks) {
    for (int i = 0; i < count; ++i) Step(ticks);
  }
  // Update and Render of one frame, drawn into a black back buffer.
  void Frame(double ticks) {
    Step(ticks);
    Draw();
  }
  // Render does more than paint: it notices changed item counts and moves a hovered slot's pulse
  // by the FrameStep left from the last Step, so two Draws in a row can change state.
  void Draw() {
    MainRender.Clear(0xFF000000);
    MainRender.BeginScene();
    ui->Render();
    MainRender.EndScene();
  }
  // Fades the level in and lets it run.
  void FadeIn() {
    while (ui->Fade < 100.0) Step(6.0);
  }
  static uint32_t At(int x, int y) { return HeadlessGame::At(x, y); }

  // Sounds started since the last MarkSounds, counted by their files' rates.
  void MarkSounds() { seen_ = std::set<DWORD>(PlayingList.begin(), PlayingList.end()); }
  // Collects the channels in PlayingList that the last mark did not have and counts them by their
  // file's rate, so two plays of the 8000 Hz sound give {8000: 2}. It then marks again, so a
  // second call straight after returns an empty map.
  std::map<DWORD, int> SoundsSinceMark() {
    std::map<DWORD, int> out;
    for (DWORD channel : PlayingList) {
      if (seen_.count(channel)) continue;
      BASS_CHANNELINFO info{};
      if (BASS_ChannelGetInfo(channel, &info)) ++out[info.freq];
    }
    MarkSounds();
    return out;
  }
  // Uses up the whole mark, not just this rate: asking for two sounds in turn would give 0 for the
  // second. A test that needs both takes the map from SoundsSinceMark.
  int Played(DWORD rate) {
    auto s = SoundsSinceMark();
    return s.count(rate) ? s[rate] : 0;
  }

  void Click(int x, int y) {
    ui->OnMouseDown(PointerAt(x, y));
    ui->OnMouseUp(PointerAt(x, y));
  }

  std::unique_ptr<CInterface> ui;

 private:
  std::set<DWORD> seen_;
};

// inline lets several test files include this header without defining the static members twice.
inline std::unique_ptr<HeadlessGame> UiTest::game;
inline FakeKeyboard UiTest::keyboard;
inline std::vector<GE_Sound*> UiTest::sounds;

}  // namespace uitest
