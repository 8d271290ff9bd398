#include "gameplay/Messages.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "engine/GE_Timer.h"
#include "engine/GE_Trails.h"
#include "platform/audio/audio.h"
#include "platform/crt/crt.h"
#include "platform/env/env.h"
#include "platform/time/time.h"
#include "tests/engine/font/sprite_capture.h"
#include "tests/platform/audio/ogg_writer.h"
#include "world/AppState.h"
#include "world/GameShared.h"
#include "world/SoundBank.h"
#include "world/SpriteTables.h"

namespace {

// Cells of 8 x 10 on a 64 x 64 page; 'A' and 'B' advance 10 pixels, other characters have no glyph.
class MessagesTest : public SpriteCapture {
 protected:
  MessageLetterList letters;
  MessageQueueList queue;
  bool shown = false;

  void SetUp() override {
    SpriteCapture::SetUp();
    GameTextFont.Page.Width = GameTextFont.Page.Height = 64;
    GameTextFont.Page.ScaleU = GameTextFont.Page.ScaleV = 1.0f;
    auto table = BuildGlyphTable(8, 10, 4, {{0, u'A', 10}, {1, u'B', 10}});
    ASSERT_TRUE(GameTextFont.ReadGlyphTable(table.data(), table.size()));
    GameState = Game;
    LevelTimeUp = GameOver = 0;
    UiStep = 1.0;
    FrameStep = 0.0;
    TrailRegistry::Entries().clear();
    plat::srand(7);
  }
  void TearDown() override {
    FreeMessages(letters, queue);
    TrailRegistry::Entries().clear();
    SpriteCapture::TearDown();
  }
  void Show(const char16_t* text) { ShowMessage(letters, queue, shown, text, kMessageX, kMessageY, kMessageDuration); }
  void Frame() { UpdateMessageLetters(letters, queue, shown); }
  bool AllSettled() const {
    return std::none_of(letters.begin(), letters.end(), [](const CHintSymbol* l) { return l->Rising; });
  }
  // Frames until every letter has settled.
  int SettleAll() {
    int frames = 0;
    while (!AllSettled() && frames < 1000) {
      Frame();
      ++frames;
    }
    return frames;
  }
};

TEST_F(MessagesTest, EachGlyphBecomesALetterBelowTheScreenCentredOnTheLine) {
  Show(u"A?B");
  EXPECT_TRUE(shown);
  ASSERT_EQ(letters.size(), 2u);  // '?' has no glyph
  EXPECT_DOUBLE_EQ(letters[0]->ScreenX, 395);
  EXPECT_DOUBLE_EQ(letters[1]->ScreenX, 405);
  EXPECT_EQ(letters[1]->Source.left, 8);
  for (CHintSymbol* l : letters) {
    EXPECT_DOUBLE_EQ(l->TargetY, 515);
    EXPECT_GE(l->ScreenY, 600);
    EXPECT_LT(l->ScreenY, 800);
    EXPECT_LT(l->LeaveDelay, 100);
    EXPECT_EQ(l->Duration, 200);
    EXPECT_EQ(l->VerticalSpeed, 15);
    EXPECT_TRUE(l->Rising);
    EXPECT_FALSE(l->Go);
    EXPECT_FALSE(l->Hit(0, 0, 800, 600, 63));
    EXPECT_EQ(l->TypeId, ObjectType::None);
  }
}

TEST_F(MessagesTest, AtMostTwoMessagesWaitAndNoneAreTakenAfterTheLevelEnds) {
  Show(u"A");
  Show(u"B");
  Show(u"AB");
  Show(u"BA");  // a third waiting message is lost
  ASSERT_EQ(queue.size(), 2u);
  EXPECT_EQ(queue[0]->Text[0], u'B');
  EXPECT_DOUBLE_EQ(queue[1]->X, 400);
  EXPECT_DOUBLE_EQ(queue[1]->Y, 515);
  FreeMessages(letters, queue);

  for (uint8_t* flag : {&LevelTimeUp, &GameOver}) {
    *flag = 1;
    shown = false;
    Show(u"A");
    EXPECT_TRUE(letters.empty());
    EXPECT_FALSE(shown);
    *flag = 0;
  }
}

TEST_F(MessagesTest, LettersShootUpOvershootAndLandOnTheirLineEvenWhilePaused) {
  Paused = 1;  // FrameStep stays 0: letters run on UiStep
  Show(u"A");
  CHintSymbol* l = letters[0];
  double highest = l->ScreenY;
  int frames = 0;
  while (l->Rising && frames < 1000) {
    Frame();
    highest = std::min(highest, l->ScreenY);
    ++frames;
  }
  Paused = 0;
  EXPECT_LT(highest, 515 - 20);  // carried well past the line
  EXPECT_FALSE(l->Rising);
  EXPECT_DOUBLE_EQ(l->ScreenY, 515);
  EXPECT_LT(l->VerticalSpeed, 0);

  UiStep = 0.0;  // a frame without time changes nothing
  const double elapsed = l->Elapsed;
  Frame();
  Frame();
  EXPECT_EQ(l->Elapsed, elapsed);
}

TEST_F(MessagesTest, TheDurationCountsFromTheLastLetterSettling) {
  Show(u"AB");
  // Make the second letter start far lower so the first settles well before it.
  letters[1]->ScreenY = 799;
  letters[0]->ScreenY = 600;
  while (letters[0]->Rising) Frame();
  ASSERT_TRUE(letters[1]->Rising);
  Frame();
  EXPECT_EQ(letters[0]->Elapsed, 0);  // waits for its neighbour
  SettleAll();
  Frame();  // the frame that sees every letter settled sets Go
  EXPECT_TRUE(letters[0]->Go && letters[1]->Go);
  EXPECT_EQ(letters[0]->Elapsed, 0);
  Frame();
  EXPECT_EQ(letters[0]->Elapsed, 1);
  EXPECT_EQ(letters[1]->Elapsed, 1);
}

TEST_F(MessagesTest, AtTheLevelEndSettledLettersStayInPlace) {
  Show(u"AB");
  SettleAll();
  LevelTimeUp = 1;
  for (int i = 0; i < 300; ++i) Frame();
  ASSERT_EQ(letters.size(), 2u);
  EXPECT_FALSE(letters[0]->Go);
  EXPECT_EQ(letters[0]->Elapsed, 0);
  EXPECT_DOUBLE_EQ(letters[0]->ScreenY, 515);
  EXPECT_TRUE(shown);
}

TEST_F(MessagesTest, LettersLeaveAfterTheirDurationAndTheNextMessageStartsWhenTheLastIsGone) {
  Show(u"AB");
  Show(u"BBB");
  SettleAll();
  int frames = 0;
  while (shown && frames < 1000) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 201);  // one frame sets Go, then 200 count
  EXPECT_GE(letters[0]->Elapsed, 200);
  // Each letter waits out its own delay, then falls out of the screen; the frame that takes out the last one
  // brings the waiting message.
  while (!queue.empty() && frames < 2000) {
    const bool allGone = std::all_of(letters.begin(), letters.end(), [](const CHintSymbol* l) { return l->Remove; });
    for (const CHintSymbol* l : letters) EXPECT_GE(l->ScreenY, 515);
    Frame();
    ++frames;
    EXPECT_EQ(queue.empty(), allGone);
  }
  ASSERT_EQ(letters.size(), 3u);
  EXPECT_TRUE(queue.empty());
  EXPECT_TRUE(shown);
  EXPECT_TRUE(letters[0]->Rising);
}

