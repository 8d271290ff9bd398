// High-score entry, new-player entry and the player list of the ChangeName screen.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "playerdata/ProfileFile.h"
#include "tests/menus/menu_fixture.h"
#include "world/Level.h"

namespace {

using menutest::ButtonPoint;
using testsupport::HeadlessGame;

class EntryTest : public menutest::MenuFixture {
 protected:
  void TypeText(const std::u16string& text) {
    for (char16_t c : text) menu->OnChar(c);
  }
  // The table 100, 90, ... 10, row r named "r<r>", and an entry armed as after a game.
  void ArmEntry(int32_t score) {
    ProfileStore::ScoreNames names;
    ProfileStore::Scores scores;
    for (int r = 0; r < kScoreEntries; ++r) {
      scores[r] = 100 - 10 * r;
      names[r] = NameBuffer{u'r', static_cast<char16_t>(u'0' + r)};
    }
    profile->SetHighScores(names, scores);
    GameScore = score;
    ScorePending = 1;
    menu->EntryClosed = 0;
    menu->SendScore->Enabled = false;
    Show(MenuScreen::Highscore);  // the screen's first frame places the score
  }
  std::u16string Row(int r) const { return Name(profile->GetHighScoreNames()[r]); }
};

TEST_F(EntryTest, ScorePlacesStrictlyAboveTheFirstLowerRow) {
  SetPlayers({u"Ann"}, 0);
  ArmEntry(70);  // equal to row 3: goes below it
  EXPECT_EQ(menu->EntryRow, 4);
  EXPECT_EQ(ScorePending, 0);
  EXPECT_EQ(GameScore, 0);
  const std::array<int32_t, 10> moved{100, 90, 80, 70, 70, 60, 50, 40, 30, 20};
  EXPECT_EQ(profile->GetHighScores(), moved);
  EXPECT_EQ(Row(4), u"Ann");
  EXPECT_EQ(Row(5), u"r4");
  EXPECT_EQ(Row(9), u"r8");

  ArmEntry(101);  // a new best: every row moves down and the old last one is gone
  EXPECT_EQ(menu->EntryRow, 0);
  EXPECT_EQ(profile->GetHighScores()[0], 101);
  EXPECT_EQ(profile->GetHighScores()[9], 20);

  for (int32_t score : {10, 0, -5}) {  // equal to the last row, or lower: no place
    ArmEntry(score);
    EXPECT_EQ(menu->EntryClosed, 1) << score;
    EXPECT_EQ(ScorePending, 1);
    EXPECT_FALSE(menu->SendScore->Enabled);
    EXPECT_EQ(profile->GetHighScores()[9], 10);
  }
  profile->SetHighScores(profile->GetHighScoreNames(), {});
  GameScore = 0;
  menu->EntryClosed = 0;
  menu->OnHighscoreChar(0);
  EXPECT_EQ(menu->EntryClosed, 1);
}

TEST_F(EntryTest, TypingStopsAtTheWidthLimitAndEnterCommits) {
  SetPlayers({u"Ann"}, 0);
  ArmEntry(95);
  ASSERT_EQ(menu->EntryRow, 1);
  TypeText(u"WWWWW");  // 30 pixels of "Ann", then 40 a 'W': the fifth starts at 190 and is refused
  EXPECT_EQ(Row(1), u"AnnWWWW");
  menu->OnChar(8);
  menu->OnChar(u'x');
  menu->OnChar(u'\x0100');  // no glyph
  EXPECT_EQ(Row(1), u"AnnWWWx");
  menu->OnChar(13);
  EXPECT_EQ(menu->EntryClosed, 1);
  EXPECT_EQ(ScorePending, 1);
  EXPECT_TRUE(menu->SendScore->Enabled);
  menu->OnChar(u'y');  // closed: the table is only shown
  EXPECT_EQ(Row(1), u"AnnWWWx");
}

TEST_F(EntryTest, ABlankNameBecomesAnonymousWhenCommitted) {
  SetPlayers({u"Ann"}, 0);
  ArmEntry(95);
  for (int i = 0; i < 3; ++i) menu->OnChar(8);
  TypeText(u"   ");
  menu->DoAction(MenuAction::Back);  // leaving the screen commits the entry
  EXPECT_EQ(menu->Screen, MenuScreen::Main);
  EXPECT_EQ(menu->EntryClosed, 1);
  EXPECT_EQ(Row(1), u"Anon\r\n");
}

TEST_F(EntryTest, SendScoreCommitsAnOpenEntryFirst) {
  SetPlayers({u"Ann"}, 0);
  ArmEntry(95);
  menu->SendScore->Enabled = true;
  Click("SendScore");
  EXPECT_EQ(menu->EntryClosed, 1);
  EXPECT_EQ(ScorePending, 1);
}

TEST_F(EntryTest, AGameLocksTheScorePageUntilItsScoreIsEntered) {
  SetPlayers({u"Ann"}, 0);
  ProfileStore::Scores scores;
  for (int r = 0; r < kScoreEntries; ++r) scores[r] = 100 - 10 * r;
  profile->SetHighScores(profile->GetHighScoreNames(), scores);
  EXPECT_TRUE(menu->SendScore->Enabled);  // before any game the page may be opened
  // Start a game and return from it as the shell does: the fade-out releases the menu, the return loads it.
  auto playAGame = [&](int32_t score) {
    Show(MenuScreen::LevelPreview);
    Click("PlayStart");
    UiStep = 50.0;
    while (GameState != Game) Frame();
    UiStep = 1.0;
    GameScore = score;
    GameState = Menu;
    menu->Load();
    Show(MenuScreen::Highscore);
  };
  playAGame(95);
  EXPECT_EQ(menu->EntryClosed, 0);
  EXPECT_FALSE(menu->SendScore->Enabled);
  menu->OnChar(13);
  EXPECT_TRUE(menu->SendScore->Enabled);

  playAGame(5);  // placed nowhere: the page stays locked, also after the next load
  EXPECT_EQ(menu->EntryClosed, 1);
  EXPECT_FALSE(menu->SendScore->Enabled);
  menu->Release();
  menu->Load();
  EXPECT_FALSE(menu->SendScore->Enabled);
}

TEST_F(EntryTest, NewPlayerNamesAreCheckedBeforeTheyJoin) {
  SetPlayers({u"Ann", u"Bob"}, 0);
  Show(MenuScreen::ChangeName);
  const struct {
    std::u16string typed;
    bool joins;
    bool exists;
  } cases[] = {{u"", false, false}, {u"   ", false, false}, {u"Ann", false, true}, {u"ann", true, false}};
  for (const auto& c : cases) {
    const size_t before = profile->GetPlayerNames().size();
    Click("ChangeNew");
    ASSERT_EQ(menu->TypingNewPlayer, 1);
    EXPECT_FALSE(menu->ChangeOk->Visible);
    Show(MenuScreen::ChangeName);
    TypeText(c.typed);
    menu->OnChar(13);
    EXPECT_EQ(menu->TypingNewPlayer, 0);
    EXPECT_EQ(menu->NameExistsShown == 1, c.exists);
    if (c.exists) {
      EXPECT_FALSE(menu->ChangeNew->Visible);
      Click("AlreadyOk");
      EXPECT_EQ(menu->NameExistsShown, 0);
    }
    EXPECT_TRUE(menu->ChangeNew->Visible);
    ASSERT_EQ(profile->GetPlayerNames().size(), before + (c.joins ? 1 : 0))
        << std::string(c.typed.begin(), c.typed.end());
    EXPECT_EQ(profile->GetPlayerProgress().size(), profile->GetPlayerNames().size());
  }
  EXPECT_EQ(Name(profile->GetPlayerNames().back()), u"ann");
  EXPECT_EQ(profile->GetCurrentPlayer(), 2u);
  EXPECT_EQ(profile->GetPlayerProgress().back(), 0);
  EXPECT_EQ(profile->GetLevelIndex(), 0u);
}

// The high-score font with a dot one pixel wide, so the width limit alone would let a name grow past its
// buffer; restored afterwards.
void UseFontWithNarrowDot(bool narrow) {
  std::vector<GlyphRecord> glyphs;
  for (char16_t c = u' '; c < 0x7F; ++c)
    glyphs.push_back({0, c, static_cast<uint16_t>(c == u'W' ? 40 : narrow && c == u'.' ? 1 : 10)});
  ASSERT_TRUE(HeadlessGame::Write("data\\menu\\fonts\\highscorefont.ufpt", BuildGlyphTable(10, 20, 4, glyphs)));
}

TEST_F(EntryTest, NamesStopAtTheirBufferAndThePlayerListAtWhatTheProfileHolds) {
  UseFontWithNarrowDot(true);
  SetPlayers({u"Ann"}, 0);
  Show(MenuScreen::ChangeName);
  Click("ChangeNew");
  TypeText(std::u16string(150, u'.'));
  menu->OnChar(13);
  UseFontWithNarrowDot(false);
  ASSERT_EQ(profile->GetPlayerNames().size(), 2u);
  EXPECT_EQ(Name(profile->GetPlayerNames()[1]), std::u16string(kMaxNameLength, u'.'));

  std::vector<std::u16string> many;
  for (size_t i = 0; i < kMaxPlayers; ++i)
    many.push_back(u"P" + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)));
  SetPlayers(many, 0);
  Show(MenuScreen::ChangeName);
  Click("ChangeNew");  // the profile stores at most this many: no new name is begun
  EXPECT_EQ(menu->TypingNewPlayer, 0);
  EXPECT_EQ(profile->GetPlayerNames().size(), kMaxPlayers);
  EXPECT_TRUE(menu->ChangeOk->Visible);
}

