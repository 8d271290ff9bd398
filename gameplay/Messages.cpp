/*
 * Turns a text into letter objects and carries them through rising, settling, waiting and falling.
 * The caller owns the letter list, the queue and the lettersShown flag, and passes the same ones
 * to each function. ShowMessage fills the list only when it is empty, so a message that is still
 * leaving blocks the next one. A letter only marks itself with Remove; UpdateMessageLetters
 * deletes it a frame later and then takes the next text from the queue.
 */
#include "gameplay/Messages.h"

#include <algorithm>
#include <cmath>

#include "engine/GE_Timer.h"
#include "gameplay/SoundEvents.h"
#include "platform/crt/crt.h"
#include "world/AppState.h"
#include "world/GameShared.h"
#include "world/SpriteTables.h"

namespace {
constexpr double kFlySpeed = 15.0;  // pixels per tick, up while flying in and down while leaving

bool LevelEnded() { return LevelTimeUp || GameOver; }

void PlayInGame(SoundId id) {
  if (GameState == Game) PlaySoundOnce(id);
}
}  // namespace

CHintSymbol::CHintSymbol(const GlyphQuad& glyph, int32_t duration) {
  Elapsed = 0.0;
  Duration = duration;
  TargetY = glyph.Y;
  ScreenX = glyph.X;
  // Each letter starts at its own depth below the screen, so the line assembles unevenly.
  ScreenY = 600 + plat::rand() % 200;
  VerticalSpeed = kFlySpeed;
  LeaveDelay = plat::rand() % 100;
  Source = glyph.Source;
  FallSpeed = 0.0;
  Rising = true;
  Go = false;
  Remove = false;
  Trail.StartAlpha = 74.0;
  Trail.AgeLimit = 0.9;
  Trail.AlphaScale = 3.5;
  Trail.MaxPoints = 9;
  Trail.Spacing = 15.0;
}

int CHintSymbol::Init(int, int, int) { return 0; }

bool CHintSymbol::Hit(int left, int top, int right, int bottom, int power) {
  return DefaultHit(left, top, right, bottom, power);
}
bool CHintSymbol::PickTest(int left, int top, int right, int bottom, bool* pickable) {
  return DefaultHit(left, top, right, bottom, pickable);
}
bool CHintSymbol::Explode(int x, int y) { return DefaultExplode(x, y); }
bool CHintSymbol::Burn(int left, int top, int right, int bottom) { return DefaultBurn(left, top, right, bottom); }

void CHintSymbol::Update() {
  const double t = UiStep;
  if (t == 0.0) return;
  // Tested before Rising, so a duration of 0 or less sends a letter straight into the fall without
  // showing it.
  if (Duration <= Elapsed) {
    // The speed builds up during the delay too. It reaches 15 after 7.5 ticks, so a letter with a
    // LeaveDelay above 15 starts its drop at full speed.
    FallSpeed = std::min(FallSpeed + 2.0 * t, kFlySpeed);
    if (LeaveDelay > 0.0)
      LeaveDelay -= 2.0 * t;
    else
      ScreenY += t * FallSpeed;
    // Checked only while leaving: letters start at 600 to 799, and many would be removed at birth
    // if this ran while they rise.
    if (ScreenY > 650.0 || ScreenY < -50.0) Remove = true;
  } else if (Rising) {
    // Past its line the letter is pulled back, overshoots and lands on the way down.
    if (ScreenY <= TargetY && VerticalSpeed > -kFlySpeed) VerticalSpeed = std::max(VerticalSpeed - 2.6 * t, -kFlySpeed);
    ScreenY -= t * VerticalSpeed;
    // The speed test matters because a rising letter is also below its line. Only a negative speed
    // means that it has passed the line and come back; the snap to TargetY then removes the last
    // step's overshoot.
    if (ScreenY >= TargetY && VerticalSpeed < 0.0) {
      Rising = false;
      ScreenY = TargetY;
    }
  } else if (Go) {
    Elapsed += t;
  }
}

void CHintSymbol::DrawGlyph(const SpriteRecord& page) {
  Trail.DrawHead = true;
  DrawTrail(page, &Trail, ScreenX, ScreenY, UiStep, false, true, 0xFFFFFFFF, nullptr, &Source);
}

void ShowMessage(MessageLetterList& letters, MessageQueueList& queue, bool& lettersShown, const char16_t* text,
                 double x, double y, int32_t duration) {
  if (LevelEnded()) return;
  if (!letters.empty()) {
    // Only the text pointer and the position are kept. The duration argument is lost for a queued
    // message.
    if (queue.size() < kMaxQueuedMessages) queue.push_back(new QueuedMessage{text, x, y});
    return;
  }
  std::vector<GlyphQuad> glyphs;
  GameTextFont.BuildGlyphQuads(text, static_cast<int32_t>(std::floor(x)), static_cast<int32_t>(std::floor(y)), 1.0, 0.0,
                               0.0, true, &glyphs);
  for (const GlyphQuad& g : glyphs) letters.push_back(new CHintSymbol(g, duration));
  PlayInGame(kSoundMessageAppear);
  lettersShown = true;
}

void UpdateMessageLetters(MessageLetterList& letters, MessageQueueList& queue, bool& lettersShown) {
  // Runs before the updates, so a letter that sets Remove below stays in the list until the next
  // frame.
  std::erase_if(letters, [](CHintSymbol* l) {
    if (!l->Remove) return false;
    delete l;
    return true;
  });
  // Taken before the letters move, so Go comes one frame after the last one lands. All letters get
  // it in the same pass and count Elapsed in step, which makes the whole line expire together.
  const bool allSettled = std::none_of(letters.begin(), letters.end(), [](const CHintSymbol* l) { return l->Rising; });
  for (CHintSymbol* l : letters) {
    l->Update();
    // The first letter to expire clears the flag, so one message gives one disappearing sound.
    // Behind the menu the flag is cleared silently and the sound is not made up later.
    if (lettersShown && l->Duration <= l->Elapsed) {
      PlayInGame(kSoundMessageDisappear);
      lettersShown = false;
    }
    // At the level's end settled letters stay where they are.
    if (allSettled && !LevelEnded()) l->Go = true;
  }
  // A loop, because ShowMessage may add no letters: once the level has ended it returns at once,
  // and the waiting messages are used up here in one frame.
  while (letters.empty() && !queue.empty()) {
    QueuedMessage* next = queue.front();
    queue.erase(queue.begin());
    ShowMessage(letters, queue, lettersShown, next->Text, next->X, next->Y, kMessageDuration);
    delete next;
    PlayInGame(kSoundMessageAppear);
    lettersShown = true;
  }
}

void DrawMessageLetters(const MessageLetterList& letters) {
  if (GameState != Game) return;
  for (CHintSymbol* l : letters) l->DrawGlyph(GameTextFont.Page);
}

void ResetMessages(MessageLetterList& letters, MessageQueueList& queue) {
  // The letters stay in the list until the next update, so a ShowMessage call right after this one
  // is queued, not shown.
  for (CHintSymbol* l : letters) l->Remove = true;
  for (QueuedMessage* m : queue) delete m;
  queue.clear();
}

void FreeMessages(MessageLetterList& letters, MessageQueueList& queue) {
  for (CHintSymbol* l : letters) delete l;
  letters.clear();
  for (QueuedMessage* m : queue) delete m;
  queue.clear();
}
