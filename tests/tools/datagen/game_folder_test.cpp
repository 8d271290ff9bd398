// The game folder the build generates holds every file the code asks for, in a form its own readers take.
// Skipped when the folder has not been generated.

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/GE_Font.h"
#include "engine/GE_String.h"
#include "imagelib/ImageDecoders.h"
#include "platform/env/env.h"
#include "platform/fs/fs.h"
#include "platform/ini/ini.h"
#include "playerdata/LevelRecord.h"
#include "tools/datagen/Ground.h"
#include "tools/datagen/LevelSource.h"
#include "world/SoundBank.h"

namespace {

// Checks a generated game folder by loading its sounds, settings, pictures, font, strings and
// level packs through the readers the game uses. The fixture points the platform layer at the
// folder first, so the tests can name files by game path. Two picture loaders serve the rest: one
// returns only a size, the other the pixels. The ground tests combine those pixels with the
// generator's transition table to compare tiles across every side where they may meet, and to lay
// out a sample map.
const std::string kGame = BM_BINARY_DIR "/game";

class GameFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip returns from here, so the root variable stays untouched and the test body does not
    // run. Either spelling of the data folder counts as generated.
    if (!plat::fs::IsDirectory(kGame + "/Data") && !plat::fs::IsDirectory(kGame + "/data"))
      GTEST_SKIP() << "no generated game folder at " << kGame;
    setenv("BRINDLEMOOR_ROOT", kGame.c_str(), 1);
    // The reset follows setenv so that the platform layer works with the new root rather than one
    // from before.
    plat::env::ResetForTests();
  }
};

// Decodes a picture through the game's decoder; its size, or (0, 0) when it does not load.
std::pair<LONG, LONG> PictureSize(const std::string& gamePath) {
  std::vector<uint8_t> bytes;
  if (!plat::fs::ReadFile(gamePath, bytes)) return {0, 0};
  DecodedImage image;
  ImageInfo info{};
  // Decode returns 0 for success, so any other result becomes the (0, 0) size that the callers'
  // checks reject.
  if (image.Decode(bytes.data(), bytes.size(), &info) != 0) return {0, 0};
  return {image.Rect.right, image.Rect.bottom};
}

