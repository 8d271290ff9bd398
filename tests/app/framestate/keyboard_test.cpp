#include "app/Keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/GE_D3DDevice.h"
#include "engine/GE_Input.h"
#include "tests/app/framestate/recorder.h"

namespace {

class KeyboardTest : public ::testing::Test {
 protected:
  Recorder r;
  void SetUp() override {
    GameState = Menu;
    DebugCheatsOn = 0;
    EnterEditorRequest = 0;
    FullScreen = 0;
    Input.MatchTypedWord("");  // empties the history
  }
  void Type(const std::string& keys) {
    for (char c : keys) HandleKeyDown(r, static_cast<uint8_t>(c));
  }
};

TEST_F(KeyboardTest, MenuWordsDependOnDebugCheats) {
  Type("MORVIDAK");
  EXPECT_EQ(r.calls, (std::vector<std::string>{"Unlock", "Cheat"}));
  r.calls.clear();
  Type("QZ");
  EXPECT_TRUE(r.calls.empty());
  Type("BRIX");
  EXPECT_TRUE(r.calls.empty());
  EXPECT_EQ(FullScreen, 0);
  DebugCheatsOn = 1;
  Type("MORVIDAK");
  EXPECT_TRUE(r.calls.empty());
  Type("QZ");
  EXPECT_EQ(r.calls, (std::vector<std::string>{"Unlock", "Cheat"}));
  r.calls.clear();
  Type("BRIX");
  EXPECT_EQ(FullScreen, 1);
  ASSERT_EQ(r.calls.size(), 1u);
  EXPECT_EQ(r.calls[0].rfind("ReInitDevice", 0), 0u);
}

TEST_F(KeyboardTest, GameLettersWithDebugCheatsWordsWithout) {
  GameState = Game;
  DebugCheatsOn = 1;
  Type("R");
  EXPECT_EQ(r.calls, (std::vector<std::string>{"LoadLevel(refill)", "Game.StartLevel", "Ui.Reset", "Cheat"}));
  r.calls.clear();
  Type("GLAMPOV");  // the long words are not recognised with the debug keys on
  EXPECT_FALSE(r.Has("Cheat"));
  r.calls.clear();
  r.lastLevel = true;
  Type("N");  // nothing on the last level
  EXPECT_TRUE(r.calls.empty());
  r.level = 0;
  Type("B");  // nothing on the first level
  EXPECT_TRUE(r.calls.empty());
  r.level = 3;
  Type("B");
  EXPECT_EQ(r.calls.front(), "StepBack");
  Type("E");
  EXPECT_EQ(EnterEditorRequest, 1);
  DebugCheatsOn = 0;
  EnterEditorRequest = 0;
  r.calls.clear();
  Type("E");
  EXPECT_EQ(EnterEditorRequest, 0);
  r.lastLevel = false;
  Type("WODRIKUNSA");
  EXPECT_EQ(r.calls,
            (std::vector<std::string>{"StepLevel", "LoadLevel(refill)", "Game.StartLevel", "Ui.Reset", "Cheat"}));
}

TEST_F(KeyboardTest, EditorKeys) {
  GameState = Editor;
  Type("RTY");
  EXPECT_EQ(r.calls, (std::vector<std::string>{"Mirror", "Trees", "Rocks"}));
  r.calls.clear();
  Type("V");  // reloads even without a copied level: unsaved edits go
  EXPECT_EQ(r.calls, (std::vector<std::string>{"Paste", "LoadLevel(refill)", "Cheat"}));
  r.calls.clear();
  r.pack = 2;  // the last of three packs: L stores and reloads but selects nothing
  Type("L");
  EXPECT_EQ(r.calls, (std::vector<std::string>{"StoreEditedLevel", "LoadLevel(refill)", "Cheat"}));
  r.calls.clear();
  Type("K");  // the previous pack at the level last selected there, without a sound
  EXPECT_EQ(r.calls, (std::vector<std::string>{"StoreEditedLevel", "Select(1,11,-)", "LoadLevel(refill)"}));
}

TEST_F(KeyboardTest, CharactersReachOnlyTheMenuThroughTheCodePage) {
  HandleChar(r, 0x8C, 1250);  // S with acute in code page 1250
  HandleChar(r, 0x8C, 1252);  // the ligature OE in code page 1252
  GameState = Game;
  HandleChar(r, 'a', 1250);
  EXPECT_EQ(r.calls, (std::vector<std::string>{"Char(346)", "Char(338)"}));
}

}  // namespace
