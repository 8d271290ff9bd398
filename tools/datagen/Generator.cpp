/*
 * Builds the list of jobs that make the game's data files and the application's icons, then runs
 * such a list and stores the results. Recipe tables name each output path with its drawing
 * function and parameters; GameDataJobs wraps each recipe, and each source file found under the
 * data folder, in a closure that returns finished bytes or error texts. RunJobs calls those
 * closures on several threads, each filling its own result slot, and touches the output folder
 * only after the threads have joined. A job that reports an error gets none of its files written,
 * while the other jobs still go through. RemoveStalePacks is a separate step that compares level
 * sources with the packs already present.
 */
#include "tools/datagen/Generator.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "tools/datagen/Art.h"
#include "tools/datagen/Canvas.h"
#include "tools/datagen/DdsWriter.h"
#include "tools/datagen/FontMaker.h"
#include "tools/datagen/GameArt.h"
#include "tools/datagen/Ground.h"
#include "tools/datagen/LevelSource.h"
#include "tools/datagen/StringTable.h"

namespace fs = std::filesystem;

namespace datagen {

namespace {

// Binary mode keeps line ends and byte counts exactly as on disk, which WriteIfChanged needs for
// its comparison. An empty file counts as read and gives an empty string; when the file cannot be
// opened, out keeps its old content.
bool ReadText(const fs::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// INI files keep the line ends the game's own writer uses.
std::string WithCrLf(const std::string& text) {
  // Each carriage return is dropped first and one is put back before each line feed, so text with
  // either kind of line end comes out the same: "a\r\nb\n" becomes "a\r\nb\r\n". Running it twice
  // changes nothing more, and a last line without a line feed stays without one.
  std::string out;
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// One still picture. The size here is both the canvas size and the size handed to the drawing
// function, so a function shared by several recipes must work from its w and h arguments.
struct PictureRecipe {
  std::string path;  // below the game folder
  int width, height;
  // Passed on to EncodeDds. It is set for the loading screen and the editor panel; the other
  // pictures leave it off.
  bool opaque;
  DrawFunction draw;
  // Value-initialised, so an entry that gives no parameters draws with subject, action and
  // direction at 0.
  PictureParams params{};
};

// Every picture of the data set, one entry each.
std::vector<PictureRecipe> PictureRecipes() {
  // Paths are joined as plain strings with forward slashes and stay relative; RunJobs puts the
  // output folder in front of them.
  const std::string menu = kMenuFolder, logo = kLogoFolder;
  std::vector<PictureRecipe> table = {
      {menu + "/loading.dds", 800, 600, true, DrawLoadingScreen},
      {menu + "/progress.dds", 25, 24, false, DrawProgressPiece},
      {menu + "/custom/name.dds", 560, 300, false, DrawNamePicture},
      {logo + "/corvendelle.dds", 512, 256, false, DrawStudioLogo},
      {logo + "/title.dds", 760, 360, false, DrawTitleLogo},
  };
  // The button frame: two sets, each a left cap, a middle piece and a right cap in four looks.
  const char* sets[] = {"button", "button2"};
  // The middle piece has no suffix of its own and is 64 pixels wide, while the caps are 32. For
  // example style 1, piece 2, look 3 gives "button2_r_dis.dds" at 32 x 64. The two sets, three
  // pieces and four looks make 24 files, and the loop indices go to DrawButtonPiece as subject,
  // action and direction, so the order of these arrays is part of its contract.
  const char* pieces[] = {"_l", "", "_r"};
  const char* looks[] = {"", "_a", "_p", "_dis"};
  for (int style = 0; style < 2; ++style)
    for (int piece = 0; piece < 3; ++piece)
      for (int look = 0; look < 4; ++look)
        table.push_back({menu + "/buttons/" + sets[style] + pieces[piece] + looks[look] + ".dds", piece == 1 ? 64 : 32,
                         64, false, DrawButtonPiece, PictureParams{style, piece, look}});
  // The level map: for each world its ground diamonds, transition tiles and grass decorations, and the
  // editor's own ground set; then the editor's cell grid and the level border.
  for (int world = 0; world < 2; ++world) {
    // Folder names count the worlds from 1, but the drawing functions receive the world counted
    // from 0.
    const std::string number = std::to_string(world + 1);
    const std::string game = "Data/game/worlds/" + number + "/background/", editor = "Data/editor/world" + number + "/";
    // The game's and the editor's tile go through the same call with the same code, so a cell
    // looks alike in both. The four named tiles and the numbered transition tiles share this one
    // code parameter.
    auto tile = [&](const std::string& path, int code) {
      table.push_back({path, 128, 64, false, DrawGroundTile, PictureParams{world, code, 0}});
    };
    tile(game + "grass.dds", kTileGrass);
    tile(game + "grass1.dds", kTileGrass1);
    tile(game + "ground.dds", kTileGround);
    tile(game + "ground1.dds", kTileGround1);
    tile(editor + "grass.dds", kTileGrass);
    tile(editor + "ground.dds", kTileGround);
    // Files are numbered from 001 to 040 while the code passed on runs from 0 to 39, so "007.dds"
    // is drawn with code 6. The eight bytes of such a name, with its closing zero, fit the buffer.
    for (int t = 0; t < 40; ++t) {
      char name[16];
      std::snprintf(name, sizeof name, "%03d.dds", t + 1);
      tile(game + name, t);
      tile(editor + name, t);
    }
    for (int item = 0; item < 5; ++item)
      table.push_back({game + "grassitem" + std::to_string(item + 1) + ".dds", 64, 64, false, DrawGrassItem,
                       PictureParams{world, item, 0}});
  }
  table.push_back({"Data/editor/grid.dds", 128, 64, false, DrawCellGrid});

  // Scenery of the map.
  const std::string objects = "Data/game/objects/";
  // File names count from 1 and subject from 0, here and in the other scenery loops. A stump has a
  // smaller canvas than the standing and the burned tree, so DrawTreePicture gets a different w
  // and h for action 2.
  for (int k = 0; k < 4; ++k) {
    const std::string stem = objects + "tree" + std::to_string(k + 1);
    table.push_back({stem + ".dds", 128, 160, false, DrawTreePicture, PictureParams{.subject = k}});
    table.push_back({stem + "_burned.dds", 128, 160, false, DrawTreePicture, PictureParams{.subject = k, .action = 1}});
    table.push_back({stem + "_stump.dds", 64, 48, false, DrawTreePicture, PictureParams{.subject = k, .action = 2}});
  }
  for (int k = 0; k < 5; ++k) {
    const std::string stem = objects + "house" + std::to_string(k + 1);
    // Each house yields four files: normal and destroyed, each plain and mirrored. The mirrored
    // flag doubles as the direction parameter and as the choice of the "_r" suffix, so the two
    // cannot drift apart. House 2 mirrored and destroyed becomes "house2_destroyed_r.dds".
    for (int mirrored = 0; mirrored < 2; ++mirrored) {
      const std::string r = mirrored ? "_r" : "";
      table.push_back(
          {stem + r + ".dds", 192, 192, false, DrawHousePicture, PictureParams{.subject = k, .direction = mirrored}});
      table.push_back({stem + "_destroyed" + r + ".dds", 192, 192, false, DrawHousePicture,
                       PictureParams{.subject = k, .action = 1, .direction = mirrored}});
    }
  }
  for (int k = 0; k < 3; ++k) {
    table.push_back({objects + "rock" + std::to_string(k + 1) + ".dds", 128, 96, false, DrawRockPicture,
                     PictureParams{.subject = k}});
    table.push_back({objects + "rock_explosed" + std::to_string(k + 1) + ".dds", 128, 96, false, DrawRockPicture,
                     PictureParams{.subject = k, .action = 1}});
  }
  for (int k = 0; k < 6; ++k)
    table.push_back({objects + "fence" + std::to_string(k + 1) + ".dds", 128, 128, false, DrawFencePicture,
                     PictureParams{.subject = k}});
  table.push_back({"Data/game/cursors/power.dds", 64, 16, false, DrawPowerBar});

  // The HUD and the in-game panels.
  const std::string hud = "Data/game/interface/";
  // The position in this array is the subject DrawHudPicture switches on, and it also picks the
  // size: entries 0 and 1 are 160 x 72 plaques, 2 to 5 are 32 x 32 icons and 6 is 64 x 64.
  // Inserting a name in the middle would therefore shift both the drawing and the size of all that
  // follow. The "silver" files carry the fish icons.
  const char* hudFiles[7] = {"level", "score", "gold", "gold_empty", "silver", "silver_empty", "fish_stolen"};
  for (int i = 0; i < 7; ++i)
    table.push_back({hud + hudFiles[i] + ".dds",
                     i < 2   ? 160
                     : i < 6 ? 32
                             : 64,
                     i < 2   ? 72
                     : i < 6 ? 32
                             : 64,
                     false, DrawHudPicture, PictureParams{.subject = i}});
  table.push_back({hud + "panel_esc.dds", 400, 320, false, DrawGamePanel, PictureParams{.subject = 0}});
  table.push_back({hud + "panel_help.dds", 560, 440, false, DrawGamePanel,
                   PictureParams{.subject = 1,
                                 .text = "Cat thieves sneak in to steal your gold bars and silver fish.\n"
                                         "Click a cat to chase it away: hold the button to hit harder.\n"
                                         "A cat that is hit drops what it carries.\n"
                                         "Click items on the map to collect them,\n"
                                         "then pick one from the menu below and click to use it.\n"
                                         "Keep some treasure until the time runs out!\n"
                                         "Escape pauses the game."}});
  table.push_back({hud + "panel_lc.dds", 440, 280, false, DrawGamePanel, PictureParams{.subject = 2}});
  table.push_back({hud + "panel_go.dds", 440, 280, false, DrawGamePanel, PictureParams{.subject = 3}});
  // Each row pairs a file name with its words, and the row number becomes the hint's subject. A
  // line feed inside the words marks a line break in the picture. All the texts in these tables
  // are string literals, which last as long as the program, so a recipe copied into a job cannot
  // outlive its words.
  const char* hints[16][2] = {{"hint_fish", "Guard the gold bars and the fish!\nThe cats want them all."},
                              {"hint_cat", "A cat thief! Click it to chase it.\nHold the button for a harder hit."},
                              {"hint_cursor", "Hold the button longer:\na weak hit only startles a cat."},
                              {"hint_item", "An item! Click it to put it\ninto your item menu."},
                              {"hint_apply", "Take an item from the menu,\nthen click where to use it."},
                              {"hint_catpump", "Now use the pump on a cat!"},
                              {"hint_tree", "Hit a tree hard:\nitems may fall out of it."},
                              {"hint_house", "Hit a house with full power\nto shake out a bonus."},
                              {"hint_worker", "Vorlo carries dropped bars\nback to their pile."},
                              {"hint_guard", "The guard dog chases\nthe cats that pass by."},
                              {"hint_zzz", "The dog dozed off.\nClick it to wake it up."},
                              {"hint_fishbar", "The icons at the top show\nhow much treasure is left."},
                              {"hint_catgold", "That cat has your\nlast gold bar!"},
                              {"hint_catsilver", "That cat has your\nlast fish!"},
                              {"hint_lastfishgold", "The last gold bar!\nKeep it safe."},
                              {"hint_lastfishsilver", "The last fish!\nKeep it safe."}};
  for (int i = 0; i < 16; ++i)
    table.push_back({hud + "hints/" + hints[i][0] + ".dds", 320, 80, false, DrawHintPicture,
                     PictureParams{.subject = i, .text = hints[i][1]}});

  // The menu's pictures.
  auto menuPicture = [&](const std::string& file, int w, int h, int subject, const char* text = nullptr,
                         int action = 0) {
    table.push_back({menu + "/" + file, w, h, false, DrawMenuPicture,
                     PictureParams{.subject = subject, .action = action, .text = text}});
  };
  menuPicture("surfaces/panel.dds", 512, 512, kMenuPanel);
  menuPicture("surfaces/logo.dds", 256, 128, kMenuLogo);
  menuPicture("surfaces/really.dds", 320, 64, kMenuWords, "Your progress is kept.");
  const char* helpPages[4] = {
      "Cat thieves want your gold bars and silver fish.\nThey walk in from the edges of the map,\n"
      "take a bar from a pile and carry it away.\nSurvive until the countdown ends.",
      "Click a cat to chase it off. Hold the button\nto gather power: a weak hit only startles,\n"
      "a strong one knocks the cat over and a full one\nsends it flying. Several cats at once score combos.",
      "Items hide in trees and lie on the map: bomb, pump,\ntorch, box, hammer, tornado, bell, whistle,\n"
      "speaker and flute. Click one to collect it, pick it\nfrom the menu below and click where to use it.",
      "Vorlo and his friend carry dropped bars home.\nThe guard dog chases cats, but it gets sleepy:\n"
      "click it to wake it. Hit houses, rocks and the lake\nhard for bonuses. Good luck on the moor!"};
  // The first three pages are numbered from 0 in the surfaces folder, while the fourth has its own
  // name under "custom". All four pass their page number as action, so adding a page means
  // changing the array, this loop and the separate last call together.
  for (int i = 0; i < 3; ++i)
    menuPicture("surfaces/helppage" + std::to_string(i) + ".dds", 512, 352, kMenuHelpPage, helpPages[i], i);
  menuPicture("custom/helplastpage.dds", 512, 352, kMenuHelpPage, helpPages[3], 3);
  menuPicture("surfaces/optionspage.dds", 512, 256, kMenuOptionsPage);
  menuPicture("surfaces/volume.dds", 256, 32, kMenuVolume);
  menuPicture("surfaces/regulator.dds", 32, 32, kMenuKnob);
  menuPicture("surfaces/16bits.dds", 128, 32, kMenuWords, "16-bit");
  menuPicture("surfaces/32bits.dds", 128, 32, kMenuWords, "32-bit");
  menuPicture("surfaces/vsync_on.dds", 128, 32, kMenuWords, "On");
  menuPicture("surfaces/vsync_off.dds", 128, 32, kMenuWords, "Off");
  menuPicture("surfaces/warning.dds", 512, 256, kMenuWarning,
              "The cats of the moor are after\nthe village's gold and fish.\nOnly you can stop them!");
  menuPicture("surfaces/presskey.dds", 256, 40, kMenuPressKey, "Press any key");
  menuPicture("surfaces/player_window.dds", 256, 256, kMenuPlayerWindow);
  menuPicture("surfaces/player_selected.dds", 256, 256, kMenuPlayerSelected);
  menuPicture("surfaces/scrollbar.dds", 256, 256, kMenuScrollbar);
  menuPicture("surfaces/slider.dds", 256, 256, kMenuSlider);
  menuPicture("surfaces/del_player_screen.dds", 256, 192, kMenuSmallPanel, "Delete this player?");
  menuPicture("surfaces/new_player_screen.dds", 256, 192, kMenuSmallPanel, "Type the new name:");
  menuPicture("surfaces/alreadyexist.dds", 256, 192, kMenuSmallPanel, "This name is taken.");
  // The two preview sheets differ only in size and in action, which is 0 for the first and 64 for
  // the second.
  menuPicture("surfaces/level_preview01.dds", 1024, 1024, kMenuPreviews, nullptr, 0);
  menuPicture("surfaces/level_preview02.dds", 512, 512, kMenuPreviews, nullptr, 64);
  menuPicture("surfaces/na.dds", 128, 128, kMenuNotAvailable);
  menuPicture("buttons/scroll_up.dds", 24, 22, kMenuScrollUp);
  menuPicture("buttons/scroll_down.dds", 24, 22, kMenuScrollDown);

  // The editor's panel, numeric field and tool buttons (each an off and an on look).
  table.push_back({"Data/editor/editor_panel.dds", 896, 128, true, DrawEditorPanel});
  table.push_back({"Data/editor/spinedit.dds", 48, 32, false, DrawSpinEdit});
  // A paired tool gives two files from one call: "house3" with pair set becomes "house3_off.dds"
  // with action 0 and "house3_on.dds" with action 1. Without pair the name stays bare and only the
  // unpressed look is drawn.
  auto tool = [&](const std::string& name, int subject, int kind, bool pair) {
    for (int on = 0; on < (pair ? 2 : 1); ++on)
      table.push_back({"Data/editor/" + name + (pair ? (on ? "_on" : "_off") : "") + ".dds", 32, 32, false,
                       DrawEditorButton, PictureParams{.subject = subject, .action = on, .direction = kind}});
  };
  tool("up", kEdUp, 0, false);
  tool("down", kEdDown, 0, false);
  tool("world1", kEdWorld1, 0, false);
  tool("world2", kEdWorld2, 0, false);
  // The kind passed to a button counts from 1, like its file name, unlike the scenery loops above,
  // where subject counts from 0. The item buttons further down are the exception: their kind is
  // the item's slot, from 0 to 9.
  for (int k = 1; k <= 5; ++k) tool("house" + std::to_string(k), kEdHouse, k, true);
  for (int k = 1; k <= 6; ++k) tool("fence" + std::to_string(k), kEdFence, k, true);
  for (int k = 1; k <= 4; ++k) tool("tree" + std::to_string(k), kEdTree, k, true);
  tool("lake", kEdLake, 0, true);
  for (int k = 1; k <= 3; ++k) tool("rock" + std::to_string(k), kEdRock, k, true);
  tool("gold", kEdGold, 0, true);
  tool("silver", kEdSilver, 0, true);
  tool("worker", kEdWorker, 0, true);
  tool("worker2", kEdWorker2, 0, true);
  tool("guard", kEdGuard, 0, true);
  tool("exit", kEdExit, 0, true);
  tool("grass", kEdGrass, 0, true);
  tool("ground", kEdGround, 0, true);
  for (int k = 1; k <= 5; ++k) tool("grassitem" + std::to_string(k), kEdGrassItem, k, true);
  // These names must keep the item-slot order that DrawItemIcon uses, since the index alone tells
  // the button which item to show.
  const char* itemNames[10] = {"bomb",    "pump", "torch",   "box",     "hammer",
                               "tornado", "bell", "whistle", "speaker", "flute"};
  for (int i = 0; i < 10; ++i) tool(itemNames[i], kEdItem, i, true);
  tool("select", kEdSelect, 0, true);
  table.push_back({"Data/game/cursors/power_empty.dds", 64, 16, false, DrawPowerBar, PictureParams{.action = 1}});
  // Both border pieces use one drawing function; action 0 is the horizontal one and action 1 the
  // vertical one, with width and height swapped to match.
  table.push_back({"Data/game/interface/border_h.dds", 128, 32, false, DrawBorderPiece, PictureParams{0, 0, 0}});
  table.push_back({"Data/game/interface/border_v.dds", 32, 128, false, DrawBorderPiece, PictureParams{0, 1, 0}});
  return table;
}

// Runs on a worker thread and works only on its own canvas and the recipe, so any number of
// pictures can be drawn at once. The result carries one file and an empty error list.
JobResult MakePicture(const PictureRecipe& recipe) {
  Canvas canvas(recipe.width, recipe.height);
  recipe.draw(canvas.cr(), recipe.width, recipe.height, recipe.params);
  return {{{recipe.path, EncodeDds(recipe.width, recipe.height, canvas.Pixels(), recipe.opaque)}}, {}};
}

// An animation sheet: its frame layout comes from the animation keys of an INI file under data/config, so
// the picture and the keys the game reads can never disagree.
struct SheetRecipe {
  std::string path;  // below the game folder
  // Together these name the keys to read: the section, then the animation's name followed by
  // "_NumFrames", "_FramesInLine", "_FrameWidth" and "_FrameHeight". No size is kept in the recipe
  // itself.
  std::string ini, section, anim;
  FrameFunction draw;
  PictureParams params{};
};

std::vector<SheetRecipe> SheetRecipes() {
  std::vector<SheetRecipe> table;
  const std::string game = "Data/game/";
  // The index in this array is the direction number given to DrawCharacterFrame, so suffix and
  // drawing must change together: 0 is left, 3 is down and 4 to 7 are the diagonals.
  const char* suffix8[8] = {"_l", "_r", "_u", "_d", "_dl", "_dr", "_ul", "_ur"};
  // Four-direction sets use the diagonal half of the eight (indices 4 to 7).
  auto set = [&](const std::string& base, int count, const char* section, const char* anim, int subject, int action) {
    // Starting at 8 - count picks the tail of the suffix list: a count of 8 starts at 0 and covers
    // all directions, a count of 4 starts at 4 and gives "_dl", "_dr", "_ul" and "_ur". The
    // directions share one set of animation keys, so their sheets have the same layout.
    for (int d = 8 - count; d < 8; ++d)
      table.push_back({base + suffix8[d] + ".dds", "characters.ini", section, anim, DrawCharacterFrame,
                       PictureParams{.subject = subject, .action = action, .direction = d}});
  };
  auto one = [&](const std::string& path, const char* section, const char* anim, int subject, int action) {
    // A sheet without a direction suffix is drawn with direction 3, the one facing down.
    table.push_back({path, "characters.ini", section, anim, DrawCharacterFrame,
                     PictureParams{.subject = subject, .action = action, .direction = 3}});
  };
  // Take and Take2 read the same keys, as do Carry and Carry2, so each pair has the same frame
  // layout and differs only in the action drawn. The case of a section name does not matter,
  // because IniText lowers it, but the case of a file name reaches the disk as written and counts
  // on a case-sensitive file system.
  const std::string thief = game + "characters/thief/";
  set(thief + "Attention", 8, "Thief", "Attention", kThiefCat, kActAttention);
  set(thief + "walk", 8, "THIEF", "Walk", kThiefCat, kActWalk);
  set(thief + "run", 8, "THIEF", "Run", kThiefCat, kActRun);
  set(thief + "take", 8, "THIEF", "Take", kThiefCat, kActTake);
  set(thief + "Take2", 8, "THIEF", "Take", kThiefCat, kActTake2);
  set(thief + "carry", 8, "THIEF", "Carry", kThiefCat, kActCarry);
  set(thief + "Carry2", 8, "THIEF", "Carry", kThiefCat, kActCarry2);
  one(thief + "pumping.dds", "THIEF", "Pumping", kThiefCat, kActPumping);
  one(thief + "ShellShocked.dds", "THIEF", "ShellShocked", kThiefCat, kActShellShocked);
  one(thief + "Fall.dds", "THIEF", "Fall", kThiefCat, kActFall);
  one(thief + "Fly.dds", "THIEF", "Fly", kThiefCat, kActFly);
  // Both workers use the WORKER section, so a change to its frame layout resizes the sheets of
  // both. Only the folder and the subject differ between the two rounds.
  for (int subject : {kWorkerVorlo, kWorkerFriend}) {
    const std::string dir = game + (subject == kWorkerVorlo ? "characters/worker/" : "characters/worker2/");
    set(dir + "stand", 4, "WORKER", "Stand", subject, kActStand);
    set(dir + "walk", 8, "WORKER", "Walk", subject, kActWalk);
    set(dir + "take", 8, "WORKER", "Take", subject, kActTake);
    set(dir + "carry", 8, "WORKER", "Carry", subject, kActCarry);
    set(dir + "Carry2", 8, "WORKER", "Carry", subject, kActCarry2);
    set(dir + "firing", 8, "WORKER", "Firing", subject, kActFiring);
    set(dir + "Attention", 4, "WORKER", "Attention", subject, kActAttention);
    one(dir + "ShellShocked.dds", "WORKER", "ShellShocked", subject, kActShellShocked);
    one(dir + "Fall.dds", "WORKER", "Fall", subject, kActFall);
  }
  const std::string guard = game + "characters/guard/";
  set(guard + "Attack", 8, "GUARD", "Attack", kGuardDog, kActAttack);
  set(guard + "Attention", 4, "GUARD", "Attention", kGuardDog, kActAttention);
  set(guard + "Firing", 8, "GUARD", "Firing", kGuardDog, kActFiring);
  set(guard + "run", 8, "GUARD", "Run", kGuardDog, kActRun);
  set(guard + "Stand", 4, "GUARD", "Stand", kGuardDog, kActStand);
  set(guard + "Sleep", 4, "GUARD", "Sleep", kGuardDog, kActSleep);
  set(guard + "ToSleep", 4, "GUARD", "ToSleep", kGuardDog, kActToSleep);
  one(guard + "ShellShocked.dds", "GUARD", "ShellShocked", kGuardDog, kActShellShocked);
  one(guard + "Fall.dds", "GUARD", "Fall", kGuardDog, kActFall);
  table.push_back({game + "characters/elephant/run.dds", "characters.ini", "ELEPHANT", "Run", DrawElephantFrame});

  const std::string objects = game + "objects/";
  for (int k = 0; k < 4; ++k) {
    // The same name serves as section and as animation, so the first lake reads "Lake1_NumFrames"
    // and its companions from [Lake1].
    const std::string name = "Lake" + std::to_string(k + 1);
    table.push_back({objects + "lake" + std::to_string(k + 1) + ".dds", "objects.ini", name, name, DrawLakeFrame,
                     PictureParams{.subject = k}});
  }
  table.push_back({objects + "gold_bars.dds", "objects.ini", "GOLDBAR", "GoldBar", DrawPileFrame});
  table.push_back({objects + "silver_bars.dds", "objects.ini", "SILVERBAR", "SilverBar", DrawPileFrame,
                   PictureParams{.subject = 1}});
  table.push_back({objects + "gold_l.dds", "objects.ini", "GOLDLEFT", "Left", DrawLyingBarFrame});
  table.push_back(
      {objects + "silver_l.dds", "objects.ini", "SILVERLEFT", "Left", DrawLyingBarFrame, PictureParams{.subject = 1}});

  // Files, sections and subject go by the same index, and that index is the item-slot order. Each
  // item has two sheets with separate keys: InMap drawn with action 0 and InMenu with action 1.
  const char* items[10] = {"bomb", "pump", "torch", "box", "hammer", "tornado", "bell", "whistle", "speaker", "flute"};
  const char* itemSections[10] = {"BOMB",    "PUMP", "TORCH",   "BOX",     "HAMMER",
                                  "TORNADO", "BELL", "WHISTLE", "SPEAKER", "FLUTE"};
  for (int i = 0; i < 10; ++i) {
    const std::string stem = game + "items/" + items[i];
    table.push_back(
        {stem + "_in_map.dds", "items.ini", itemSections[i], "InMap", DrawItemFrame, PictureParams{.subject = i}});
    table.push_back({stem + "_in_menu.dds", "items.ini", itemSections[i], "InMenu", DrawItemFrame,
                     PictureParams{.subject = i, .action = 1}});
  }
  table.push_back({game + "items/tornado_go_in_map.dds", "items.ini", "TORNADO", "GoInMap", DrawTornadoFrame});
  table.push_back({game + "interface/panel_item.dds", "interface.ini", "PanelItem", "PanelItem", DrawItemSlotFrame});
  table.push_back({game + "interface/hints/hint_arrow.dds", "interface.ini", "HintArrow", "Arrow", DrawArrowFrame});
  table.push_back({game + "interface/hints/thief_arrow_l.dds", "interface.ini", "HintThiefArrowLeft", "ArrowLeft",
                   DrawArrowFrame, PictureParams{.subject = 1}});
  table.push_back({game + "interface/hints/thief_arrow_r.dds", "interface.ini", "HintThiefArrowRight", "ArrowRight",
                   DrawArrowFrame, PictureParams{.subject = 2}});

  // This array and the next are read in parallel, and the shared index is the cursor's subject.
  // Index 6, for instance, ties "cursor_pump_start.dds" to the keys of ItemPumpStart and to
  // subject 6. A cursor must be added at the same place in both, with the array sizes and the loop
  // bound raised as well.
  const char* cursorFiles[22] = {"interface",  "noaction",   "hit",           "getitem",     "bomb",
                                 "pump",       "pump_start", "torch",         "torch_start", "box",
                                 "box_start",  "hammer",     "hammer_start",  "tornado",     "bell",
                                 "bell_start", "whistle",    "whistle_start", "speaker",     "speaker_start",
                                 "flute",      "flute_start"};
  const char* cursorAnims[22] = {"Interface",       "NoAction",         "Hit",           "GetItem",
                                 "ItemBomb",        "ItemPump",         "ItemPumpStart", "ItemTorch",
                                 "ItemTorchStart",  "ItemBox",          "ItemBoxStart",  "ItemHammer",
                                 "ItemHammerStart", "ItemTornado",      "ItemBell",      "ItemBellStart",
                                 "ItemWhistle",     "ItemWhistleStart", "ItemSpeaker",   "ItemSpeakerStart",
                                 "ItemFlute",       "ItemFluteStart"};
  for (int i = 0; i < 22; ++i)
    table.push_back({game + "cursors/cursor_" + cursorFiles[i] + ".dds", "cursor.ini", "CURSOR", cursorAnims[i],
                     DrawCursorFrame, PictureParams{.subject = i}});

  // Files and sections are matched by index here too, and the index is the bonus kind. The numbers
  // in the names lag behind it: kind 3 is "dummi000" with section Dummi0.
  const char* bonusFiles[11] = {"fish_angry", "turtle",   "dummi",    "dummi000", "dummi001", "dummi002",
                                "dummi003",   "dummi004", "dummi005", "dummi006", "dummi007"};
  const char* bonusSections[11] = {"AngryFish", "Turtle", "Dummi",  "Dummi0", "Dummi1", "Dummi2",
                                   "Dummi3",    "Dummi4", "Dummi5", "Dummi6", "Dummi7"};
  for (int i = 0; i < 11; ++i)
    table.push_back({game + "bonuses/" + bonusFiles[i] + ".dds", "bonuses.ini", bonusSections[i], "InMap",
                     DrawBonusFrame, PictureParams{.subject = i}});

  const std::string fx = game + "effects/";
  // The INI file is a parameter because effects are spread over several of them; the guard's Zzz,
  // for one, takes its layout from characters.ini.
  auto effect = [&](const std::string& file, const char* ini, const char* section, const char* anim, int subject,
                    int variant = 0) {
    table.push_back(
        {fx + file, ini, section, anim, DrawEffectFrame, PictureParams{.subject = subject, .action = variant}});
  };
  effect("birdcircle.dds", "commoneffects.ini", "COMMONEFFECTS", "BirdCircle", kFxBirdCircle);
  effect("dust.dds", "commoneffects.ini", "COMMONEFFECTS", "Dust", kFxDust);
  effect("spark01.dds", "commoneffects.ini", "COMMONEFFECTS", "Spark", kFxSpark);
  effect("spark02.dds", "commoneffects.ini", "COMMONEFFECTS", "BonusStar", kFxBonusStar);
  effect("zzz.dds", "characters.ini", "GUARD", "ZZZ", kFxZzz);
  effect("leaf01.dds", "effect.ini", "TREELEAF", "Leaf", kFxLeaf);
  effect("bird01.dds", "effect.ini", "TREEBIRD", "Bird", kFxBird);
  // The four leaf clouds share one set of keys and differ only by the variant, which is the tree
  // kind counted from 0.
  for (int k = 0; k < 4; ++k)
    effect("much_leafs0" + std::to_string(k + 1) + ".dds", "effect.ini", "TREEMUCHLEAFS", "Leaf", kFxMuchLeafs, k);
  effect("eyes01.dds", "effect.ini", "HOUSEEYES", "Eyes", kFxEyes);
  effect("lake_splash.dds", "effect.ini", "LAKESPLASH", "LakeSplash", kFxSplash);
  effect("lake_bubble.dds", "effect.ini", "LAKEBUBBLE", "LakeBubble", kFxBubble);
  const char* parts[3] = {"Part1", "Part2", "Part3"};
  // House debris packs two numbers into one variant: house kind times 3 plus the piece. The second
  // piece of the third house is 2 * 3 + 1 = 7, from which division by 3 gives back house 2 and the
  // remainder gives piece 1. Rock debris has no kind, so its variant is the piece alone. The five
  // houses share the keys of a given part.
  for (int piece = 0; piece < 3; ++piece) {
    const std::string n = "part0" + std::to_string(piece + 1);
    for (int k = 0; k < 5; ++k)
      effect(n + "_house" + std::to_string(k + 1) + ".dds", "effect.ini", "HOUSEBOARD", parts[piece], kFxBoard,
             k * 3 + piece);
    effect(n + "_rock.dds", "effect.ini", "ROCKSTONE", parts[piece], kFxStone, piece);
  }
  effect("smoke01.dds", "effect.ini", "BOMB", "Bomb", kFxSmoke);
  effect("lightfield.dds", "effect.ini", "LIGHTFIELD", "LightField", kFxLightField);
  return table;
}

// The INI files under data/config, parsed the way the game's reader sees them: sections and keys without
// regard to case, the first occurrence of a key counting.
class IniText {
 public:
  explicit IniText(const std::string& text) {
    std::string section;
    // Holds the section names met so far, which is how a repeated header is recognised.
    std::set<std::string> seen;
    bool skipping = false;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
      while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
      if (line.empty() || line[0] == ';' || line[0] == '#') continue;
      if (line[0] == '[') {
        // The count is the distance to the closing bracket less the opening one, so "[Lake1] note"
        // yields "lake1". Text after the bracket is ignored.
        section = Lower(line.substr(1, line.find(']') - 1));
        // Like the game's reader, only the first section of a name counts.
        skipping = !seen.insert(section).second;
        continue;
      }
      const size_t eq = line.find('=');
      if (eq == std::string::npos || skipping) continue;
      // The map key joins section and key with a line feed, which cannot occur inside either since
      // the text was split at line feeds, so two different pairs never collide. emplace leaves an
      // existing entry alone, and that is what makes the first occurrence of a key count.
      values_.emplace(section + "\n" + Lower(line.substr(0, eq)), line.substr(eq + 1));
    }
  }
  // Returns false only when the key is absent, leaving out untouched. A value that does not start
  // with a number gives 0 through atoi, so the caller has to check the range itself.
  bool Int(const std::string& section, const std::string& key, int& out) const {
    auto it = values_.find(Lower(section) + "\n" + Lower(key));
    if (it == values_.end()) return false;
    out = std::atoi(it->second.c_str());
    return true;
  }

 private:
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // plain char can hold for bytes above 127.
  static std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
  }
  std::map<std::string, std::string> values_;
};

// Reads and parses its INI file anew for each sheet. That repeats some work but leaves the jobs
// without shared state, so they need no lock. Each failure returns early with an error that names
// the INI file, and no picture is made then.
JobResult MakeSheet(const SheetRecipe& recipe, const fs::path& configDir) {
  JobResult r;
  std::string text;
  const fs::path ini = configDir / recipe.ini;
  if (!ReadText(ini, text)) {
    r.errors.push_back(ini.string() + ": cannot be read");
    return r;
  }
  const IniText keys(text);
  int last = 0, inLine = 0, fw = 0, fh = 0;
  const std::string a = recipe.anim;
  // The four keys are required, with no defaults. The test stops at the first one missing, so the
  // message names the animation and the picture rather than the single key.
  if (!keys.Int(recipe.section, a + "_NumFrames", last) || !keys.Int(recipe.section, a + "_FramesInLine", inLine) ||
      !keys.Int(recipe.section, a + "_FrameWidth", fw) || !keys.Int(recipe.section, a + "_FrameHeight", fh)) {
    r.errors.push_back(ini.string() + ": [" + recipe.section + "] " + a + " lacks a frame layout key, needed by " +
                       recipe.path);
    return r;
  }
  // NumFrames holds the index of the last frame, not the count: a value of 7 means eight frames,
  // and 0 is a valid sheet of one.
  const int width = inLine * fw, frames = last + 1;
  // Pages are square and as wide as the sheet: a frame must not straddle two of them.
  if (last < 0 || inLine <= 0 || fw <= 0 || fh <= 0 || (width & (width - 1)) != 0 || width > 2048 || width % fh) {
    r.errors.push_back(ini.string() + ": [" + recipe.section + "] " + a +
                       ": FramesInLine x FrameWidth must be a power of two up to 2048 that FrameHeight divides");
    return r;
  }
  // Rounds the number of rows up. Eight frames at 4 in a line with height 64 give (8 + 3) / 4 = 2
  // rows and 128 pixels; a ninth frame gives 3 rows and 192, with the rest of the last row left
  // undrawn.
  const int height = (frames + inLine - 1) / inLine * fh;
  Canvas canvas(width, height);
  cairo_t* cr = canvas.cr();
  for (int f = 0; f < frames; ++f) {
    // Save and restore enclose each frame so that its offset and clip do not carry over to the
    // next, where the translations would add up.
    cairo_save(cr);
    // Moves the origin to the frame's cell, so the drawing function always works from 0, 0. With 4
    // frames of 64 x 64 in a line, frame 5 goes to column 1, row 1, at 64, 64.
    cairo_translate(cr, f % inLine * fw, f / inLine * fh);
    cairo_rectangle(cr, 0, 0, fw, fh);
    // Without the clip, a stroke that reaches past the frame's edge would show up in the
    // neighbouring frame when the animation plays.
    cairo_clip(cr);
    cairo_new_path(cr);
    recipe.draw(cr, fw, fh, f, frames, recipe.params);
    cairo_restore(cr);
  }
  r.files.push_back({recipe.path, EncodeDds(width, height, canvas.Pixels(), false)});
  return r;
}

// One font: a single set of glyph measures in spec and one or more colour looks that share it.
// Each look's suffix ends up in a file name, so the suffixes within a recipe must differ.
struct FontRecipe {
  std::string stem;  // below the game folder, without extension
  FontSpec spec;
  std::vector<FontLook> looks;
};

std::vector<FontRecipe> FontRecipes() {
  using namespace palette;
  // The button font is the only entry with several looks, since its text changes with the button's
  // state; its suffixes are the font's own and differ in part from those of the button pictures.
  return {
      {std::string(kMenuFolder) + "/fonts/button_font",
       {FontFile(true), 26, 38, 2.0, TextFontRanges()},
       {{"", kWhite, Hex(0xFFF2D6), kOutline},
        {"_dis", Hex(0xC9CED3), kStone, Hex(0x3E4349), 0.85},
        {"_hover", kGoldLight, kGold, kOutline},
        {"_pressed", kGold, Hex(0xE0A420), kOutline, 1.0, 1}}},
      // Texts of the menu and the game, and the menu's titles.
      {std::string(kMenuFolder) + "/fonts/highscorefont",
       {FontFile(true), 17, 26, 1.5, TextFontRanges()},
       {{"", kWhite, Hex(0xF3ECD8), kOutline}}},
      {std::string(kMenuFolder) + "/fonts/title_font",
       {FontFile(true), 34, 48, 2.5, TextFontRanges()},
       {{"", kGoldLight, kGold, kOutline}}},
      // The HUD's numbers and words, the floating scores and the editor's digits.
      {"Data/game/interface/score_font",
       {FontFile(true), 24, 34, 2.0, TextFontRanges()},
       {{"", kGoldLight, kGold, kOutline}}},
      {"Data/game/interface/level_font",
       {FontFile(true), 24, 34, 2.0, TextFontRanges()},
       {{"", kWhite, Hex(0xC9D6E0), kOutline}}},
      {"Data/game/interface/time_font",
       {FontFile(true), 30, 42, 2.5, TextFontRanges()},
       {{"", kWhite, Hex(0xF3ECD8), kOutline}}},
      {"Data/game/interface/item_font",
       {FontFile(true), 15, 22, 1.5, TextFontRanges()},
       {{"", kWhite, kGoldLight, kOutline}}},
      {"Data/game/bonuses/flyscorefont",
       {FontFile(true), 22, 32, 2.0, TextFontRanges()},
       {{"", kGoldLight, Hex(0xF29E2E), kOutline}}},
      {"Data/editor/digit_font", {FontFile(true), 12, 18, 1.0, TextFontRanges()}, {{"", kWhite, kWhite, kOutline}}},
  };
}

// Writes one glyph table for the whole recipe and one picture per look. The button font thus gives
// "button_font.ufpt", "button_font.dds", "button_font_dis.dds" and two more pictures. Page i is
// taken to belong to look i, so MakeBitmapFont has to return the pages in the order of the looks.
JobResult MakeFont(const FontRecipe& recipe) {
  BitmapFont font = MakeBitmapFont(recipe.spec, recipe.looks);
  JobResult result;
  result.files.push_back({recipe.stem + ".ufpt", font.table});
  for (size_t i = 0; i < recipe.looks.size(); ++i) {
    const FontPage& page = font.pages[i];
    result.files.push_back(
        {recipe.stem + recipe.looks[i].suffix + ".dds", EncodeDds(page.width, page.height, page.pixels, false)});
  }
  return result;
}

// Lists the regular files directly in a folder, without going into subfolders. The extension
// includes its dot and is compared with its case. A folder that cannot be opened gives an empty
// list instead of an exception.
std::vector<fs::path> Listing(const fs::path& dir, const std::string& extension) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec))
    if (entry.is_regular_file() && entry.path().extension() == extension) out.push_back(entry.path());
  // The order in which a file system returns entries is unspecified; sorting keeps the order of
  // jobs and of error messages the same from run to run.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

