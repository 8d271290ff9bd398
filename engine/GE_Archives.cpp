/*
 * Looks files up by name in seven packed archives, and builds such archives in memory. The first
 * read opens them all and keeps each stream with its unscrambled name list in a shared table;
 * later reads search that table in path order and fetch the content from the open stream. A name's
 * position in the list is also the index of its entry, which ties the two parts of the directory
 * together. Scrambling is a plain XOR, so the same helpers serve reading and building.
 */
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/GE_BitmapLoader.h"
#include "platform/fs/fs.h"

const char* const ArchivePaths[7] = {"data\\data.vhf",   "data\\customdata.vhf", "data\\addon1.vhf", "data\\addon2.vhf",
                                     "data\\addon3.vhf", "data\\addon4.vhf",     "data\\addon5.vhf"};

namespace {

constexpr uint32_t kArchiveMagic = 0x4856;  // "VH\0\0"
constexpr size_t kHeaderSize = 16;
constexpr size_t kEntrySize = 16;
constexpr size_t kScrambledPrefix = 20;
// Far above any real archive (its offsets are 32-bit); a larger file is refused before its directory is read.
constexpr uint64_t kMaxArchiveBytes = uint64_t{2} << 30;

// Names stays empty until the whole directory has been read and checked, so a filled list implies
// an open stream and a valid header.
struct Archive {
  plat::fs::File Stream;
  ArchiveHeader Header{};
  uint64_t FileSize = 0;
  std::vector<std::string> Names;
};

bool g_archivesOpen = false;
Archive g_archives[7];

// Assembled byte by byte, so the file's little-endian order holds on any host.
uint32_t ReadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Whole 4-byte groups are XORed with the key's little-endian bytes; a shorter tail is stored plain.
void ScrambleName(std::string& name, uint32_t key) {
  // A 10-byte name has its first 8 bytes changed and its last 2 left alone. Applying the same key
  // again restores the name.
  size_t whole = name.size() / 4 * 4;
  for (size_t j = 0; j < whole; ++j) name[j] = static_cast<char>(name[j] ^ static_cast<char>(key >> (8 * (j % 4))));
}

// Only the key's low byte is used, on the first 20 bytes or on the whole of a shorter file. A
// second pass undoes the first.
void ScrambleContent(uint8_t* data, size_t size, uint32_t fileKey) {
  size_t n = size < kScrambledPrefix ? size : kScrambledPrefix;
  for (size_t j = 0; j < n; ++j) data[j] ^= static_cast<uint8_t>(fileKey);
}

bool ReadAt(FILE* f, uint64_t offset, void* out, size_t size) {
  if (fseeko(f, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
  return std::fread(out, 1, size, f) == size;
}

// A foreign or damaged archive contributes no names (and so is never read from).
void OpenArchive(const char* path, Archive& a) {
  // Starting from an empty record means that every early return below leaves an archive without
  // names.
  a = Archive{};
  a.Stream = plat::fs::Open(path, plat::fs::OpenMode::Read);
  if (!a.Stream) return;
  FILE* f = a.Stream.get();
  if (fseeko(f, 0, SEEK_END) != 0) return;
  off_t end = ftello(f);
  if (end < 0) return;
  a.FileSize = static_cast<uint64_t>(end);
  if (a.FileSize > kMaxArchiveBytes) {
    plat::fs::Report("File too large - " + plat::fs::Resolve(path) + ": " + std::to_string(a.FileSize) +
                     " bytes, more than the " + std::to_string(kMaxArchiveBytes) + " an archive may have");
    return;
  }
  uint8_t h[kHeaderSize];
  if (a.FileSize < kHeaderSize || !ReadAt(f, 0, h, kHeaderSize)) return;
  a.Header = {ReadU32(h), ReadU32(h + 4), ReadU32(h + 8), ReadU32(h + 12)};
  if (a.Header.Magic != kArchiveMagic) return;
  // Each file needs at least a length byte and a 16-byte entry.
  uint64_t n = a.Header.FileCount;
  // Dividing bounds the count before it is used: a 186-byte file has room for (186 - 16) / 17 = 10
  // files at most.
  if (n > (a.FileSize - kHeaderSize) / (1 + kEntrySize)) return;
  // Summed in 64 bits, so a large 32-bit offset cannot wrap round and pass.
  if (static_cast<uint64_t>(a.Header.EntryTableOffset) + n * kEntrySize > a.FileSize) return;
  std::vector<std::string> names;
  // The count comes from the file, so the memory reserved up front is capped; longer lists grow as
  // names are really read.
  names.reserve(static_cast<size_t>(std::min<uint64_t>(n, 4096)));
  for (uint64_t i = 0; i < n; ++i) {
    // The names follow the header directly, and reading the header left the stream there, so no
    // seek is needed.
    int len = std::fgetc(f);
    if (len == EOF) return;
    std::string name(static_cast<size_t>(len), '\0');
    if (len > 0 && std::fread(name.data(), 1, name.size(), f) != name.size()) return;
    ScrambleName(name, a.Header.NameKey);
    names.push_back(std::move(name));
  }
  a.Names = std::move(names);
}

// The first matching name decides: if its entry or content cannot be read, the result is null and
// the caller goes on to the next archive. The size is written only on success.
uint8_t* ExtractFile(const char* name, uint32_t* sizeOut, Archive& a) {
  for (size_t i = 0; i < a.Names.size(); ++i) {
    if (!NamesEqualNoCase(name, a.Names[i])) continue;
    FILE* f = a.Stream.get();
    uint8_t e[kEntrySize];
    if (!ReadAt(f, a.Header.EntryTableOffset + static_cast<uint64_t>(i) * kEntrySize, e, kEntrySize)) return nullptr;
    uint32_t offset = ReadU32(e), size = ReadU32(e + 4), key = ReadU32(e + 8);
    if (static_cast<uint64_t>(offset) + size > a.FileSize) return nullptr;
    // An empty file still yields a buffer, so null only ever means not found or unreadable.
    std::unique_ptr<uint8_t[]> buf(new uint8_t[size ? size : 1]);
    if (size && !ReadAt(f, offset, buf.get(), size)) return nullptr;
    ScrambleContent(buf.get(), size, key);
    *sizeOut = size;
    return buf.release();
  }
  return nullptr;
}

}  // namespace

bool NamesEqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    // Only A to Z are folded, 65 becoming 97; bytes above ASCII must match exactly.
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

uint8_t* GE_BitmapLoader::ReadFromArchives(const char* name, uint32_t* sizeOut) {
  if (!g_archivesOpen) {
    for (int i = 0; i < 7; ++i) OpenArchive(ArchivePaths[i], g_archives[i]);
    // Set even if some archives failed to open; they stay empty and are not tried again until a
    // reset.
    g_archivesOpen = true;
  }
  for (Archive& a : g_archives)
    if (uint8_t* buf = ExtractFile(name, sizeOut, a)) return buf;
  return nullptr;
}

bool GE_BitmapLoader::FileExists(const char* name) {
  // Searches only lists already filled by ReadFromArchives; before its first call just the loose
  // file counts.
  for (const Archive& a : g_archives)
    for (const std::string& n : a.Names)
      if (n == name) return true;
  // A file that can be read is there: an installed, read-only game folder still finds its pictures.
  return plat::fs::CanOpenForReading(name);
}

void ResetArchivesForTests() {
  for (Archive& a : g_archives) a = Archive{};
  g_archivesOpen = false;
}

// Writes header, names, entry table and contents in that order, the layout OpenArchive and
// ExtractFile expect.
std::vector<uint8_t> BuildArchive(const std::vector<ArchiveFile>& files, uint32_t nameKey) {
  std::vector<uint8_t> out;
  PutU32(out, kArchiveMagic);
  PutU32(out, static_cast<uint32_t>(files.size()));
  PutU32(out, nameKey);
  PutU32(out, 0);  // entry table offset, patched below
  for (const ArchiveFile& f : files) {
    // The length is stored in one byte, so longer names are cut to 255.
    std::string name = f.Name.substr(0, 255);
    ScrambleName(name, nameKey);
    out.push_back(static_cast<uint8_t>(name.size()));
    out.insert(out.end(), name.begin(), name.end());
  }
  uint32_t tableOffset = static_cast<uint32_t>(out.size());
  for (int i = 0; i < 4; ++i) out[12 + i] = static_cast<uint8_t>(tableOffset >> (8 * i));
  // Contents start right after the table: with the names ending at byte 40 and two files, at 40 +
  // 32 = 72.
  uint64_t dataOffset = tableOffset + kEntrySize * files.size();
  for (const ArchiveFile& f : files) {
    PutU32(out, static_cast<uint32_t>(dataOffset));
    PutU32(out, static_cast<uint32_t>(f.Bytes.size()));
    PutU32(out, f.FileKey);
    PutU32(out, 0);
    dataOffset += f.Bytes.size();
  }
  // Must run in the same order as the entries, whose offsets were added up that way.
  for (const ArchiveFile& f : files) {
    size_t at = out.size();
    out.insert(out.end(), f.Bytes.begin(), f.Bytes.end());
    ScrambleContent(out.data() + at, f.Bytes.size(), f.FileKey);
  }
  return out;
}