TEST_F(MessagesTest, AMessageWithoutGlyphsShowsNothingButCountsAsShown) {
  Show(u"??");
  EXPECT_TRUE(letters.empty());
  EXPECT_TRUE(shown);
  Show(u"A");  // the screen is empty: shown at once, not queued
  EXPECT_EQ(letters.size(), 1u);
  EXPECT_TRUE(queue.empty());
}

TEST_F(MessagesTest, ANewLevelRemovesTheLettersAndDropsTheWaitingMessages) {
  Show(u"A");
  Show(u"B");
  ResetMessages(letters, queue);
  EXPECT_TRUE(queue.empty());
  EXPECT_TRUE(letters[0]->Remove);
  Frame();
  EXPECT_TRUE(letters.empty());
}

TEST_F(MessagesTest, LettersAreDrawnWithTheirTrailOnlyInTheGame) {
  Show(u"AB");
  GameState = Menu;
  DrawMessageLetters(letters);
  EXPECT_TRUE(Quads().empty());
  EXPECT_TRUE(TrailRegistry::Entries().empty());

  GameState = Game;
  letters[1]->ScreenY = 530;
  DrawMessageLetters(letters);
  auto q = Quads();
  ASSERT_EQ(q.size(), 4u);  // per letter its first trail point, then its head
  EXPECT_EQ(q[1].Alpha(), 255u);
  EXPECT_EQ(q[0].Alpha(), 74u);
  EXPECT_DOUBLE_EQ(q[3].CentreX(), 405);
  EXPECT_DOUBLE_EQ(q[3].CentreY(), 530);
  EXPECT_FLOAT_EQ(q[3].v[0].u, 8 / 64.0f);  // the glyph's cell
  EXPECT_EQ(TrailRegistry::Entries().size(), 2u);
  EXPECT_TRUE(letters[0]->Trail.DrawHead);
}

