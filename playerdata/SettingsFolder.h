// The settings folder: where Config.ini's copy, the log and the profile live.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// A folder path that needs no construction and is never destroyed, so it is valid for the whole life
// of the process: before any constructor of a long-lived object runs and after the program's entry
// returns (the profile is saved from a destructor then).
class FolderPath {
 public:
  static constexpr size_t kCapacity = 4096;

  // False (and the path left empty) when the text does not fit.
  bool Assign(std::string_view path);
  void Clear() { len_ = 0, buf_[0] = '\0'; }

  const char* c_str() const { return buf_; }
  std::string_view view() const { return {buf_, len_}; }
  std::string str() const { return std::string(view()); }
  bool empty() const { return len_ == 0; }
  operator std::string_view() const { return view(); }

  friend std::string operator+(const FolderPath& folder, std::string_view name) {
    std::string s(folder.view());
    s.append(name);
    return s;
  }

 private:
  char buf_[kCapacity] = {};
  size_t len_ = 0;
};

// The settings folder, ending with '/'; empty until MakeSettingsFolder has run, and when it could not be made.
extern constinit FolderPath SettingsFolder;
// When the settings folder could not be made: the path in the way (a file where a folder should be, or a
// folder that could not be created).
extern constinit FolderPath SettingsFolderBlocked;
// When start-up has no usable Config.ini: the file to name (the template when it is missing, else the copy).
extern constinit FolderPath ConfigUnusable;

// Sets SettingsFolder to the per-user settings root + "/Corvendelle/Plunkerbay/", creates every missing
// level of it (mode 0700; an existing one is narrowed to its owner) and clears away the temporary files of
// interrupted saves. Then the settings copy of Config.ini: made from the template ".\Data\Config\Config.ini"
// when there is none; set aside (Config.ini.bad) and made again when it cannot be read or holds none of the
// game's keys; completed from the template when it lacks some of them. What the player set is never
// changed, and every repair is reported for the log.
void MakeSettingsFolder();
