/*
 * Tests CInitGame in a headless game: which textures a level, the menu and the editor keep loaded,
 * and how the definition files end up in the sprite tables. Suite setup runs a probe, collects the
 * paths it reports as missing and writes a small picture for each. Texture tests then set Need
 * flags and CurrentLevelIndex, call Init and inspect the global tables through Resident.
 * Definition tests write a full set of ini files with FullDefinitions and WriteIni, altered per
 * case, and call LoadObjectDefinitions or LoadAnimations. The tables are global, so TearDown has
 * to release them between tests.
 */
#include "gameplay/InitGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/headless.h"
#include "world/DefinitionNumbers.h"
#include "world/LevelGlobals.h"

namespace {

using testsupport::HeadlessGame;

// The order of entries matters, because FullDefinitions numbers the names in this order and tests
// expect the numbers. A name inserted before TORNADO's GoInMap, for instance, would move that
// definition from 35 to 36 and break the animation test.
struct SectionNames {
  const char* File;
  const char* Section;
  // Each name is a key prefix, so Run under ELEPHANT yields Run_NumFrames, Run_Frame and the other
  // four keys.
  std::vector<const char*> Names;
};

// Every animation definition of a game, as the definition files hold them.
const std::vector<SectionNames> kDefinitions = {
    {"cursor.ini", "CURSOR", {"Interface",       "NoAction",         "Hit",           "GetItem",
                              "ItemBomb",        "ItemPump",         "ItemPumpStart", "ItemTorch",
                              "ItemTorchStart",  "ItemBox",          "ItemBoxStart",  "ItemHammer",
                              "ItemHammerStart", "ItemTornado",      "ItemBell",      "ItemBellStart",
                              "ItemWhistle",     "ItemWhistleStart", "ItemSpeaker",   "ItemSpeakerStart",
                              "ItemFlute",       "ItemFluteStart"}},
    {"items.ini", "BOMB", {"InMap", "InMenu"}},
    {"items.ini", "PUMP", {"InMap", "InMenu"}},
    {"items.ini", "TORCH", {"InMap", "InMenu"}},
    {"items.ini", "BOX", {"InMap", "InMenu"}},
    {"items.ini", "HAMMER", {"InMap", "InMenu"}},
    {"items.ini", "TORNADO", {"InMap", "InMenu", "GoInMap"}},
    {"items.ini", "BELL", {"InMap", "InMenu"}},
    {"items.ini", "WHISTLE", {"InMap", "InMenu"}},
    {"items.ini", "SPEAKER", {"InMap", "InMenu"}},
    {"items.ini", "FLUTE", {"InMap", "InMenu"}},
    {"effect.ini", "LIGHTFIELD", {"LightField"}},
    {"effect.ini", "BOMB", {"Bomb"}},
    {"effect.ini", "TREEMUCHLEAFS", {"Leaf"}},
    {"effect.ini", "HOUSEEYES", {"Eyes"}},
    {"effect.ini", "LAKESPLASH", {"LakeSplash"}},
    {"effect.ini", "LAKEBUBBLE", {"LakeBubble"}},
    {"effect.ini", "TREELEAF", {"Leaf"}},
    {"effect.ini", "TREEBIRD", {"Bird"}},
    {"effect.ini", "HOUSEBOARD", {"Part1", "Part2", "Part3"}},
    {"effect.ini", "ROCKSTONE", {"Part1", "Part2", "Part3"}},
    {"characters.ini", "ELEPHANT", {"Run"}},
    {"characters.ini",
     "THIEF",
     {"Attention", "Run", "Carry", "Walk", "Take", "Fly", "Fall", "ShellShocked", "Pumping"}},
    {"characters.ini", "WORKER", {"Stand", "Carry", "Take", "Walk", "Firing", "Attention", "Fall", "ShellShocked"}},
    {"characters.ini",
     "GUARD",
     {"Attack", "Attention", "Firing", "Run", "ShellShocked", "Fall", "Stand", "Sleep", "ToSleep", "ZZZ"}},
    {"bonuses.ini", "AngryFish", {"InMap"}},
    {"bonuses.ini", "Turtle", {"InMap"}},
    {"bonuses.ini", "Dummi", {"InMap"}},
    {"bonuses.ini", "Dummi0", {"InMap"}},
    {"bonuses.ini", "Dummi1", {"InMap"}},
    {"bonuses.ini", "Dummi2", {"InMap"}},
    {"bonuses.ini", "Dummi3", {"InMap"}},
    {"bonuses.ini", "Dummi4", {"InMap"}},
    {"bonuses.ini", "Dummi5", {"InMap"}},
    {"bonuses.ini", "Dummi6", {"InMap"}},
    {"bonuses.ini", "Dummi7", {"InMap"}},
    {"interface.ini", "HintThiefArrowLeft", {"ArrowLeft"}},
    {"interface.ini", "HintThiefArrowRight", {"ArrowRight"}},
    {"interface.ini", "HintArrow", {"Arrow"}},
    {"commoneffects.ini", "COMMONEFFECTS", {"BirdCircle", "Dust", "Spark", "BonusStar"}},
    {"objects.ini", "GOLDLEFT", {"Left"}},
    {"objects.ini", "SILVERLEFT", {"Left"}},
    {"objects.ini", "GOLDBAR", {"GoldBar"}},
    {"objects.ini", "SILVERBAR", {"SilverBar"}},
    {"objects.ini", "Lake1", {"Lake1"}},
    {"objects.ini", "Lake2", {"Lake2"}},
    {"objects.ini", "Lake3", {"Lake3"}},
    {"objects.ini", "Lake4", {"Lake4"}},
};

// file -> section -> lines
using IniSet = std::map<std::string, std::map<std::string, std::vector<std::string>>>;

// Every definition present; NumFrames counts up so that each record is told apart. `drop` leaves out one key.
IniSet FullDefinitions(const std::string& drop = "", const std::string& dropFile = "") {
  IniSet set;
  int n = 1;
  for (const SectionNames& s : kDefinitions)
    for (const char* name : s.Names) {
      // Grouping by file first keeps equal section names apart: BOMB exists in both items.ini and
      // effect.ini.
      auto& lines = set[s.File][s.Section];
      for (std::string key : {"_NumFrames", "_FramesInLine", "_Frame", "_FrameWidth", "_FrameHeight", "_AnimSpeed"}) {
        key = name + key;
        // The match looks at file and key but not at the section, so dropping Walk_AnimSpeed from
        // characters.ini removes it under both THIEF and WORKER. The default empty `drop` matches
        // nothing, since a built key is never empty.
        if (key == drop && dropFile == s.File) continue;
        // Comparing endings keeps _Frame apart from _FramesInLine and _FrameWidth. InMap of the
        // items.ini BOMB section is the 23rd name, so it gets InMap_NumFrames=23, InMap_Frame=0
        // and 4 for the remaining keys.
        std::string value = key.ends_with("_NumFrames") ? std::to_string(n) : key.ends_with("_Frame") ? "0" : "4";
        lines.push_back(key + "=" + value);
      }
      // Counts on even when a key of this name was dropped, so leaving one out does not renumber
      // the later definitions.
      ++n;
    }
  return set;
}

// Must return void, because ASSERT_TRUE leaves the function with a plain return. A failed write
// therefore ends this helper and marks the test failed, while the calling test runs on.
void WriteIni(const IniSet& set) {
  for (const auto& [file, sections] : set) {
    std::string text;
    for (const auto& [section, lines] : sections) {
      text += "[" + section + "]\r\n";
      for (const std::string& l : lines) text += l + "\r\n";
    }
    ASSERT_TRUE(HeadlessGame::WriteText("data\\config\\" + file, text));
  }
}

// The first page decides for the whole strip: no pages, or a null first page, counts as not loaded
// whatever follows it.
bool Resident(const SpriteSheet& s) { return !s.Pages.empty() && s.Pages[0] != nullptr; }
bool Resident(const SpriteRecord& r) { return r.Texture != nullptr; }

// Collects the step numbers in the order the loader reports them. It lives outside the fixture
// because RecordStep is a free function, and SetUp empties it so that a test sees its own steps
// alone.
std::vector<int32_t> Steps;
void RecordStep(int32_t step) { Steps.push_back(step); }

// GoogleTest builds a new fixture for each test, so ig_ starts with fresh flags and lists, while
// game_ and paths_ are shared by the whole suite.
class InitGameTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    game_ = new HeadlessGame("initgame");
    ASSERT_TRUE(game_->Ok());
    // Learn every texture the passes ask for from the loader's reports, then give each a two-page strip.
    ::testing::internal::CaptureStderr();
    {
      // The probe is constructed after the capture has begun because the constructor already loads
      // the font pages; built earlier, their paths would be missing from the captured reports.
      CInitGame probe;
      SetAllFlags(&probe, true);
      // Hint pictures are loaded for indexes 0 to 9 only, so an index in that range is needed for
      // their paths to be reported.
      CurrentLevelIndex = 0;
      // With 142, NeedWorker brings in Worker2Sprites in place of WorkerSprites. With 141 and both
      // worker flags set, the pictures of both workers are asked for.
      WorkerKind = 141;
      probe.Init(0, 0, 0);
      probe.LoadEditorTextures();
      // Empties the global tables again, so that the first test does not start with leftovers of
      // the probe.
      probe.ReleaseTextures();
    }
    std::istringstream err(::testing::internal::GetCapturedStderr());
    const std::string marker = "Can't load - ";
    for (std::string line; std::getline(err, line);) {
      size_t at = line.find(marker);
      // The path is the rest of the line after the marker. A set keeps one copy of a path that is
      // reported more than once, for example by Init and again by the editor pass.
      if (at != std::string::npos) paths_.insert(line.substr(at + marker.size()));
    }
    // The 8 by 16 size is what makes a strip load as two pages, and later tests count on
    // Pages.size() being 2.
    for (const std::string& p : paths_) ASSERT_TRUE(HeadlessGame::Write(p, testsupport::SolidDds(8, 16, 0xFF336699)));
  }
  static void TearDownTestSuite() {
    delete game_;
    game_ = nullptr;
  }
  void SetUp() override {
    LoadingStepHook = &RecordStep;
    Steps.clear();
    WorkerKind = 141;
    // Lies outside the hint levels 0 to 9, so hint pictures stay out unless a test picks another
    // index.
    CurrentLevelIndex = 20;
  }
  void TearDown() override {
    // Destroying ig_ does not empty the global tables, so without this call the next test would
    // find textures already resident and could pass without loading them.
    ig_.ReleaseTextures();
    LoadingStepHook = nullptr;
  }

  static void SetAllFlags(CInitGame* ig, bool on) {
    std::fill(std::begin(ig->NeedTree), std::end(ig->NeedTree), on);
    std::fill(std::begin(ig->NeedHouse), std::end(ig->NeedHouse), on);
    std::fill(std::begin(ig->NeedFence), std::end(ig->NeedFence), on);
    std::fill(std::begin(ig->NeedItem), std::end(ig->NeedItem), on);
    std::fill(std::begin(ig->NeedRock), std::end(ig->NeedRock), on);
    ig->NeedGoldPile = ig->NeedSilverPile = ig->NeedWorker = ig->NeedWorker2 = ig->NeedGuard = on;
    ig->NeedLake = ig->BonusesNeeded = on;
    // Cleared whatever `on` is, because menu mode makes Init leave out secondary actions and house
    // debris. The probe has to see those requested too.
    ig->MenuMode = false;
  }

  struct Expect {
    const char* What;
    // Called inside Check rather than when the table is built, so it reports the state of the
    // member at that moment.
    std::function<bool()> IsResident;
    bool Want;
  };
  static void Check(const std::vector<Expect>& table) {
    // EXPECT_EQ lets the loop go on after a mismatch, so one run names every wrong entry through
    // What.
    for (const Expect& e : table) EXPECT_EQ(e.IsResident(), e.Want) << e.What;
  }

  static HeadlessGame* game_;
  static std::set<std::string> paths_;
  CInitGame ig_;
};
HeadlessGame* InitGameTest::game_ = nullptr;
std::set<std::string> InitGameTest::paths_;

