// A small game folder for the menu tests: the headless window and device, every picture of the menu as a
// tiny solid square, the button textures and fonts, fonts whose glyphs are 10 pixels wide ('W' 40), layout
// INI files with known positions, a string table and level packs. Each test gets a fresh profile and menu.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/GE_Font.h"
#include "engine/GE_Sound.h"
#include "engine/GE_Timer.h"
#include "menus/Menu.h"
#include "platform/env/env.h"
#include "playerdata/LevelRecord.h"
#include "tests/support/headless.h"
#include "tests/support/player_progress.h"
#include "world/AppState.h"
#include "world/GameShared.h"

namespace menutest {

using testsupport::HeadlessGame;
using testsupport::SolidDds;

// Puts the mark U+FEFF in front and writes each unit low byte first, so "A" becomes FF FE 41 00.
// No terminator is added.
inline std::vector<uint8_t> Utf16(const std::u16string& text) {
  std::vector<uint8_t> b;
  for (char16_t c : u"\xFEFF" + text) {
    b.push_back(static_cast<uint8_t>(c));
    b.push_back(static_cast<uint8_t>(c >> 8));
  }
  return b;
}

// Every button gets its own spot: five to a row, 150 pixels apart, rows 40 apart.
inline const char* const kButtonNames[] = {
    "MainPlay",         "MainHighscore", "MainOptions",  "MainHelp",     "MainExit",     "ExitYes",
    "ExitNo",           "OptionOk",      "OptionCancel", "ChangeDepth1", "ChangeDepth2", "HighscoreOk",
    "SendScore",        "HelpOk",        "HelpPrevious", "HelpNext",     "PlayStart",    "PlayCancel",
    "PlayPackPrevious", "PlayPackNext",  "LevelUp",      "LevelDown",    "ChangePlayer", "ChangeNew",
    "ChangeDelete",     "ChangeOk",      "DeleteYes",    "DeleteNo",     "NewPlayerOk",  "AlreadyOk"};

// The INI text and the simulated clicks both take their positions from here, so they cannot drift
// apart. "HighscoreOk" is index 11: column 1, row 2, hence x = 60 + 150 = 210 and y = 20 + 80 =
// 100. The bound 30 must match the length of kButtonNames.
inline RECT ButtonPoint(const char* name) {
  for (int i = 0; i < 30; ++i)
    if (std::string(kButtonNames[i]) == name) {
      LONG x = 60 + 150 * (i % 5), y = 20 + 40 * (i / 5);
      return RECT{x, y, x + 1, y + 1};
    }
  // An unknown name yields a point off the screen, so a misspelt button in Click presses nothing
  // instead of failing the test.
  return RECT{-50, -50, -49, -49};
}

inline const RECT kNowhere{-500, -500, -499, -499};

// The levels are identical defaults; the tests depend only on how many a pack holds.
inline std::vector<uint8_t> PackOf(int levels) {
  std::vector<LevelRecord> list(static_cast<size_t>(levels), MakeDefaultLevel());
  return WritePack(list);
}

// The game folder is built once per suite and shared by its tests, so a test that rewrites or
// removes a file affects those that run after it.
class MenuFixture : public ::testing::Test {
 protected:
  static std::unique_ptr<HeadlessGame> game;

  // A failed ASSERT returns from this helper only; the caller carries on with the next file.
  static void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(HeadlessGame::Write(path, bytes)) << path;
  }
  static void WriteText(const std::string& path, const std::string& text) {
    ASSERT_TRUE(HeadlessGame::WriteText(path, text)) << path;
  }

