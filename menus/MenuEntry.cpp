// The high-score entry, the new-player entry and the scrolling player list of the ChangeName screen.
#include <algorithm>
#include <cmath>

#include "engine/GE_String.h"
#include "engine/GE_Timer.h"
#include "menus/Menu.h"
#include "world/GameShared.h"
#include "world/Level.h"
#include "world/SoundBank.h"

namespace {

using namespace player_list;

// Text width at scale 1.0 from which TypeInto takes no more characters.
constexpr double kMaxNameWidth = 190.0;

// An empty name and one made of spaces alone both count as blank, and so does a buffer full of
// spaces without a terminator.
bool IsBlank(const NameBuffer& name) {
  for (char16_t c : name) {
    if (c == 0) return true;
    if (c != u' ') return false;
  }
  return true;
}

void EraseLast(NameBuffer& name) {
  size_t n = NameLength(name);
  if (n > 0 && n <= name.size()) name[n - 1] = 0;
}

}  // namespace

int CMenu::CurrentPlayerIndex() const {
  // The profile keeps the current player in a signed byte.
  return static_cast<int>(Profile.GetCurrentPlayer());
}

// Call this after a change of the current player. UpdatePlayButtons reads pack and level from the
// profile, so the level has to be set first.
void CMenu::SelectPlayer() {
  Profile.SetLevelFromProgress();
  UpdatePlayButtons();
}

// Spreads the players evenly over the thumb's track. With a track from 100 to 200 and 5 players,
// index 3 gives 100 + 100 / 4 * 3 = 175. A single player takes the top, which also avoids a
// division by zero.
void CMenu::SliderFollowsPlayer() {
  if (!SliderSurface) return;
  const int n = PlayerCount();
  SliderSurface->Y = n > 1 ? ThumbMinY + static_cast<double>(ThumbMaxY - ThumbMinY) / (n - 1) * CurrentPlayerIndex()
                           : static_cast<double>(ThumbMinY);
}

void CMenu::ShowPlayerButtons(bool visible) {
  for (MenuButton* b : {ChangeDelete, ChangeOk, ChangeNew})
    if (b) b->Visible = visible;
}

// Both name entries pass their own timer but flip the same CursorVisible. With a UiStep of 1 the
// cursor changes on every 31st call.
void CMenu::AdvanceBlink(double& blinkTime) {
  blinkTime += UiStep;
  if (blinkTime > 30.0) {
    blinkTime = 0.0;
    CursorVisible = !CursorVisible;
  }
}

// The width is measured before the key is added, so a name 185 wide still takes one more glyph and
// may end up past 190. A refused key leaves the name untouched.
bool CMenu::TypeInto(NameBuffer& name, char16_t key) {
  const size_t length = NameLength(name);
  // The width rule normally stops typing first; the buffer limit keeps a narrow font from overrunning it.
  if (length >= kMaxNameLength || HighscoreFont.FindGlyph(key) == kNoGlyph ||
      HighscoreFont.TextWidth(1.0, name.data()) >= kMaxNameWidth)
    return false;
  name[length] = key;
  name[length + 1] = 0;
  return true;
}

// DrawScreen also calls this with key 0 while the entry is open, which inserts a waiting score and
// keeps the cursor blinking between typed characters.
void CMenu::OnHighscoreChar(char16_t key) {
  ReactivateKeyboardLayout();
  if (ScorePending == 1) {
    const int row = Profile.InsertHighScore(GameScore);
    // A negative row means that the score won no place: the entry closes at once and ScorePending
    // stays set for the next score.
    if (row < 0) {
      EntryClosed = 1;
      ScorePending = 1;
      return;
    }
    // The row is kept for later keys, and clearing ScorePending stops the next call from inserting
    // the same score again.
    EntryRow = row;
    GameScore = 0;
    ScorePending = 0;
  }
  const int row = std::clamp(EntryRow, 0, kScoreEntries - 1);
  NameBuffer name = Profile.GetHighScoreNames()[row];
  if (key == 13) {
    if (IsBlank(name)) {
      name.fill(0);
      ReadUiniString("PlayerName", "Anonymous", u"PLAY", name.data(), static_cast<DWORD>(name.size()),
                     "data\\config\\unistring.uini");
      Profile.SetHighScoreName(row, name);
    }
    EntryClosed = 1;
    ScorePending = 1;
    EnableSendScore(true);
    return;
  }
  if (key == 8)
    EraseLast(name);
  else if (key != 0)
    TypeInto(name, key);
  Profile.SetHighScoreName(row, name);
  AdvanceBlink(EntryBlinkTime);
}

void CMenu::OnNewPlayerChar(char16_t key) {
  ReactivateKeyboardLayout();
  if (key == 13) {
    DoAction(MenuAction::NewPlayerOk);
    return;
  }
  // Null means that no new player is being typed, and the key is dropped. Otherwise a copy is
  // edited and stored through SetNewPlayerName.
  const NameBuffer* typed = Profile.NewPlayerName();
  if (!typed) return;
  NameBuffer name = *typed;
  if (key == 8)
    EraseLast(name);
  else if (key != 0)
    TypeInto(name, key);
  Profile.SetNewPlayerName(name);
  AdvanceBlink(NewPlayerBlinkTime);
}

