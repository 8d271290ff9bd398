// The whole definition set from fuzzed files: objects, characters, items, bonuses, effects, the cursor, the
// interface and the panel buttons are read by the game's own code, then a small level holding every kind of
// map object is built and played for two frames with clicks and every item, through the game loop, the cursor
// and the in-game interface.
//
// The input is a list of three-byte changes to the shipped files: a key (two bytes, an index into every key of
// every file, with the placement keys and one more hit rectangle added to each section) and a value (one byte:
// mostly an extreme or odd number from a table, else a small one). Each changed key goes first into its
// section, so the changed values meet an otherwise complete set.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/GE_D3DDevice.h"
#include "engine/GE_Timer.h"
#include "engine/GE_Window.h"
#include "fuzz/scratch.h"
#include "gameplay/GameLoop.h"
#include "gameplay/InitGame.h"
#include "gameplay/Interface.h"
#include "platform/env/env.h"
#include "platform/fs/fs.h"
#include "platform/gfx/gfx_test.h"
#include "platform/ini/ini.h"
#include "platform/time/time.h"
#include "tests/support/headless.h"
#include "world/AppState.h"
#include "world/GameShared.h"
#include "world/Grid.h"
#include "world/LevelGlobals.h"
#include "world/MenuButton.h"

namespace {

namespace stdfs = std::filesystem;

// Shipped name under data/config of each fuzzed file.
const char* const kFiles[] = {"objects.ini",       "characters.ini", "items.ini",     "bonuses.ini",    "effect.ini",
                              "commoneffects.ini", "cursor.ini",     "interface.ini", "MenuButtons.ini"};
constexpr size_t kFileCount = sizeof kFiles / sizeof kFiles[0];

stdfs::path Root;
std::string Base[kFileCount];
int64_t Generation = 0;

struct Key {
  size_t File;
  std::string Section, Name;
  size_t At;  // where its line goes in the shipped text: after the first header of its section
};
std::vector<Key> Keys;

// Numbers at and past the 32-bit limits, of the kinds the readers convert (integers that wrap, decimals that
// do not fit), and a few that are not numbers.
const char* const kValues[] = {"0",
                               "-1",
                               "1",
                               "2147483647",
                               "-2147483648",
                               "2147483648",
                               "-2147483649",
                               "4294967295",
                               "4294967296",
                               "2147483646",
                               "-2147483647",
                               "1073741824",
                               "-1073741824",
                               "100000",
                               "-100000",
                               "1000000000",
                               "-1000000000",
                               "65535",
                               "65536",
                               "256",
                               "-10000",
                               "1e308",
                               "-1e308",
                               "1e30",
                               "-1e30",
                               "1e-300",
                               "nan",
                               "inf",
                               "-inf",
                               "0.5",
                               "-0.5",
                               "18446744073709551616",
                               "",
                               "x"};

std::string ReadText(const stdfs::path& p) {
  std::vector<uint8_t> bytes;
  if (!plat::fs::ReadFile(p.string(), bytes)) return {};
  return std::string(bytes.begin(), bytes.end());
}

void WriteBytes(const stdfs::path& p, const std::string& bytes) {
  FILE* f = plat::fs::OpenRaw(p.string(), plat::fs::OpenMode::Write);
  if (!f) std::abort();
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::abort();
  std::fclose(f);
  // The INI cache trusts a file only once it has been left alone for a while: date every version back, each
  // to its own time, so the game reads each version once.
  ++Generation;
  const int64_t ns = 1000000000LL * 1000000 + Generation;
  const struct timespec times[2] = {{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)},
                                    {static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)}};
  utimensat(AT_FDCWD, p.c_str(), times, 0);
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string Trimmed(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// Every section and key of a shipped file, in order, with the placement keys and the next hit rectangle.
void ListKeys(size_t file, const std::string& text) {
  std::string section;
  size_t at = 0;
  std::set<std::string> names;
  std::map<std::string, size_t> firstHeader;  // by lower-case section name: where its lines go
  int rects = 0;
  auto close = [&] {
    if (section.empty()) return;
    std::vector<std::string> extra = {"MoveX", "MoveY", "MoveZ", "SizeX", "SizeY"};
    for (const char* side : {"_Left", "_Top", "_Right", "_Bottom"})
      extra.push_back("Rect" + std::to_string(rects + 1) + side);
    for (const std::string& e : extra)
      if (!names.count(Lower(e))) Keys.push_back({file, section, e, at});
  };
  for (size_t begin = 0; begin < text.size();) {
    const size_t end = std::min(text.find('\n', begin), text.size());
    const std::string t = Trimmed(text.substr(begin, end - begin));
    begin = end + 1;
    if (t.empty() || t[0] == ';') continue;
    if (t[0] == '[' && t.find(']') != std::string::npos) {
      close();
      section = Trimmed(t.substr(1, t.find(']') - 1));
      at = firstHeader.emplace(Lower(section), std::min(begin, text.size())).first->second;
      names.clear();
      rects = 0;
      continue;
    }
    const size_t eq = t.find('=');
    if (section.empty() || eq == std::string::npos) continue;
    const std::string name = Trimmed(t.substr(0, eq));
    names.insert(Lower(name));
    Keys.push_back({file, section, name, at});
    if (Lower(name).rfind("rect", 0) == 0) rects = std::max(rects, std::atoi(name.c_str() + 4));
  }
  close();
}

// The shipped text with each changed key put first into its section, in the order of the input. The lines
// are spliced in at offsets found once, so an input costs a copy of the text, not a parse of it.
std::string Patched(const std::string& base, std::vector<std::pair<size_t, std::string>>& lines) {
  std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string out;
  size_t from = 0;
  for (const auto& [at, line] : lines) {
    out.append(base, from, at - from);
    out += line;
    from = at;
  }
  out.append(base, from, std::string::npos);
  return out;
}

void Put(int col, int row, int code) { pObjectGrid[row * ObjectGridSize + col] = static_cast<uint16_t>(code); }

// Every kind of map object on a level of ground size 10 (W = 40), with two piles, hidden items and thieves.
void LayOutLevel(int levelIndex) {
  GroundGridSize = 10;
  ObjectGridSize = 40;
  LevelWidth = 800;
  LevelHeight = 400;
  CameraX = CameraY = 0;
  LevelTreasureTable = {};
  GameLoop.AllocGrids(Grass);
  UpdateLevelRect();
  const int trees[] = {21, 22, 23, 24}, houses[] = {31, 33, 35, 36, 40}, rocks[] = {61, 62, 63};
  for (int i = 0; i < 4; ++i) Put(8 + 4 * i, 10, trees[i]);
  for (int i = 0; i < 5; ++i) Put(6 + 5 * i, 30, houses[i]);
  for (int i = 0; i < 3; ++i) Put(30, 14 + 4 * i, rocks[i]);
  Put(12, 16, 71);
  for (int i = 0; i < 6; ++i) Put(4 + 5 * i, 36, 81 + i);
  const int items[] = {111, 113, 115, 116, 117, 118, 119, 120, 121, 122};
  for (int i = 0; i < 10; ++i) Put(6 + 3 * i, 24, items[i]);
  for (int slot = 0; slot < 2; ++slot) {
    LevelTreasureTable.Values[slot] = static_cast<uint8_t>(3 + slot);
    LevelTreasureTable.Cells[slot][0] = 18 + 4 * slot;
    LevelTreasureTable.Cells[slot][1] = 20;
    LevelTreasureTable.Kinds[slot] = 101 + slot;
    Put(18 + 4 * slot, 20, 101 + slot);
  }
  Put(14, 20, 141);
  Put(26, 20, 142);
  Put(20, 26, 151);
  for (int& n : LevelItemCounts) n = 1;
  LevelThiefCount = 6;
  LevelBonusCount = 4;
  LevelTimeLeft = 2;
  CurrentLevelIndex = levelIndex;
}

// One game frame as the shell runs it.
void Frame() {
  FrameStep = UiStep = 6.0;
  GameLoop.Update();
  GameInterface.Update();
  MainRender.BeginScene();
  GameLoop.Render();
  GameInterface.Render();
  MainRender.EndScene();
}

// The files each loader reads, as bits of kFiles.
constexpr uint32_t kObjectDefinitionFiles = 0xFu, kCursorFile = 1u << 6, kInterfaceFiles = 3u << 7,
                   kAnimationFiles = 0xFFu, kAllFiles = (1u << kFileCount) - 1;

// Loads the definitions read from the changed files and plays the level: clicks over the map, and every item
// within two frames. Each loader runs again only when a file it reads changed.
void PlayOnce(int levelIndex, int variant, uint32_t changed) {
  // Every file is checked once per input, not once per key.
  plat::ini::ReadBatch batch;
  plat::SetVirtualClock(1000);
  if (!GameLoop.InitGame) {
    GameLoop.StartGame();
  } else {
    if (changed & kCursorFile) GameLoop.Cursor.Init(400, 300, 0);
    if (changed & kObjectDefinitionFiles) GameLoop.InitGame->LoadObjectDefinitions();
    if (changed & kAnimationFiles) GameLoop.InitGame->LoadAnimations();
  }
  if (changed & kInterfaceFiles) GameInterface.Init(0, 0, 0);
  LayOutLevel(levelIndex);
  GameLoop.StartLevel();
  GameInterface.ResetForLevel();
  CGameCursor& c = GameLoop.Cursor;
  uint8_t* requests[] = {&c.BombRequest, &c.PumpRequest,   &c.TornadoRequest, &c.BellRequest,  &c.WhistleRequest,
                         &c.BoxRequest,  &c.HammerRequest, &c.SpeakerRequest, &c.FluteRequest, &c.TorchRequest};
  // Two frames an input: the clicks' places and powers come round from one input to the next.
  for (int frame = 0; frame < 2; ++frame) {
    const int turn = variant + frame;
    CursorX = 60 + 171 * turn % 700;
    CursorY = 80 + 113 * turn % 460;
    HitPower = 20 + turn % 4 * 14;
    for (int item = frame; item < 10; item += 2) *requests[item] = 1;
    Frame();
  }
}

// The pictures the game asks for are made once, as small squares, so that the code behind every loaded
// picture runs; the names are taken from the load errors of a first run.
void MakeMissingPictures() {
  const stdfs::path log = Root / "errors.txt";
  // Some loaders stop at their first missing picture: one more picture a round.
  for (int round = 0; round < 100; ++round) {
    std::fflush(stderr);
    const int saved = dup(2);
    FILE* f = plat::fs::OpenRaw(log.string(), plat::fs::OpenMode::Write);
    if (!f) std::abort();
    dup2(fileno(f), 2);
    PlayOnce(round % 7, round, kAllFiles);
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::fclose(f);
    std::istringstream errors(ReadText(log));
    int made = 0;
    const std::string mark = "Can't load - ";
    for (std::string line; std::getline(errors, line);) {
      const size_t at = line.find(mark);
      if (at == std::string::npos) continue;
      std::string path = line.substr(at + mark.size());
      for (char& ch : path)
        if (ch == '\\') ch = '/';
      const stdfs::path file = Root / Lower(path);
      if (stdfs::exists(file)) continue;
      stdfs::create_directories(file.parent_path());
      const std::vector<uint8_t> dds = testsupport::SolidDds(8, 8, 0xFF808080u);
      WriteBytes(file, std::string(dds.begin(), dds.end()));
      ++made;
    }
    if (made == 0) break;
  }
  stdfs::remove(log);
}

bool SetUp() {
  Root = stdfs::path(fuzzsupport::ScratchFolder()) / "game";
  stdfs::create_directories(Root / "data" / "config");
  stdfs::create_directories(Root / "settings");
  setenv("BRINDLEMOOR_ROOT", Root.c_str(), 1);
  setenv("BRINDLEMOOR_SETTINGS", (Root / "settings").c_str(), 1);
  setenv("BRINDLEMOOR_HEADLESS", "1", 1);
  plat::env::ResetForTests();
  for (size_t i = 0; i < kFileCount; ++i) {
    Base[i] = ReadText(stdfs::path(BM_SOURCE_DIR) / "data" / "config" / kFiles[i]);
    WriteBytes(Root / "data" / "config" / Lower(kFiles[i]), Base[i]);
    ListKeys(i, Base[i]);
  }
  if (Keys.empty()) return false;
  FullScreen = 0;
  D3DManaged = 1;
  // What is drawn does not matter here, only the game's own arithmetic on the way: the device checks every
  // draw and clear and then drops it, with no raster threads.
  plat::gfx::test::SetRasterThreads(1);
  if (!Window.Create("Brindlemoor", GetModuleHandleA(nullptr), DefWindowProcA, 0, 0, 800, 600, 101) ||
      InitD3D(800, 600, 32, 0) != 0)
    return false;
  plat::gfx::test::DiscardDraws(true);
  GameState = Game;
  GameLoop.Cursor.Interface = &GameInterface;
  MakeMissingPictures();
  // The buttons share pictures that the last button to go releases: one kept button keeps them loaded while
  // the interface makes its buttons again for every changed interface file.
  static MenuButton* keeper = new MenuButton("Play", u"", 0, 0);
  // Registered after the first level has made the game's own statics, so this runs before they go, as the
  // game's shutdown releases its pictures before the tables they live in.
  std::atexit([] {
    delete keeper;
    GameInterface.ReleaseAll();
    GameLoop.ReleaseGame();
    Cleanup();
  });
  std::fprintf(stderr, "fuzz_definitions: %zu keys\n", Keys.size());
  return true;
}

}  // namespace

