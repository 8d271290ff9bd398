// On-screen messages: each glyph of the text becomes a letter object that flies up from below the screen
// with a motion trail, overshoots, settles on its line, stays for the message's duration and drops away
// again. One message is on screen at a time; up to two more wait.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/GE_Font.h"
#include "engine/GE_Trails.h"
#include "platform/wintypes.h"
#include "world/GameObject.h"

// Where and how long the game shows every message.
constexpr double kMessageX = 400.0;
constexpr double kMessageY = 515.0;
constexpr int32_t kMessageDuration = 200;
constexpr size_t kMaxQueuedMessages = 2;

// A message waiting for the screen. A waiting message is shown for kMessageDuration ticks.
struct QueuedMessage {
  const char16_t* Text = nullptr;  // one of the game loop's message buffers, which outlive the queue
  double X = 0;
  double Y = 0;
};

// One letter of the message on screen. Not a map object: it only lives in the letter list and ignores the
// player's actions.
class CHintSymbol : public CGameObject {
 public:
  CHintSymbol(const GlyphQuad& glyph, int32_t duration);
  ~CHintSymbol() override = default;

  int Init(int a, int b, int c) override;  // nothing to do; 0
  // One frame of UiStep ticks, so letters move while the game is paused.
  void Update() override;
  // Letters are drawn through DrawGlyph only.
  void Render() override {}
  bool Hit(int left, int top, int right, int bottom, int power) override;
  bool PickTest(int left, int top, int right, int bottom, bool* pickable) override;
  bool Explode(int x, int y) override;
  bool Burn(int left, int top, int right, int bottom) override;

  // Draws the letter with its trail from the font page.
  void DrawGlyph(const SpriteRecord& page);

  double Elapsed = 0;               // ticks in place, counted only while Go is set
  double LeaveDelay = 0;            // wait before falling away
  int32_t Duration = 0;             // ticks to stay in place
  double TargetY = 0;               // the glyph's line
  double ScreenX = 0, ScreenY = 0;  // the glyph's centre on screen
  RECT Source{0, 0, 0, 0};          // the glyph's cell on the font page
  double FallSpeed = 0;
  bool Rising = true;
  bool Go = false;  // every letter of the message has settled
  TrailRecord Trail;
};

using MessageLetterList = std::vector<CHintSymbol*>;
using MessageQueueList = std::vector<QueuedMessage*>;

// Shows text centred on (x, y) with GameTextFont, or queues it while a message is on screen. Dropped while the
// level has ended, or when two messages already wait.
void ShowMessage(MessageLetterList& letters, MessageQueueList& queue, bool& lettersShown, const char16_t* text,
                 double x, double y, int32_t duration);
// Once per frame, before the sub-steps: removes the letters that left, moves the others and starts the next
// waiting message once the screen is empty.
void UpdateMessageLetters(MessageLetterList& letters, MessageQueueList& queue, bool& lettersShown);
// Draws every letter, only in the game itself (GameState 1): behind the menu messages run unseen.
void DrawMessageLetters(const MessageLetterList& letters);
// A new level: the letters on screen are marked for removal (the next UpdateMessageLetters takes them out)
// and the waiting messages are dropped.
void ResetMessages(MessageLetterList& letters, MessageQueueList& queue);
// Destroys every letter and waiting message at once.
void FreeMessages(MessageLetterList& letters, MessageQueueList& queue);
