/*
 * Loads the packs and the profile, tracks which pack, level and player are current, and writes
 * packs and profile back without losing bytes it could not understand. The pack paths, loaded
 * packs, unread remains and remembered levels are parallel lists sharing one index, with the menu
 * pack at 0. Players are two lists as well, where one name more than there are progress values
 * means a name is being typed. Level access goes through CurrentLevel, which clamps the selection,
 * and saving goes through the platform layer, with refusals reported rather than thrown.
 */
#include "playerdata/ProfileStore.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/GE_Sound.h"
#include "engine/GE_String.h"
#include "platform/crt/crt.h"
#include "platform/debug/debug.h"
#include "platform/fs/fs.h"
#include "platform/ini/ini.h"

namespace {

constexpr const char* kMenuPack = "packs\\formenu.kq";
constexpr const char* kEmptyPack = "packs\\noname0.kq";
constexpr const char* kStringTable = "data\\config\\unistring.uini";
constexpr const char* kFixedTracks[] = {"music1.ogg", "music2.ogg", "music3.ogg"};
// Far above any real file of each kind: the biggest profile is under 28 KiB, a level of the editor's
// largest size under 6 MiB.
constexpr int64_t kMaxProfileBytes = int64_t{1} << 20;
constexpr int64_t kMaxPackBytes = int64_t{256} << 20;

NameBuffer ReadTableName(const char* key) {
  NameBuffer name{};
  ReadUiniString("PlayerName", key, u"PLAY", name.data(), static_cast<DWORD>(name.size()), kStringTable);
  return name;
}

// Joined without a separator, so SettingsFolder must end in one.
std::string ProfilePath() { return SettingsFolder + "data.zqp"; }

// The new content of a file that is rewritten in place without truncation: `content`, then whatever the
// old file held past its end. False when the old file cannot be read and written.
bool KeepStaleTail(std::string_view path, std::vector<uint8_t>& content) {
  std::vector<uint8_t> old;
  if (!ProfileStore::FileIsOpenable(path) || !plat::fs::ReadFile(path, old, kMaxPackBytes)) return false;
  // With 900 new bytes over an old file of 1000, old bytes 900..999 are appended. A new content at
  // least as long gains nothing.
  if (old.size() > content.size()) content.insert(content.end(), old.begin() + content.size(), old.end());
  return true;
}

void ReportRefusedSave(const char* what, std::string_view path, const std::string& why) {
  plat::fs::Report(std::string(what) + " not saved - " + plat::fs::Resolve(path) + ": " + why);
}

}  // namespace

// The order matters: the settings folder comes first because both the config and profile paths are
// built from it, an empty pack is created before the packs are read, and the profile loads last
// because it replaces defaults set here and may save at once.
ProfileStore::ProfileStore() {
  MakeSettingsFolder();

  const std::string config = SettingsFolder + "Config.ini";
  // These defaults last only until LoadProfile finds a valid profile, whose volumes replace them.
  MusicVolume = static_cast<int32_t>(GetPrivateProfileIntA("CONFIG", "DefaultVolumeMusic", 100, config.c_str()));
  SoundVolume = static_cast<int32_t>(GetPrivateProfileIntA("CONFIG", "DefaultVolumeSound", 70, config.c_str()));

  for (const std::string& name : plat::fs::FindFiles("packs", "kq"))
    if (name != "formenu.kq") PackPaths.push_back("packs\\" + name);
  // Sorted before the menu pack goes in front, so that pack keeps index 0 whatever the other names
  // are.
  std::sort(PackPaths.begin(), PackPaths.end());
  if (PackPaths.empty()) {
    PackPaths.push_back(kEmptyPack);
    CreateEmptyPack();
  }
  PackPaths.insert(PackPaths.begin(), kMenuPack);

  for (const char* track : kFixedTracks) MusicPaths.push_back(std::string("data\\music\\") + track);
  // The fixed tracks are already listed, so they are skipped here to avoid duplicates.
  for (const std::string& name : plat::fs::FindFiles("data\\music", "ogg"))
    if (std::find(std::begin(kFixedTracks), std::end(kFixedTracks), name) == std::end(kFixedTracks))
      MusicPaths.push_back("data\\music\\" + name);

  PackLevelIndex.assign(PackPaths.size(), 0);
  ReadPacks();
  PackIndex = 0;
  LevelIndex = 0;

  // Filled in before LoadProfile, which leaves the table alone unless the file parses and
  // otherwise may save it as it stands.
  const NameBuffer noname = ReadTableName("Noname");
  HighScoreNames.fill(noname);
  HighScores.fill(0);

  LoadProfile();
}