// Several processes of this target fuzz side by side: a shorter quarantine of freed memory keeps each one's
// size down (its runs free a level and its pictures every time), and shorter allocation stacks cost each run
// less while still naming the code that allocated.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16:malloc_context_size=8"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = SetUp();
  if (!ready) std::abort();
  std::vector<std::pair<size_t, std::string>> patches[kFileCount];
  for (size_t i = 0; i + 3 <= size; i += 3) {
    const Key& key = Keys[(data[i] | data[i + 1] << 8) % Keys.size()];
    const uint8_t v = data[i + 2];
    const std::string value =
        v < 0xC0 ? kValues[v % (sizeof kValues / sizeof kValues[0])] : std::to_string(static_cast<int>(v & 0x3F) - 32);
    patches[key.File].emplace_back(key.At, key.Name + "=" + value + "\n");
  }
  // Only changed files are written: the others stay parsed in the game's INI cache.
  static std::string written[kFileCount] = {Base[0], Base[1], Base[2], Base[3], Base[4],
                                            Base[5], Base[6], Base[7], Base[8]};
  uint32_t changed = 0;
  for (size_t i = 0; i < kFileCount; ++i) {
    if (patches[i].empty() && written[i].size() == Base[i].size()) continue;  // the shipped text is there
    std::string text = Patched(Base[i], patches[i]);
    if (text == written[i]) continue;
    WriteBytes(Root / "data" / "config" / Lower(kFiles[i]), text);
    written[i] = std::move(text);
    changed |= 1u << i;
  }
  PlayOnce(static_cast<int>(size % 7), static_cast<int>(size / 7 % 4), changed);
  return 0;
}
