/*
 * Builds the per-user settings folder at start-up and makes sure a usable Config.ini copy stands
 * in it. MakeSettingsFolder empties the three global paths, creates the folder, clears leftover
 * temporary files and then hands over to PrepareConfigCopy, which reads SettingsFolder and so must
 * run after it is set. Nothing is returned: callers learn the outcome from the globals, where a
 * non-empty SettingsFolderBlocked or ConfigUnusable names the path that stopped the work.
 */
#include "playerdata/SettingsFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/fs/fs.h"
#include "platform/ini/ini.h"

constinit FolderPath SettingsFolder;
constinit FolderPath SettingsFolderBlocked;
constinit FolderPath ConfigUnusable;

// The terminator needs a place too, so 4095 characters fit and 4096 are refused. A refused path
// empties the object, so no cut-off or earlier path can be mistaken for the new one.
bool FolderPath::Assign(std::string_view path) {
  if (path.size() >= kCapacity) {
    Clear();
    return false;
  }
  std::copy(path.begin(), path.end(), buf_);
  len_ = path.size();
  buf_[len_] = '\0';
  return true;
}

namespace {

constexpr const char* kConfigTemplate = ".\\Data\\Config\\Config.ini";
// Every key of section CONFIG that the game reads.
constexpr const char* kConfigKeys[] = {
    "FullScreen",  "LoadingLog",         "D3DManaged",         "Depth",    "Vsync", "ShowFPS",
    "DebugCheats", "DefaultVolumeMusic", "DefaultVolumeSound", "ShowHints"};

// The value of a CONFIG key, or false when the file lacks it.
bool ConfigValue(const std::string& file, const char* key, std::string& value) {
  constexpr const char* kAbsent = "\x7F";  // no value in a text file looks like this
  char buf[256];
  GetPrivateProfileStringA("CONFIG", key, kAbsent, buf, sizeof buf, file.c_str());
  if (std::strcmp(buf, kAbsent) == 0) return false;
  value = buf;
  return true;
}

bool HoldsAnyKey(const std::string& file) {
  // The value itself is thrown away: one key that is present is enough to treat the file as a real
  // Config.ini.
  std::string value;
  return std::any_of(std::begin(kConfigKeys), std::end(kConfigKeys),
                     [&](const char* key) { return ConfigValue(file, key, value); });
}

void CopyTemplate(const std::string& copy) {
  if (plat::fs::CopyFileNoOverwrite(kConfigTemplate, copy)) return;
  // Taken before the message is built, because the calls that build it may overwrite errno.
  const int error = errno;
  plat::fs::Report("Config.ini " + copy + ": the template " + plat::fs::Resolve(kConfigTemplate) +
                   " cannot be copied (" + std::strerror(error) + ")");
}

void PrepareConfigCopy() {
  const std::string copy = SettingsFolder + "Config.ini";
  if (!plat::fs::IsFile(copy) || !HoldsAnyKey(copy)) {
    // Whatever stands there (an empty file from an interrupted first start, another encoding, a folder)
    // is kept for the player, and a fresh copy takes its place.
    const std::string aside = plat::fs::SetAside(copy);
    // An empty name means nothing was set aside, as on a first start, so there is nothing to
    // report.
    if (!aside.empty())
      plat::fs::Report("Config.ini " + copy + " cannot be read: kept as " + aside + " and copied again from " +
                       plat::fs::Resolve(kConfigTemplate));
    CopyTemplate(copy);
  } else {
    std::string added, value;
    // The order of the tests matters: a key the player already has ends the chain before anything
    // is written. A key the template lacks as well is skipped, and only a successful write gets
    // into the report.
    for (const char* key : kConfigKeys)
      if (!ConfigValue(copy, key, value) && ConfigValue(kConfigTemplate, key, value) &&
          WritePrivateProfileStringA("CONFIG", key, value.c_str(), copy.c_str()))
        added += std::string(" ") + key;
    if (!added.empty()) plat::fs::Report("Config.ini " + copy + ": missing keys added from the template:" + added);
  }
  // Checked again after the repair, since the copying may have failed or the template may hold
  // none of the keys.
  if (!plat::fs::IsFile(copy) || !HoldsAnyKey(copy))
    ConfigUnusable.Assign(plat::fs::CanOpenForReading(kConfigTemplate) ? copy : plat::fs::Resolve(kConfigTemplate));
}

}  // namespace

void MakeSettingsFolder() {
  SettingsFolder.Clear();
  SettingsFolderBlocked.Clear();
  ConfigUnusable.Clear();
  const std::string folder = plat::fs::SettingsRoot() + "/Corvendelle/Plunkerbay/";
  std::string blocked;
  if (!plat::fs::CreateDirectories(folder, 0700, &blocked)) {
    SettingsFolderBlocked.Assign(blocked);
    return;
  }
  // A folder path that is too long leaves all three globals empty, and no Config.ini is prepared.
  if (!SettingsFolder.Assign(folder)) return;
  plat::fs::RestrictToOwner(SettingsFolder);
  if (int stale = plat::fs::RemoveStaleTemporaries(SettingsFolder))
    plat::fs::Report("Settings folder " + SettingsFolder.str() + ": removed " + std::to_string(stale) +
                     " temporary file(s) left by an interrupted save");
  PrepareConfigCopy();
}