template <typename T>
std::function<bool()> R(const T& member) {
  // Holds a reference and copies nothing, so the member must outlive the returned function. The
  // global sprite tables do; a temporary would not.
  return [&member] { return Resident(member); };
}

TEST_F(InitGameTest, NeedFlagsChooseWhatIsResident) {
  ig_.NeedTree[0] = true;
  // Plain and mirrored houses alternate in the flags: index 5 is 2 * 2 + 1, the mirrored form of
  // the house at table index 2, so Mirrored[2] loads and Normal[2] does not.
  ig_.NeedHouse[5] = true;  // House3R only
  ig_.BonusesNeeded = true;
  ig_.NeedItem[6] = true;  // bell
  ig_.NeedWorker = true;
  // Turns NeedWorker towards the second worker: Worker2Sprites is filled and WorkerSprites stays
  // empty, although NeedWorker2 is not set here.
  WorkerKind = 142;
  ig_.NeedGuard = true;
  ig_.NeedGoldPile = true;
  CurrentLevelIndex = 12;
  EXPECT_EQ(ig_.Init(0, 0, 0), 0);
  EXPECT_EQ(Steps, (std::vector<int32_t>{4, 5, 6, 7, 8, 9, 10}));
  // Some entries depend on more than one flag. The angry fish needs the lake besides
  // BonusesNeeded, while the turtle does not. Debris has no mirrored table, so House3R alone is
  // enough to bring in Debris[2].
  Check({{"cursor hit", R(CursorSprites.Strips[CursorHit]), true},
         {"power", R(CursorSprites.Power), true},
         {"game text font", R(GameTextFont.Page), true},
         {"fly score font", R(FlyScoreFont.Page), true},
         {"dust", R(EffectSprites.Dust), true},
         {"thief take2", R(ThiefSprites.Take2[7]), true},
         {"thief attention", R(ThiefSprites.Attention[0]), true},
         {"worker stand", R(WorkerSprites.Stand[0]), false},
         {"worker walk", R(WorkerSprites.Walk[3]), false},
         {"worker2 stand", R(Worker2Sprites.Stand[3]), true},
         {"worker2 firing", R(Worker2Sprites.Firing[7]), true},
         {"worker2 fall", R(Worker2Sprites.Fall), true},
         {"guard sleep", R(GuardSprites.Sleep[0]), true},
         {"guard zzz", R(GuardSprites.Zzz), true},
         {"bell in map", R(BellSprites.InMap), true},
         {"bell in menu", R(BellSprites.InMenu), true},
         {"bomb in map", R(BombSprites.InMap), false},
         {"bomb smoke", R(BombSprites.Smoke), false},
         {"elephant", R(FluteSprites.ElephantRun), false},
         {"angry fish without a lake", R(BonusSprites.Strips[0]), false},
         {"turtle", R(BonusSprites.Strips[1]), true},
         {"dummi007", R(BonusSprites.Strips[10]), true},
         {"hint arrow", R(HintSprites.Arrow), true},
         {"hint picture past level 9", R(HintSprites.Pictures[0]), false},
         {"tree1", R(TreeSprites.Normal[0]), true},
         {"tree1 much leafs", R(TreeSprites.MuchLeafs[0]), true},
         {"tree2", R(TreeSprites.Normal[1]), false},
         {"leaf", R(TreeSprites.Leaf), true},
         {"house3", R(HouseSprites.Normal[2]), false},
         {"house3 destroyed", R(HouseSprites.Destroyed[2]), false},
         {"house3R", R(HouseSprites.Mirrored[2]), true},
         {"house3R destroyed", R(HouseSprites.MirroredDestroyed[2]), true},
         {"house3 debris", R(HouseSprites.Debris[2][2]), true},
         {"house2 debris", R(HouseSprites.Debris[1][0]), false},
         {"eyes", R(HouseSprites.Eyes), false},
         {"fence", R(FenceSprites[0]), false},
         {"rock debris", R(RockSprites.Debris[0]), false},
         {"gold bars", R(TreasureSprites.GoldBars), true},
         {"gold left", R(TreasureSprites.GoldLeft), true},
         {"silver bars", R(TreasureSprites.SilverBars), false},
         {"lake", R(LakeSprites.Lake[0]), false},
         {"splash", R(LakeSprites.Splash), false}});
  EXPECT_EQ(HouseSprites.Debris[2][0].Pages.size(), 2u);
}

