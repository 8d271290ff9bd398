// What the mouse and the keyboard do on the menu screens, and the actions they lead to.
#include <algorithm>

#include "engine/GE_D3DDevice.h"
#include "menus/Menu.h"
#include "platform/crt/crt.h"
#include "world/AppState.h"
#include "world/GameShared.h"
#include "world/LevelGlobals.h"
#include "world/SoundBank.h"

namespace {

// Accepts null, since the button pointers are null before Load and after Release.
bool PressButton(MenuButton* b, RECT rect) { return b && b->Press(rect); }
bool ReleaseButton(MenuButton* b, RECT rect) { return b && b->Release(rect); }

}  // namespace

// Picks one of three sounds at random, so the bank must keep three switch sounds in a row from
// kSoundSwitchscreen1.
void CMenu::PlaySwitch() { PlayEffect(SoundBank[kSoundSwitchscreen1 + plat::rand() % 3]); }

// The flag is stored even when the button does not exist, and Load passes it on to the button it
// creates.
void CMenu::EnableSendScore(bool on) {
  SendScoreEnabled = on ? 1 : 0;
  if (SendScore) SendScore->Enabled = on;
}

// A press here only arms a button; its action follows in OnMouseUp when Release accepts it. The
// scroll arrows, the slider knobs and the player list react to the press itself.
void CMenu::OnMouseDown(RECT rect) {
  if (!Loaded || MenuReloadPending) return;
  // The press that ends the intro is used up, so it cannot also hit a button of the screen behind
  // it.
  if (!IntroDone) {
    IntroDone = 1;
    return;
  }
  switch (Screen) {
    case MenuScreen::Main:
      for (MenuButton* b : {MainPlay, MainHighscore, MainOptions, MainHelp, MainExit}) PressButton(b, rect);
      break;
    case MenuScreen::Options:
      for (MenuButton* b : {OptionOk, OptionCancel, ChangeDepth1, ChangeDepth2}) PressButton(b, rect);
      if (SoundRegulator) SoundRegulator->Grab(rect);
      if (MusicRegulator) MusicRegulator->Grab(rect);
      break;
    case MenuScreen::Highscore:
      PressButton(HighscoreOk, rect);
      PressButton(SendScore, rect);
      break;
    case MenuScreen::Help:
      for (MenuButton* b : {HelpOk, HelpPrevious, HelpNext}) PressButton(b, rect);
      break;
    case MenuScreen::Exit:
      PressButton(ExitYes, rect);
      PressButton(ExitNo, rect);
      break;
    case MenuScreen::LevelPreview:
      // Press refuses a disabled button by itself.
      for (MenuButton* b : {PlayStart, PlayCancel, LevelUp, LevelDown, PlayPackPrevious, PlayPackNext, ChangePlayer})
        PressButton(b, rect);
      break;
    case MenuScreen::ChangeName:
      // The three dialogs shut out the panel below them, and only one gets the press: delete
      // confirmation first, then name typing, then the name-exists notice.
      if (DeleteConfirmShown) {
        PressButton(DeleteYes, rect);
        PressButton(DeleteNo, rect);
      } else if (TypingNewPlayer) {
        PressButton(NewPlayerOk, rect);
      } else if (NameExistsShown) {
        PressButton(AlreadyOk, rect);
      } else {
        for (MenuButton* b : {ChangeOk, ChangeNew, ChangeDelete}) PressButton(b, rect);
        if (GE_Physics::RectsOverlap(rect, ScrollDownRect)) DoAction(MenuAction::ScrollDown);
        if (GE_Physics::RectsOverlap(rect, ScrollUpRect)) DoAction(MenuAction::ScrollUp);
        PressIntoList(rect);
      }
      break;
  }
}