TEST_F(EntryTest, ANameBeingTypedWhenTheGameEndsIsNotSaved) {
  SetPlayers({u"Ann", u"Bob"}, 1);
  Show(MenuScreen::ChangeName);
  Click("ChangeNew");
  TypeText(u"Cid");
  ASSERT_EQ(profile->GetPlayerNames().size(), 3u);
  menu.reset();
  profile.reset();  // saves the profile, as the program does after its loop
  profile = std::make_unique<ProfileStore>();
  menu = std::make_unique<CMenu>(*profile);
  ASSERT_EQ(profile->GetPlayerNames().size(), 2u);
  EXPECT_EQ(Name(profile->GetPlayerNames()[1]), u"Bob");
  EXPECT_EQ(profile->GetPlayerProgress().size(), 2u);
  EXPECT_EQ(profile->GetCurrentPlayer(), 1u);
}

TEST_F(EntryTest, ScrollArrowsMoveTheCurrentPlayerAndTheVisibleRows) {
  SetPlayers({u"A", u"B", u"C", u"D", u"E"}, 2);
  Show(MenuScreen::ChangeName);
  const int top = menu->ListTop;
  EXPECT_EQ(menu->PlayerSelectedSurface->Y, top + 44);
  const RECT down{765, 405, 766, 406}, up{765, 355, 766, 356};  // right of the list
  menu->OnMouseDown(down);
  menu->OnMouseDown(down);
  EXPECT_EQ(profile->GetCurrentPlayer(), 4u);
  EXPECT_EQ(menu->ListFirst, 1);
  EXPECT_EQ(menu->ListEnd, 5);
  EXPECT_EQ(menu->PlayerSelectedSurface->Y, top + 66);
  EXPECT_EQ(menu->SliderSurface->Y, menu->ThumbMaxY);
  EXPECT_EQ(profile->GetLevelIndex(), 2u);  // progress 4, kept within the three levels of the pack
  menu->OnMouseDown(down);                  // already the last
  EXPECT_EQ(profile->GetCurrentPlayer(), 4u);
  for (int i = 0; i < 4; ++i) menu->OnMouseDown(up);
  EXPECT_EQ(profile->GetCurrentPlayer(), 0u);
  EXPECT_EQ(menu->ListFirst, 0);
  EXPECT_EQ(menu->ListEnd, 4);
  EXPECT_EQ(menu->PlayerSelectedSurface->Y, top);
  EXPECT_EQ(menu->SliderSurface->Y, menu->ThumbMinY);
}

