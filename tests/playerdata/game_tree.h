// A throw-away game folder and settings root for the player-data tests, with small file helpers.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/env/env.h"

namespace fs = std::filesystem;

// Each object owns one fresh temporary folder and points the process-wide environment variables at
// it, so only one should be in use at a time.
class GameTree {
 public:
  GameTree() {
    // mkdtemp replaces the X characters in place and so needs a writable buffer, not a constant
    // string.
    std::string tmpl = (fs::temp_directory_path() / "playerdata-XXXXXX").string();
    base_ = mkdtemp(tmpl.data());
    game_ = base_ / "game";
    settingsRoot_ = base_ / "settings";
    fs::create_directories(game_);
    setenv("BRINDLEMOOR_ROOT", game_.c_str(), 1);
    setenv("BRINDLEMOOR_SETTINGS", settingsRoot_.c_str(), 1);
    // Comes after both variables are set, so that paths are worked out from the new folders.
    plat::env::ResetForTests();
  }
  ~GameTree() {
    std::error_code ec;
    // Gives the owner access to the top folder again in case a test took it away. Both calls
    // report through ec, so the destructor does not throw.
    fs::permissions(base_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(base_, ec);
  }

  const fs::path& Game() const { return game_; }
  // Not created by the constructor; it first exists when PutSetting writes into it.
  fs::path Settings() const { return settingsRoot_ / "Corvendelle" / "Plunkerbay"; }

  // Writes a file under the game folder, creating its folders.
  void Put(const std::string& rel, const std::vector<uint8_t>& bytes) const { PutAt(game_ / rel, bytes); }
  void Put(const std::string& rel, const std::string& text) const {
    PutAt(game_ / rel, std::vector<uint8_t>(text.begin(), text.end()));
  }
  void PutSetting(const std::string& name, const std::vector<uint8_t>& bytes) const { PutAt(Settings() / name, bytes); }
  void PutSetting(const std::string& name, const std::string& text) const {
    PutAt(Settings() / name, std::vector<uint8_t>(text.begin(), text.end()));
  }

  static void PutAt(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // A file that is missing reads as an empty vector, just like an empty file.
  static std::vector<uint8_t> Read(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }

  // The string table with the two player names the store reads.
  void PutStringTable(const std::u16string& noname, const std::u16string& anonymous) const {
    std::u16string text = u"\xFEFF[PlayerName]\r\nNoname=" + noname + u"\r\nAnonymous=" + anonymous + u"\r\n";
    std::vector<uint8_t> bytes;
    for (char16_t c : text) {
      // Low byte first makes the text UTF-16LE; the leading mark U+FEFF becomes FF FE.
      bytes.push_back(static_cast<uint8_t>(c));
      bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    Put("data/config/unistring.uini", bytes);
  }

 private:
  fs::path base_, game_, settingsRoot_;
};
