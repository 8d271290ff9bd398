// The game folder the build generates holds every file the code asks for, in a form its own readers take.
// Skipped when the folder has not been generated.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/SoundBank.h"
#include "engine/GE_Font.h"
#include "engine/GE_String.h"
#include "imagelib/ImageDecoders.h"
#include "platform/env/env.h"
#include "platform/fs/fs.h"
#include "platform/ini/ini.h"
#include "playerdata/LevelRecord.h"
#include "tools/datagen/LevelSource.h"

namespace {

const std::string kGame = BM_BINARY_DIR "/game";

class GameFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!plat::fs::IsDirectory(kGame + "/Data") && !plat::fs::IsDirectory(kGame + "/data"))
      GTEST_SKIP() << "no generated game folder at " << kGame;
    setenv("BRINDLEMOOR_ROOT", kGame.c_str(), 1);
    plat::env::ResetForTests();
  }
};

// Decodes a picture through the game's decoder; its size, or (0, 0) when it does not load.
std::pair<LONG, LONG> PictureSize(const std::string& gamePath) {
  std::vector<uint8_t> bytes;
  if (!plat::fs::ReadFile(gamePath, bytes)) return {0, 0};
  DecodedImage image;
  ImageInfo info{};
  if (image.Decode(bytes.data(), bytes.size(), &info) != 0) return {0, 0};
  return {image.Rect.right, image.Rect.bottom};
}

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
  for (const Key& k : keys)
    EXPECT_EQ(int(GetPrivateProfileIntA(k.section, k.key, -12345, k.file)), k.value) << k.file << " " << k.key;
  for (const char* name : kButtonNames)
    for (const char* key : {"Xpos", "Ypos"}) {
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
  EXPECT_NE(GetPrivateProfileIntA("COMMON", "centered", 0, logo), 0u);
  int screens = 0, pictures = 0;
  for (int i = 1; i <= 30; ++i) {
    const std::string section = "Logo_" + std::to_string(i);
    char path[255] = {};
    GetPrivateProfileStringA(section.c_str(), "path", "", path, sizeof path, logo);
    if (!*path) continue;
    ++pictures;
    EXPECT_GT(PictureSize(std::string("data/") + path).first, 0) << path;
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
        EXPECT_EQ(size.first, *piece ? 32 : 64) << path;
        EXPECT_EQ(size.second, 64) << path;
      }
  for (const char* page : {"button_font", "button_font_dis", "button_font_hover", "button_font_pressed"})
    EXPECT_GT(PictureSize(std::string("data\\menu\\fonts\\") + page + ".dds").first, 0) << page;

  std::vector<uint8_t> table;
  ASSERT_TRUE(plat::fs::ReadFile("data\\menu\\fonts\\button_font.ufpt", table));
  ASSERT_GE(table.size(), 16u);
  EXPECT_EQ(table[12] | table[13] << 8, 0);
  EXPECT_EQ(table[14] | table[15] << 8, 0);
  GE_Font font;
  ASSERT_TRUE(font.ReadGlyphTable(table.data(), table.size()));
  EXPECT_EQ(font.CellHeight, 38);
  for (size_t i = 0; i < font.Glyphs.size(); ++i) EXPECT_EQ(font.Glyphs[i].Cell, i);
  EXPECT_EQ(font.FindGlyph('\r'), kNoGlyph);
  EXPECT_EQ(font.FindGlyph('\n'), kNoGlyph);
  // Printable ASCII, Latin-1 and Latin Extended-A.
  for (uint32_t c = 0x20; c <= 0x17F; ++c) {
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
    ReadUiniString(k.section, k.key.c_str(), u"\x1F", out.data(), k.buffer, "data\\config\\unistring.uini");
    const std::u16string value(out.data());
    EXPECT_NE(value, u"\x1F") << k.section << " " << k.key;
    ASSERT_GE(value.size(), 3u) << k.section << " " << k.key;
    EXPECT_EQ(value.substr(value.size() - 2), u"\r\n");
    if (std::string(k.section) == "MenuTexts") {
      EXPECT_EQ(value[value.size() - 3], u' ') << k.key;  // the number follows the word
    }
  }
}

TEST_F(GameFolder, PacksPassThePackReaderAndTheLevelRules) {
  struct Pack {
    const char* path;
    size_t minLevels;
  };
  for (const Pack& p : {Pack{"packs\\formenu.kq", 3}, Pack{"packs\\pack01.kq", 5}}) {
    SCOPED_TRACE(p.path);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(plat::fs::ReadFile(p.path, bytes));
    std::vector<LevelRecord> levels;
    const PackReadResult read = ReadPack(bytes.data(), bytes.size(), levels);
    EXPECT_TRUE(read.HeaderOk);
    EXPECT_FALSE(read.Damaged);
    EXPECT_GE(levels.size(), p.minLevels);
    for (size_t i = 0; i < levels.size(); ++i)
      for (const auto& problem : datagen::CheckLevel(levels[i]))
        ADD_FAILURE() << "level " << i << ": " << problem.message;
  }
}

}  // namespace