// The case is chosen once from the screen at entry. An action may change Screen, yet the remaining
// buttons of the old screen are still offered this release.
void CMenu::OnMouseUp(RECT rect) {
  if (!Loaded) return;
  auto click = [&](MenuButton* b, MenuAction action) {
    if (ReleaseButton(b, rect)) DoAction(action);
  };
  switch (Screen) {
    case MenuScreen::Main:
      click(MainPlay, MenuAction::MainPlay);
      click(MainHighscore, MenuAction::MainHighscore);
      click(MainOptions, MenuAction::MainOptions);
      click(MainHelp, MenuAction::MainHelp);
      click(MainExit, MenuAction::MainExit);
      break;
    case MenuScreen::Options:
      click(OptionOk, MenuAction::OptionOk);
      click(OptionCancel, MenuAction::OptionCancel);
      click(ChangeDepth1, MenuAction::ChangeDepth);
      click(ChangeDepth2, MenuAction::ChangeDepth);
      // A sample at the new effects volume.
      if (SoundRegulator && SoundRegulator->Grabbed) PlayEffect(pSoundActivatebutton);
      // The vertical-sync box has no button behind it, so a release inside its rectangle is
      // enough, wherever the press began.
      if (GE_Physics::RectsOverlap(rect, VSyncRect)) DoAction(MenuAction::VSync);
      // Cleared after the sample sound, which plays only if the effects slider was still grabbed.
      if (SoundRegulator) SoundRegulator->Grabbed = 0;
      if (MusicRegulator) MusicRegulator->Grabbed = 0;
      break;
    case MenuScreen::Highscore:
      click(HighscoreOk, MenuAction::Back);
      // An entry still being typed is committed with 13 before the page is opened, so the typed
      // name is not left behind.
      if (SendScore && SendScore->Enabled && ReleaseButton(SendScore, rect)) {
        if (!EntryClosed) OnHighscoreChar(13);
        DoAction(MenuAction::SendScore);
      }
      break;
    case MenuScreen::Help:
      click(HelpOk, MenuAction::Back);
      click(HelpPrevious, MenuAction::HelpPrevious);
      click(HelpNext, MenuAction::HelpNext);
      break;
    case MenuScreen::Exit:
      click(ExitYes, MenuAction::ExitYes);
      click(ExitNo, MenuAction::Back);
      break;
    case MenuScreen::LevelPreview:
      click(PlayStart, MenuAction::PlayStart);
      click(PlayCancel, MenuAction::Back);
      click(LevelUp, MenuAction::LevelUp);
      click(LevelDown, MenuAction::LevelDown);
      click(PlayPackPrevious, MenuAction::PlayPackPrevious);
      click(PlayPackNext, MenuAction::PlayPackNext);
      click(ChangePlayer, MenuAction::ChangePlayer);
      break;
    case MenuScreen::ChangeName:
      if (DeleteConfirmShown || TypingNewPlayer || NameExistsShown) {
        if (DeleteConfirmShown) {
          click(DeleteYes, MenuAction::DeleteYes);
          click(DeleteNo, MenuAction::DeleteNo);
        }
        if (TypingNewPlayer) click(NewPlayerOk, MenuAction::NewPlayerOk);
        if (NameExistsShown) click(AlreadyOk, MenuAction::AlreadyOk);
      } else {
        click(ChangeOk, MenuAction::ChangeOk);
        click(ChangeNew, MenuAction::ChangeNew);
        // With one player left the delete button does nothing, so this path cannot ask to remove
        // the last one.
        if (PlayerCount() > 1) click(ChangeDelete, MenuAction::ChangeDelete);
        ThumbDragging = 0;
      }
      break;
  }
}

void CMenu::OnMouseMove(RECT rect) {
  if (!Loaded) return;
  if (Screen == MenuScreen::Options) {
    // GrabOffset keeps the knob at the same distance from the cursor during a drag. std::clamp
    // requires its lower bound not to exceed the upper one, so limits of 700 and 600 from the ini
    // are treated as 700 and 700, which pins the knob at 700.
    for (MenuRegulator* r : {SoundRegulator, MusicRegulator})
      if (r && r->Grabbed) r->X = std::clamp(rect.left - r->GrabOffset, r->MinX, std::max(r->MinX, r->MaxX));
    UpdateVolumeColours();
    // Volumes follow the drag at once, which is why OptionOk has nothing to apply and OptionCancel
    // has to restore.
    if (MusicRegulator) GE_Sound::SetMusicVolume(MusicRegulator->GetPercent());
    if (SoundRegulator) GE_Sound::SetSoundVolume(SoundRegulator->GetPercent());
  } else if (Screen == MenuScreen::ChangeName && ThumbDragging) {
    DragSlider();
  }
}