// ListFirst is the first player shown and ListEnd the one after the last. With 8 visible rows, 12
// players and current player 9, ListEnd is 10, ListFirst is 2 and the highlight sits in row 7.
void CMenu::InitPlayerList() {
  const int n = PlayerCount();
  const int current = CurrentPlayerIndex();
  ListEnd = current >= kVisibleRows ? current + 1 : kVisibleRows;
  ListEnd = std::min(ListEnd, n);
  ListFirst = std::max(ListEnd - kVisibleRows, 0);
  if (PlayerSelectedSurface) PlayerSelectedSurface->Y = ListTop + kRowHeight * (current - ListFirst);
  SliderFollowsPlayer();
}

void CMenu::ScrollListDown() {
  const int n = PlayerCount();
  if (n <= 1) {
    if (SliderSurface) SliderSurface->Y = ThumbMinY;
    return;
  }
  int current = CurrentPlayerIndex() + 1;
  if (current > n - 1) {
    current = n - 1;
  } else if (PlayerSelectedSurface) {
    PlayerSelectedSurface->Y += kRowHeight;
  }
  Profile.SetCurrentPlayer(static_cast<uint32_t>(current));
  // At the bottom row the highlight stays put, and the window set below moves on instead.
  if (PlayerSelectedSurface)
    PlayerSelectedSurface->Y =
        std::min(PlayerSelectedSurface->Y, static_cast<double>(ListTop + (kVisibleRows - 1) * kRowHeight));
  SliderFollowsPlayer();
  if (current >= ListEnd - 1) ListEnd = current + 1;
  ListFirst = std::max(ListEnd - kVisibleRows, 0);
  SelectPlayer();
  PlayEffect(pSoundClickarrow);
}

void CMenu::ScrollListUp() {
  const int n = PlayerCount();
  if (n <= 1) {
    if (SliderSurface) SliderSurface->Y = ThumbMinY;
    return;
  }
  const int current = std::max(CurrentPlayerIndex() - 1, 0);
  Profile.SetCurrentPlayer(static_cast<uint32_t>(current));
  if (PlayerSelectedSurface)
    PlayerSelectedSurface->Y = std::max(PlayerSelectedSurface->Y - kRowHeight, static_cast<double>(ListTop));
  SliderFollowsPlayer();
  // The window moves only once the player has left it at the top; ListEnd then follows from
  // ListFirst, capped at the player count.
  if (ListFirst > current) ListFirst = current;
  ListEnd = std::min(ListFirst + kVisibleRows, n);
  SelectPlayer();
  PlayEffect(pSoundClickarrow);
}

void CMenu::PressIntoList(RECT rect) {
  const int n = PlayerCount();
  if (SliderSurface && n > 1) {
    const double sx = SliderSurface->X, sy = SliderSurface->Y;
    const RECT thumb{
        static_cast<LONG>(std::trunc(sx + kThumbGrip.left)), static_cast<LONG>(std::trunc(sy + kThumbGrip.top)),
        static_cast<LONG>(std::trunc(sx + kThumbGrip.right)), static_cast<LONG>(std::trunc(sy + kThumbGrip.bottom))};
    if (GE_Physics::RectsOverlap(rect, thumb)) {
      ThumbDragging = 1;
      // DragSlider subtracts this offset so that the thumb does not jump under the cursor: cursor
      // 150 and thumb 130 give 20, and moving to 160 puts the thumb at 140.
      ThumbGrabOffset = static_cast<int32_t>(std::trunc(CursorY - sy));
    }
  }
  if (!(rect.bottom > ListTop + kRowsTop && rect.top < ListTop + kRowsBottom && rect.right > ListX + kRowsLeft &&
        rect.left < ListX + kRowsRight))
    return;
  if (n <= 1) {
    if (PlayerSelectedSurface) PlayerSelectedSurface->Y = ListTop;
    if (SliderSurface) SliderSurface->Y = ThumbMinY;
    return;
  }
  // The centre of the pointer rectangle picks the row. With rows 20 high, a centre 45 below the
  // first row's top gives row 2, and with ListFirst 4 that is player 6.
  const int centre = rect.top + (rect.bottom - rect.top) / 2;
  const int row = (centre - ListTop - kRowsTop) / kRowHeight;
  // A tall pointer rectangle can centre above the first row; that is no row (the division would round a
  // short way above it to the first row, and further above to a player outside the visible rows).
  if (centre >= ListTop + kRowsTop && ListFirst + row < n) {
    Profile.SetCurrentPlayer(static_cast<uint32_t>(ListFirst + row));
    if (PlayerSelectedSurface) PlayerSelectedSurface->Y = ListTop + kRowHeight * row;
    SliderFollowsPlayer();
  }
  SelectPlayer();
}

