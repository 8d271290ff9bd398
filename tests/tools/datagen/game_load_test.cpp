// The generated game folder loads through the game's own code: every definition and picture of play, the
// HUD and panels, the menu and the editor, without one load error, and every animation sheet holds the
// frames its keys describe. Skipped when the folder has not been generated.

#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/Editor.h"
#include "engine/GE_D3DDevice.h"
#include "engine/GE_Timer.h"
#include "gameplay/GameLoop.h"
#include "gameplay/InitGame.h"
#include "gameplay/Interface.h"
#include "menus/Menu.h"
#include "platform/crt/crt.h"
#include "platform/env/env.h"
#include "platform/fs/fs.h"
#include "platform/gfx/gfx_test.h"
#include "playerdata/ProfileStore.h"
#include "tools/datagen/LevelSource.h"
#include "world/AppState.h"
#include "world/GameShared.h"
#include "world/LevelGlobals.h"
#include "world/SpriteTables.h"

namespace {

// Adjacent string literals are joined at compile time, so BM_BINARY_DIR must itself be a string
// literal.
const std::string kGame = BM_BINARY_DIR "/game";

// The window, the device and the game's globals are set up once and shared by the tests of this
// fixture. A test that changes a global or loads textures therefore has to put things back itself,
// because the next test starts from whatever is left.
class GameLoad : public ::testing::Test {
 protected:
  // Stays false unless the folder exists and both the window and the device came up. SetUp and
  // TearDownTestSuite decide on this flag alone.
  static inline bool ready = false;
  static inline std::filesystem::path settings;