ProfileStore::~ProfileStore() { SaveProfile(); }

// Adds one entry to both lists for each path, even for a file that cannot be read, so that indices
// keep matching PackPaths.
void ProfileStore::ReadPacks() {
  Packs.clear();
  PackUnread.clear();
  for (const std::string& path : PackPaths) {
    // This reference and the next hold until the following round's emplace_back, which may move
    // the elements.
    std::vector<LevelRecord>& levels = Packs.emplace_back();
    UnreadLevels& unread = PackUnread.emplace_back();
    std::vector<uint8_t> bytes;
    if (!plat::fs::ReadFile(path, bytes, kMaxPackBytes)) continue;
    PackReadResult result = ReadPack(bytes.data(), bytes.size(), levels);
    if (result.Damaged) {
      // A header count of 10 with level 3 damaged leaves 7 unread, levels 3 to 9.
      unread.Count = result.LevelCount - result.DamagedLevel;
      // Runs to the end of the file, so it also takes any bytes after the last level.
      unread.Bytes.assign(bytes.begin() + static_cast<std::ptrdiff_t>(result.DamagedOffset), bytes.end());
      char line[1024];
      std::snprintf(line, sizeof line,
                    "Pack %s: level %u is damaged; it and the levels after it are not loaded, and saving the pack "
                    "keeps their bytes",
                    path.c_str(), result.DamagedLevel);
      OutputDebugStringA(line);
      OutputDebugStringA("\n");
      plat::fs::Report(line);
    }
  }
}

bool ProfileStore::HasMenuPack() const { return !Packs.empty() && !Packs[0].empty(); }

bool ProfileStore::FileIsOpenable(std::string_view path) { return plat::fs::CanOpenForWriting(path); }

// Builds the full new content in memory before touching the target. The levels come from the
// current pack even when the path names another file.
void ProfileStore::SavePack(std::string_view path) {
  if (PackIndex >= Packs.size() || PackIndex >= PackPaths.size()) return;
  const std::string target = path.empty() ? PackPaths[PackIndex] : std::string(path);
  std::vector<uint8_t> content = WritePack(Packs[PackIndex]);
  const UnreadLevels* unread = PackIndex < PackUnread.size() ? &PackUnread[PackIndex] : nullptr;
  bool ready;
  if (unread && unread->Count > 0) {
    // The levels that could not be loaded follow the saved ones as they were read, and the header counts
    // them again: the pack keeps everything it held.
    const uint32_t count = static_cast<uint32_t>(Packs[PackIndex].size()) + unread->Count;
    // Patches the level count in the header WritePack just built, lowest byte first: 3 loaded and
    // 7 unread give 0A 00 00 00.
    for (int i = 0; i < 4; ++i) content[8 + i] = static_cast<uint8_t>(count >> (8 * i));
    content.insert(content.end(), unread->Bytes.begin(), unread->Bytes.end());
    // The unread bytes already reach the end of the pack as read, so no stale tail is added and
    // the target just has to be writable.
    ready = FileIsOpenable(target);
  } else {
    ready = KeepStaleTail(target, content);
  }
  if (!ready) {
    ReportRefusedSave("Pack", target, plat::fs::Exists(target) ? "the file is read-only" : "the file is missing");
    return;
  }
  // A pack linked into the game folder from elsewhere stays linked: the file it points at is the pack.
  if (!plat::fs::SaveFile(target, content.data(), content.size(), true)) {
    // Copied first, because the string building in the report may change errno.
    const int error = errno;
    ReportRefusedSave("Pack", target, std::strerror(error));
  }
}

// Unlike SavePack, this may create a missing file. An existing one has to be readable and
// writable, and its bytes past the new end are kept. One default level makes 12 + 596 + 24733 =
// 25341 bytes.
void ProfileStore::CreateEmptyPack() {
  std::vector<uint8_t> content = WritePack({MakeDefaultLevel()});
  if (plat::fs::Exists(kEmptyPack) && !KeepStaleTail(kEmptyPack, content)) {
    ReportRefusedSave("Pack", kEmptyPack, "the file is read-only");
    return;
  }
  if (!plat::fs::SaveFile(kEmptyPack, content.data(), content.size(), true)) {
    const int error = errno;
    ReportRefusedSave("Pack", kEmptyPack, std::strerror(error));
  }
}

// ---------------------------------------------------------------------------------------------------------
// Profile

