// The four in-game panels as the interface drives them: opening and closing, the pause they hold, the fade
// to black and the requests that end a level or return to the menu, the keys and presses they take, and the
// saved-bar count of the level-complete panel.
#include <cstdio>

#include "engine/GE_Sound.h"
#include "engine/GE_Timer.h"
#include "gameplay/Interface.h"
#include "world/AppState.h"
#include "world/Level.h"
#include "world/SoundBank.h"
#include "world/SpriteTables.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;

// A panel pointer may be null, in which case opening and closing it do nothing; the callers rely
// on this.
void OpenPanel(CGamePanel* panel) {
  if (panel) panel->Open(kPanelAlphaSpeed, kPanelAmplitude, kPanelOpenPhase);
}
void ClosePanel(CGamePanel* panel) {
  if (panel) panel->Close(kPanelAlphaSpeed, kPanelAmplitude, kPanelClosePhase);
}
bool Settled(const CGamePanel* panel) { return panel && panel->Settled; }
// Unlike Settled this has no null test, so callers check the pointer first.
bool FadedOut(const CGamePanel* panel) { return panel->Closing && panel->Alpha == 0.0; }

void UpdateButton(MenuButton* b) {
  if (b) b->Update(CursorHitRect, 0, 0, true);
}

}  // namespace

// A panel's Shown flag outlives the request to close it: the flag drops only once the closing
// animation has brought Alpha to 0. The two end panels and the quit to the menu then also wait for
// Fade to reach 0, so the level is left only behind a dark picture.
void CInterface::UpdatePanels() {
  if (PauseShown && PausePanel) {
    PausePanel->Animate();
    if (PausePanel->Closing) {
      if (PausePanel->Scale <= 1.0) PauseButtonsActive = 0;
      if (PausePanel->Alpha == 0.0) {
        if (QuitToMenu) {
          // The panel stays shown until the level is reset; the menu takes over once the picture is dark.
          FadeTarget = 0.0;
          // Fade is only read here. This branch is entered again each frame, with FadeTarget held
          // at 0, until the picture is dark.
          if (Fade == 0.0) {
            MenuReloadPending = 1;
            BackToMenuRequest = 1;
            GE_Sound::StopAllEffects();
          }
        } else {
          FadeTarget = 100.0;
          // After the Help button the help panel is already marked as shown, so the pause panel
          // goes away alone: the game stays paused and the sounds stay held.
          if (!HelpShown) {
            Paused = 0;
            if (pSoundEsc) pSoundEsc->Stop();
            GE_Sound::ResumeAll();
          }
          PauseShown = 0;
        }
      }
    } else if (PausePanel->Scale >= 1.0) {
      PauseButtonsActive = 1;
    }
  }

  // LevelCompleteShown keeps Open from being called again each frame while LevelTimeUp stays set.
  // The game-over panel is guarded in the same way.
  if (LevelTimeUp && !LevelCompleteShown && LevelCompletePanel) {
    LevelCompleteShown = 1;
    OpenPanel(LevelCompletePanel);
  }
  if (LevelCompleteShown && LevelCompletePanel) {
    // The timer already runs during the opening animation, so bars may be due by the time
    // RenderBarCount is first called.
    BonusTimer += UiStep;
    LevelCompletePanel->Animate();
    if (FadedOut(LevelCompletePanel)) {
      FadeTarget = 0.0;
      if (Fade == 0.0) {
        LevelCompleteShown = 0;
        LevelCompletedRequest = 1;
      }
    }
  }

  if (GameOver && !GameOverShown && GameOverPanel) {
    GameOverShown = 1;
    OpenPanel(GameOverPanel);
  }
  if (GameOverShown && GameOverPanel) {
    GameOverPanel->Animate();
    if (FadedOut(GameOverPanel)) {
      FadeTarget = 0.0;
      if (Fade == 0.0) {
        GameOverShown = 0;
        MenuReloadPending = 1;
        BackToMenuRequest = 1;
      }
    }
  }

  // Help is the last step, so returning here skips nothing that belongs to the other panels.
  if (!HelpPanel) return;
  // A pending help waits while anything else holds the pause, then opens once, since HelpPending
  // is cleared. The cursor is put on the point where RenderPanels draws the panel.
  if (GameState == Game && !HelpShown && !HelpPanel->Settled && HelpPending && Paused == 0) {
    CursorX = 400;
    CursorY = 300;
    HelpShown = 1;
    Paused = 1;
    HelpButtonsActive = 0;
    HelpPending = 0;
    OpenPanel(HelpPanel);
  }
  if (HelpShown) {
    HelpPanel->Animate();
    if (HelpPanel->Closing) {
      if (HelpPanel->Scale <= 1.0) HelpButtonsActive = 0;
      // Paused is left as it is: OnMouseUp has either cleared it or handed over to the pause panel
      // by now.
      if (HelpPanel->Alpha == 0.0) {
        HelpShown = 0;
        FadeTarget = 100.0;
      }
    } else if (HelpPanel->Scale >= 1.0) {
      HelpButtonsActive = 1;
      // Set again each frame the panel stands open, so the game stays held whichever way help was
      // opened.
      Paused = 1;
    }
  }
}

