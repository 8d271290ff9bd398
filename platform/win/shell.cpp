// Message boxes and the shell's "open" for internet shortcuts and for the pages in the game's folder.
#include <SDL2/SDL.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/fs/fs.h"
#include "platform/win/host.h"
#include "platform/win/internal.h"

namespace plat::win {
namespace {

constexpr size_t kMaxUrl = 2048;
constexpr std::int64_t kMaxShortcutBytes = 64 << 10;

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool EqualsNoCase(std::string_view a, std::string_view b) { return a.size() == b.size() && StartsWithNoCase(a, b); }

// The browser is started by a grandchild, so no zombie is left and the game never waits for it.
bool LaunchXdgOpen(const std::string& url) {
  std::string prog = "xdg-open";
  char* argv[] = {prog.data(), const_cast<char*>(url.c_str()), nullptr};
  pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    pid_t grandchild = fork();
    if (grandchild == 0) {
      execvp(argv[0], argv);
      _exit(127);
    }
    _exit(grandchild < 0 ? 1 : 0);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool PrintUrl(const std::string& url) {
  std::fprintf(stderr, "ShellExecute: open %s\n", url.c_str());
  return true;
}

UrlLauncher g_launcher = nullptr;

}  // namespace

std::optional<std::string> ShortcutUrl(std::string_view text) {
  bool inSection = false;
  while (!text.empty()) {
    size_t nl = text.find('\n');
    std::string_view line = Trim(text.substr(0, nl));
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    if (!line.empty() && line.front() == '[') {
      inSection = EqualsNoCase(line, "[internetshortcut]");
      continue;
    }
    size_t eq = line.find('=');
    if (!inSection || eq == std::string_view::npos || !EqualsNoCase(Trim(line.substr(0, eq)), "url")) continue;
    std::string_view url = Trim(line.substr(eq + 1));
    size_t schemeLen = StartsWithNoCase(url, "https://") ? 8 : StartsWithNoCase(url, "http://") ? 7 : 0;
    if (schemeLen == 0 || url.size() > kMaxUrl || url.size() == schemeLen) return std::nullopt;
    // Printable ASCII only, and none of the characters a shell would act on, should the address ever
    // reach one on the way to the browser.
    for (char c : url)
      if (c < 0x21 || c > 0x7E || c == '$' || c == '`' || c == ';') return std::nullopt;
    char first = url[schemeLen];
    if (first == '/' || first == '?' || first == '#' || first == '-') return std::nullopt;
    return std::string(url);
  }
  return std::nullopt;
}

void SetUrlLauncher(UrlLauncher launcher) { g_launcher = launcher; }

}  // namespace plat::win

using namespace plat::win;

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  if ((type & 0xF) != MB_OK) {
    std::fprintf(stderr, "MessageBox: only the OK box is supported\n");
    return 0;
  }
  const char* t = text ? text : "";
  const char* c = caption ? caption : "Error";
  if (!Headless()) {
    uint32_t flags = (type & 0xF0) == MB_ICONERROR     ? SDL_MESSAGEBOX_ERROR
                     : (type & 0xF0) == MB_ICONWARNING ? SDL_MESSAGEBOX_WARNING
                                                       : SDL_MESSAGEBOX_INFORMATION;
    // A pointer held inside the game's window could not reach the box's button.
    bool exclusive = ExclusiveMouse();
    if (exclusive) SetExclusiveMouse(owner, false);
    int r = SDL_ShowSimpleMessageBox(flags, c, t, SdlWindowOf(owner));
    if (exclusive) SetExclusiveMouse(owner, true);
    if (r == 0) return IDOK;
  }
  std::fprintf(stderr, "%s: %s\n", c, t);
  return IDOK;
}

HINSTANCE ShellExecuteA(HWND, LPCSTR operation, LPCSTR file, LPCSTR, LPCSTR, INT) {
  auto result = [](int code) { return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(code)); };
  if (operation && std::string_view(operation) != "open") return result(SE_ERR_NOASSOC);
  std::string_view name = file ? file : "";
  auto endsWith = [name](std::string_view ext) {
    return name.size() > ext.size() && EqualsNoCase(name.substr(name.size() - ext.size()), ext);
  };
  UrlLauncher launch = g_launcher ? g_launcher : Headless() ? &PrintUrl : &LaunchXdgOpen;
  if (endsWith(".html") || endsWith(".htm")) {
    // A page the game ships in its own folder; a link leading out of it is not the game's page.
    const std::string page = plat::fs::FileInsideGameRoot(name);
    if (page.empty()) return result(SE_ERR_FNF);
    return result(launch(page) ? 33 : SE_ERR_ACCESSDENIED);
  }
  if (!endsWith(".url")) return result(SE_ERR_NOASSOC);
  std::vector<uint8_t> bytes;
  if (!plat::fs::ReadFile(name, bytes, kMaxShortcutBytes)) return result(SE_ERR_FNF);
  std::optional<std::string> url =
      ShortcutUrl(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!url) return result(SE_ERR_NOASSOC);
  return result(launch(*url) ? 33 : SE_ERR_ACCESSDENIED);
}