  static void SetUpTestSuite() {
    // Leaving here keeps ready false before the environment or any global has been touched, so a
    // build without generated data skips instead of failing.
    if (!std::filesystem::is_directory(kGame + "/Data")) return;
    // The process id in the name gives test processes running at the same time separate settings
    // folders.
    settings = std::filesystem::temp_directory_path() / ("bm_gameload_" + std::to_string(::getpid()));
    std::filesystem::create_directories(settings);
    setenv("BRINDLEMOOR_ROOT", kGame.c_str(), 1);
    setenv("BRINDLEMOOR_SETTINGS", settings.c_str(), 1);
    setenv("BRINDLEMOOR_HEADLESS", "1", 1);
    // The reset comes after the three variables are set and before the window is created, so that
    // the start-up below runs with these values.
    plat::env::ResetForTests();
    FullScreen = 0;
    D3DManaged = 1;
    // InitD3D needs the window, and && keeps it from running when Create fails. It reports success
    // as 0 while Create reports it as true, hence the comparison on one side only.
    ready = Window.Create("Brindlemoor", GetModuleHandleA(nullptr), DefWindowProcA, 0, 0, 800, 600, 101) &&
            InitD3D(800, 600, 32, 0) == 0;
  }
  static void TearDownTestSuite() {
    if (!ready) return;
    // The device goes before the window it was created for, and the settings folder goes last,
    // once nothing is running that could write to it.
    Cleanup();
    DestroyWindow(hWnd);
    hWnd = nullptr;
    std::filesystem::remove_all(settings);
  }
  void SetUp() override {
    // A skip raised in SetUp keeps the test body from running, so the tests may take a working
    // device for granted.
    if (!ready) GTEST_SKIP() << "no generated game folder at " << kGame << " or no headless device";
  }
};

// The editor leaves its pictures in the sprite tables for the next level start to release: do that here.
void ReleaseEditorPictures() {
  // The sprite tables are globals and not members of CInitGame, so a local instance can sweep out
  // what the editor loaded through them.
  CInitGame sweep;
  sweep.Init(0, 0, 0);
  sweep.ReleaseTextures();
}

// One strip paired with the record that plays it. Both pointers are borrowed, so a Sheet must not
// outlive the table it points into; name only serves the failure messages.
struct Sheet {
  const SpriteSheet* sheet;
  const AnimationRecord* anim;
  std::string name;
};

// The strips of one set, such as the eight of a walk, share a single record. Its address is kept
// in the entries, so anim must refer to an object that outlives the vector and never to a
// temporary.
void AddSet(std::vector<Sheet>& out, const SpriteSheet* sheets, int count, const AnimationRecord& anim,
            const std::string& name) {
  for (int i = 0; i < count; ++i) out.push_back({&sheets[i], &anim, name + "[" + std::to_string(i) + "]"});
}

// Every strip of the sprite tables with the animation record the game plays it with.
std::vector<Sheet> PlaySheets() {
  std::vector<Sheet> s;
  for (int i = 0; i < kCursorSpriteCount; ++i)
    s.push_back({&CursorSprites.Strips[i], &CursorSprites.Anims[i], "cursor " + std::to_string(i)});
  const ThiefSpriteTable& t = ThiefSprites;
  AddSet(s, t.Attention, 8, t.AttentionAnim, "thief attention");
  AddSet(s, t.Walk, 8, t.WalkAnim, "thief walk");
  AddSet(s, t.Run, 8, t.RunAnim, "thief run");
  AddSet(s, t.Take, 8, t.TakeAnim, "thief take");
  // The second take set is played with the record of the first, and the same holds for the two
  // carry sets. Changing such a record means that both sets of sheets have to fit it.
  AddSet(s, t.Take2, 8, t.TakeAnim, "thief take2");
  AddSet(s, t.Carry, 8, t.CarryAnim, "thief carry");
  AddSet(s, t.Carry2, 8, t.CarryAnim, "thief carry2");
  s.push_back({&t.Pumping, &t.PumpingAnim, "thief pumping"});
  s.push_back({&t.ShellShocked, &t.ShellShockedAnim, "thief shell-shocked"});
  s.push_back({&t.Fall, &t.FallAnim, "thief fall"});
  s.push_back({&t.Fly, &t.FlyAnim, "thief fly"});
  for (const WorkerSpriteTable* w : {&WorkerSprites, &Worker2Sprites}) {
    // The space that ends "worker " matters: the play test picks the first worker's sheets by that
    // prefix, and "worker2 stand" must not match it.
    const std::string n = w == &WorkerSprites ? "worker " : "worker2 ";
    AddSet(s, w->Stand, 4, w->StandAnim, n + "stand");
    AddSet(s, w->Walk, 8, w->WalkAnim, n + "walk");
    AddSet(s, w->Take, 8, w->TakeAnim, n + "take");
    AddSet(s, w->Carry, 8, w->CarryAnim, n + "carry");
    AddSet(s, w->Carry2, 8, w->CarryAnim, n + "carry2");
    AddSet(s, w->Firing, 8, w->FiringAnim, n + "firing");
    AddSet(s, w->Attention, 4, w->AttentionAnim, n + "attention");
    s.push_back({&w->ShellShocked, &w->ShellShockedAnim, n + "shell-shocked"});
    s.push_back({&w->Fall, &w->FallAnim, n + "fall"});
  }
  const GuardSpriteTable& g = GuardSprites;
  AddSet(s, g.Attack, 8, g.AttackAnim, "guard attack");
  AddSet(s, g.Attention, 4, g.AttentionAnim, "guard attention");
  AddSet(s, g.Firing, 8, g.FiringAnim, "guard firing");
  AddSet(s, g.Run, 8, g.RunAnim, "guard run");
  AddSet(s, g.Stand, 4, g.StandAnim, "guard stand");
  AddSet(s, g.Sleep, 4, g.SleepAnim, "guard sleep");
  AddSet(s, g.ToSleep, 4, g.ToSleepAnim, "guard to sleep");
  s.push_back({&g.ShellShocked, &g.ShellShockedAnim, "guard shell-shocked"});
  s.push_back({&g.Fall, &g.FallAnim, "guard fall"});
  s.push_back({&g.Zzz, &g.ZzzAnim, "guard zzz"});
  const EffectSpriteTable& e = EffectSprites;
  s.push_back({&e.BirdCircle, &e.BirdCircleAnim, "bird circle"});
  s.push_back({&e.Dust, &e.DustAnim, "dust"});
  s.push_back({&e.Spark, &e.SparkAnim, "spark"});
  s.push_back({&e.BonusStar, &e.BonusStarAnim, "bonus star"});
  s.push_back({&TreeSprites.Leaf, &TreeSprites.LeafAnim, "leaf"});
  s.push_back({&TreeSprites.Bird, &TreeSprites.BirdAnim, "bird"});
  AddSet(s, TreeSprites.MuchLeafs, 4, TreeSprites.MuchLeafsAnim, "much leafs");
  // The record depends on the piece p alone, so the five house kinds must all cut their debris to
  // the same three layouts.
  for (int k = 0; k < 5; ++k)
    for (int p = 0; p < 3; ++p)
      s.push_back({&HouseSprites.Debris[k][p], &HouseSprites.DebrisAnim[p], "house debris " + std::to_string(k)});
  s.push_back({&HouseSprites.Eyes, &HouseSprites.EyesAnim, "house eyes"});
  for (int p = 0; p < 3; ++p) s.push_back({&RockSprites.Debris[p], &RockSprites.DebrisAnim[p], "rock debris"});
  for (int k = 0; k < 4; ++k) s.push_back({&LakeSprites.Lake[k], &LakeSprites.LakeAnim[k], "lake"});
  s.push_back({&LakeSprites.Splash, &LakeSprites.SplashAnim, "lake splash"});
  s.push_back({&LakeSprites.Bubble, &LakeSprites.BubbleAnim, "lake bubble"});
  const TreasureSpriteTable& tr = TreasureSprites;
  s.push_back({&tr.GoldLeft, &tr.GoldLeftAnim, "gold left"});
  s.push_back({&tr.SilverLeft, &tr.SilverLeftAnim, "silver left"});
  s.push_back({&tr.GoldBars, &tr.GoldBarAnim, "gold pile"});
  s.push_back({&tr.SilverBars, &tr.SilverBarAnim, "silver pile"});
  for (int i = 0; i < kBonusKinds; ++i)
    s.push_back({&BonusSprites.Strips[i], &BonusSprites.Anims[i], "bonus " + std::to_string(i)});
  // The ten tables are reached through ItemSpriteTable for the two strips they have in common. The
  // extra strips of the bomb, the tornado and the flute are added by name after the loop.
  const ItemSpriteTable* items[10] = {&BombSprites,    &PumpSprites, &TorchSprites,   &BoxSprites,     &HammerSprites,
                                      &TornadoSprites, &BellSprites, &WhistleSprites, &SpeakerSprites, &FluteSprites};
  for (int i = 0; i < 10; ++i) {
    s.push_back({&items[i]->InMap, &items[i]->InMapAnim, "item in map " + std::to_string(i)});
    s.push_back({&items[i]->InMenu, &items[i]->InMenuAnim, "item in menu " + std::to_string(i)});
  }
  s.push_back({&BombSprites.Smoke, &BombSprites.BombAnim, "bomb smoke"});
  s.push_back({&BombSprites.LightField, &BombSprites.LightFieldAnim, "bomb light field"});
  s.push_back({&TornadoSprites.GoInMap, &TornadoSprites.GoInMapAnim, "released tornado"});
  s.push_back({&FluteSprites.ElephantRun, &FluteSprites.ElephantRunAnim, "elephant"});
  s.push_back({&HintSprites.Arrow, &HintSprites.ArrowAnim, "hint arrow"});
  s.push_back({&HintSprites.ThiefArrowLeft, &HintSprites.ThiefArrowLeftAnim, "thief arrow left"});
  s.push_back({&HintSprites.ThiefArrowRight, &HintSprites.ThiefArrowRightAnim, "thief arrow right"});
  return s;
}

// The frames of the record lie row by row in the square pages, and none straddles two pages.
void ExpectFits(const Sheet& s) {
  const AnimationRecord& a = *s.anim;
  // These checks guard what follows: Pages[0] is read next, and FrameHeight and FramesInLine are
  // divisors further down. A failed ASSERT returns from this function alone, so the caller's loop
  // still goes on to the next sheet.
  ASSERT_FALSE(s.sheet->Pages.empty()) << s.name;
  ASSERT_TRUE(s.sheet->Pages[0]) << s.name;
  ASSERT_GT(a.FrameWidth, 0) << s.name;
  ASSERT_GT(a.FrameHeight, 0) << s.name;
  ASSERT_GT(a.FramesInLine, 0) << s.name;
  ASSERT_GE(a.NumFrames, 0) << s.name;
  const int side = s.sheet->PageWidth;
  EXPECT_LE(a.FramesInLine * a.FrameWidth, side) << s.name;
  // Pages are as high as they are wide, so a whole number of rows has to fill one. With a side of
  // 256, frames 64 high give four rows exactly, while frames 60 high would leave 16 pixels and the
  // fifth row would run from 240 to 300, across the page edge.
  EXPECT_EQ(side % a.FrameHeight, 0) << s.name;
  // NumFrames is treated as the index of the last frame, so there are NumFrames + 1 frames to
  // place. With four in a line, 7 gives 11 / 4 = 2 rows, 8 gives 12 / 4 = 3 rows, and 0 still
  // gives one row.
  const int rows = (a.NumFrames + a.FramesInLine) / a.FramesInLine;
  // The pages count as one tall column of side times page count pixels. Both products are made in
  // 64 bits so that a wild value from a definition cannot overflow and pass.
  EXPECT_LE(int64_t{rows} * a.FrameHeight, int64_t{side} * int64_t(s.sheet->Pages.size())) << s.name;
  EXPECT_GE(a.AnimSpeed, 0.0) << s.name;
}

TEST_F(GameLoad, EveryDefinitionAndPictureOfPlayLoadsAndEverySheetHoldsItsFrames) {
  ::testing::internal::CaptureStderr();
  CInitGame init;
  init.LoadObjectDefinitions();
  const HRESULT anims = init.LoadAnimations();
  // The flags tell Init which kinds to load. With all of them set, the pass covers the pictures
  // whatever a particular level contains.
  for (bool& f : init.NeedTree) f = true;
  for (bool& f : init.NeedHouse) f = true;
  for (bool& f : init.NeedFence) f = true;
  for (bool& f : init.NeedItem) f = true;
  for (bool& f : init.NeedRock) f = true;
  init.NeedGoldPile = init.NeedSilverPile = init.NeedWorker = init.NeedGuard = init.NeedLake = true;
  init.BonusesNeeded = true;
  init.MenuMode = false;
  CurrentLevelIndex = 0;
  // 141 selects the first worker's set and 142 the second's. As just one of the two is resident at
  // a time, no single pass can load everything, and the sheets are checked in two rounds.
  WorkerKind = 141;
  init.Init(0, 0, 0);
  // The second worker's set is resident only when it is the one that draws.
  init.NeedWorker2 = true;
  WorkerKind = 142;
  init.Init(0, 0, 0);
  // Reading the text also ends the capture. It holds whatever the definitions, the animations and
  // the two Init passes wrote, and a single line of it fails the test.
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(anims, 0);
  EXPECT_EQ(errors, "");

  // Worker2's pages are loaded now; the first worker's were released by the second pass, so load them too.
  for (const Sheet& s : PlaySheets())
    if (s.name.rfind("worker ", 0) != 0) ExpectFits(s);
  // Switching back to the first worker brings its pages in again, and then only the sheets left
  // out of the first round are checked.
  WorkerKind = 141;
  init.NeedWorker2 = false;
  init.Init(0, 0, 0);
  for (const Sheet& s : PlaySheets())
    if (s.name.rfind("worker ", 0) == 0) ExpectFits(s);

  // These are single pictures without an animation record, so there is no frame layout to check
  // and a present texture is enough.
  for (const SpriteRecord& r : HintSprites.Pictures) EXPECT_TRUE(r.Texture);
  for (int k = 0; k < 4; ++k) EXPECT_TRUE(TreeSprites.Stump[k].Texture && TreeSprites.Burned[k].Texture);
  for (int k = 0; k < 5; ++k) EXPECT_TRUE(HouseSprites.MirroredDestroyed[k].Texture);
  // The textures belong to the device the whole suite shares, so they are given back before the
  // next test loads its own.
  init.ReleaseTextures();
}

TEST_F(GameLoad, HudPanelsMenuAndEditorLoadWithoutErrors) {
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(GameInterface.Init(0, 0, 0), 0);
  // The slot sheet is checked before ReleaseAll, while its pages are still loaded.
  ExpectFits({&GameInterface.PanelItemSheet, &GameInterface.PanelItemAnim, "item-menu slot"});
  GameInterface.ReleaseAll();
  {
    // The profile is declared before the menu built from it, so it is destroyed after the menu.
    // Keep that order wherever the two appear together.
    ProfileStore profile;
    CMenu menu(profile);
    EXPECT_TRUE(menu.Load());
    menu.Release();
  }
  {
    CInitGame definitions;  // the editor is entered from a running game, which has read these
    definitions.LoadObjectDefinitions();
    EXPECT_EQ(definitions.LoadAnimations(), 0);
    CEditor editor;
    EXPECT_EQ(editor.Init(0, 0, 0), 0);
    // ReleaseResources does not cover the pictures the editor put in the shared sprite tables, so
    // the sweep has to follow it.
    editor.ReleaseResources();
    ReleaseEditorPictures();
  }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(plat::fs::IsFile("Data\\Highscore.html"));  // what the high-score screen hands to the shell
}

// Call this after EndScene, with the finished picture in the back buffer. Its ASSERT leaves only
// this function, so a failed capture marks the test as failed but does not stop it.
void WriteCapture(const std::string& name) {
  // The flush carries out drawing that is still queued, so that the pixels read back show the
  // whole scene.
  plat::gfx::test::Flush(pd3dDevice);
  UINT w = 0, h = 0;
  std::vector<uint32_t> pixels = plat::gfx::test::ReadBackBuffer(pd3dDevice, &w, &h);
  // Cairo is about to read w times h pixels straight from the vector, so the size must match
  // before the pointer is handed over.
  ASSERT_EQ(size_t(w) * h, pixels.size());
  const std::string folder = BM_BINARY_DIR "/captures-scene";
  std::filesystem::create_directories(folder);
  // The surface does not copy the pixels, so the vector must stay alive and unchanged until
  // cairo_surface_destroy. RGB24 still takes four bytes a pixel and ignores the top one, which
  // makes the row length w * 4 and leaves the alpha of the back buffer out of the picture.
  cairo_surface_t* surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()),
                                                                 CAIRO_FORMAT_RGB24, int(w), int(h), int(w) * 4);
  EXPECT_EQ(cairo_surface_write_to_png(surface, (folder + "/" + name + ".png").c_str()), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(surface);
}