TEST_F(EntryTest, SliderDragAndClicksIntoTheList) {
  SetPlayers({u"A", u"B", u"C"}, 0);
  Show(MenuScreen::ChangeName);
  // Three players: the slider moves 12 pixels per player.
  const double y0 = menu->SliderSurface->Y;
  ASSERT_EQ(y0, 300.0);
  CursorY = 310;
  menu->OnMouseDown(RECT{510, 310, 511, 311});
  ASSERT_EQ(menu->ThumbDragging, 1);
  EXPECT_EQ(menu->ThumbGrabOffset, 10);
  CursorY = 322;  // the middle of the travel
  menu->OnMouseMove(RECT{510, 322, 511, 323});
  EXPECT_EQ(menu->SliderSurface->Y, 312.0);
  EXPECT_EQ(profile->GetCurrentPlayer(), 1u);
  EXPECT_EQ(profile->GetLevelIndex(), 1u);
  CursorY = 500;
  menu->OnMouseMove(RECT{510, 500, 511, 501});
  EXPECT_EQ(menu->SliderSurface->Y, 324.0);
  EXPECT_EQ(profile->GetCurrentPlayer(), 2u);
  menu->OnMouseUp(RECT{510, 500, 511, 501});
  EXPECT_EQ(menu->ThumbDragging, 0);

  // The rows start 115 pixels below the list's top, 22 apart.
  const LONG row0 = menu->ListTop + 115;
  menu->OnMouseDown(RECT{600, row0 + 22 + 5, 601, row0 + 22 + 6});
  EXPECT_EQ(profile->GetCurrentPlayer(), 1u);
  EXPECT_EQ(menu->PlayerSelectedSurface->Y, menu->ListTop + 22);
  menu->OnMouseDown(RECT{600, row0 + 66 + 5, 601, row0 + 66 + 6});  // a row without a player
  EXPECT_EQ(profile->GetCurrentPlayer(), 1u);
}

