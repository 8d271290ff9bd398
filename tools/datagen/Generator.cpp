#include "tools/datagen/Generator.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <thread>

#include "tools/datagen/Art.h"
#include "tools/datagen/Canvas.h"
#include "tools/datagen/DdsWriter.h"
#include "tools/datagen/FontMaker.h"
#include "tools/datagen/Ground.h"
#include "tools/datagen/LevelSource.h"
#include "tools/datagen/StringTable.h"

namespace fs = std::filesystem;

namespace datagen {

namespace {

bool ReadText(const fs::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// INI files keep the line ends the game's own writer uses.
std::string WithCrLf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

struct PictureRecipe {
  std::string path;  // below the game folder
  int width, height;
  bool opaque;
  DrawFunction draw;
  PictureParams params{};
};

// Every picture of the data set, one entry each.
std::vector<PictureRecipe> PictureRecipes() {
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
    const std::string number = std::to_string(world + 1);
    const std::string game = "Data/game/worlds/" + number + "/background/", editor = "Data/editor/world" + number + "/";
    auto tile = [&](const std::string& path, int code) {
      table.push_back({path, 128, 64, false, DrawGroundTile, PictureParams{world, code, 0}});
    };
    tile(game + "grass.dds", kTileGrass);
    tile(game + "grass1.dds", kTileGrass1);
    tile(game + "ground.dds", kTileGround);
    tile(game + "ground1.dds", kTileGround1);
    tile(editor + "grass.dds", kTileGrass);
    tile(editor + "ground.dds", kTileGround);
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
  table.push_back({"Data/game/interface/border_h.dds", 128, 32, false, DrawBorderPiece, PictureParams{0, 0, 0}});
  table.push_back({"Data/game/interface/border_v.dds", 32, 128, false, DrawBorderPiece, PictureParams{0, 1, 0}});
  return table;
}

JobResult MakePicture(const PictureRecipe& recipe) {
  Canvas canvas(recipe.width, recipe.height);
  recipe.draw(canvas.cr(), recipe.width, recipe.height, recipe.params);
  return {{{recipe.path, EncodeDds(recipe.width, recipe.height, canvas.Pixels(), recipe.opaque)}}, {}};
}

struct FontRecipe {
  std::string stem;  // below the game folder, without extension
  FontSpec spec;
  std::vector<FontLook> looks;
};

std::vector<FontRecipe> FontRecipes() {
  using namespace palette;
  return {
      {std::string(kMenuFolder) + "/fonts/button_font",
       {FontFile(true), 26, 38, 2.0, TextFontRanges()},
       {{"", kWhite, Hex(0xFFF2D6), kOutline},
        {"_dis", Hex(0xC9CED3), kStone, Hex(0x3E4349), 0.85},
        {"_hover", kGoldLight, kGold, kOutline},
        {"_pressed", kGold, Hex(0xE0A420), kOutline, 1.0, 1}}},
  };
}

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

std::vector<fs::path> Listing(const fs::path& dir, const std::string& extension) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec))
    if (entry.is_regular_file() && entry.path().extension() == extension) out.push_back(entry.path());
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

std::vector<Job> GameDataJobs(const fs::path& dataDir) {
  std::vector<Job> jobs;
  for (const PictureRecipe& recipe : PictureRecipes())
    jobs.push_back({recipe.path, [recipe] { return MakePicture(recipe); }});
  for (const FontRecipe& recipe : FontRecipes()) jobs.push_back({recipe.stem, [recipe] { return MakeFont(recipe); }});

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

  const fs::path strings = dataDir / "strings" / "unistring.txt";
  jobs.push_back({"unistring.uini", [strings] {
                    JobResult r;
                    std::string text;
                    if (!ReadText(strings, text)) {
                      r.errors.push_back(strings.string() + ": cannot be read");
                      return r;
                    }
                    StringTableResult table = ConvertStringTable(text, strings.string());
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
                      PackSource pack = ParsePackSource(text, source.string());
                      r.errors = pack.errors;
                      if (r.errors.empty())
                        r.files.push_back(
                            {std::string(kPackFolder) + "/" + source.stem().string() + ".kq", WritePack(pack.levels)});
                      return r;
                    }});
  return jobs;
}

namespace {

// Writes through a temporary file renamed over the target, so an interrupted run leaves no half file.
bool WriteIfChanged(const fs::path& path, const std::vector<uint8_t>& bytes, bool& written, std::string& error) {
  written = false;
  std::string old;
  if (ReadText(path, old) && old.size() == bytes.size() &&
      (bytes.empty() || std::memcmp(old.data(), bytes.data(), bytes.size()) == 0))
    return true;
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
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

RunSummary RunJobs(const std::vector<Job>& jobs, const fs::path& outDir, unsigned threads) {
  std::vector<JobResult> results(jobs.size());
  std::atomic<size_t> next{0};
  auto worker = [&] {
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
  for (unsigned t = 0; t < std::max(1u, threads); ++t) pool.emplace_back(worker);
  for (std::thread& t : pool) t.join();

  RunSummary summary;
  for (JobResult& r : results) {
    summary.errors.insert(summary.errors.end(), r.errors.begin(), r.errors.end());
    if (!r.errors.empty()) continue;
    for (const OutputFile& f : r.files) {
      bool written = false;
      std::string error;
      if (!WriteIfChanged(outDir / f.path, f.bytes, written, error))
        summary.errors.push_back(error);
      else
        ++(written ? summary.written : summary.unchanged);
    }
  }
  return summary;
}

}  // namespace datagen
