// Files as the game names them. Game code passes Windows-style paths ("Data\Config\Config.ini",
// ".\packs\x.kq"); the resolver maps them onto the real tree: '\' and '/' are separators, a leading ".\"
// is dropped, relative paths start at the game root, and each component matches exactly first, else
// without regard to case. New files and folders keep the caller's spelling under the resolved parent.
// No code outside this module opens files or folders directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/wintypes.h"

namespace plat::fs {

// The real path for a game path. Existing components take their on-disk spelling; the first missing
// component and everything after it keep the caller's spelling. A relative path's ".." never climbs above
// the game root.
std::string Resolve(std::string_view gamePath);

// The game root that relative paths start from (BRINDLEMOOR_ROOT or the executable's folder).
std::string GameRoot();

// The per-user settings root: BRINDLEMOOR_SETTINGS, else $XDG_DATA_HOME, else ~/.local/share. Created
// (mode 0700) when missing. Ends without a separator.
std::string SettingsRoot();

// Problems with files that the player should hear of: a file refused or set aside, a save that could not
// be made. The game hands them to its log; until it names a reporter they wait (at most 256 of them).
using Reporter = void (*)(const std::string& line);
void Report(std::string line);  // one line, without its line end
// Passes the waiting lines to `reporter` at once; null keeps later lines waiting again.
void SetReporter(Reporter reporter);

// Every mode opens regular files only, without waiting on a FIFO or a device.
enum class OpenMode {
  Read,       // "rb": must exist
  ReadWrite,  // "r+b": must exist; neither created nor truncated
  Write,      // "wb": created or truncated; a symlink there is replaced by a new file, never written through
  CreateNew,  // fails when the file (or a symlink) exists
};

struct FileCloser {
  void operator()(FILE* f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<FILE, FileCloser>;

// Opens a file; null on failure (errno set).
File Open(std::string_view gamePath, OpenMode mode);
// A raw FILE* for code that manages the stream itself (the log); close with std::fclose.
FILE* OpenRaw(std::string_view gamePath, OpenMode mode);

bool Exists(std::string_view gamePath);  // a file or folder
bool IsFile(std::string_view gamePath);  // a regular file
bool IsDirectory(std::string_view gamePath);
// A regular file that may be opened for writing. A file without any write permission bit counts as
// read-only even where the open itself would succeed (as root).
bool CanOpenForWriting(std::string_view gamePath);
// A regular file that may be opened for reading; a file without any read permission bit counts as
// unreadable in the same way.
bool CanOpenForReading(std::string_view gamePath);
std::int64_t FileSize(std::string_view gamePath);  // -1 when missing
// The real absolute path of a regular file that lies inside the game root once every link on the way is
// followed; empty when it is missing, is no regular file or leads out of the game root.
std::string FileInsideGameRoot(std::string_view gamePath);

// What tells whether a file's contents may have changed since it was last read.
struct FileStamp {
  std::int64_t size = -1;
  std::int64_t mtimeNs = 0;  // modification time, nanoseconds since the epoch
  std::uint64_t inode = 0;   // a replaced file is a new file
  bool operator==(const FileStamp&) const = default;
};
// False (and `out` reset) when the path is not a regular file.
bool GetFileStamp(std::string_view gamePath, FileStamp& out);

// The whole file. False when it cannot be opened or read, or is not a regular file. A file larger than
// `maxBytes` is refused (errno EFBIG) and reported: callers pass a bound far above any real file of their
// kind, so a huge or sparse file can neither exhaust memory nor stall the game.
constexpr std::int64_t kDefaultMaxFileBytes = std::int64_t{64} << 20;
bool ReadFile(std::string_view gamePath, std::vector<uint8_t>& out, std::int64_t maxBytes = kDefaultMaxFileBytes);
// The same, with the stamp of the file as it was opened.
bool ReadFileStamped(std::string_view gamePath, std::vector<uint8_t>& out, std::int64_t maxBytes, FileStamp& stamp);

// A read-only view of a whole file. A missing file (or folder on the way) gives HRESULT_FILE_NOT_FOUND,
// a folder or a file we may not read 0x80070005 (access denied); an empty file is an error (E_FAIL),
// not an empty view.
class MappedFile {
 public:
  MappedFile() = default;
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) noexcept;

  HRESULT Map(std::string_view gamePath);
  void Unmap();
  const uint8_t* Data() const { return data_; }
  size_t Size() const { return size_; }
  bool IsMapped() const { return data_ != nullptr; }

 private:
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

// Regular files in a folder whose names end with "." + ext (case-insensitive), sorted without regard to
// case (then byte-wise) so every run lists them in one order. Names only, as stored on disk.
std::vector<std::string> FindFiles(std::string_view gameFolder, std::string_view ext);

// Creates every missing level of the folder path. `mode` applies to the folders created. On failure
// `blocked`, when given, receives the real path of the level that is in the way: a file where a folder
// should be, or a folder that could not be made.
bool CreateDirectories(std::string_view gameFolder, unsigned mode = 0755, std::string* blocked = nullptr);
// Takes group and other permissions away from a folder that has any (a folder meant for one user only).
bool RestrictToOwner(std::string_view gameFolder);

// Copies src to dst; fails (and changes nothing) when dst exists. The copy is made under a temporary name
// and moved into place without replacing anything, so dst is never seen half-written.
bool CopyFileNoOverwrite(std::string_view srcGamePath, std::string_view dstGamePath);

// Writes the bytes to a temporary file in the target's folder, syncs it and renames it over the target,
// so a crash leaves either the old or the new file, never a half-written one.
bool AtomicReplace(std::string_view gamePath, const void* data, size_t size);

// Gives a file new content the safe way: AtomicReplace where the folder allows new files; where it
// refuses them (no write permission, read-only folder), an existing writable file is rewritten in place
// instead. A symlink at the path is replaced by a regular file, unless `followLinks`: then the file it
// points at receives the content (in the same way) and the link stays.
bool SaveFile(std::string_view gamePath, const void* data, size_t size, bool followLinks = false);

// Moves a file (or folder) out of the way under the first free name of path.bad, path.bad.1, path.bad.2,
// ... so an earlier one is never replaced. The new real path, or empty when it could not be moved.
std::string SetAside(std::string_view gamePath);

// Removes the temporary files that an interrupted save or copy left in the folder; returns their number.
int RemoveStaleTemporaries(std::string_view gameFolder);

// Replaces an existing file at the target.
bool Rename(std::string_view fromGamePath, std::string_view toGamePath);
// A file or an empty folder.
bool Remove(std::string_view gamePath);

// fflush plus fsync: data written so far reaches the disk. Builds with BM_FS_NO_SYNC (the fuzzers) skip
// every fsync of this layer: they need speed, not durability.
void Commit(FILE* f);

}  // namespace plat::fs
