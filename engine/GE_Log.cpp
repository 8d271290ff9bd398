/*
 * Appends formatted pieces to one text file, each built in a local buffer, then written and
 * flushed under the lock. A null File is the closed state; the start and end lines pass through
 * Write like any other piece.
 */
#include "engine/GE_Log.h"

#include <locale.h>
#include <time.h>

#include <cstdarg>
#include <cstring>
#include <ctime>

#include "platform/fs/fs.h"
#include "platform/time/time.h"

GE_Log* pLog = nullptr;

GE_Log::~GE_Log() {
  if (File) std::fclose(File);
}

void GE_Log::Open(std::string_view path) {
  if (File) {
    std::fclose(File);
    File = nullptr;
  }
  File = plat::fs::OpenRaw(path, plat::fs::OpenMode::Write);
  if (!File) return;
  Write("Started: %s\n\n", TimeStamp().c_str());
}

void GE_Log::Write(const char* format, ...) {
  if (!File) return;
  char buffer[1024];
  std::memset(buffer, 0, sizeof(buffer));
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);

  std::lock_guard<std::mutex> hold(Lock);
  if (!File) return;
  std::fwrite(buffer, 1, std::strlen(buffer), File);
  plat::fs::Commit(File);
}

void GE_Log::Close() {
  if (!File) return;
  // Goes out before the lock is taken: Write locks the same non-recursive mutex and would deadlock
  // under it.
  Write("\nFinished: %s\n", TimeStamp().c_str());
  std::lock_guard<std::mutex> hold(Lock);
  std::fclose(File);
  File = nullptr;
}

std::string GE_Log::TimeStamp() {
  // The C locale's %X is hh:mm:ss, whatever locale the process was started in.
  static const locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  const std::tm t = plat::LocalTime(plat::time());
  // 8 characters of time, 2 of separator and 10 of date, plus the terminator, make 21.
  char stamp[21] = {};
  strftime_l(stamp, sizeof(stamp), "%X, %d/%m/%Y", &t, classic);
  return stamp;
}
