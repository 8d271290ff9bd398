// The program's text log. Every piece is committed to the disk as it is written, so the log is complete
// up to the last line even when the program stops abruptly. A log whose file could not be opened stays
// closed and ignores every call.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

class GE_Log {
 public:
  GE_Log() = default;
  ~GE_Log();
  GE_Log(const GE_Log&) = delete;
  GE_Log& operator=(const GE_Log&) = delete;

  // Creates or empties the file and writes the start line.
  void Open(std::string_view path);
  // One printf-style piece of at most 1023 characters; no line end is added.
  void Write(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Writes the end line and closes the file.
  void Close();

  // Local time as "hh:mm:ss, dd/mm/yyyy".
  static std::string TimeStamp();

 private:
  FILE* File = nullptr;
  std::mutex Lock;  // held from each write to the end of its flush, so pieces never interleave
};

extern GE_Log* pLog;
