// Drawing of the menu screens. Whatever a screen does not draw or update this frame fades out by itself.
#include <cstdio>
#include <string>

#include "menus/Menu.h"
#include "world/AppState.h"
#include "world/GameShared.h"

namespace {

void DrawPicture(MenuSurface* s, int32_t dx, int32_t dy) {
  if (s) s->Draw(dx, dy);
}

void UpdateButton(MenuButton* b, int32_t dx, int32_t dy) {
  if (b) b->Update(CursorHitRect, dx, dy, true);
}

void Enable(MenuButton* b, bool on) {
  if (b) b->Enabled = on;
}

// White with the button's alpha, so a title fades with its screen's buttons.
uint32_t ColourOf(const MenuButton* b) { return b ? b->Colour : 0x00FFFFFF; }

using namespace level_preview;

// Columns and rows count from zero, and the right and bottom edges lie outside the cell: with
// kCell 128, Cell(2, 1) is 256, 128, 384, 256.
RECT Cell(int col, int row) { return RECT{col * kCell, row * kCell, (col + 1) * kCell, (row + 1) * kCell}; }

constexpr int kScoreRowHeight = 22;
// The name a confirmation panel asks about, centred on this point, and the name being typed, from this one.
constexpr MenuPoint kConfirmedNameAt{390, 240};
constexpr MenuPoint kTypedNameAt{300, 260};

}  // namespace

// The title takes the colour its button has at this moment, which in the screens below is before
// the button's own update.
void CMenu::DrawTitle(int text, MenuButton* colourOf, int32_t dx, int32_t dy) {
  TitleFont.DrawText(Texts[text].data(), TitlePos[text].x + dx, TitlePos[text].y + dy, 1.0, false, true,
                     ColourOf(colourOf));
}

// Label and name are centred together as one line. At x 400, with a label 60 wide and a name 100
// wide, the line starts at 320 and the name at 380.
void CMenu::DrawPlayerLine(MenuPoint at, uint32_t colour, int32_t dx, int32_t dy) {
  const char16_t* label = Texts[kTextPlayer].data();
  const char16_t* name = Profile.CurrentPlayerName().data();
  const double labelWidth = HighscoreFont.TextWidth(1.0, label);
  const double left = at.x + dx - (labelWidth + HighscoreFont.TextWidth(1.0, name)) / 2;
  HighscoreFont.DrawText(label, left, at.y + dy, 1.0, false, false, colour);
  HighscoreFont.DrawText(name, left + labelWidth, at.y + dy, 1.0, false, false, colour);
}