TEST_F(InitGameTest, BehindTheMenuSecondaryActionsAndDebrisAreReleased) {
  SetAllFlags(&ig_, true);
  // Loads everything outside the menu first, so that the false entries below prove a release and
  // not merely that the textures were never loaded.
  ig_.Init(0, 0, 0);
  ig_.MenuMode = true;
  ig_.Init(0, 0, 0);
  // Menu mode drops house debris but keeps rock debris, and for the characters it keeps walking,
  // running and standing while attention, flying, firing and falling asleep go.
  Check({{"thief attention", R(ThiefSprites.Attention[2]), false},
         {"thief fly", R(ThiefSprites.Fly), false},
         {"thief walk", R(ThiefSprites.Walk[2]), true},
         {"worker firing", R(WorkerSprites.Firing[0]), false},
         {"worker attention", R(WorkerSprites.Attention[0]), false},
         {"worker walk", R(WorkerSprites.Walk[0]), true},
         {"worker2 stand", R(Worker2Sprites.Stand[0]), true},
         {"guard attention", R(GuardSprites.Attention[0]), false},
         {"guard to sleep", R(GuardSprites.ToSleep[3]), false},
         {"guard run", R(GuardSprites.Run[0]), true},
         {"house debris", R(HouseSprites.Debris[4][1]), false},
         {"house picture", R(HouseSprites.Normal[4]), true},
         {"rock debris stays", R(RockSprites.Debris[0]), true},
         {"eyes", R(HouseSprites.Eyes), true}});
}