// Only the sources' names are gathered here; reading, drawing and converting wait until a job
// runs. The list has no dependencies inside it: sheet jobs read the INI files from the source
// folder, not the copies made by the config jobs, so any job may run before any other.
std::vector<Job> GameDataJobs(const fs::path& dataDir) {
  std::vector<Job> jobs;
  // The recipe is captured by value because the table is a temporary that is gone after this loop,
  // while the job runs later and on another thread. The other loops capture their recipes and
  // paths by value for the same reason.
  for (const PictureRecipe& recipe : PictureRecipes())
    jobs.push_back({recipe.path, [recipe] { return MakePicture(recipe); }});
  const fs::path configDir = dataDir / "config";
  for (const SheetRecipe& recipe : SheetRecipes())
    jobs.push_back({recipe.path, [recipe, configDir] { return MakeSheet(recipe, configDir); }});
  for (const FontRecipe& recipe : FontRecipes()) jobs.push_back({recipe.stem, [recipe] { return MakeFont(recipe); }});

  // INI files are copied under their own names with the line ends normalised. Their content is not
  // checked here; only the sheet jobs look at the keys they need.
  for (const fs::path& ini : Listing(dataDir / "config", ".ini"))
    jobs.push_back(
        {ini.filename().string(), [ini] {
           JobResult r;
           std::string text;
           if (!ReadText(ini, text))
             r.errors.push_back(ini.string() + ": cannot be read");
           else
             r.files.push_back({std::string(kConfigFolder) + "/" + ini.filename().string(), Bytes(WithCrLf(text))});
           return r;
         }});

  // Pages the game hands to the shell, beside the data folders.
  for (const fs::path& page : Listing(dataDir, ".html"))
    jobs.push_back({page.filename().string(), [page] {
                      JobResult r;
                      std::string text;
                      if (!ReadText(page, text))
                        r.errors.push_back(page.string() + ": cannot be read");
                      else
                        r.files.push_back({"Data/" + page.filename().string(), Bytes(text)});
                      return r;
                    }});

  const fs::path strings = dataDir / "strings" / "unistring.txt";
  jobs.push_back({"unistring.uini", [strings] {
                    JobResult r;
                    std::string text;
                    if (!ReadText(strings, text)) {
                      r.errors.push_back(strings.string() + ": cannot be read");
                      return r;
                    }
                    StringTableResult table = ConvertStringTable(text, strings.string());
                    // The source path is handed over besides the text so that the conversion's
                    // messages can name the file. The table is added only when there are no
                    // errors, so a faulty string file leaves the previous table in the output
                    // folder.
                    r.errors = table.errors;
                    if (r.errors.empty())
                      r.files.push_back({std::string(kConfigFolder) + "/unistring.uini", std::move(table.bytes)});
                    return r;
                  }});

  for (const fs::path& source : Listing(dataDir / "levels", ".txt"))
    jobs.push_back({source.filename().string(), [source] {
                      JobResult r;
                      std::string text;
                      if (!ReadText(source, text)) {
                        r.errors.push_back(source.string() + ": cannot be read");
                        return r;
                      }
                      // Parsing collects its errors instead of stopping the run, and the pack is
                      // written only when there are none. The source's stem becomes the pack's
                      // name, "one.txt" giving "one.kq"; RemoveStalePacks builds its list by the
                      // same rule, so the two must change together.
                      PackSource pack = ParsePackSource(text, source.string());
                      r.errors = pack.errors;
                      if (r.errors.empty())
                        r.files.push_back(
                            {std::string(kPackFolder) + "/" + source.stem().string() + ".kq", WritePack(pack.levels)});
                      return r;
                    }});
  return jobs;
}