// A decoded picture as 0xAARRGGBB pixels, empty when it does not load.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  // The index is not checked, so callers keep x and y inside a picture that has loaded.
  uint32_t At(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

Picture LoadPicture(const std::string& gamePath) {
  Picture p;
  std::vector<uint8_t> bytes;
  if (!plat::fs::ReadFile(gamePath, bytes)) return p;
  DecodedImage image;
  ImageInfo info{};
  // Only A8R8G8B8 is accepted, because the pixels are copied as they stand and the ground tests
  // read their alpha. Another format gives the same empty picture as a missing file.
  if (image.Decode(bytes.data(), bytes.size(), &info) != 0 || image.Format != D3DFMT_A8R8G8B8) return p;
  p.width = image.Rect.right;
  p.height = image.Rect.bottom;
  p.pixels.resize(size_t(p.width) * p.height);
  // Rows are copied one at a time because the decoder's row pitch need not equal width * 4, while
  // the copy is packed tightly.
  for (int y = 0; y < p.height; ++y)
    std::memcpy(&p.pixels[size_t(y) * p.width], image.Pixels + size_t(y) * image.RowPitch, size_t(p.width) * 4);
  return p;
}

// The ground pictures of a world as the level names them: tile codes 0..39, 40, 41, 50, 51.
std::map<int, Picture> WorldTiles(int world, bool editor) {
  const std::string folder = editor ? "data\\editor\\world" + std::to_string(world + 1) + "\\"
                                    : "data\\game\\worlds\\" + std::to_string(world + 1) + "\\background\\";
  std::map<int, Picture> tiles;
  for (int t = 0; t < 40; ++t) {
    char name[16];
    // Codes start at 0 and file names at 1, padded to three digits: code 8 is 009.dds and code 9
    // is 010.dds.
    std::snprintf(name, sizeof name, t + 1 <= 9 ? "00%d.dds" : "0%d.dds", t + 1);
    tiles[t] = LoadPicture(folder + name);
  }
  tiles[40] = LoadPicture(folder + "grass.dds");
  // The editor has one grass and one ground picture, so there codes 41 and 51 load the same files
  // as 40 and 50.
  tiles[41] = LoadPicture(folder + (editor ? "grass.dds" : "grass1.dds"));
  tiles[50] = LoadPicture(folder + "ground.dds");
  tiles[51] = LoadPicture(folder + (editor ? "ground.dds" : "ground1.dds"));
  return tiles;
}

// Tests the pixel's centre against a 128 x 64 diamond. Row 0 holds only x = 63 and 64, and row 31
// holds x = 1 to 126. No centre lies exactly on a side, so two diamonds sharing a side never both
// claim a pixel or both leave it out.
bool InDiamond(int x, int y) { return std::abs(x + 0.5 - 64) / 64 + std::abs(y + 0.5 - 32) / 32 < 1; }

// The distance is the largest difference in any one colour channel, with alpha ignored: 0x102030
// against 0x122838 differs by 2, 8 and 8, which gives 8.
int ColourDistance(uint32_t a, uint32_t b) {
  int d = 0;
  for (int shift = 0; shift < 24; shift += 8)
    d = std::max(d, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
  return d;
}

// Sides in the order west, north, east, south: the neighbour's offset on screen, the side's flag, its two
// vertices, and the neighbour's side and vertices they are to it.
struct SideInfo {
  int dx, dy;
  // va and otherVa name the same point on screen, as do vb and otherVb, so the flags of both tiles
  // can be compared pair by pair.
  uint8_t side, va, vb, otherSide, otherVa, otherVb;
};
using namespace datagen;
// For the west side the neighbour lies at (-64, 32). This tile's left vertex (0, 32) is then (64,
// 0) in the neighbour, its top, and the bottom vertex (64, 64) is (128, 32), its right.
const SideInfo kSides[4] = {{-64, 32, kWest, kLeft, kBottom, kEast, kTop, kRight},
                            {-64, -32, kNorth, kLeft, kTop, kSouth, kBottom, kRight},
                            {64, -32, kEast, kTop, kRight, kWest, kLeft, kBottom},
                            {64, 32, kSouth, kBottom, kRight, kNorth, kLeft, kTop}};

TransitionTile FlagsOf(int tile) {
  // Codes below 40 index the generator's table. Grass, 40 and 41, has no side or vertex flags,
  // while ground, 50 and 51, has all of them.
  if (tile < 40) return kTransitionTiles[tile];
  return tile < 50 ? TransitionTile{0, 0} : TransitionTile{0xF, 0xF};
}

// The largest and the mean colour step between the pixels of tile a and the neighbouring pixels of tile b
// laid at (dx, dy) from it; pixels near the diamond's vertices are left out.
std::pair<int, double> SeamStep(const Picture& a, const Picture& b, int dx, int dy) {
  int worst = 0, count = 0;
  double sum = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 128; ++x) {
      if (!InDiamond(x, y)) continue;
      const int steps[][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
      for (auto& s : steps) {
        // Moves the adjacent pixel into b's coordinates. With b at (64, 32), the step right from
        // (100, 45) reaches (101, 45), which is (37, 13) in b and inside its diamond, so the pair
        // is compared. With a and b the same picture and no offset, this measures steps inside the
        // picture.
        const int bx = x + s[0] - dx, by = y + s[1] - dy;
        if (bx < 0 || bx >= 128 || by < 0 || by >= 64 || !InDiamond(bx, by)) continue;
        // Distances from the nearer left or right edge and the nearer top or bottom edge. Pixels
        // less than 10 columns or 5 rows away are skipped, which removes the areas around the four
        // vertices.
        const int vx = std::min(x, 128 - x), vy = std::min(y, 64 - y);
        if (vx < 10 || vy < 5) continue;
        const int d = ColourDistance(a.At(x, y), b.At(bx, by));
        worst = std::max(worst, d);
        sum += d;
        ++count;
      }
    }
  return {worst, count ? sum / count : 0.0};
}

// Each name is both a section of MenuButtons.ini and a key in the Buttons section of the string
// file, so the spelling has to match those files, including GameLevelComplitedOk.
const char* const kButtonNames[] = {
    "MainPlay",       "MainHighscore", "MainOptions",  "MainHelp",         "MainExit",
    "ExitYes",        "ExitNo",        "OptionOk",     "OptionCancel",     "ChangeDepth1",
    "ChangeDepth2",   "HighscoreOk",   "SendScore",    "HelpOk",           "HelpPrevious",
    "HelpNext",       "PlayStart",     "PlayCancel",   "PlayPackPrevious", "PlayPackNext",
    "LevelUp",        "LevelDown",     "ChangePlayer", "ChangeNew",        "ChangeDelete",
    "ChangeOk",       "DeleteYes",     "DeleteNo",     "NewPlayerOk",      "AlreadyOk",
    "GameContinue",   "GameMainMenu",  "GameHelp",     "GameHelpOk",       "GameLevelComplitedOk",
    "GameGameOverOk",
};

TEST_F(GameFolder, EverySoundOfTheBankAndTheMusicExist) {
  for (const SoundBankEntry& entry : SoundBankTable) EXPECT_TRUE(plat::fs::IsFile(SoundBankPath(entry))) << entry.Stem;
  for (const char* track : {"data\\music\\music1.ogg", "data\\music\\music2.ogg", "data\\music\\music3.ogg"})
    EXPECT_TRUE(plat::fs::IsFile(track)) << track;
}

TEST_F(GameFolder, ConfigurationTemplatesHoldEveryKey) {
  struct Key {
    const char* file;
    const char* section;
    const char* key;
    int value;
  };
  const Key keys[] = {
      {"Data\\Config\\Config.ini", "CONFIG", "FullScreen", 0},
      {"Data\\Config\\Config.ini", "CONFIG", "LoadingLog", 0},
      {"Data\\Config\\Config.ini", "CONFIG", "D3DManaged", 1},
      {"Data\\Config\\Config.ini", "CONFIG", "Depth", 32},
      {"Data\\Config\\Config.ini", "CONFIG", "Vsync", 1},
      {"Data\\Config\\Config.ini", "CONFIG", "ShowFPS", 0},
      {"Data\\Config\\Config.ini", "CONFIG", "DebugCheats", 0},
      {"Data\\Config\\Config.ini", "CONFIG", "DefaultVolumeMusic", 100},
      {"Data\\Config\\Config.ini", "CONFIG", "DefaultVolumeSound", 70},
      {"Data\\Config\\Config.ini", "CONFIG", "ShowHints", 1},
      {"Data\\Config\\MenuSurfaces.ini", "Name", "Xpos", 400},
      {"Data\\Config\\MenuSurfaces.ini", "Name", "Ypos", 173},
      {"Data\\Config\\MenuSurfaces.ini", "Localization", "CodePage", 1250},
      {"Data\\Config\\MenuButtons.ini", "SpeedApDis", "SpeedApear", 15},
      {"Data\\Config\\MenuButtons.ini", "SpeedApDis", "SpeedDisapear", 15},
  };
  // The default -12345 equals none of the expected values, so a missing key fails instead of
  // passing as its own default.
  for (const Key& k : keys)
    EXPECT_EQ(int(GetPrivateProfileIntA(k.section, k.key, -12345, k.file)), k.value) << k.file << " " << k.key;
  for (const char* name : kButtonNames)
    for (const char* key : {"Xpos", "Ypos"}) {
      // A missing key yields -1, which falls outside the accepted range of 0 to 599.
      const int v = int(GetPrivateProfileIntA(name, key, -1, "Data\\Config\\MenuButtons.ini"));
      EXPECT_TRUE(v >= 0 && v < 600) << name << " " << key << " " << v;
    }
}

TEST_F(GameFolder, LoadingScreenAndLogoPicturesLoad) {
  EXPECT_EQ(PictureSize("data\\menu\\loading.dds"), std::make_pair(LONG(800), LONG(600)));
  const auto piece = PictureSize("data\\menu\\progress.dds");
  EXPECT_GT(piece.first, 0);
  EXPECT_LE(piece.first, 25);
  EXPECT_GT(PictureSize("data\\menu\\custom\\name.dds").first, 0);

  const char* logo = "data\\config\\logo.ini";
  // The default is 0, so both a missing key and an explicit 0 fail here.
  EXPECT_NE(GetPrivateProfileIntA("COMMON", "centered", 0, logo), 0u);
  int screens = 0, pictures = 0;
  // All thirty section numbers are tried and those without a path are passed over, so gaps in the
  // numbering are allowed.
  for (int i = 1; i <= 30; ++i) {
    const std::string section = "Logo_" + std::to_string(i);
    char path[255] = {};
    GetPrivateProfileStringA(section.c_str(), "path", "", path, sizeof path, logo);
    if (!*path) continue;
    ++pictures;
    EXPECT_GT(PictureSize(std::string("data/") + path).first, 0) << path;
    // Screens are numbered from 0, so the highest number plus one is the count: a picture on
    // screen 1 means two screens.
    screens = std::max(screens, int(GetPrivateProfileIntA(section.c_str(), "screen", 0, logo)) + 1);
  }
  EXPECT_GE(pictures, 2);
  EXPECT_GE(screens, 2);
}

TEST_F(GameFolder, ButtonTexturesAndFontLoad) {
  for (const char* set : {"button", "button2"})
    for (const char* piece : {"_l", "", "_r"})
      for (const char* look : {"", "_a", "_p", "_dis"}) {
        const std::string path = std::string("data\\menu\\buttons\\") + set + piece + look + ".dds";
        const auto size = PictureSize(path);
        // The empty piece name is the middle part, 64 pixels wide; the left and right ends are 32.
        EXPECT_EQ(size.first, *piece ? 32 : 64) << path;
        EXPECT_EQ(size.second, 64) << path;
      }
  for (const char* page : {"button_font", "button_font_dis", "button_font_hover", "button_font_pressed"})
    EXPECT_GT(PictureSize(std::string("data\\menu\\fonts\\") + page + ".dds").first, 0) << page;

  std::vector<uint8_t> table;
  ASSERT_TRUE(plat::fs::ReadFile("data\\menu\\fonts\\button_font.ufpt", table));
  // Must stop the test when the table is too short, as bytes 12 to 15 are read directly below.
  ASSERT_GE(table.size(), 16u);
  EXPECT_EQ(table[12] | table[13] << 8, 0);
  EXPECT_EQ(table[14] | table[15] << 8, 0);
  GE_Font font;
  ASSERT_TRUE(font.ReadGlyphTable(table.data(), table.size()));
  EXPECT_EQ(font.CellHeight, 38);
  // Every glyph's cell number has to equal its place in the table.
  for (size_t i = 0; i < font.Glyphs.size(); ++i) EXPECT_EQ(font.Glyphs[i].Cell, i);
  // Carriage return and line feed must have no glyph, since the strings of the string file end
  // with both.
  EXPECT_EQ(font.FindGlyph('\r'), kNoGlyph);
  EXPECT_EQ(font.FindGlyph('\n'), kNoGlyph);
  // Printable ASCII, Latin-1 and Latin Extended-A.
  for (uint32_t c = 0x20; c <= 0x17F; ++c) {
    // 0x7F to 0x9F are control codes, which need no glyph.
    if (c >= 0x7F && c < 0xA0) continue;
    EXPECT_NE(font.FindGlyph(uint16_t(c)), kNoGlyph) << c;
  }
  EXPECT_GT(font.TextWidthA(1.0, "Play"), 30.0);
}

TEST_F(GameFolder, EveryStringTheCodeReadsIsThere) {
  struct Key {
    const char* section;
    std::string key;
    DWORD buffer;
  };
  std::vector<Key> keys = {
      {"PlayerName", "Noname", 100},         {"PlayerName", "Anonymous", 100},   {"PlayerName", "Player", 100},
      {"Titles", "MainTitle", 100},          {"Titles", "OptionsTitle", 100},    {"Titles", "HighscoreTitle", 100},
      {"Titles", "HelpTitle", 100},          {"Titles", "ExitTitle", 100},       {"Titles", "LevelPreviewTitle1", 100},
      {"Titles", "LevelPreviewTitle2", 100}, {"Titles", "ChangeNameTitle", 100}, {"MenuTexts", "Level", 100},
      {"MenuTexts", "LevelOf", 100},         {"Game", "GameOverGold", 100},      {"Game", "GameOverSilver", 100},
      {"Game", "GameOverStolen", 100},
  };
  for (int i = 1; i <= 16; ++i) keys.push_back({"Messages", "Message" + std::to_string(i), 100});
  for (const char* name : kButtonNames) keys.push_back({"Buttons", name, 255});
  for (const Key& k : keys) {
    std::vector<char16_t> out(k.buffer, 0);
    // The default is a control character, so getting it back means the key is missing. The buffer
    // length is passed along, and the buffer starts zeroed.
    ReadUiniString(k.section, k.key.c_str(), u"\x1F", out.data(), k.buffer, "data\\config\\unistring.uini");
    const std::u16string value(out.data());
    EXPECT_NE(value, u"\x1F") << k.section << " " << k.key;
    // Three characters are the line end plus at least one of text. This has to be an assertion,
    // because size() - 2 would wrap around for a shorter value and substr would throw.
    ASSERT_GE(value.size(), 3u) << k.section << " " << k.key;
    EXPECT_EQ(value.substr(value.size() - 2), u"\r\n");
    if (std::string(k.section) == "MenuTexts") {
      // The character just before the line end: "Level \r\n" has 8 characters, so index 5 is the
      // space.
      EXPECT_EQ(value[value.size() - 3], u' ') << k.key;  // the number follows the word
    }
  }
}

TEST_F(GameFolder, PacksPassThePackReaderAndTheLevelRules) {
  struct Pack {
    const char* path;
    size_t minLevels;
  };
  for (const Pack& p : {Pack{"packs\\formenu.kq", 3}, Pack{"packs\\Meadows.kq", 30}, Pack{"packs\\Moorland.kq", 30}}) {
    SCOPED_TRACE(p.path);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(plat::fs::ReadFile(p.path, bytes));
    std::vector<LevelRecord> levels;
    // The reader reports header and damage separately from the levels it returns, so both flags
    // are checked as well as the count.
    const PackReadResult read = ReadPack(bytes.data(), bytes.size(), levels);
    EXPECT_TRUE(read.HeaderOk);
    EXPECT_FALSE(read.Damaged);
    EXPECT_GE(levels.size(), p.minLevels);
    // Problems are added as non-fatal failures, so one run lists every broken rule of every level
    // in the pack.
    for (size_t i = 0; i < levels.size(); ++i)
      for (const auto& problem : datagen::CheckLevel(levels[i]))
        ADD_FAILURE() << "level " << i << ": " << problem.message;
  }
}

TEST_F(GameFolder, LevelMapPicturesLoadInTheirSizes) {
  for (int world = 0; world < 2; ++world) {
    const std::string game = "data\\game\\worlds\\" + std::to_string(world + 1) + "\\background\\";
    const std::string editor = "data\\editor\\world" + std::to_string(world + 1) + "\\";
    // The editor folder is asked only for grass.dds and ground.dds, while the game folder also
    // needs grass1.dds and ground1.dds.
    std::vector<std::string> tiles = {game + "grass.dds",   game + "grass1.dds",  game + "ground.dds",
                                      game + "ground1.dds", editor + "grass.dds", editor + "ground.dds"};
    for (int t = 1; t <= 40; ++t) {
      char name[16];
      std::snprintf(name, sizeof name, t <= 9 ? "00%d.dds" : "0%d.dds", t);
      tiles.push_back(game + name);
      tiles.push_back(editor + name);
    }
    for (const std::string& path : tiles) EXPECT_EQ(PictureSize(path), std::make_pair(LONG(128), LONG(64))) << path;
    for (int i = 1; i <= 5; ++i) {
      const std::string path = game + "grassitem" + std::to_string(i) + ".dds";
      EXPECT_GT(PictureSize(path).first, 0) << path;
    }
  }
  EXPECT_EQ(PictureSize("data\\editor\\grid.dds"), std::make_pair(LONG(128), LONG(64)));
  EXPECT_EQ(PictureSize("data\\game\\interface\\border_h.dds"), std::make_pair(LONG(128), LONG(32)));
  EXPECT_EQ(PictureSize("data\\game\\interface\\border_v.dds"), std::make_pair(LONG(32), LONG(128)));
}

// Laid at the map's cell offsets the diamonds cover every pixel once, and wherever two cells meet the
// colour runs on across the side as it does inside a picture.
TEST_F(GameFolder, GroundTilesFillTheirDiamondAndJoinWithoutSeams) {
  for (int world = 0; world < 2; ++world)
    for (bool editor : {false, true}) {
      SCOPED_TRACE(testing::Message() << "world " << world << (editor ? " editor" : " game"));
      const std::map<int, Picture> tiles = WorldTiles(world, editor);
      for (const auto& [code, p] : tiles) {
        // A picture that failed to load has width 0. Stopping here keeps the pixel reads below
        // from indexing an empty vector.
        ASSERT_EQ(p.width, 128) << code;
        int wrong = 0;
        // Alpha has to be exactly 0xFF inside the diamond and 0 outside it. Partial alpha along
        // the sides would count as wrong, because neighbouring tiles meet there without
        // overlapping.
        for (int y = 0; y < 64; ++y)
          for (int x = 0; x < 128; ++x) wrong += (p.At(x, y) >> 24) != (InDiamond(x, y) ? 0xFFu : 0u);
        EXPECT_EQ(wrong, 0) << code;
      }
      // Within one picture neighbouring pixels differ this much at most, outlines included.
      int inside = 0;
      // The largest step found inside any tile of this set becomes the limit for steps across
      // sides, so the limit follows the artwork instead of being a fixed number.
      for (const auto& [code, p] : tiles) inside = std::max(inside, SeamStep(p, p, 0, 0).first);
      int worst = 0;
      double worstMean = 0;
      for (const auto& [code, a] : tiles) {
        const TransitionTile fa = FlagsOf(code);
        for (const SideInfo& s : kSides) {
          // A set side flag means that ground lies beyond that side, so only codes 50 and 51 may
          // be placed there. Otherwise the neighbour must be grass or a transition tile whose
          // facing side is clear and whose two shared vertices have the same patch state. Plain
          // grass therefore meets only tiles with no patch at either end of the shared side.
          const bool ground = fa.sides & s.side;
          for (const auto& [other, b] : tiles) {
            const TransitionTile fb = FlagsOf(other);
            bool meets;
            if (ground)
              meets = other >= 50;
            else
              meets = other < 50 && !(fb.sides & s.otherSide) &&
                      bool(fa.vertices & s.va) == bool(fb.vertices & s.otherVa) &&
                      bool(fa.vertices & s.vb) == bool(fb.vertices & s.otherVb);
            if (!meets) continue;
            const auto [step, mean] = SeamStep(a, b, s.dx, s.dy);
            worst = std::max(worst, step);
            worstMean = std::max(worstMean, mean);
            EXPECT_LE(step, inside) << "tile " << code << " beside " << other << " across side " << int(s.side);
            // The mean is limited too, since a faint step along a whole side can stay below the
            // largest single step and still show as a line.
            EXPECT_LE(mean, 6.0) << "tile " << code << " beside " << other << " across side " << int(s.side);
          }
        }
      }
      std::printf("world %d%s: largest step across a side %d (mean %.2f), inside a picture %d\n", world,
                  editor ? " editor" : "", worst, worstMean, inside);
    }
}

// Lays a small map out as the level draws it and writes it beside the build as a PNG to look at:
// captures-ground/ground_world1.png and ground_world2.png. Every cell must find its picture.
TEST_F(GameFolder, GroundMapLaysOutFromTheTiles) {
  const int n = 10;
  const char* ground[n] = {"..........", "..........", "...::.....", "...::.....", "..........",
                           "..........", ".:........", "..........", "..........", ".........."};
  // corner entries (col, row) of the (n - 1) x (n - 1) corner map with a patch
  const std::vector<std::pair<int, int>> patches = {{7, 2}, {7, 3}, {8, 3}, {5, 4}, {3, 2},
                                                    {2, 7}, {3, 7}, {5, 8}, {6, 8}, {7, 8}};
  auto isGround = [&](int col, int row) {
    // Cells outside the map count as not ground, so tiles at the border get no side flag towards
    // the outside.
    return col >= 0 && row >= 0 && col < n && row < n && ground[row][col] == ':';
  };
  auto patch = [&](int col, int row) {
    return std::find(patches.begin(), patches.end(), std::pair{col, row}) != patches.end();
  };
  auto tileOf = [&](int col, int row) {
    // The two ground pictures alternate like a chessboard: an odd col + row takes 50, an even one
    // 51.
    if (isGround(col, row)) return (col + row) % 2 ? 50 : 51;
    TransitionTile f{};
    f.sides = (isGround(col - 1, row) ? kWest : 0) | (isGround(col, row - 1) ? kNorth : 0) |
              (isGround(col + 1, row) ? kEast : 0) | (isGround(col, row + 1) ? kSouth : 0);
    // Corner (col, row) is the cell's left vertex. One column further is its top, one row further
    // its bottom, and both together its right, so a single patch sets a flag in each of the four
    // cells around it.
    f.vertices = (patch(col, row) ? kLeft : 0) | (patch(col + 1, row) ? kTop : 0) |
                 (patch(col, row + 1) ? kBottom : 0) | (patch(col + 1, row + 1) ? kRight : 0);
    if (f.sides == 0 && f.vertices == 0) return (col * 7 + row * 3) % 2 ? 40 : 41;
    // a side between two patches may be ground or not: the same picture serves both
    auto implied = [](uint8_t v) {
      return uint8_t(((v & kLeft) && (v & kBottom) ? kWest : 0) | ((v & kLeft) && (v & kTop) ? kNorth : 0) |
                     ((v & kTop) && (v & kRight) ? kEast : 0) | ((v & kBottom) && (v & kRight) ? kSouth : 0));
    };
    for (int t = 0; t < 40; ++t) {
      const TransitionTile& c = kTransitionTiles[t];
      // Vertices must match exactly, but sides lying between two patched vertices are ignored.
      // Cell (2, 6) has ground to the west and patches at its bottom and right, so it takes a tile
      // with those vertices and the west side, whether or not the south side is set.
      if (c.vertices == f.vertices && (c.sides & ~implied(c.vertices)) == (f.sides & ~implied(f.vertices))) return t;
    }
    // No tile code is 255, so the assertion in the drawing loop reports the cell before the
    // picture lookup could throw.
    return 255;
  };
  // For n = 10 the frame is 1280 x 640. The last cell starts at x = 64 * 18 = 1152 and ends at
  // 1280; the lowest starts at y = 32 * 18 = 576 and ends at 640.
  const int width = 64 * (2 * n), height = 32 * (2 * n);
  for (int world = 0; world < 2; ++world) {
    const std::map<int, Picture> tiles = WorldTiles(world, false);
    std::vector<uint32_t> frame(size_t(width) * height, 0xFF101010u);
    for (int row = 0; row < n; ++row)
      for (int col = 0; col < n; ++col) {
        const int tile = tileOf(col, row);
        ASSERT_NE(tile, 255) << col << " " << row;
        const Picture& p = tiles.at(tile);
        // One column moves the picture right and up, one row right and down, the same offsets as
        // in kSides. The n - 1 keeps y from going negative: column 9 of row 0 lands at y = 0.
        const int x0 = 64 * (col + row), y0 = 32 * (n - 1 + row - col);  // the picture's top-left corner
        for (int y = 0; y < 64; ++y)
          for (int x = 0; x < 128; ++x) {
            const uint32_t c = p.At(x, y);
            // The 128 x 64 rectangles overlap although the diamonds do not, so clear pixels are
            // skipped to keep the neighbours already drawn. Full alpha also makes straight and
            // premultiplied colour equal, which cairo's ARGB32 format needs.
            if (c >> 24) frame[size_t(y0 + y) * width + x0 + x] = c | 0xFF000000u;
          }
      }
    const std::string folder = BM_BINARY_DIR "/captures-ground";
    std::filesystem::create_directories(folder);
    // The surface uses the frame's memory without copying it, so it has to be written and
    // destroyed while the vector is alive and unchanged in size.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(frame.data()),
                                                                   CAIRO_FORMAT_ARGB32, width, height, width * 4);
    EXPECT_EQ(
        cairo_surface_write_to_png(surface, (folder + "/ground_world" + std::to_string(world + 1) + ".png").c_str()),
        CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(surface);
  }
}

}  // namespace
