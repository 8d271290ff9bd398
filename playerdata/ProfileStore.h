// Everything the player keeps and everything the game plays from: the volumes, the ten best scores, the
// players and their progress, every level pack in memory with the current pack and level, the level
// clipboard of the editor and the music list. The one instance is the menu's member; constructing it
// makes the settings folder and reads the packs and the profile, destroying it saves the profile.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "playerdata/LevelRecord.h"
#include "playerdata/ProfileFile.h"
#include "playerdata/SettingsFolder.h"

class ProfileStore {
 public:
  ProfileStore();
  ~ProfileStore();
  ProfileStore(const ProfileStore&) = delete;
  ProfileStore& operator=(const ProfileStore&) = delete;

  // --- packs ---
  // Writes the current pack over the file at `path` (empty: the current pack's own path). A file that
  // was longer keeps its old bytes after the new end, and a pack that was damaged when read keeps the
  // bytes of the levels it could not load after the saved ones, so a store never shortens it. A file that
  // is missing or not writable is left alone. The new content replaces the file in one step where its
  // folder allows, else in place; a symlinked pack is written through to the file it points at. Every
  // refusal is reported for the log.
  void SavePack(std::string_view path = {});
  // Creates "packs\noname0.kq" holding one default level.
  void CreateEmptyPack();
  static bool FileIsOpenable(std::string_view path);
  // True when pack 0 (the menu pack) holds a level; start-up refuses to run without one.
  bool HasMenuPack() const;

  // What a pack held beyond the levels it loaded: the header's count of them and their bytes as read.
  struct UnreadLevels {
    uint32_t Count = 0;
    std::vector<uint8_t> Bytes;
  };

  // --- profile ---
  // A profile that cannot be read is never written over: the game plays on with a default one in memory.
  // One that is not a profile, or is damaged, is set aside (data.zqp.bad, .bad.1, ...) before a default
  // replaces it. Each case is reported for the log.
  void LoadProfile();
  void SaveProfile();
  // There is always at least one player and at most kMaxPlayers, each name within kMaxNameLength units and
  // each player with its progress. While a new player's name is typed it is the last name, without
  // progress until the player is added.
  const std::vector<NameBuffer>& GetPlayerNames() const { return PlayerNames; }
  const std::vector<int32_t>& GetPlayerProgress() const { return PlayerProgress; }
  // Replaces the players: names are cut to the limit, the list to kMaxPlayers, missing progress is 0, and
  // an empty list holds the anonymous player.
  void SetPlayers(std::vector<NameBuffer> names, std::vector<int32_t> progress, uint32_t current);
  // The ten best scores, highest first as the game places them, each name within kMaxNameLength units.
  using ScoreNames = std::array<NameBuffer, kScoreEntries>;
  using Scores = std::array<int32_t, kScoreEntries>;
  const ScoreNames& GetHighScoreNames() const { return HighScoreNames; }
  const Scores& GetHighScores() const { return HighScores; }
  // Replaces the table as it is stored; names are cut to the limit.
  void SetHighScores(const ScoreNames& names, const Scores& scores);
  // Places a score below the ones at least as high, named after the current player, and moves the lower
  // ones down; returns its row, or -1 when it is not higher than the last one.
  int InsertHighScore(int32_t score);
  void SetHighScoreName(int row, const NameBuffer& name);
  // The player list is full when it holds the most players the profile can store.
  bool CanAddPlayer() const { return PlayerNames.size() < kMaxPlayers; }
  // Starts typing a new player's name; false when the list is full or a name is already being typed.
  bool BeginNewPlayer();
  // The name being typed, or null.
  const NameBuffer* NewPlayerName() const;
  void SetNewPlayerName(const NameBuffer& name);
  // The typed name becomes a player with no progress, and the current one.
  void AddNewPlayer();
  void DropNewPlayer();
  // Removes a player unless it is the only one.
  bool DeletePlayer(uint32_t player);
  // The current player always names a player that has progress: an index that names none selects the first.
  uint32_t GetCurrentPlayer() const { return CurrentPlayer; }
  const NameBuffer& CurrentPlayerName() const { return PlayerNames[CurrentPlayer]; }
  void SetCurrentPlayer(uint32_t player);

  // --- selection ---
  // The current pack is one of the packs, and the level index lies inside it (0 for an empty pack). Each
  // pack remembers the level last selected in it.
  uint32_t GetPackIndex() const { return PackIndex; }
  const std::vector<int32_t>& GetPackLevelIndex() const { return PackLevelIndex; }
  uint32_t CurrentPackLevelCount() const;
  // Makes an existing pack current, keeping the level index inside it; false for a pack that is not there.
  bool SelectPack(uint32_t pack);
  bool SelectLevel(uint32_t pack, uint32_t level, bool random);
  bool StepLevel(bool move, bool backwards, bool recordProgress);
  bool IsFirstLevel() const;
  bool IsLastLevel() const;
  bool IsLastPack() const;
  // LevelIndex = the current player's progress, kept within the current pack.
  void SetLevelFromProgress();
  // The current player's progress = the last level of the current pack; returns it (-1 for no levels).
  int32_t UnlockPackLevels();

  // --- current level (a pack that has lost levels under the selection reads its last one) ---
  uint32_t GetLevelIndex() const { return LevelIndex; }
  // The level CurrentLevel reads: LevelIndex kept within the current pack (0 for an empty pack).
  uint32_t CurrentLevelSlot() const;
  uint32_t GetWorldIndex() const;
  uint8_t* GetCornerMap();
  uint8_t* GetGroundMap();
  uint16_t* GetObjectGrid();
  // Null when the current pack holds no level.
  LevelRecord* CurrentLevel();
  const LevelRecord* CurrentLevel() const;

  // --- clipboard ---
  void CopyLevel();
  bool PasteLevel();

  std::vector<std::string> PackPaths;
  std::vector<std::string> MusicPaths;
  std::vector<std::vector<LevelRecord>> Packs;
  std::vector<UnreadLevels> PackUnread;  // parallel to the packs
  // The profile file on disk could not be read and is kept as it is: saves are refused.
  bool ProfileKept = false;
  LevelRecord LevelClipboard;
  uint8_t LevelClipboardValid = 0;

 private:
  uint32_t LevelIndex = 0;
  uint32_t PackIndex = 0;
  std::vector<int32_t> PackLevelIndex;
  ScoreNames HighScoreNames{};
  Scores HighScores{};
  std::vector<NameBuffer> PlayerNames;
  std::vector<int32_t> PlayerProgress;
  uint32_t CurrentPlayer = 0;

  void ReadPacks();
  void UseDefaultProfile();
};