// The paths follow the hicolor icon theme's layout, one folder per size, such as
// "hicolor/48x48/apps/". Each size is drawn afresh by DrawAppIcon rather than scaled from a larger
// one, and is stored as PNG instead of DDS.
std::vector<Job> IconJobs() {
  std::vector<Job> jobs;
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
    const std::string path = "hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps/brindlemoor.png";
    jobs.push_back({path, [path, size] {
                      Canvas canvas(size, size);
                      DrawAppIcon(canvas.cr(), size, size, {});
                      JobResult r;
                      r.files.push_back({path, canvas.Png()});
                      return r;
                    }});
  }
  return jobs;
}

// Deletes packs whose level source is gone, since RunJobs only adds or replaces files and would
// leave them behind. Only files with the pack extension directly in the pack folder are
// considered. The returned list holds the packs really deleted; one that could not be removed is
// left out of it.
std::vector<std::string> RemoveStalePacks(const fs::path& dataDir, const fs::path& outDir) {
  std::vector<std::string> removed;
  std::vector<std::string> made;
  for (const fs::path& source : Listing(dataDir / "levels", ".txt")) made.push_back(source.stem().string() + ".kq");
  for (const fs::path& pack : Listing(outDir / kPackFolder, ".kq")) {
    if (std::find(made.begin(), made.end(), pack.filename().string()) != made.end()) continue;
    std::error_code ec;
    // fs::remove returns true only when a file was deleted, and the error code keeps a failure
    // from throwing.
    if (fs::remove(pack, ec)) removed.push_back(pack.string());
  }
  return removed;
}