// Each screen of the menu, settled, written to build/captures-scene/menu_<screen>.png for the eye.
TEST_F(GameLoad, MenuScreensAreCaptured) {
  ::testing::internal::CaptureStderr();
  {
    ProfileStore profile;
    CMenu menu(profile);
    ASSERT_TRUE(menu.Load());
    menu.IntroDone = 1;
    // The rectangle lies wholly at negative coordinates, so no part of a screen can count as being
    // under the cursor.
    CursorHitRect = {-110, -110, -90, -90};
    const std::pair<MenuScreen, const char*> screens[] = {
        {MenuScreen::Main, "main"},         {MenuScreen::Options, "options"}, {MenuScreen::Highscore, "highscore"},
        {MenuScreen::Help, "help"},         {MenuScreen::Exit, "exit"},       {MenuScreen::LevelPreview, "level"},
        {MenuScreen::ChangeName, "players"}};
    for (const auto& [screen, name] : screens) {
      menu.Screen = screen;
      // 150 frames of 1.4 make 210 steps, time for moving parts to come to rest. The step is set
      // by hand instead of being taken from a clock, so the result does not depend on the speed of
      // the machine.
      for (int frame = 0; frame < 150; ++frame) {
        UiStep = FrameStep = 1.4;
        menu.BeginScene();
        menu.Clear(0xFF3A6A2Au);
        menu.Frame();
        menu.EndScene();
      }
      // Written once the frame loop is over, so the file shows the last of the 150 frames.
      WriteCapture(std::string("menu_") + name);
    }
    menu.Release();
  }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// The pixels where two drawings of one screen differ, inside `area`, as their bounding box.
struct Box {
  // The start values lie beyond any screen position the wrong way round, so the first differing
  // pixel sets all four edges. If there is none, right stays below left and Empty holds. The edges
  // are inclusive: a single pixel gives left == right, which is not empty.
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
  bool Empty() const { return right < left; }
};
// Both pictures must be 800 pixels wide, as the suite's window is, and area must lie inside them,
// since it is not clamped. Pixels are compared whole, so a difference of one in one channel
// already counts.
Box Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, Box area) {
  Box box;
  for (int y = area.top; y <= area.bottom; ++y)
    for (int x = area.left; x <= area.right; ++x)
      if (a[size_t(y) * 800 + size_t(x)] != b[size_t(y) * 800 + size_t(x)]) {
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x);
        box.top = std::min(box.top, y);
        box.bottom = std::max(box.bottom, y);
      }
  return box;
}