TEST_F(InitGameTest, NextLevelKeepsSharedTexturesAndReleasesTheRest) {
  ig_.NeedTree[0] = ig_.NeedHouse[0] = ig_.NeedRock[1] = true;
  // The last index that still has hint pictures; moving to 10 below must release them.
  CurrentLevelIndex = 9;
  ig_.Init(0, 0, 0);
  EXPECT_TRUE(Resident(HintSprites.Pictures[15]));
  // The raw pointers are kept so that the checks after the second Init can tell a texture that was
  // kept from one that was released and loaded anew.
  IDirect3DTexture8* tree1 = TreeSprites.Normal[0].Texture;
  IDirect3DTexture8* cursor = CursorSprites.Strips[CursorInterface].Pages[0];

  // House 1 and the only needed rock are dropped while tree 1 stays needed. Rock debris is shared
  // between rocks, so it goes once no rock flag is left.
  ig_.NeedHouse[0] = ig_.NeedRock[1] = false;
  ig_.NeedTree[1] = true;
  CurrentLevelIndex = 10;
  ig_.Init(0, 0, 0);
  EXPECT_EQ(TreeSprites.Normal[0].Texture, tree1);
  EXPECT_EQ(CursorSprites.Strips[CursorInterface].Pages[0], cursor);
  Check({{"tree2", R(TreeSprites.Normal[1]), true},
         {"house1", R(HouseSprites.Normal[0]), false},
         {"house1 debris", R(HouseSprites.Debris[0][0]), false},
         {"rock2", R(RockSprites.Exploded[1]), false},
         {"rock debris", R(RockSprites.Debris[2]), false},
         {"hint picture at level 10", R(HintSprites.Pictures[15]), false}});
  // What is listed is exactly what is resident, once each.
  for (SpriteRecord* r : ig_.TextureList) EXPECT_TRUE(Resident(*r));
  for (SpriteSheet* s : ig_.TextureSetList) EXPECT_TRUE(Resident(*s));
  // A set drops repeated pointers, so equal sizes mean that no sheet is listed twice. A double
  // entry would make a release handle the same sheet twice.
  EXPECT_EQ(std::set<SpriteSheet*>(ig_.TextureSetList.begin(), ig_.TextureSetList.end()).size(),
            ig_.TextureSetList.size());

  // Copies, not references, because Init works on the lists themselves. With unchanged flags
  // another Init must leave the same entries in the same order.
  const auto records = ig_.TextureList;
  const auto sheets = ig_.TextureSetList;
  ig_.Init(0, 0, 0);
  EXPECT_EQ(ig_.TextureList, records);
  EXPECT_EQ(ig_.TextureSetList, sheets);
  EXPECT_EQ(TreeSprites.Normal[0].Texture, tree1);
}