namespace {

// Writes through a temporary file renamed over the target, so an interrupted run leaves no half file.
bool WriteIfChanged(const fs::path& path, const std::vector<uint8_t>& bytes, bool& written, std::string& error) {
  written = false;
  std::string old;
  // The sizes are compared first because memcmp reads the same number of bytes from both sides.
  // The test for empty data avoids passing memcmp a null pointer, which an empty vector may give.
  // Leaving equal files alone keeps their modification time.
  if (ReadText(path, old) && old.size() == bytes.size() &&
      (bytes.empty() || std::memcmp(old.data(), bytes.data(), bytes.size()) == 0))
    return true;
  std::error_code ec;
  // The error code is not looked at here: if the folder is missing afterwards, opening the
  // temporary file fails and the check below reports it.
  fs::create_directories(path.parent_path(), ec);
  // The temporary file lies next to the target, so the rename stays within one file system and
  // need not copy.
  const fs::path temp = path.string() + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
      error = path.string() + ": cannot be written";
      return false;
    }
  }
  fs::rename(temp, path, ec);
  if (ec) {
    error = path.string() + ": " + ec.message();
    return false;
  }
  written = true;
  return true;
}

}  // namespace

// Runs in two phases: the threads fill memory with results, then the calling thread alone writes
// them. Holding all the output until the end costs memory, but it means that file access needs no
// lock and that errors and counts come out in job order whatever the timing of the threads.
RunSummary RunJobs(const std::vector<Job>& jobs, const fs::path& outDir, unsigned threads) {
  // Sized in full before the threads start, so the vector never moves and each thread can write
  // its own slot without a lock.
  std::vector<JobResult> results(jobs.size());
  std::atomic<size_t> next{0};
  auto worker = [&] {
    // next++ hands each index to exactly one thread, so quick threads take on more jobs and no job
    // runs twice. At the end each thread takes one index past the last and stops; with 10 jobs and
    // 4 threads the counter finishes at 14.
    for (size_t i; (i = next++) < jobs.size();) {
      try {
        results[i] = jobs[i].run();
      } catch (const std::exception& e) {
        results[i].files.clear();
        results[i].errors.push_back(jobs[i].name + ": " + e.what());
      }
    }
  };
  std::vector<std::thread> pool;
  // A thread count of 0 is raised to 1, so the jobs run in that case as well.
  for (unsigned t = 0; t < std::max(1u, threads); ++t) pool.emplace_back(worker);
  // All threads must be joined before the results are read, and before the locals they hold by
  // reference go out of scope.
  for (std::thread& t : pool) t.join();

  RunSummary summary;
  for (JobResult& r : results) {
    summary.errors.insert(summary.errors.end(), r.errors.begin(), r.errors.end());
    // One error withholds all the files of its job, so a font's table is never stored without its
    // pictures because of a failed job. What is already in the output folder stays as it was.
    if (!r.errors.empty()) continue;
    for (const OutputFile& f : r.files) {
      bool written = false;
      std::string error;
      // A failed write is recorded and the loop goes on, so one run can report several such
      // failures. Otherwise the file counts either as written or as unchanged.
      if (!WriteIfChanged(outDir / f.path, f.bytes, written, error))
        summary.errors.push_back(error);
      else
        ++(written ? summary.written : summary.unchanged);
    }
  }
  return summary;
}

}  // namespace datagen