// Works in both directions, and for help as well. With a settled help panel and no pause panel,
// one call opens the pause panel and closes help, so the player steps back from help to pause.
void CInterface::TogglePause() {
  if (LevelTimeUp || !PausePanel) return;
  // Nothing opens while a level fades in or out.
  if (!PauseShown && !PausePanel->Settled && Fade == 100.0) {
    GE_Sound::PauseAll();
    PauseShown = 1;
    Paused = 1;
    PauseButtonsActive = 0;
    OpenPanel(PausePanel);
  }
  // A panel that is still opening is not settled, so a second call during the animation does not
  // close it.
  if (PauseShown && PausePanel->Settled) ClosePanel(PausePanel);
  if (HelpShown && Settled(HelpPanel)) ClosePanel(HelpPanel);
}

// Runs for each key held down, so the Settled tests keep a key still down from play from closing
// an end panel before it has come to rest.
void CInterface::OnAnyKey() {
  if (LevelTimeUp && Settled(LevelCompletePanel)) ClosePanel(LevelCompletePanel);
  if (GameOver && Settled(GameOverPanel)) ClosePanel(GameOverPanel);
}

// Only the first settled panel in this order gets the press; buttons of a panel in motion hear
// nothing.
void CInterface::OnMouseDown(RECT r) {
  auto press = [r](std::initializer_list<MenuButton*> buttons) {
    for (MenuButton* b : buttons)
      if (b) b->Press(r);
  };
  if (PauseShown && Settled(PausePanel))
    press({ContinueButton, MainMenuButton, HelpButton});
  else if (HelpShown && Settled(HelpPanel))
    press({HelpOkButton});
  else if (LevelCompleteShown && Settled(LevelCompletePanel))
    press({LevelCompleteOkButton});
  else if (GameOverShown && Settled(GameOverPanel))
    press({GameOverOkButton});
}

void CInterface::OnMouseUp(RECT r) {
  auto clicked = [r](MenuButton* b) { return b && b->Release(r); };
  if (PauseShown && Settled(PausePanel)) {
    // Every button hears the release, so none stays pressed; then the clicked ones act.
    const bool toContinue = clicked(ContinueButton);
    const bool toMenu = clicked(MainMenuButton);
    const bool toHelp = clicked(HelpButton);
    if (toContinue) TogglePause();
    if (toMenu) {
      // UpdatePanels reads QuitToMenu once the panel has faded out, and then darkens the picture
      // instead of resuming the game.
      ClosePanel(PausePanel);
      QuitToMenu = 1;
    }
    if (toHelp) {
      // Must be set before the pause panel finishes closing, because UpdatePanels would otherwise
      // lift the pause and resume the sounds.
      HelpShown = 1;
      OpenPanel(HelpPanel);
      ClosePanel(PausePanel);
    }
  } else if (HelpShown && Settled(HelpPanel)) {
    if (clicked(HelpOkButton)) {
      ClosePanel(HelpPanel);
      // With FirstLevelHelp set, play resumes at once. Otherwise TogglePause brings back the pause
      // panel, which needs Fade at 100.
      if (FirstLevelHelp) {
        FirstLevelHelp = 0;
        Paused = 0;
      } else {
        TogglePause();
      }
    }
  } else if (LevelCompleteShown && Settled(LevelCompletePanel)) {
    if (clicked(LevelCompleteOkButton)) ClosePanel(LevelCompletePanel);
  } else if (GameOverShown && Settled(GameOverPanel)) {
    if (clicked(GameOverOkButton)) ClosePanel(GameOverPanel);
  }
}