void ProfileStore::UseDefaultProfile() { SetPlayers({}, {}, 0); }

// Ends in one of three ways: a valid profile is taken over; a file that can be neither read nor
// moved aside stays, with saving blocked through ProfileKept; or defaults are used and saved at
// once. The defaults here replace just the players, so volumes and scores stay as they were.
void ProfileStore::LoadProfile() {
  const std::string path = ProfilePath();
  std::vector<uint8_t> bytes;
  const bool present = plat::fs::Exists(path);
  const bool read = present && plat::fs::ReadFile(path, bytes, kMaxProfileBytes);
  // Saved before other calls can change it, and consulted only if the read failed. EFBIG means the
  // file exceeds the size limit; such a file counts as no profile and is moved aside below.
  const int readError = errno;
  if (present && !read && readError != EFBIG) {
    // Not the player's fault and maybe not for ever (permissions, a failing disk): keep the file as it is.
    ProfileKept = true;
    const std::string why = plat::fs::IsFile(path) ? std::strerror(readError) : "not a regular file";
    plat::fs::Report("Profile " + plat::fs::Resolve(path) + " cannot be read (" + why +
                     "): playing with a default profile, which is not saved over it");
    UseDefaultProfile();
    return;
  }
  if (read) {
    ProfileData p;
    ProfileParse parsed = ParseProfile(bytes.data(), bytes.size(), p);
    if (parsed == ProfileParse::Ok) {
      MusicVolume = p.MusicVolume;
      SoundVolume = p.SoundVolume;
      SetHighScores(p.HighScoreNames, p.HighScores);
      SetPlayers(std::move(p.PlayerNames), std::move(p.PlayerProgress), p.CurrentPlayer);
      return;
    }
  }
  if (present) {
    // Whatever the file holds may be the player's only copy: it is moved aside, never overwritten.
    const std::string real = plat::fs::Resolve(path);
    // The full path was resolved before this move, so the report can still name where the file
    // was.
    const std::string aside = plat::fs::SetAside(path);
    if (aside.empty()) {
      const int asideError = errno;
      ProfileKept = true;
      plat::fs::Report("Profile " + real + " is not a readable profile and cannot be moved aside (" +
                       std::strerror(asideError) + "): playing with a default profile, which is not saved over it");
      UseDefaultProfile();
      return;
    }
    plat::fs::Report("Profile " + real + " is not a readable profile: kept as " + aside +
                     ", and a default profile replaces it");
  }
  UseDefaultProfile();
  // Also reached when no profile existed, so a first start leaves a file behind.
  SaveProfile();
}

namespace {

NameBuffer CutName(NameBuffer name) {
  // Index 99 is the last unit, so clearing it guarantees a terminator and a length of at most 99.
  name[kMaxNameLength] = 0;
  return name;
}

}  // namespace

// Keeps the rule that CurrentPlayer indexes both lists: an empty list gets a player first,
// progress is then matched to the final name count, and the current index is checked last against
// the new lists. A name being typed is dropped with the old list.
void ProfileStore::SetPlayers(std::vector<NameBuffer> names, std::vector<int32_t> progress, uint32_t current) {
  if (names.empty()) names.push_back(ReadTableName("Anonymous"));
  if (names.size() > kMaxPlayers) names.resize(kMaxPlayers);
  for (NameBuffer& name : names) name = CutName(name);
  // Five names with three values gain two zeros; surplus values are cut.
  progress.resize(names.size(), 0);
  PlayerNames = std::move(names);
  PlayerProgress = std::move(progress);
  SetCurrentPlayer(current);
}

void ProfileStore::SetHighScores(const ScoreNames& names, const Scores& scores) {
  for (int i = 0; i < kScoreEntries; ++i) HighScoreNames[i] = CutName(names[i]);
  HighScores = scores;
}

// Equal scores rank above the new one: with 500, 300, 100 at the top, a 300 lands in row 2. A
// score of 0 does not enter a table of zeros and gives -1.
int ProfileStore::InsertHighScore(int32_t score) {
  int row = 0;
  while (row < kScoreEntries && score <= HighScores[row]) ++row;
  if (row == kScoreEntries) return -1;
  // Works from the bottom up so no row is overwritten before it is copied. The last row falls out,
  // and for row 9 the loop does not run.
  for (int i = kScoreEntries - 2; i >= row; --i) {
    HighScoreNames[i + 1] = HighScoreNames[i];
    HighScores[i + 1] = HighScores[i];
  }
  HighScores[row] = score;
  HighScoreNames[row] = CurrentPlayerName();
  return row;
}