// The places after the text stay 0 from the initialisation. The copy has no bound of its own, so
// text must not be longer than the buffer.
NameBuffer NameOf(const std::u16string& text) {
  NameBuffer name{};
  std::copy(text.begin(), text.end(), name.begin());
  return name;
}

// The player list and the new-player panel as the data set lays them out: a name sits inside the highlight
// bar of its row, the slider is grabbed where it is drawn, and the name being typed lies inside its box.
TEST_F(GameLoad, PlayerListAndNewNamePanelLineUp) {
  ::testing::internal::CaptureStderr();
  {
    ProfileStore profile;
    profile.SetPlayers({NameOf(u"Mmmm"), NameOf(u"Wwww")}, {0, 0}, 0);
    CMenu menu(profile);
    ASSERT_TRUE(menu.Load());
    menu.IntroDone = 1;
    menu.Screen = MenuScreen::ChangeName;
    CursorHitRect = {-110, -110, -90, -90};
    // Draws the given number of frames and returns a copy of the last one. Once the screen has
    // settled, a single frame shows a change, so the test alters one thing at a time and compares
    // the result with an earlier picture.
    auto draw = [&](int frames) {
      for (int i = 0; i < frames; ++i) {
        UiStep = FrameStep = 1.4;
        menu.BeginScene();
        menu.Clear(0xFF000000u);
        menu.Frame();
        menu.EndScene();
      }
      plat::gfx::test::Flush(pd3dDevice);
      return plat::gfx::test::ReadBackBuffer(pd3dDevice);
    };
    // Limits the comparison to the list, so that a change elsewhere on the screen does not stretch
    // the boxes found.
    const Box list{menu.ListX, menu.ListTop, menu.ListX + 255, menu.ListTop + 240};
    const std::vector<uint32_t> shown = draw(150);

    MenuSurface* bar = menu.PlayerSelectedSurface;
    // With its colour at 0 the bar is drawn black, so the pixels that differ from the first
    // picture are the ones the bar covers. The colour goes back to 255 before the name is
    // measured, or the bar would show up in that difference as well.
    bar->Red = bar->Green = bar->Blue = 0;
    const Box barBox = Differing(shown, draw(1), list);
    bar->Red = bar->Green = bar->Blue = 255;
    // Only the first name is emptied, so the difference is the lettering of that row. The menu
    // shows the change because it reads the profile as it draws.
    profile.SetPlayers({NameBuffer{}, NameOf(u"Wwww")}, {0, 0}, 0);
    const Box name = Differing(shown, draw(1), list);
    profile.SetPlayers({NameOf(u"Mmmm"), NameOf(u"Wwww")}, {0, 0}, 0);
    ASSERT_FALSE(barBox.Empty());
    ASSERT_FALSE(name.Empty());
    // With inclusive edges, a bar over rows 100 to 120 and a name over rows 102 to 118 just pass,
    // with a distance of 2 at either end.
    EXPECT_GE(name.top - barBox.top, 2) << "the name reaches the top of its bar";
    EXPECT_GE(barBox.bottom - name.bottom, 2) << "the name reaches the bottom of its bar";

    MenuSurface* slider = menu.SliderSurface;
    slider->Red = slider->Green = slider->Blue = 0;
    // The whole window is searched here, because where the slider is drawn is the very thing to be
    // found out.
    const Box thumb = Differing(shown, draw(1), Box{0, 0, 799, 599});
    slider->Red = slider->Green = slider->Blue = 255;
    ASSERT_FALSE(thumb.Empty());
    // The middle of the pixels that changed, so the click below lands where the slider is seen and
    // not where the layout data claims it is.
    const LONG cx = (thumb.left + thumb.right) / 2, cy = (thumb.top + thumb.bottom) / 2;
    CursorX = cx;
    CursorY = cy;
    menu.OnMouseDown(RECT{cx - 1, cy - 1, cx + 1, cy + 1});
    EXPECT_EQ(menu.ThumbDragging, 1) << "the slider drawn at " << cx << ", " << cy << " is not grabbed there";
    // Ends the drag, so that later frames do not go on moving the list with the cursor.
    menu.OnMouseUp(RECT{cx - 1, cy - 1, cx + 1, cy + 1});

    menu.DoAction(MenuAction::ChangeNew);
    draw(150);
    profile.SetNewPlayerName(NameOf(u"Mmmm"));
    // The blinking text cursor is switched off and its clock restarted, so that the two single
    // frames drawn next differ by the name alone.
    menu.CursorVisible = 0;
    menu.NewPlayerBlinkTime = 0.0;
    const std::vector<uint32_t> typed = draw(1);
    profile.SetNewPlayerName(NameBuffer{});
    const Box text = Differing(typed, draw(1), Box{200, 150, 600, 400});
    ASSERT_FALSE(text.Empty());
    // Left of the name, above it and below it the box's own colour.
    auto at = [&](int x, int y) { return typed[size_t(y) * 800 + size_t(x)]; };
    // Compares the three colour channels one by one and ignores alpha. A difference of up to 16
    // passes, so 0x80 is near 0x90 but not 0x91, which leaves room for shading inside the box.
    auto near = [](uint32_t a, uint32_t b) {
      for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 16) return false;
      return true;
    };
    // A column four pixels left of the lettering meets the box's background and no glyph. For a
    // name over rows 300 to 320 the colour at row 310 is compared with rows 297 and 323, and a box
    // edge between them would show as another colour.
    const int x = text.left - 4, middle = (text.top + text.bottom) / 2;
    EXPECT_TRUE(near(at(x, text.top - 3), at(x, middle))) << "the box begins below the top of the name";
    EXPECT_TRUE(near(at(x, text.bottom + 3), at(x, middle))) << "the box ends above the bottom of the name";
    menu.Release();
  }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// The first level of the first pack played for a while through the game's own level and game loop, written