  static void SetUpTestSuite() {
    // The process id keeps test programs running at the same time out of each other's folders.
    game = std::make_unique<HeadlessGame>("menus_" + std::to_string(::getpid()));
    ASSERT_TRUE(game->Ok());
    setenv("BRINDLEMOOR_SETTINGS", (game->Root() / "settings").c_str(), 1);
    plat::env::ResetForTests();

    const char* looks[] = {"", "_a", "_dis", "_p"};
    for (const char* set : {"button", "button2"})
      for (const char* piece : {"", "_l", "_r"})
        for (const char* look : looks)
          Write(std::string("data\\menu\\buttons\\") + set + piece + look + ".dds", SolidDds(4, 4, 0xFF808080));
    std::vector<GlyphRecord> glyphs;
    // Glyphs run from the space to 0x7E. The width-limit tests count on these widths: "Ann" takes
    // 30 pixels and each 'W' another 40.
    for (char16_t c = u' '; c < 0x7F; ++c) glyphs.push_back({0, c, static_cast<uint16_t>(c == u'W' ? 40 : 10)});
    const std::vector<uint8_t> table = BuildGlyphTable(10, 20, 4, glyphs);
    for (const char* font : {"button_font", "highscorefont", "title_font"})
      Write(std::string("data\\menu\\fonts\\") + font + ".ufpt", table);
    for (const char* page :
         {"button_font", "button_font_dis", "button_font_hover", "button_font_pressed", "highscorefont", "title_font"})
      Write(std::string("data\\menu\\fonts\\") + page + ".dds", SolidDds(64, 64, 0xFFFFFFFF));

    // Just four numbered help pages are written; the page counts expected in the menu tests depend
    // on that.
    for (const char* pic : {"panel",
                            "logo",
                            "really",
                            "helppage0",
                            "helppage1",
                            "helppage2",
                            "helppage3",
                            "optionspage",
                            "volume",
                            "16bits",
                            "32bits",
                            "vsync_on",
                            "vsync_off",
                            "warning",
                            "presskey",
                            "player_window",
                            "player_selected",
                            "scrollbar",
                            "slider",
                            "del_player_screen",
                            "new_player_screen",
                            "alreadyexist",
                            "na",
                            "regulator"})
      Write(std::string("data\\menu\\surfaces\\") + pic + ".dds", SolidDds(4, 4, 0xFF00FF00));
    Write("data\\menu\\surfaces\\level_preview01.dds", SolidDds(1024, 1024, 0xFF0000FF));
    Write("data\\menu\\surfaces\\level_preview02.dds", SolidDds(512, 512, 0xFF0000FF));
    Write("data\\menu\\custom\\helplastpage.dds", SolidDds(4, 4, 0xFF00FF00));
    Write("data\\menu\\buttons\\scroll_down.dds", SolidDds(4, 4, 0xFF00FF00));
    Write("data\\menu\\buttons\\scroll_up.dds", SolidDds(4, 4, 0xFF00FF00));

    std::string buttons = "[SpeedApDis]\r\nSpeedApear=50\r\nSpeedDisapear=50\r\n";
    for (const char* name : kButtonNames) {
      RECT p = ButtonPoint(name);
      buttons += std::string("[") + name + "]\r\nXpos=" + std::to_string(p.left) + "\r\nYpos=" + std::to_string(p.top) +
                 "\r\n";
    }
    // Both scroll areas start at x = 760, clear of the last button column at 660, so a press there
    // cannot hit a button.
    buttons += "[ScrollDown]\r\nLeft=760\r\nTop=400\r\nRight=780\r\nBottom=420\r\n";
    buttons += "[ScrollUp]\r\nLeft=760\r\nTop=350\r\nRight=780\r\nBottom=370\r\n";
    WriteText("Data\\Config\\MenuButtons.ini", buttons);
    // The knobs travel from 100 to 300, two pixels per percent, so 70 % stands at 240. The tracks
    // lie 40 pixels apart and the knobs are 10 high, so a press grabs one of them at most.
    WriteText("Data\\Config\\MenuSurfaces.ini",
              "[Regulator]\r\nMinX=100\r\nMaxX=300\r\nrLeft=0\r\nrTop=0\r\nrRight=10\r\nrBottom=10\r\n"
              "XposSound=100\r\nYposSound=500\r\nXposMusic=100\r\nYposMusic=540\r\n"
              "[PlayerWindow]\r\nXpos=500\r\nYpos=300\r\n"
              "[VideoVsyncOn]\r\nXpos=300\r\nYpos=300\r\nLeft=300\r\nTop=300\r\nRight=340\r\nBottom=320\r\n"
              "[LevPos]\r\nXpos=50\r\nYpos=60\r\n"
              "[LevelNumPos]\r\nXpos=100\r\nYpos=450\r\n"
              "[BestPlayersPos]\r\nXpos=200\r\nYpos=200\r\n[BestScoresPos]\r\nXpos=600\r\nYpos=200\r\n");
    // Only MainTitle is given under [Titles]; a test reads the help title to see the fallback
    // text, so adding it here would break that test.
    Write("data\\config\\unistring.uini",
          Utf16(u"[Titles]\r\nMainTitle=MAIN\r\n[MenuTexts]\r\nLevel=LEVEL \r\nLevelOf=OF \r\n"
                u"[PlayerName]\r\nPlayer=P: \r\nAnonymous=Anon\r\nNoname=Nobody\r\n"));
    Write("packs\\formenu.kq", PackOf(1));
    Write("packs\\a.kq", PackOf(3));
    Write("packs\\b.kq", PackOf(1));
    Write("packs\\c.kq", PackOf(2));
  }
  // Releases the window and device when the suite ends instead of at program exit; the next suite
  // builds its own.
  static void TearDownTestSuite() { game.reset(); }