void CInterface::RenderPanels() {
  for (MenuButton* b : PanelButtons) b->Shown = false;
  // The flag is cleared before any button is updated, so a hover from the last frame does not
  // linger after its panel has gone.
  if (!pButtonHoverFlag) pButtonHoverFlag = &HoverFlag;
  *pButtonHoverFlag = 0;

  if (PauseShown && PausePanel) {
    PausePanel->Render(400, 280);
    if (!PausePanel->Closing && PauseButtonsActive) {
      UpdateButton(ContinueButton);
      UpdateButton(MainMenuButton);
      UpdateButton(HelpButton);
    }
    DrawAnimatedSprite(GuardSprites.Zzz, &ZzzAnim, ZzzX, ZzzY, UiStep, true, true, -1.0, false, true, true);
  }
  if (HelpShown && HelpPanel) {
    HelpPanel->Render(400, 300);
    if (!HelpPanel->Closing && HelpButtonsActive) UpdateButton(HelpOkButton);
  }
  if (LevelCompleteShown && LevelCompletePanel) {
    LevelCompletePanel->Render(400, 315);
    if (LevelCompletePanel->Settled) {
      UpdateButton(LevelCompleteOkButton);
      RenderBarCount();
    }
  }
  if (GameOverShown && GameOverPanel) {
    GameOverPanel->Render(400, 300);
    if (GameOverPanel->Settled) {
      UpdateButton(GameOverOkButton);
      // The texts take the OK button's colour, or white when there is no button.
      const uint32_t colour = GameOverOkButton ? GameOverOkButton->Colour : kWhite;
      // A level without gold also has equal counts, 0 and 0, so GoldTotal is tested too and the
      // silver text is chosen.
      const char16_t* first =
          GoldStolen == GoldTotal && GoldTotal != 0 ? GameOverGoldText.get() : GameOverSilverText.get();
      if (first) GameTextFont.DrawText(first, 400, 330, 1.0, false, true, colour);
      if (GameOverStolenText) GameTextFont.DrawText(GameOverStolenText.get(), 400, 355, 1.0, false, true, colour);
    }
  }
  for (MenuButton* b : PanelButtons) b->UpdateHidden();
}

// Drawing also pays the score, so the bonus depends on this being called while the panel is
// settled. When only one kind of bar was saved, its row moves to the middle at 336.
void CInterface::RenderBarCount() {
  const int32_t gold = GoldTotal - GoldStolen, silver = SilverTotal - SilverStolen;
  double goldRow = 316, silverRow = 352;
  if (gold == 0) silverRow = 336;
  if (silver == 0) goldRow = 336;
  // Bar k (gold first) appears once k < BonusTimer * 10 / 85: 70 ticks after the panel opened, then one
  // every 8.5 ticks.
  const double shown = BonusTimer * 10 / 85;
  char text[16];
  if (gold > 0) {
    for (int32_t i = 0; i < gold; ++i) {
      // With BonusTimer at 20, shown is about 2.35, so bars 0, 1 and 2 are drawn, at x 420, 404
      // and 388.
      if (!(i < shown)) continue;
      DrawSprite(GoldIcon, 420 - 16 * i, goldRow, false, true, kWhite);
      // Bars are redrawn each frame but paid once: LastGoldCounted is the highest index already
      // paid, and must start below 0 for bar 0 to count.
      if (i > LastGoldCounted) {
        LastGoldCounted = i;
        GameScore += 100;
        GoldBonus += 100;
        PlayEffect(pSoundLevelcompleted2);
      }
    }
    if (GoldBonus > 0) {
      std::snprintf(text, sizeof text, "%d", GoldBonus);
      ScoreFont.DrawChangingTextA(text, 475, goldRow, &GoldBonusTextState, 1.0, false, true, kWhite, UiStep);
    }
  }
  if (silver > 0) {
    for (int32_t i = 0; i < silver; ++i) {
      // Silver continues the numbering after gold. With 3 gold bars saved, the first silver bar
      // has index 3 and appears once BonusTimer exceeds 25.5.
      if (!(gold + i < shown)) continue;
      DrawSprite(SilverIcon, 420 - 16 * i, silverRow, false, true, kWhite);
      if (i > LastSilverCounted) {
        LastSilverCounted = i;
        GameScore += 80;
        SilverBonus += 80;
        PlayEffect(pSoundLevelcompleted2);
      }
    }
    if (SilverBonus > 0) {
      std::snprintf(text, sizeof text, "%d", SilverBonus);
      ScoreFont.DrawChangingTextA(text, 475, silverRow - 2, &SilverBonusTextState, 1.0, false, true, kWhite, UiStep);
    }
  }
}