TEST_F(InitGameTest, ALevelIndexOutsideTheHintLevelsShowsNoHints) {
  // Takes both edges of the range 0 to 9 and values far outside it. The same object runs through
  // them all, so going from 9 to 10 also checks that loaded pictures are released.
  for (int32_t index : {-1, 0, 9, 10, 0x7FFFFFFF}) {
    CurrentLevelIndex = index;
    ig_.Init(0, 0, 0);
    EXPECT_EQ(Resident(HintSprites.Pictures[3]), index >= 0 && index <= 9) << index;
  }
}

TEST_F(InitGameTest, AMissingTextureStaysListedAndIsTriedAgain) {
  const std::string path = "data\\game\\objects\\tree3.dds";
  // Works because suite setup wrote this file; the test puts a picture back further down, so later
  // tests find the path filled again.
  ASSERT_TRUE(plat::fs::Remove(path));
  ig_.NeedTree[2] = true;
  ::testing::internal::CaptureStderr();
  ig_.Init(0, 0, 0);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("Can't load - " + path), std::string::npos);
  EXPECT_FALSE(Resident(TreeSprites.Normal[2]));
  // The record is listed although its texture is null. The count must be exactly one: zero would
  // mean the failed load was forgotten, two that it was listed again.
  EXPECT_EQ(std::count(ig_.TextureList.begin(), ig_.TextureList.end(), &TreeSprites.Normal[2]), 1);
  ASSERT_TRUE(HeadlessGame::Write(path, testsupport::SolidDds(4, 4, 0xFFFFFFFF)));
  ig_.Init(0, 0, 0);
  EXPECT_TRUE(Resident(TreeSprites.Normal[2]));
}

TEST_F(InitGameTest, ReloadingAStripWhoseFirstPageIsMissingReplacesItsPages) {
  // Three null pages make the strip count as not loaded, so Init reads it again. The result must
  // be the 2 pages of the picture; appending to the old ones would give 5.
  CursorSprites.Strips[CursorHit].Pages = {nullptr, nullptr, nullptr};
  ig_.Init(0, 0, 0);
  EXPECT_EQ(CursorSprites.Strips[CursorHit].Pages.size(), 2u);
  EXPECT_TRUE(Resident(CursorSprites.Strips[CursorHit]));
}

TEST_F(InitGameTest, ASecondObjectKeepsTheFontPagesItFindsLoaded) {
  // No Init has run yet, so this page comes from the constructor of ig_.
  IDirect3DTexture8* page = GameTextFont.Page.Texture;
  ASSERT_NE(page, nullptr);
  CInitGame editor;
  EXPECT_EQ(GameTextFont.Page.Texture, page);
  // The second object lists the font pages it found loaded, so its own list accounts for them as
  // well.
  EXPECT_EQ(editor.TextureList.size(), 2u);
}

TEST_F(InitGameTest, ReleaseTexturesEmptiesTablesAndLists) {
  SetAllFlags(&ig_, true);
  ig_.Init(0, 0, 0);
  ig_.ReleaseTextures();
  EXPECT_TRUE(ig_.TextureList.empty());
  EXPECT_TRUE(ig_.TextureSetList.empty());
  Check({{"font page", R(GameTextFont.Page), false},
         {"cursor", R(CursorSprites.Strips[CursorItemFluteStart]), false},
         {"house5 mirrored", R(HouseSprites.MirroredDestroyed[4]), false},
         {"lake bubble", R(LakeSprites.Bubble), false}});
  // The page vector itself must be empty, which Resident alone cannot show, since it also answers
  // false for a vector of null pages.
  EXPECT_TRUE(CursorSprites.Strips[0].Pages.empty());
}