// The character that ends the intro is swallowed. Later ones count only on a screen with an open
// entry and are dropped elsewhere.
void CMenu::OnChar(char16_t ch) {
  if (!Loaded || MenuReloadPending) return;
  if (!IntroDone) {
    IntroDone = 1;
    return;
  }
  if (Screen == MenuScreen::Highscore && !EntryClosed)
    OnHighscoreChar(ch);
  else if (Screen == MenuScreen::ChangeName && TypingNewPlayer)
    OnNewPlayerChar(ch);
}

// Runs an action whether it comes from a button, an arrow or a rectangle. Once the fade-out to a
// game has begun, further actions are refused, so Screen and the selected level cannot change
// under it.
void CMenu::DoAction(MenuAction action) {
  if (StartFadeOut) return;
  auto enable = [](MenuButton* b, bool on) {
    if (b) b->Enabled = on;
  };
  auto volumesFromSliders = [this] {
    UpdateVolumeColours();
    if (MusicRegulator) GE_Sound::SetMusicVolume(MusicRegulator->GetPercent());
    if (SoundRegulator) GE_Sound::SetSoundVolume(SoundRegulator->GetPercent());
  };
  switch (action) {
    case MenuAction::MainPlay:
      WorldIndex = static_cast<int32_t>(Profile.GetWorldIndex());
      Screen = MenuScreen::LevelPreview;
      PlaySwitch();
      break;
    case MenuAction::MainHighscore:
      Screen = MenuScreen::Highscore;
      PlaySwitch();
      break;
    case MenuAction::MainOptions:
      // Remembers both slider positions before the screen opens, because dragging changes the real
      // volumes and OptionCancel needs the old values.
      SavedMusicPercent = MusicRegulator ? MusicRegulator->GetPercent() : 0;
      SavedSoundPercent = SoundRegulator ? SoundRegulator->GetPercent() : 0;
      Screen = MenuScreen::Options;
      PlaySwitch();
      break;
    case MenuAction::MainHelp:
      Screen = MenuScreen::Help;
      PlaySwitch();
      break;
    case MenuAction::MainExit:
      Screen = MenuScreen::Exit;
      PlaySwitch();
      break;
    // Shared by several screens, so it resets the help pages whichever one is being left: page 0,
    // with Previous off and Next on.
    case MenuAction::Back:
      HelpPage = 0;
      enable(HelpPrevious, false);
      enable(HelpNext, true);
      // Must come before Screen changes, since the test relies on still being on the high-score
      // screen.
      if (!EntryClosed && Screen == MenuScreen::Highscore) OnHighscoreChar(13);
      Screen = MenuScreen::Main;
      PlaySwitch();
      break;
    case MenuAction::ExitYes:
      PlayEffect(pSoundClickbutton);
      PostQuitMessage(0);
      break;
    case MenuAction::OptionOk:
      enable(MainOptions, true);
      Screen = MenuScreen::Main;
      PlaySwitch();
      break;
    case MenuAction::OptionCancel:
      // The sliders go back first, because volumesFromSliders takes both the colours and the
      // volumes from them.
      if (SoundRegulator) SoundRegulator->SetPercent(SavedSoundPercent);
      if (MusicRegulator) MusicRegulator->SetPercent(SavedMusicPercent);
      volumesFromSliders();
      enable(MainOptions, true);
      Screen = MenuScreen::Main;
      PlaySwitch();
      break;
    case MenuAction::PlayStart:
      // Starts the fade-out from full brightness even if the fade-in had not finished. Clearing
      // Loaded cuts off input, and Frame does the actual hand-over once MenuFade reaches 0.
      MenuFade = 100.0;
      Loaded = 0;
      StartFadeOut = 1;
      EntryClosed = 0;
      WorldIndex = static_cast<int32_t>(Profile.GetWorldIndex());
      PlayEffect(pSoundClickbutton);
      break;
    case MenuAction::HelpPrevious:
      HelpPage -= 1;
      if (HelpPage <= 0) {
        HelpPage = 0;
        enable(HelpPrevious, false);
      }
      enable(HelpNext, true);
      PlayEffect(pSoundClickarrow);
      break;
    case MenuAction::HelpNext:
      HelpPage += 1;
      // With four pages the last index is 3: Next on page 2 moves to 3 and turns itself off. The
      // lower bound of 0 keeps the index from going negative when there are no pages.
      if (HelpPage >= HelpPageCount - 1) {
        HelpPage = std::max(HelpPageCount - 1, 0);
        enable(HelpNext, false);
      }
      enable(HelpPrevious, true);
      PlayEffect(pSoundClickarrow);
      break;
    case MenuAction::ChangePlayer:
      Screen = MenuScreen::ChangeName;
      PlaySwitch();
      break;
    case MenuAction::ChangeOk:
      Screen = MenuScreen::LevelPreview;
      PlaySwitch();
      break;
    case MenuAction::ChangeNew:
    case MenuAction::ChangeDelete:
    case MenuAction::DeleteYes:
    case MenuAction::DeleteNo:
    case MenuAction::NewPlayerOk:
    case MenuAction::AlreadyOk:
    case MenuAction::ScrollDown:
    case MenuAction::ScrollUp:
      PlayerAction(action);
      break;
    case MenuAction::SendScore:
      ShellExecuteA(nullptr, "open", "Data\\Highscore.html", nullptr, nullptr, 3);
      PlayEffect(pSoundClickbutton);
      break;
    case MenuAction::ChangeDepth:
      // Asks for the other depth at 800 by 600, 32 bits when now at 16 and the reverse. If the
      // device lacks that mode, the press has no effect and makes no sound. ScreenDepth itself is
      // left for the switch to change.
      if ((ScreenDepth == 16 && GE_D3DDevice::IsDisplayModeSupported(800, 600, D3DFMT_X8R8G8B8)) ||
          (ScreenDepth == 32 && GE_D3DDevice::IsDisplayModeSupported(800, 600, D3DFMT_R5G6B5))) {
        PlayEffect(pSoundClickbutton);
        if (!DepthSwitchRequest) VSyncChangeAsked = 0;  // the switch has consumed the earlier asks
        DepthChangeAsked = 1;
        DepthSwitchRequest = 1;
      }
      break;
    case MenuAction::VSync:
      // The shell's switch flips the depth back, so only the vertical sync changes. A second press takes
      // the change back: a request left for it would switch the depth unasked.
      if (!DepthSwitchRequest) DepthChangeAsked = VSyncChangeAsked = 0;
      // Starting at 16 bits, the first press sets the request and moves ScreenDepth to 32, which
      // the switch turns back to 16. A second press before the switch restores depth and sync and
      // drops the request, unless a depth change was asked for as well.
      VSyncChangeAsked = !VSyncChangeAsked;
      DepthSwitchRequest = DepthChangeAsked || VSyncChangeAsked;
      ScreenDepth = ScreenDepth == 16 ? 32 : 16;
      VSyncOn = !VSyncOn;
      PlayEffect(pSoundClickbutton);
      break;
    case MenuAction::LevelUp:
      Profile.StepLevel(true, false, false);
      // Follows the step so that the buttons are brought in line with the level now selected.
      UpdatePlayButtons();
      PlayEffect(pSoundClickbutton);
      break;
    case MenuAction::LevelDown:
      Profile.StepLevel(true, true, false);
      UpdatePlayButtons();
      PlayEffect(pSoundClickbutton);
      break;
    case MenuAction::PlayPackPrevious:
      // From pack 2 this goes to pack 1 at level 0; on pack 1 the press is ignored without a
      // sound, so index 0 cannot be reached from here.
      if (Profile.GetPackIndex() >= 2) {
        Profile.SelectLevel(Profile.GetPackIndex() - 1, 0, false);
        UpdatePlayButtons();
        PlayEffect(pSoundClickbutton);
      }
      break;
    case MenuAction::PlayPackNext:
      Profile.SelectLevel(Profile.GetPackIndex() + 1, 0, false);
      UpdatePlayButtons();
      PlayEffect(pSoundClickbutton);
      break;
  }
}