  // These globals outlive a test, so each is put back before the profile and menu are made. The
  // old settings must go first, or the new profile could start from the previous test's players
  // and scores.
  void SetUp() override {
    std::filesystem::remove_all(game->Root() / "settings");
    // Makes the Load below count as the program's first, which selects pack 1 and clears the flag;
    // reloads within a test then keep the chosen pack.
    MenuFirstLoad = 1;
    ScorePending = 1;
    MenuFade = 0.0;
    IntroTime = 0.0;
    GameScore = 0;
    GameState = Menu;
    DepthSwitchRequest = 0;
    MenuReloadPending = 0;
    ScreenDepth = 32;
    VSyncOn = 0;
    UiStep = 1.0;
    CursorHitRect = kNowhere;
    pButtonHoverFlag = nullptr;
    profile = std::make_unique<ProfileStore>();
    menu = std::make_unique<CMenu>(*profile);
    menu->Load();
  }
  // The menu was built on *profile, so it goes first. pMusic is a global and is nulled after
  // deletion, so the next TearDown cannot delete it twice.
  void TearDown() override {
    menu.reset();
    delete pMusic;
    pMusic = nullptr;
    profile.reset();
  }

  // Past the intro and the fade from black, showing `screen`.
  void Show(MenuScreen screen) {
    // Sets the state directly instead of going through a button's action, then runs one frame,
    // since some work, such as placing a pending score, happens there.
    menu->IntroDone = 1;
    MenuFade = 100.0;
    menu->Screen = screen;
    Frame();
  }
  void Frame() {
    MainRender.BeginScene();
    menu->Frame();
    MainRender.EndScene();
  }
  // No frame runs between press and release. Hidden or disabled buttons ignore both, so tests also
  // use this to show that nothing happens.
  void Click(const char* button) {
    menu->OnMouseDown(ButtonPoint(button));
    menu->OnMouseUp(ButtonPoint(button));
  }
  // Player i gets progress i, so five names give 0 to 4. Names must fit a NameBuffer and current
  // must index one of them, as neither is checked here.
  void SetPlayers(const std::vector<std::u16string>& names, uint32_t current) {
    std::vector<NameBuffer> buffers;
    std::vector<int32_t> progress;
    for (const auto& n : names) {
      NameBuffer b{};
      std::copy(n.begin(), n.end(), b.begin());
      buffers.push_back(b);
      progress.push_back(static_cast<int32_t>(progress.size()));
    }
    profile->SetPlayers(std::move(buffers), std::move(progress), current);
    // Reloading makes the menu pick up the new players.
    menu->Release();
    menu->Load();
  }
  static std::u16string Name(const NameBuffer& b) { return std::u16string(b.data(), NameLength(b)); }

  std::unique_ptr<ProfileStore> profile;
  // Declared after profile, so it is also destroyed before it if TearDown has not already done so.
  std::unique_ptr<CMenu> menu;
};

// Being inline, this definition can sit in a header that several test files include, and they all
// share the one object.
inline std::unique_ptr<HeadlessGame> MenuFixture::game;

}  // namespace menutest
