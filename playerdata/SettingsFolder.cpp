#include "playerdata/SettingsFolder.h"

#include <algorithm>

#include "platform/fs/fs.h"

constinit FolderPath SettingsFolder;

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

void MakeSettingsFolder() {
  if (!SettingsFolder.Assign(plat::fs::SettingsRoot() + "/Corvendelle/Plunkerbay/")) return;
  plat::fs::CreateDirectories(SettingsFolder, 0700);
  plat::fs::CopyFileNoOverwrite(".\\Data\\Config\\Config.ini", SettingsFolder + "Config.ini");
}