// x and y place the whole panel: at 400, 300 there is no offset, and x 430 shifts the contents 30
// to the right. Pictures, texts and buttons get the same offset, so they move together.
void CMenu::DrawScreen(MenuScreen screen, int32_t x, int32_t y) {
  const int32_t dx = x - 400, dy = y - 300;
  DrawPicture(PanelSurface, dx, dy);
  switch (screen) {
    case MenuScreen::Main:
      PanelTarget = PanelTargets[kPanelMain];
      DrawPicture(LogoSurface, dx, dy);
      DrawTitle(kTextMainTitle, MainPlay, dx, dy);
      for (MenuButton* b : {MainPlay, MainHighscore, MainOptions, MainHelp, MainExit}) UpdateButton(b, dx, dy);
      break;

    case MenuScreen::Options:
      PanelTarget = PanelTargets[kPanelOptions];
      DrawTitle(kTextOptionsTitle, OptionOk, dx, dy);
      DrawPicture(OptionsPageSurface, dx, dy);
      DrawPicture(SoundBarSurface, dx, dy);
      DrawPicture(MusicBarSurface, dx, dy);
      if (SoundRegulator) SoundRegulator->Draw(dx, dy);
      if (MusicRegulator) MusicRegulator->Draw(dx, dy);
      // Only the picture of the present setting is drawn; the other goes without a Draw, which
      // lets DrawFadeOut take it down.
      DrawPicture(ScreenDepth == 16 ? Depth16Surface : Depth32Surface, dx, dy);
      DrawPicture(VSyncOn ? VSyncOnSurface : VSyncOffSurface, dx, dy);
      for (MenuButton* b : {ChangeDepth1, ChangeDepth2, OptionOk, OptionCancel}) UpdateButton(b, dx, dy);
      break;

    case MenuScreen::Highscore: {
      PanelTarget = PanelTargets[kPanelHighscore];
      DrawTitle(kTextHighscoreTitle, HighscoreOk, dx, dy);
      // Has to run before the rows are drawn: it may insert the waiting score and set EntryRow,
      // which the loop needs to place the cursor.
      if (!EntryClosed) OnHighscoreChar(0);
      const uint32_t colour = ColourOf(HighscoreOk);
      for (int i = 0; i < kScoreEntries; ++i) {
        const NameBuffer& entry = Profile.GetHighScoreNames()[i];
        // The copy lets the cursor be appended without reaching the stored name.
        std::u16string name(entry.data(), NameLength(entry));
        if (!EntryClosed && i == EntryRow && CursorVisible) name += u'_';
        const int32_t rowY = kScoreRowHeight * i + dy;
        HighscoreFont.DrawText(name.c_str(), BestPlayersPos.x + dx, BestPlayersPos.y + rowY, 1.0, false, false, colour);
        std::snprintf(TextScratch, sizeof(TextScratch), "%d", Profile.GetHighScores()[i]);
        // Scores are right-aligned: with BestScoresPos.x at 500, a number 40 wide starts at 460.
        HighscoreFont.DrawTextA(TextScratch, BestScoresPos.x - HighscoreFont.TextWidthA(1.0, TextScratch) + dx,
                                BestScoresPos.y + rowY, 1.0, false, false, colour);
      }
      UpdateButton(HighscoreOk, dx, dy);
      UpdateButton(SendScore, dx, dy);
      break;
    }

    case MenuScreen::Help:
      PanelTarget = PanelTargets[kPanelHelp];
      DrawTitle(kTextHelpTitle, HelpOk, dx, dy);
      for (MenuButton* b : {HelpOk, HelpPrevious, HelpNext}) UpdateButton(b, dx, dy);
      // HelpPage indexes the array directly, so a page outside its bounds draws nothing.
      if (HelpPage >= 0 && HelpPage < kMaxHelpPages) DrawPicture(HelpPages[HelpPage], dx, dy);
      break;

    case MenuScreen::Exit:
      PanelTarget = PanelTargets[kPanelExit];
      DrawTitle(kTextExitTitle, ExitYes, dx, dy);
      DrawPicture(ReallySurface, dx, dy);
      UpdateButton(ExitYes, dx, dy);
      UpdateButton(ExitNo, dx, dy);
      break;

    case MenuScreen::LevelPreview: {
      PanelTarget = PanelTargets[kPanelLevelPreview];
      DrawTitle(kTextLevelPreviewTitle1, ChangePlayer, dx, dy);
      DrawTitle(kTextLevelPreviewTitle2, ChangePlayer, dx, dy);
      for (MenuButton* b : {PlayCancel, LevelUp, LevelDown, PlayPackPrevious, PlayPackNext}) UpdateButton(b, dx, dy);

      const uint32_t colour = ColourOf(ChangePlayer);
      const double lineY = LevelNumPos.y + dy;
      // The line is built from four pieces, with lineX moving on by the width of the piece just
      // drawn. TextScratch serves both numbers, so the first must be measured before the second is
      // printed.
      double lineX = LevelNumPos.x + dx;
      HighscoreFont.DrawText(Texts[kTextLevel].data(), lineX, lineY, 1.0, false, false, 0xFFFFFFFF);
      lineX += HighscoreFont.TextWidth(1.0, Texts[kTextLevel].data());
      // The index counts from zero, so index 4 reads "5 "; the space is part of the measured
      // width.
      std::snprintf(TextScratch, sizeof(TextScratch), "%d ", static_cast<int>(Profile.GetLevelIndex() + 1));
      HighscoreFont.DrawTextA(TextScratch, lineX, lineY, 1.0, false, false, colour);
      lineX += HighscoreFont.TextWidthA(1.0, TextScratch);
      HighscoreFont.DrawText(Texts[kTextLevelOf].data(), lineX, lineY, 1.0, false, false, colour);
      lineX += HighscoreFont.TextWidth(1.0, Texts[kTextLevelOf].data());
      std::snprintf(TextScratch, sizeof(TextScratch), "%d", static_cast<int>(Profile.CurrentPackLevelCount()));
      HighscoreFont.DrawTextA(TextScratch, lineX, lineY, 1.0, false, false, colour);

      UpdateButton(ChangePlayer, dx, dy);
      // The player line takes the colour the button has just been given.
      DrawPlayerLine(PlayerPos, ColourOf(ChangePlayer), dx, dy);

      // The previews are 128-pixel cells: 64 levels in the first picture, the next 16 in the second. The
      // unused picture is drawn off screen so that neither fades while the screen shows.
      const uint32_t level = Profile.GetLevelIndex();
      if (LevelPreview1Surface && LevelPreview2Surface) {
        MenuSurface* shown = LevelPreview1Surface;
        MenuSurface* parked = LevelPreview2Surface;
        if (level < kLargeLevels) {
          LevelPreview1Surface->SourceRect = Cell(level % kLargeColumns, level / kLargeColumns);
          LevelPreview2Surface->SourceRect = Cell(0, 0);
        } else {
          LevelPreview1Surface->SourceRect = Cell(0, 0);
          // The row counts from the first level of the second picture. The column needs no
          // subtraction as long as kLargeLevels is a multiple of kSmallColumns: with 4 columns,
          // level 70 gives column 2, row 1.
          LevelPreview2Surface->SourceRect = Cell(level % kSmallColumns, (level - kLargeLevels) / kSmallColumns);
          std::swap(shown, parked);
        }
        shown->Draw(dx, dy);
        parked->Draw(dx + 1000, dy);
      }

      // Progress is the highest level index the player may start: progress 5 opens levels 0 to 5.
      // Enabled is set before UpdateButton so that PlayStart is updated in its new state.
      const bool available = static_cast<uint32_t>(Profile.GetPlayerProgress()[Profile.GetCurrentPlayer()]) >= level;
      if (!available) DrawPicture(NotAvailableSurface, dx, dy);
      Enable(PlayStart, available);
      UpdateButton(PlayStart, dx, dy);
      break;
    }

    case MenuScreen::ChangeName: {
      PanelTarget = PanelTargets[kPanelChangeName];
      DrawTitle(kTextChangeNameTitle, ChangeOk, dx, dy);
      UpdateButton(ChangeNew, dx, dy);
      UpdateButton(ChangeOk, dx, dy);
      // Deleting needs at least two players. DeleteYes relies on one being left, since with none
      // its index would become -1.
      Enable(ChangeDelete, PlayerCount() > 1);
      UpdateButton(ChangeDelete, dx, dy);
      // The order is the layering: the window comes first, then the highlight, and the names
      // follow so that they lie on top.
      for (MenuSurface* s : {PlayerWindowSurface, PlayerSelectedSurface, ScrollbarSurface, SliderSurface,
                             ScrollDownSurface, ScrollUpSurface})
        DrawPicture(s, dx, dy);
      const uint32_t colour = ColourOf(ChangeOk);
      // Rows count from ListFirst: with ListFirst 4, player 6 is drawn in row 2. The second bound
      // keeps the loop off missing players should ListEnd be larger than the count.
      for (int i = ListFirst; i < ListEnd && i < PlayerCount(); ++i)
        HighscoreFont.DrawText(
            Profile.GetPlayerNames()[static_cast<size_t>(i)].data(), ListX + player_list::kNameX + dx,
            ListTop + player_list::kNameY + player_list::kRowHeight * (i - ListFirst) + dy, 1.0, false, false, colour);
      DrawPlayerLine(PlayerChangePos, colour, dx, dy);

      // While a name is being typed, or has been refused as a duplicate, it stands last in the
      // list, and the panels below read it from there.
      const char16_t* last = Profile.GetPlayerNames().back().data();
      // PlayerAction sets and clears the three panel flags. The panels are drawn after the list so
      // that they cover it.
      if (DeleteConfirmShown) {
        DrawPicture(DeletePlayerSurface, dx, dy);
        UpdateButton(DeleteYes, dx, dy);
        UpdateButton(DeleteNo, dx, dy);
        const char16_t* current = Profile.CurrentPlayerName().data();
        HighscoreFont.DrawText(current, kConfirmedNameAt.x + dx, kConfirmedNameAt.y + dy, 1.0, false, true,
                               ColourOf(DeleteYes));
      }
      if (TypingNewPlayer) {
        DrawPicture(NewPlayerSurface, dx, dy);
        UpdateButton(NewPlayerOk, dx, dy);
        ReactivateKeyboardLayout();
        // Advancing the timer here keeps the cursor blinking between keys; OnNewPlayerChar
        // advances the same one.
        AdvanceBlink(NewPlayerBlinkTime);
        std::u16string typed = last;
        if (CursorVisible) typed += u'_';
        HighscoreFont.DrawText(typed.c_str(), kTypedNameAt.x + dx, kTypedNameAt.y + dy, 1.0, false, false,
                               ColourOf(NewPlayerOk));
      }
      if (NameExistsShown) {
        DrawPicture(AlreadyExistSurface, dx, dy);
        HighscoreFont.DrawText(last, kConfirmedNameAt.x + dx, kConfirmedNameAt.y + dy, 1.0, false, true,
                               ColourOf(AlreadyOk));
        UpdateButton(AlreadyOk, dx, dy);
      }
      break;
    }
  }
}

// Enables all four buttons first, so that one switched off for the previous level or pack comes
// back, and then closes the directions that lead nowhere. It has to follow a change of level or
// pack; SelectPlayer sees to that for a new player.
void CMenu::UpdatePlayButtons() {
  for (MenuButton* b : {PlayPackPrevious, PlayPackNext, LevelUp, LevelDown}) Enable(b, true);
  if (Profile.GetPackIndex() <= 1) Enable(PlayPackPrevious, false);
  if (Profile.IsLastPack()) Enable(PlayPackNext, false);
  if (Profile.IsFirstLevel()) Enable(LevelDown, false);
  if (Profile.IsLastLevel()) Enable(LevelUp, false);
}