TEST_F(InitGameTest, EditorLoadsOnePictureOfEveryPlaceableObject) {
  ig_.ReleaseTextures();
  ig_.LoadEditorTextures();
  // Editor loading reports no loading steps, unlike Init, which reports 4 to 10.
  EXPECT_TRUE(Steps.empty());
  // One picture stands for each object: the first standing direction, the undamaged tree or house,
  // the picture on the map instead of the one in the menu.
  Check({{"worker stand dl", R(WorkerSprites.Stand[0]), true},
         {"worker stand dr", R(WorkerSprites.Stand[1]), false},
         {"worker2 stand dl", R(Worker2Sprites.Stand[0]), true},
         {"guard stand dl", R(GuardSprites.Stand[0]), true},
         {"flute in map", R(FluteSprites.InMap), true},
         {"flute in menu", R(FluteSprites.InMenu), false},
         {"bomb in map", R(BombSprites.InMap), true},
         {"tree4", R(TreeSprites.Normal[3]), true},
         {"tree4 burned", R(TreeSprites.Burned[3]), false},
         {"house5R", R(HouseSprites.Mirrored[4]), true},
         {"house5 destroyed", R(HouseSprites.Destroyed[4]), false},
         {"fence6", R(FenceSprites[5]), true},
         {"rock3", R(RockSprites.Normal[2]), true},
         {"silver bars", R(TreasureSprites.SilverBars), true},
         {"silver left", R(TreasureSprites.SilverLeft), false},
         {"lake1", R(LakeSprites.Lake[0]), true},
         {"lake2", R(LakeSprites.Lake[1]), false},
         {"cursor", R(CursorSprites.Strips[0]), false}});
}

TEST_F(InitGameTest, PicturesTheEditorLeftGoWithTheLevelThatKeepsThem) {
  // Drops the font pages that ig_ loaded when it was constructed, so that the editor object starts
  // from empty tables.
  ig_.ReleaseTextures();
  {
    CInitGame editor;
    editor.LoadEditorTextures();
  }  // deleted without releasing, as when the editor is left
  ig_.NeedTree[3] = true;
  ig_.NeedGoldPile = true;
  // The pictures are already in the global tables, but the object that listed them is gone. Init
  // has to enter the needed ones in the lists of ig_, or the release below would not reach them.
  ig_.Init(0, 0, 0);
  ASSERT_TRUE(Resident(TreeSprites.Normal[3]));
  ASSERT_TRUE(Resident(TreasureSprites.GoldBars));
  ig_.ReleaseTextures();
  Check({{"tree4", R(TreeSprites.Normal[3]), false},
         {"gold bars", R(TreasureSprites.GoldBars), false},
         {"rock1 (not needed)", R(RockSprites.Normal[0]), false}});
}

// Definitions ------------------------------------------------------------------------------------------------

TEST_F(InitGameTest, PlacementsHaveDefaultsAndTheSecondWorkerCopiesTheFirst) {
  IniSet set = FullDefinitions();
  // An empty section and an absent one, such as Tree3, must both give the defaults: moves of 0 and
  // sizes of 1.
  set["objects.ini"]["Tree1"] = {};
  // The mixed spelling of movex and MoveY checks that key names are matched without regard to
  // case.
  set["objects.ini"]["Tree2"] = {"movex=5", "MoveY=-7", "MoveZ=3", "SizeX=2", "SizeY=3"};
  // The mirrored house has a section of its own, so SizeX=4 must reach MirroredPlacement[1] and
  // leave Placement[1] at its default.
  set["objects.ini"]["House2_R"] = {"SizeX=4"};
  set["objects.ini"]["Fence1"] = {"SizeX=-1000"};
  set["objects.ini"]["SILVERLEFT"].push_back("MoveZ=-2");
  set["characters.ini"]["WORKER"].push_back("MoveX=11");
  set["items.ini"]["FLUTE"].push_back("SizeY=2");
  set["bonuses.ini"]["Dummi7"].push_back("MoveY=9");
  WriteIni(set);
  // Cleared first, so that the 11 expected in both workers can only come from this read and not
  // from an earlier test.
  WorkerSprites.Placement = Worker2Sprites.Placement = {};
  ig_.LoadObjectDefinitions();
  struct Case {
    const char* What;
    const PlacementRecord& Got;
    PlacementRecord Want;
  };
  // Dummi7 lands at index 10 because AngryFish, Turtle and Dummi take 0 to 2 and Dummi0 starts at
  // 3, so 3 + 7 = 10.
  for (const Case& c : std::vector<Case>{{"empty section", TreeSprites.Placement[0], {0, 0, 0, 1, 1}},
                                         {"missing section", TreeSprites.Placement[2], {0, 0, 0, 1, 1}},
                                         {"every key", TreeSprites.Placement[1], {5, -7, 3, 2, 3}},
                                         {"mirrored house", HouseSprites.MirroredPlacement[1], {0, 0, 0, 4, 1}},
                                         {"plain house", HouseSprites.Placement[1], {0, 0, 0, 1, 1}},
                                         {"no footprint", FencePlacement[0], {0, 0, 0, kNoFootprint, 1}},
                                         {"silver left", TreasureSprites.SilverLeftPlacement, {0, 0, -2, 1, 1}},
                                         {"worker", WorkerSprites.Placement, {11, 0, 0, 1, 1}},
                                         {"second worker", Worker2Sprites.Placement, {11, 0, 0, 1, 1}},
                                         {"flute", FluteSprites.Placement, {0, 0, 0, 1, 2}},
                                         {"last bonus", BonusSprites.Placements[10], {0, 9, 0, 1, 1}}}) {
    EXPECT_EQ(c.Got.MoveX, c.Want.MoveX) << c.What;
    EXPECT_EQ(c.Got.MoveY, c.Want.MoveY) << c.What;
    EXPECT_EQ(c.Got.MoveZ, c.Want.MoveZ) << c.What;
    EXPECT_EQ(c.Got.SizeX, c.Want.SizeX) << c.What;
    EXPECT_EQ(c.Got.SizeY, c.Want.SizeY) << c.What;
  }
}