void ProfileStore::SetHighScoreName(int row, const NameBuffer& name) {
  // The range test also ignores the -1 that InsertHighScore returns for a score that did not
  // place.
  if (row >= 0 && row < kScoreEntries) HighScoreNames[row] = CutName(name);
}

// A player exists once it has progress: a name without it is the one being typed.
void ProfileStore::SetCurrentPlayer(uint32_t player) { CurrentPlayer = player < PlayerProgress.size() ? player : 0; }

// Adding the name without progress is what marks it as being typed; NewPlayerName, AddNewPlayer
// and DropNewPlayer rely on that difference of one.
bool ProfileStore::BeginNewPlayer() {
  if (!CanAddPlayer() || NewPlayerName()) return false;
  PlayerNames.push_back(NameBuffer{});
  return true;
}

const NameBuffer* ProfileStore::NewPlayerName() const {
  // Points into PlayerNames, so it must not be kept across a change of the list.
  return PlayerNames.size() > PlayerProgress.size() ? &PlayerNames.back() : nullptr;
}

void ProfileStore::SetNewPlayerName(const NameBuffer& name) {
  if (NewPlayerName()) PlayerNames.back() = CutName(name);
}

void ProfileStore::AddNewPlayer() {
  if (!NewPlayerName()) return;
  PlayerProgress.push_back(0);
  // With two players and a third name typed, progress grows to three values and the new player
  // gets index 2.
  CurrentPlayer = static_cast<uint32_t>(PlayerProgress.size() - 1);
}

void ProfileStore::DropNewPlayer() {
  if (NewPlayerName()) PlayerNames.pop_back();
}

bool ProfileStore::DeletePlayer(uint32_t player) {
  // Counting by progress leaves a name being typed out of the total and out of reach.
  if (PlayerProgress.size() < 2 || player >= PlayerProgress.size()) return false;
  PlayerNames.erase(PlayerNames.begin() + player);
  PlayerProgress.erase(PlayerProgress.begin() + player);
  // Rechecks the index against the shorter list: with player 2 of three current, two remain and
  // the first becomes current.
  SetCurrentPlayer(CurrentPlayer);
  return true;
}

void ProfileStore::SaveProfile() {
  // Without a settings folder there is nowhere to save, and nothing is reported.
  if (SettingsFolder.empty()) return;
  if (ProfileKept) {
    ReportRefusedSave("Profile", ProfilePath(), "the file there could not be read and is kept as it is");
    return;
  }
  ProfileData p;
  p.MusicVolume = MusicVolume;
  p.SoundVolume = SoundVolume;
  p.HighScoreNames = HighScoreNames;
  p.HighScores = HighScores;
  p.PlayerNames = PlayerNames;
  // May be one shorter than the names; SerializeProfile then leaves out the name being typed.
  p.PlayerProgress = PlayerProgress;
  p.CurrentPlayer = CurrentPlayer;
  const std::vector<uint8_t> bytes = SerializeProfile(p, static_cast<uint32_t>(Packs.size()));
  if (!plat::fs::SaveFile(ProfilePath(), bytes.data(), bytes.size())) {
    const int error = errno;
    ReportRefusedSave("Profile", ProfilePath(), std::strerror(error));
  }
}

// ---------------------------------------------------------------------------------------------------------
// Selection

namespace {

uint32_t LevelCount(const std::vector<std::vector<LevelRecord>>& packs, uint32_t pack) {
  return pack < packs.size() ? static_cast<uint32_t>(packs[pack].size()) : 0;
}

}  // namespace

uint32_t ProfileStore::CurrentPackLevelCount() const { return LevelCount(Packs, PackIndex); }

bool ProfileStore::SelectPack(uint32_t pack) {
  if (pack >= Packs.size()) return false;
  PackIndex = pack;
  const uint32_t count = LevelCount(Packs, pack);
  // Level 12 carried into a pack of 10 levels becomes 9. The pack's remembered level is not
  // changed here.
  LevelIndex = count == 0 ? 0 : std::min(LevelIndex, count - 1);
  return true;
}

bool ProfileStore::SelectLevel(uint32_t pack, uint32_t level, bool random) {
  const uint32_t count = LevelCount(Packs, pack);
  // The given level must exist even when a random one is drawn instead.
  if (count == 0 || level >= count) return false;
  PackIndex = pack;
  LevelIndex = random ? static_cast<uint32_t>(plat::rand()) % count : level;
  // Packs is public and can grow after construction, so the remembered levels are extended before
  // being indexed.
  if (PackLevelIndex.size() < Packs.size()) PackLevelIndex.resize(Packs.size(), 0);
  PackLevelIndex[pack] = static_cast<int32_t>(LevelIndex);
  return true;
}