// Reverse of SliderFollowsPlayer, except that the thumb keeps the exact dragged position. On a
// track from 100 to 200 with 5 players each step is 25, so a thumb at 160 truncates to player 2,
// and the last player needs the very end.
void CMenu::DragSlider() {
  const int n = PlayerCount();
  if (!SliderSurface || n <= 1) return;
  const double y = std::clamp(static_cast<double>(CursorY - ThumbGrabOffset), static_cast<double>(ThumbMinY),
                              static_cast<double>(ThumbMaxY));
  SliderSurface->Y = y;
  const double perPlayer = static_cast<double>(ThumbMaxY - ThumbMinY) / (n - 1);
  int current = perPlayer > 0.0 ? static_cast<int>(std::trunc((y - ThumbMinY) / perPlayer)) : 0;
  current = std::clamp(current, 0, n - 1);
  Profile.SetCurrentPlayer(static_cast<uint32_t>(current));
  if (current < ListFirst) {
    ListFirst = current;
    ListEnd = ListFirst + kVisibleRows;
  } else if (current >= ListEnd) {
    ListFirst = std::max(current - (kVisibleRows - 1), 0);
    ListEnd = ListFirst + kVisibleRows;
  }
  if (PlayerSelectedSurface) PlayerSelectedSurface->Y = ListTop + kRowHeight * (current - ListFirst);
  SelectPlayer();
}

void CMenu::PlayerAction(MenuAction action) {
  const auto& names = Profile.GetPlayerNames();
  switch (action) {
    case MenuAction::ChangeNew:
      // The profile cannot store more players than this.
      if (!Profile.BeginNewPlayer()) return;
      TypingNewPlayer = 1;
      ShowPlayerButtons(false);
      PlaySwitch();
      break;
    case MenuAction::NewPlayerOk: {
      TypingNewPlayer = 0;
      ShowPlayerButtons(true);
      const NameBuffer* pending = Profile.NewPlayerName();
      if (!pending) return;
      if (IsBlank(*pending)) {
        Profile.DropNewPlayer();
        return;
      }
      const NameBuffer& typed = *pending;
      const size_t typedLength = NameLength(typed);
      // The pending name already stands last in the list, so the loop stops one short of it;
      // otherwise it would match itself. Lengths are compared first, so "Ann" does not match
      // "Anna".
      for (size_t i = 0; i + 1 < names.size(); ++i) {
        if (NameLength(names[i]) == typedLength &&
            std::equal(typed.begin(), typed.begin() + typedLength, names[i].begin())) {
          // The refused name stays pending because the panel still draws it; AlreadyOk drops it.
          NameExistsShown = 1;
          ShowPlayerButtons(false);
          PlayEffect(pSoundError);
          return;
        }
      }
      Profile.AddNewPlayer();
      const int n = PlayerCount();
      ListEnd = n;
      ListFirst = std::max(ListEnd - kVisibleRows, 0);
      if (PlayerSelectedSurface) PlayerSelectedSurface->Y = ListTop + kRowHeight * (n - 1 - ListFirst);
      SliderFollowsPlayer();
      SelectPlayer();
      PlaySwitch();
      break;
    }
    case MenuAction::AlreadyOk:
      ShowPlayerButtons(true);
      Profile.DropNewPlayer();
      NameExistsShown = 0;
      PlaySwitch();
      break;
    case MenuAction::ChangeDelete:
      DeleteConfirmShown = 1;
      ShowPlayerButtons(false);
      PlayEffect(pSoundError);
      break;
    case MenuAction::DeleteYes: {
      int current = CurrentPlayerIndex();
      Profile.DeletePlayer(static_cast<uint32_t>(current));
      const int n = PlayerCount();
      // The window moves only if it reached past the new end: with 8 rows, 4 to 12 becomes 3 to 11
      // when 12 players shrink to 11.
      if (ListEnd > n) {
        ListEnd = n;
        ListFirst = std::max(ListEnd - kVisibleRows, 0);
      }
      // The same index now names the player after the deleted one; if the last was deleted, the
      // selection steps back by one.
      if (current > n - 1) current = n - 1;
      Profile.SetCurrentPlayer(static_cast<uint32_t>(current));
      if (PlayerSelectedSurface) PlayerSelectedSurface->Y = ListTop + kRowHeight * (current - ListFirst);
      if (n == 1 && SliderSurface) SliderSurface->Y = ThumbMinY;
      DeleteConfirmShown = 0;
      ShowPlayerButtons(true);
      SelectPlayer();
      PlaySwitch();
      break;
    }
    case MenuAction::DeleteNo:
      DeleteConfirmShown = 0;
      ShowPlayerButtons(true);
      PlaySwitch();
      break;
    case MenuAction::ScrollDown:
      ScrollListDown();
      break;
    case MenuAction::ScrollUp:
      ScrollListUp();
      break;
    default:
      break;
  }
}
