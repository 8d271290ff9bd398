// For tests of files that go wrong: the lines the file layer reports, and a folder that refuses new files.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/fs.h"

namespace testsupport {

// Collects what the file layer reports while it lives; lines reported before it are dropped.
class ReportedLines {
 public:
  ReportedLines() {
    plat::fs::SetReporter(&Collect);
    Lines().clear();
  }
  ~ReportedLines() {
    plat::fs::SetReporter(nullptr);
    Lines().clear();
  }
  ReportedLines(const ReportedLines&) = delete;
  ReportedLines& operator=(const ReportedLines&) = delete;

  // Every line so far, one per line.
  std::string All() const {
    std::string all;
    for (const std::string& l : Lines()) all += l + "\n";
    return all;
  }
  bool Has(std::string_view piece) const { return All().find(piece) != std::string::npos; }
  size_t Count() const { return Lines().size(); }

 private:
  static std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
  }
  static void Collect(const std::string& line) { Lines().push_back(line); }
};

// Makes a folder refuse new files while it lives: an ordinary user loses write permission on it; root, who
// may write anywhere, gets the immutable attribute on it instead. Ok() is false where neither works (the
// test should skip). Files already in the folder stay writable either way.
class RefuseNewFiles {
 public:
  explicit RefuseNewFiles(std::string folder) : folder_(std::move(folder)) {
    if (::geteuid() != 0) {
      ok_ = ::chmod(folder_.c_str(), 0555) == 0;
      return;
    }
    ok_ = SetImmutable(true);
  }
  ~RefuseNewFiles() {
    if (!ok_) return;
    if (::geteuid() != 0)
      ::chmod(folder_.c_str(), 0755);
    else
      SetImmutable(false);
  }
  RefuseNewFiles(const RefuseNewFiles&) = delete;
  RefuseNewFiles& operator=(const RefuseNewFiles&) = delete;
  bool Ok() const { return ok_; }

 private:
  bool SetImmutable(bool on) {
    const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return done;
  }

  std::string folder_;
  bool ok_ = false;
};

}  // namespace testsupport