// At either end of the pack the level stays put and the result is still true. Without move, the
// call just stores the current level as the pack's remembered one.
bool ProfileStore::StepLevel(bool move, bool backwards, bool recordProgress) {
  const uint32_t count = LevelCount(Packs, PackIndex);
  if (move && backwards) {
    if (LevelIndex > 0) --LevelIndex;
  } else if (move && count > 0 && LevelIndex < count - 1) {
    ++LevelIndex;
    // Progress is raised and not lowered here: a player at 5 who steps to level 4 keeps 5. The
    // menu pack at index 0 does not count.
    if (recordProgress && PackIndex != 0 && static_cast<uint32_t>(PlayerProgress[CurrentPlayer]) < LevelIndex)
      PlayerProgress[CurrentPlayer] = static_cast<int32_t>(LevelIndex);
  }
  if (PackIndex < PackLevelIndex.size()) PackLevelIndex[PackIndex] = static_cast<int32_t>(LevelIndex);
  return true;
}

bool ProfileStore::IsFirstLevel() const { return LevelIndex == 0; }

bool ProfileStore::IsLastLevel() const { return LevelIndex >= LevelCount(Packs, PackIndex) - 1u; }

bool ProfileStore::IsLastPack() const { return PackIndex >= static_cast<uint32_t>(Packs.size()) - 1u; }

void ProfileStore::SetLevelFromProgress() {
  // Signed 64-bit values let the clamp handle negative progress: -1 gives level 0, and 50 in a
  // pack of 20 gives 19.
  const int64_t count = LevelCount(Packs, PackIndex);
  const int64_t progress = PlayerProgress[CurrentPlayer];
  LevelIndex = static_cast<uint32_t>(count == 0 ? 0 : std::clamp<int64_t>(progress, 0, count - 1));
}

int32_t ProfileStore::UnlockPackLevels() {
  const int32_t last = static_cast<int32_t>(LevelCount(Packs, PackIndex)) - 1;
  PlayerProgress[CurrentPlayer] = last;
  return last;
}

// ---------------------------------------------------------------------------------------------------------
// Current level

uint32_t ProfileStore::CurrentLevelSlot() const {
  const uint32_t count = LevelCount(Packs, PackIndex);
  // LevelIndex itself is left as it is; just the reading is clamped.
  return count == 0 ? 0 : std::min(LevelIndex, count - 1);
}

const LevelRecord* ProfileStore::CurrentLevel() const {
  if (LevelCount(Packs, PackIndex) == 0) return nullptr;
  // The pointer stays valid until Packs or this pack's list of levels is changed.
  return &Packs[PackIndex][CurrentLevelSlot()];
}

LevelRecord* ProfileStore::CurrentLevel() {
  // Casting const away is allowed because this overload runs on a non-const store.
  return const_cast<LevelRecord*>(static_cast<const ProfileStore*>(this)->CurrentLevel());
}

uint32_t ProfileStore::GetWorldIndex() const {
  const LevelRecord* level = CurrentLevel();
  return level ? level->WorldIndex : 0;
}

uint8_t* ProfileStore::GetCornerMap() {
  LevelRecord* level = CurrentLevel();
  // Points at (N - 1)^2 bytes with no length passed along; callers take it from the level's
  // CornerCells.
  return level ? level->CornerMap.data() : nullptr;
}

uint8_t* ProfileStore::GetGroundMap() {
  LevelRecord* level = CurrentLevel();
  return level ? level->GroundMap.data() : nullptr;
}

uint16_t* ProfileStore::GetObjectGrid() {
  LevelRecord* level = CurrentLevel();
  return level ? level->ObjectGrid.data() : nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Clipboard

void ProfileStore::CopyLevel() {
  const LevelRecord* level = CurrentLevel();
  if (!level) return;
  // Copies the grids too, so later edits to the level do not reach the clipboard.
  LevelClipboard = *level;
  LevelClipboardValid = 1;
}

// Replaces the whole record, sizes and grids included, so grid pointers fetched earlier must be
// fetched again. The clipboard stays filled and can be pasted repeatedly.
bool ProfileStore::PasteLevel() {
  LevelRecord* level = CurrentLevel();
  if (!LevelClipboardValid || !level) return false;
  *level = LevelClipboard;
  return true;
}