// The two message sounds from short tones on the headless audio device; each play takes a new channel.
class MessageSoundTest : public MessagesTest {
 protected:
  std::filesystem::path root;
  void SetUp() override {
    MessagesTest::SetUp();
    root = std::filesystem::temp_directory_path() / ("bm_messages_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "data/sounds/game");
    setenv("BRINDLEMOOR_ROOT", root.c_str(), 1);
    setenv("BRINDLEMOOR_HEADLESS", "1", 1);
    plat::env::ResetForTests();
    plat::SetVirtualClock(1000);
    for (const char* stem : {"message_appear", "message_disappear"})
      test_audio::WriteToneFile((root / "data/sounds/game" / (std::string(stem) + ".ogg")).string(), 44100);
    SoundBank[kSoundMessageAppear] = new GE_Sound("data\\sounds\\game\\message_appear.ogg", 4, false, false);
    SoundBank[kSoundMessageDisappear] = new GE_Sound("data\\sounds\\game\\message_disappear.ogg", 4, false, false);
    ASSERT_NE(SoundBank[kSoundMessageAppear]->Handle, 0u);
    PlayingList.clear();
  }
  void TearDown() override {
    for (SoundId id : {kSoundMessageAppear, kSoundMessageDisappear}) {
      delete SoundBank[id];
      SoundBank[id] = nullptr;
    }
    BASS_Free();
    AudioReady = false;
    SampleList.clear();
    PlayingList.clear();
    std::filesystem::remove_all(root);
    MessagesTest::TearDown();
  }
  // A whole message from ShowMessage until its letters are gone; answers the plays at its appearance and in all.
  std::pair<size_t, size_t> PlaysOfOneMessage() {
    PlayingList.clear();
    Show(u"AB");
    const size_t atStart = PlayingList.size();
    for (int frame = 0; frame < 2000 && !letters.empty(); ++frame) Frame();
    EXPECT_TRUE(letters.empty());
    return {atStart, PlayingList.size()};
  }
};

TEST_F(MessageSoundTest, TheMessageSoundsPlayOnlyInTheGame) {
  EXPECT_EQ(PlaysOfOneMessage(), std::make_pair(size_t{1}, size_t{2}));  // appear, then disappear once
  GameState = Menu;  // the menu's background level: messages run silently
  EXPECT_EQ(PlaysOfOneMessage(), std::make_pair(size_t{0}, size_t{0}));
}

}  // namespace