TEST_F(InitGameTest, PositionsAndSizesBeyondAnyMapAreHeldAtTheBound) {
  IniSet set = FullDefinitions();
  set["characters.ini"]["THIEF"].push_back("MoveZ=2147483647");
  // Both values exceed 32 bits. Cut to 32 bits, 99999999999 would become 1215752191, a plausible
  // looking number, so the bound has to be applied to the value as written.
  set["characters.ini"]["WORKER"].insert(set["characters.ini"]["WORKER"].end(),
                                         {"MoveY=4294967295", "Rect1_Right=99999999999"});
  set["items.ini"]["BOMB"].insert(set["items.ini"]["BOMB"].end(), {"SizeX=-2147483649", "SizeY=100000"});
  set["bonuses.ini"]["AngryFish"].push_back("MoveX=-2147483648");
  WriteIni(set);
  ig_.LoadObjectDefinitions();
  // Needed besides LoadObjectDefinitions because the hit rectangles are read together with the
  // animations, while the placements come from the call before.
  ASSERT_EQ(ig_.LoadAnimations(), 0);
  // Read as written, not wrapped round: -2147483649 is no huge footprint and 4294967295 is not -1.
  EXPECT_EQ(ThiefSprites.Placement.MoveZ, kDefinitionBound);
  EXPECT_EQ(WorkerSprites.Placement.MoveY, kDefinitionBound);
  EXPECT_EQ(WorkerSprites.HitRect.right, kDefinitionBound);
  EXPECT_EQ(BombSprites.Placement.SizeX, -kDefinitionBound);
  EXPECT_EQ(BombSprites.Placement.SizeY, 100000) << "within the bound";
  EXPECT_EQ(BonusSprites.Placements[0].MoveX, -kDefinitionBound);
}

TEST_F(InitGameTest, AnimationsSpeedsAndRectanglesAreRead) {
  IniSet set = FullDefinitions();
  auto& worker = set["characters.ini"]["WORKER"];
  // Three kinds of speed: a valid number, text that is no number and a number too large for a
  // double. The last two must give 0, whereas a key that is missing altogether gives 1, as the
  // guard's run speed shows.
  worker.insert(worker.end(), {"vwalk=2.5", "vcarry=abc", "vfiring=1e999", "Rect1_Left=-10", "Rect1_Right=12",
                               "Rect1_Top=-30", "Rect1_Bottom=4"});
  set["characters.ini"]["GUARD"].insert(set["characters.ini"]["GUARD"].end(), {"vfiring=nan", "Rect1_Top=7"});
  // Longer than the 20 characters read: the rest is cut off.
  set["characters.ini"]["ELEPHANT"].push_back("vrun=1.2500000000000000000099");
  WriteIni(set);
  LevelTreasureTable = {};
  // Kind 102 selects the silver bar and 101 the gold bar. They are entered in reverse order, so a
  // slot filled by its position instead of its kind would be noticed.
  LevelTreasureTable.Kinds[0] = 102;
  LevelTreasureTable.Kinds[1] = 101;
  LevelTreasureTable.Kinds[2] = 0x7FFFFFFF;
  // Cleared so that the 0 frames expected for the unknown kind in this slot cannot be hidden by
  // what an earlier test left there.
  TreasureSlotSprites[2] = {};
  ASSERT_EQ(ig_.LoadAnimations(), 0);

  struct Speed {
    const char* What;
    double Got, Want;
  };
  // Exact comparison of doubles is fine here, because 2.5, 1.25, 1 and 0 all have exact binary
  // forms.
  for (const Speed& s : std::vector<Speed>{{"worker walk", WorkerSprites.WalkSpeed, 2.5},
                                           {"worker carry, not a number", WorkerSprites.CarrySpeed, 0.0},
                                           {"worker firing, out of range", WorkerSprites.FiringSpeed, 0.0},
                                           {"guard run, missing", GuardSprites.RunSpeed, 1.0},
                                           {"guard firing, nan", GuardSprites.FiringSpeed, 0.0},
                                           {"elephant, cut", FluteSprites.ElephantRunSpeed, 1.25},
                                           {"second worker walk", Worker2Sprites.WalkSpeed, 2.5}})
    EXPECT_EQ(s.Got, s.Want) << s.What;
  for (const RECT& r : {WorkerSprites.HitRect, Worker2Sprites.HitRect}) {
    EXPECT_EQ(r.left, -10);
    EXPECT_EQ(r.top, -30);
    EXPECT_EQ(r.right, 12);
    EXPECT_EQ(r.bottom, 4);
  }
  EXPECT_EQ(GuardSprites.HitRect.top, 7);
  // A rectangle side with no key of its own is 0; the guard's section gives only Rect1_Top.
  EXPECT_EQ(GuardSprites.HitRect.left, 0);

  // The fixture numbers the definitions 1, 2, ... in file order.
  EXPECT_EQ(CursorSprites.Anims[CursorInterface].NumFrames, 1);
  EXPECT_EQ(CursorSprites.Anims[CursorItemFluteStart].NumFrames, 22);
  // Follows from the order in kDefinitions: 22 cursor names, then five items with two names each
  // make 32, and GoInMap is the third name of TORNADO, hence 35.
  EXPECT_EQ(TornadoSprites.GoInMapAnim.NumFrames, 35);
  EXPECT_EQ(ThiefSprites.AttentionAnim.NumFrames, 59);
  EXPECT_EQ(ThiefSprites.PumpingAnim.NumFrames, 67);
  const AnimationRecord* pairs[][2] = {{&WorkerSprites.StandAnim, &Worker2Sprites.StandAnim},
                                       {&WorkerSprites.FiringAnim, &Worker2Sprites.FiringAnim},
                                       {&WorkerSprites.ShellShockedAnim, &Worker2Sprites.ShellShockedAnim}};
  for (auto& p : pairs) {
    EXPECT_EQ(p[0]->NumFrames, p[1]->NumFrames);
    // Two unread records would also be equal, so the count has to be above zero as well.
    EXPECT_GT(p[0]->NumFrames, 0);
  }
  EXPECT_EQ(TreasureSlotSprites[0].NumFrames, TreasureSprites.SilverBarAnim.NumFrames);
  EXPECT_EQ(TreasureSlotSprites[1].NumFrames, TreasureSprites.GoldBarAnim.NumFrames);
  EXPECT_NE(TreasureSprites.GoldBarAnim.NumFrames, TreasureSprites.SilverBarAnim.NumFrames);
  EXPECT_EQ(TreasureSlotSprites[2].NumFrames, 0);
  EXPECT_EQ(LakeSprites.LakeAnim[3].FrameWidth, 4);
}