TEST_F(EntryTest, APressCentredAboveTheListSelectsNobody) {
  SetPlayers({u"A", u"B", u"C", u"D", u"E"}, 4);
  Show(MenuScreen::ChangeName);
  ASSERT_EQ(menu->ListFirst, 1);
  const LONG row0 = menu->ListTop + 115;
  // Tall enough to reach into the first row, centred above it: less than a row, and more.
  for (LONG top : {row0 - 40, row0 - 64}) {
    menu->OnMouseDown(RECT{600, top, 601, row0 + 4});
    EXPECT_EQ(profile->GetCurrentPlayer(), 4u) << top - row0;
    EXPECT_EQ(menu->PlayerSelectedSurface->Y, menu->ListTop + 66);
  }
}

TEST_F(EntryTest, DeletingThePlayerOnTheLastRow) {
  SetPlayers({u"A", u"B", u"C"}, 2);
  profile->SetPlayers(profile->GetPlayerNames(), {7, 8, 9}, 2);
  Show(MenuScreen::ChangeName);
  ASSERT_TRUE(menu->ChangeDelete->Enabled);
  Click("ChangeDelete");
  EXPECT_EQ(menu->DeleteConfirmShown, 1);
  EXPECT_FALSE(menu->ChangeOk->Visible);
  Click("ChangeOk");  // the panel is in front
  EXPECT_EQ(menu->Screen, MenuScreen::ChangeName);
  Click("DeleteYes");
  EXPECT_EQ(menu->DeleteConfirmShown, 0);
  EXPECT_TRUE(menu->ChangeOk->Visible);
  ASSERT_EQ(profile->GetPlayerNames().size(), 2u);
  EXPECT_EQ(Name(profile->GetPlayerNames()[1]), u"B");
  EXPECT_EQ(profile->GetPlayerProgress(), (std::vector<int32_t>{7, 8}));
  EXPECT_EQ(profile->GetCurrentPlayer(), 1u);
  EXPECT_EQ(menu->ListEnd, 2);
  EXPECT_EQ(menu->PlayerSelectedSurface->Y, menu->ListTop + 22);

  Click("ChangeDelete");
  Click("DeleteYes");
  Show(MenuScreen::ChangeName);
  EXPECT_EQ(profile->GetPlayerNames().size(), 1u);
  EXPECT_EQ(menu->SliderSurface->Y, menu->ThumbMinY);
  EXPECT_FALSE(menu->ChangeDelete->Enabled);  // the last player cannot be deleted
  Click("ChangeDelete");
  EXPECT_EQ(menu->DeleteConfirmShown, 0);
}

}  // namespace