// to build/captures-scene/level1.png for the eye: objects stand on their cells, characters walk.
TEST_F(GameLoad, FirstLevelPlaysAndIsCaptured) {
  std::string text;
  {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(plat::fs::ReadFile(BM_SOURCE_DIR "/data/levels/Meadows.txt", bytes));
    text.assign(bytes.begin(), bytes.end());
  }
  // The level comes from its text source through the generator's parser, not from a pack in the
  // game folder. The globals and maps therefore have to be filled by hand below.
  const datagen::PackSource pack = datagen::ParsePackSource(text, "Meadows.txt");
  ASSERT_TRUE(pack.errors.empty());
  ASSERT_FALSE(pack.levels.empty());
  const LevelRecord& r = pack.levels[0];

  ::testing::internal::CaptureStderr();
  GameState = Game;
  WorldIndex = static_cast<int32_t>(r.WorldIndex);
  // The record keeps the flute's count in a field of its own, while the game has it as the tenth
  // entry of the same array.
  for (int i = 0; i < 9; ++i) LevelItemCounts[i] = r.ItemCounts[i];
  LevelItemCounts[9] = r.FluteCount;
  LevelTimeLeft = r.TimeSeconds;
  CurrentLevelIndex = 1;  // past the first level's help panel
  LevelWidth = r.Width;
  LevelHeight = r.Height;
  LevelTreasureTable = r.Treasure;
  GroundGridSize = r.GroundGridSize;
  ObjectGridSize = r.ObjectGridSize;
  LevelBonusCount = r.BonusCount;
  LevelThiefCount = r.ThiefCount;
  LevelParam2 = r.Param2;
  ThiefReturnChance = r.ThiefReturnChance;
  Paused = GameOver = LevelTimeUp = 0;
  {
    CGameLoop loop;
    // The qualified name calls the base class's own Init. The sizes above are set first, and the
    // maps are filled only afterwards.
    ASSERT_EQ(loop.CLevel::Init(0, 0, 0), 0);
    CameraX = r.CameraStartX;
    CameraY = r.CameraStartY;
    // The targets are plain pointers with no size to check against, so they must already have room
    // for maps of the sizes given to the level. BuildTileMap comes after the copies because it
    // works from the filled maps.
    std::copy(r.CornerMap.begin(), r.CornerMap.end(), pCornerMap);
    std::copy(r.GroundMap.begin(), r.GroundMap.end(), pGroundMap);
    std::copy(r.ObjectGrid.begin(), r.ObjectGrid.end(), pObjectGrid);
    loop.BuildTileMap();
    // A fixed seed, set before StartGame, makes the random choices of the run repeat from one test
    // run to the next.
    plat::srand(5);
    ASSERT_EQ(loop.StartGame(), 0);
    EXPECT_GT(loop.Objects.size(), 5u);
    CursorX = CursorY = -100;
    CursorHitRect = {-110, -110, -90, -90};
    ASSERT_EQ(GameInterface.Init(0, 0, 0), 0);
    // The step of 3 fills slots 0, 3, 6 and 9 with 1, 2, 3 and 4 items.
    for (int i = 0; i < 10; i += 3) InventoryCounts[i] = 1 + i / 3;  // a few items in the menu
    for (int frame = 0; frame < 600; ++frame) {
      FrameStep = UiStep = 1.4;
      loop.Update();
      GameInterface.Update();
      // The game advances on every frame but is drawn on one in 50, at frames 49, 99 and so on to
      // 599. That last one is also the final frame, so the capture shows the state after the whole
      // run.
      if (frame % 50 != 49) continue;
      loop.BeginScene();
      loop.Clear(0xFF000000u);
      // Drawn from back to front: the ground, then the objects on it, then the panels over both.
      loop.CLevel::Render();
      loop.Render();
      GameInterface.Render();
      loop.EndScene();
    }
    WriteCapture("level1");
    // The pause panel over the level, then the editor's panel and cursor.
    GameInterface.TogglePause();
    for (int frame = 0; frame < 120; ++frame) {
      // A step of 0 for the world and 1.4 for the interface lets the panel move into place while
      // the level stands still.
      FrameStep = 0;
      UiStep = 1.4;
      GameInterface.Update();
    }
    loop.BeginScene();
    loop.CLevel::Render();
    loop.Render();
    GameInterface.Render();
    loop.EndScene();
    WriteCapture("pause");
    // The level-complete panel counting the bars that were kept.
    GameInterface.TogglePause();
    LevelTimeLeft = 0;
    // 200 frames make 280 steps, more than the pause panel is given, as the bars are counted one
    // after another.
    for (int frame = 0; frame < 200; ++frame) {
      FrameStep = 0;
      UiStep = 1.4;
      GameInterface.Update();
    }
    loop.BeginScene();
    loop.CLevel::Render();
    loop.Render();
    GameInterface.Render();
    loop.EndScene();
    WriteCapture("complete");
    // Running out of time leaves this global set, so it is cleared before the editor and later
    // tests use the same state.
    LevelTimeUp = 0;
    GameInterface.ReleaseAll();
    {
      CEditor editor;
      ASSERT_EQ(editor.Init(0, 0, 0), 0);
      GameState = Editor;
      // The cursor was kept outside the window until now; this puts it in view, so that the
      // capture shows what the editor draws at it.
      CursorX = 420;
      CursorY = 300;
      loop.BeginScene();
      loop.CLevel::Render();
      editor.Render();
      loop.EndScene();
      WriteCapture("editor");
      editor.ReleaseResources();
      ReleaseEditorPictures();
      GameState = Game;
    }
    // The counts are global and would otherwise carry over into whatever runs next in this
    // process.
    std::fill(std::begin(InventoryCounts), std::end(InventoryCounts), 0);
    loop.ReleaseGame();
  }
  GameState = Menu;
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
