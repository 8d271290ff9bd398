/*
 * Checks the parser that turns input script text into events tagged with a frame number. Parse
 * runs it on text that must be accepted, and Describe flattens each event into a short string, so
 * that expected results are plain lists. Rejected lines call the parser directly and look at its
 * error text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/host.h"

namespace {

using plat::win::HostEvent;
using plat::win::ScriptEvent;
using K = HostEvent::Kind;

// Writes the frame, then only the fields that matter for the kind, so a stray value in an unused
// field does not affect a comparison.
std::string Describe(const ScriptEvent& s) {
  const HostEvent& e = s.event;
  std::string out = std::to_string(s.frame) + " ";
  switch (e.kind) {
    case K::Key:
      return out + "key " + (e.down ? "down " : "up ") + std::to_string(e.scancode);
    case K::MouseMove:
      return out + "move " + std::to_string(e.x) + " " + std::to_string(e.y);
    case K::MouseTo:
      return out + "to " + std::to_string(e.x) + " " + std::to_string(e.y);
    case K::MouseButton:
      return out + "button " + std::to_string(e.button) + (e.down ? " down" : " up");
    case K::MouseWheel:
      return out + "wheel";
    case K::Focus:
      return out + (e.down ? "focus gained" : "focus lost");
    case K::Minimise:
      return out + "minimise";
    case K::Restore:
      return out + "restore";
    case K::Close:
      return out + "close";
  }
  return out;
}

std::vector<std::string> Parse(const std::string& text) {
  std::vector<ScriptEvent> events;
  std::string error;
  EXPECT_TRUE(plat::win::ParseInputScript(text, events, error)) << error;
  std::vector<std::string> out;
  for (const ScriptEvent& e : events) out.push_back(Describe(e));
  return out;
}

// Must produce the same text as Describe does for a key event; it lets the cases name SDL
// scancodes instead of numbers.
std::string Key(int frame, bool down, SDL_Scancode sc) {
  return std::to_string(frame) + " key " + (down ? "down " : "up ") + std::to_string(sc);
}

TEST(InputScript, EachLineFormBecomesItsEvent) {
  // Typed text expands to presses and releases within one frame: "aB" gives a down and up, then
  // Shift down, B down, B up, Shift up. Button names map to numbers, left to 0 and right to 1,
  // while a number is kept as given. Comments and empty lines give no events.
  struct Case {
    std::string line;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"3 key down Escape", {Key(3, true, SDL_SCANCODE_ESCAPE)}},
      {"3 key up a", {Key(3, false, SDL_SCANCODE_A)}},
      {"0 key down Left Shift", {Key(0, true, SDL_SCANCODE_LSHIFT)}},
      {"7 mouse move -4 12", {"7 move -4 12"}},
      {"7 mouse to 400 300", {"7 to 400 300"}},
      {"8 mouse down left", {"8 button 0 down"}},
      {"8 mouse up right", {"8 button 1 up"}},
      {"8 mouse down 5", {"8 button 5 down"}},
      {"9 focus lost", {"9 focus lost"}},
      {"9 focus gained", {"9 focus gained"}},
      {"10 minimise", {"10 minimise"}},
      {"10 restore", {"10 restore"}},
      {"11 close\r", {"11 close"}},
      {"2 text aB",
       {Key(2, true, SDL_SCANCODE_A), Key(2, false, SDL_SCANCODE_A), Key(2, true, SDL_SCANCODE_LSHIFT),
        Key(2, true, SDL_SCANCODE_B), Key(2, false, SDL_SCANCODE_B), Key(2, false, SDL_SCANCODE_LSHIFT)}},
      {"  # a comment", {}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Parse(c.line), c.events) << c.line;
}

TEST(InputScript, EventsAreOrderedByFrameKeepingTheirOrderWithinOne) {
  // Needs a stable sort: the two events of frame 5 keep their written order although frame 1 moves
  // ahead of them.
  EXPECT_EQ(Parse("5 close\n1 minimise\n5 restore\n1 focus lost\n"),
            (std::vector<std::string>{"1 minimise", "1 focus lost", "5 close", "5 restore"}));
}

TEST(InputScript, MalformedLinesAreRefusedWithTheirNumber) {
  const char* bad[] = {
      "key down A",     // no frame
      "-1 close",       // negative frame
      "x close",        // frame not a number
      "1 key press A",  // neither down nor up
      "1 key down NoSuchKey",
      "1 key down",
      "1 mouse move 3",      // one coordinate
      "1 mouse move 3 4 5",  // trailing word
      "1 mouse down 8",      // button out of range
      "1 mouse down thumb",
      "1 focus away",
      "1 close now",
      "1 text",
      "1 text caf\xC3\xA9",  // not on the US layout
      "1 jump",
  };
  for (const char* line : bad) {
    std::vector<ScriptEvent> events;
    std::string error;
    EXPECT_FALSE(plat::win::ParseInputScript(std::string("0 close\n") + line + "\n", events, error)) << line;
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
  }
}

}  // namespace