TEST_F(InitGameTest, AMissingAnimationKeyStopsTheReadingThere) {
  // Each case drops one key. ReadBefore is a record filled before the reader gets there,
  // LeftUnread one that it would fill afterwards, often from another file. ReadBefore is null
  // where the very first definition fails.
  struct Case {
    const char* File;
    const char* Key;
    AnimationRecord* ReadBefore;
    AnimationRecord* LeftUnread;
  };
  const Case cases[] = {
      {"cursor.ini", "Hit_FrameWidth", &CursorSprites.Anims[CursorNoAction], &BombSprites.InMapAnim},
      {"cursor.ini", "Interface_NumFrames", nullptr, &CursorSprites.Anims[CursorHit]},
      {"characters.ini", "Walk_AnimSpeed", &ThiefSprites.CarryAnim, &GuardSprites.AttackAnim},
      {"objects.ini", "Lake4_Frame", &LakeSprites.LakeAnim[2], &TreasureSlotSprites[0]},
  };
  for (const Case& c : cases) {
    WriteIni(FullDefinitions(c.Key, c.File));
    // Both records are emptied before the read, since values from an earlier case or test would
    // otherwise pass for freshly read ones.
    if (c.ReadBefore) *c.ReadBefore = {};
    *c.LeftUnread = {};
    // Gives slot 0 a known kind, so that in the Lake4 case the slot stays empty because reading
    // stopped and not because there was nothing to put in it.
    LevelTreasureTable.Kinds[0] = 101;
    // A marker no definition here supplies. The files hold no vwalk, so reading the worker's
    // speeds would replace it with the default of 1.
    WorkerSprites.WalkSpeed = -5;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ig_.LoadAnimations(), E_FAIL) << c.Key;
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(std::string(c.Key) + " can't load from - data\\config\\" + c.File), std::string::npos) << err;
    if (c.ReadBefore) {
      EXPECT_GT(c.ReadBefore->NumFrames, 0) << c.Key;
    }
    EXPECT_EQ(c.LeftUnread->NumFrames, 0) << c.Key;
    EXPECT_EQ(c.LeftUnread->FrameWidth, 0) << c.Key;
    // Only a failure inside the thief's or the worker's definitions leaves the worker's speeds unread.
    if (std::string(c.Key) == "Walk_AnimSpeed") {
      // Walk_AnimSpeed is missing under THIEF as well as WORKER. Reading stops before the worker's
      // speeds are reached, so the marker must still be there.
      EXPECT_EQ(WorkerSprites.WalkSpeed, -5);
    }
  }
}

}  // namespace
