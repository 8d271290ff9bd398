// Every file the game touches goes through the path resolver, so no source outside it may open files or
// folders itself. Tests, tools, benchmarks and fuzz targets build their fixtures however they like.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

bool IsIdent(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The text with comments, string and character literals blanked (line breaks kept, so line numbers hold)
// and #include lines dropped.
std::string CodeOnly(const std::string& src) {
  // The copy keeps its length and characters are only overwritten, so an offset in the result is
  // the same offset in the source. Decisions read src, never the partly blanked copy.
  std::string out = src;
  enum { Code, Line, Block, Str, Chr } state = Code;
  for (size_t i = 0; i < out.size(); ++i) {
    const char c = src[i];
    const char next = i + 1 < src.size() ? src[i + 1] : '\0';
    switch (state) {
      case Code:
        if (c == '/' && next == '/') {
          state = Line;
        } else if (c == '/' && next == '*') {
          state = Block;
          out[i + 1] = ' ';
          ++i;
        } else if (c == '"') {
          state = Str;
          // Quotes stay in the output, both opening and closing; only what lies between them is
          // blanked.
          continue;
        } else if (c == '\'' && !(i > 0 && std::isxdigit(static_cast<unsigned char>(src[i - 1])))) {
          state = Chr;  // not a digit separator
          continue;
        } else {
          continue;
        }
        out[i] = ' ';
        break;
      case Line:
        if (c == '\n')
          state = Code;
        else
          out[i] = ' ';
        break;
      case Block:
        if (c == '*' && next == '/') {
          out[i] = out[i + 1] = ' ';
          ++i;
          state = Code;
        } else if (c != '\n') {
          out[i] = ' ';
        }
        break;
      case Str:
      case Chr:
        // An escape is blanked as a pair, so the quote in \" cannot end the literal. A line break
        // after the backslash is left for the next round, which keeps it.
        if (c == '\\') {
          out[i] = ' ';
          if (i + 1 < out.size() && next != '\n') out[++i] = ' ';
        } else if (c == (state == Str ? '"' : '\'')) {
          state = Code;
        } else if (c != '\n') {
          out[i] = ' ';
        }
        break;
    }
  }
  // Raw strings are not handled; the game's sources do not use them around these names.
  size_t pos = 0;
  // Second pass, line by line. Angle-bracket names survive the first pass, and the fstream in
  // #include <fstream> would otherwise be reported as a use of the type.
  while (pos < out.size()) {
    size_t end = out.find('\n', pos);
    if (end == std::string::npos) end = out.size();
    size_t first = out.find_first_not_of(" \t", pos);
    // On a blank last line the search finds nothing and returns npos, which is not below end, so
    // the compare is never reached with a bad position.
    if (first < end && out.compare(first, 1, "#") == 0 && out.find("include", first) < end)
      for (size_t k = pos; k < end; ++k) out[k] = ' ';
    pos = end + 1;
  }
  return out;
}

// Line numbers (1-based) of direct file or folder opens in C++ source text.
std::vector<int> DirectOpens(const std::string& src) {
  // Works on whole identifiers, so myfopen and reopen don't match. Each word is judged by its
  // name, by whether a parenthesis follows and, for open alone, by what stands before it.
  const std::string code = CodeOnly(src);
  std::vector<int> lines;
  // Counts the line breaks before the offset, which is right only because CodeOnly keeps every one
  // of them.
  auto lineOf = [&](size_t at) { return 1 + static_cast<int>(std::count(code.begin(), code.begin() + at, '\n')); };
  size_t i = 0;
  while (i < code.size()) {
    if (!IsIdent(code[i]) || (i > 0 && IsIdent(code[i - 1]))) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < code.size() && IsIdent(code[end])) ++end;
    const std::string word = code.substr(i, end - i);
    size_t after = end;
    while (after < code.size() && (code[after] == ' ' || code[after] == '\t')) ++after;
    // Blanks before the parenthesis are allowed, so "fopen (p" is a call too.
    const bool called = after < code.size() && code[after] == '(';
    bool bad = false;
    // The stream types count without a parenthesis, since in "std::ifstream in(p)" a variable name
    // comes between.
    if (word == "ifstream" || word == "ofstream" || word == "fstream") {
      bad = true;
    } else if (called && (word == "fopen" || word == "freopen" || word == "opendir" || word == "fdopendir")) {
      bad = true;
    } else if (called && word == "open") {
      // A member call (x.open, p->open) or a qualified method (Type::open) is not the POSIX call;
      // a bare call or a call through the global scope (::open) is.
      size_t b = i;
      while (b > 0 && (code[b - 1] == ' ' || code[b - 1] == '\t')) --b;
      const bool member = b > 0 && (code[b - 1] == '.' || (code[b - 1] == '>' && b > 1 && code[b - 2] == '-'));
      // Tells GE_Log::open from ::open by the character before the two colons: an identifier
      // character makes it some type's or namespace's own function, anything else means the global
      // scope.
      const bool qualified = b > 1 && code[b - 1] == ':' && code[b - 2] == ':' && b > 2 && IsIdent(code[b - 3]);
      bad = !member && !qualified;
    }
    if (bad) lines.push_back(lineOf(i));
    i = end;
  }
  return lines;
}

}  // namespace

TEST(FileAccess, ScannerFlagsOnlyDirectOpens) {
  // Each source is paired with the number of opens expected in it; the cases with 0 are near
  // misses such as member calls, longer names, comments, literals and includes.
  struct Case {
    const char* src;
    size_t hits;
  } cases[] = {
      {"FILE* f = fopen(p, \"rb\");", 1},
      {"std::FILE* f = std::fopen (p, \"rb\");", 1},
      {"freopen(p, \"w\", stderr);", 1},
      {"int fd = open(p, O_RDONLY);", 1},
      {"int fd = ::open(p, O_RDONLY);", 1},
      {"if (!open(p, 0)) {}", 1},
      {"DIR* d = opendir(p);", 1},
      {"std::ifstream in(p);", 1},
      {"std::ofstream out(p);\nstd::fstream io(p);", 2},
      {"file.open(p); ptr->open(p); log->Open(p); Open(p); GE_Log::open(p);", 0},
      {"bool reopen(int); myfopen(p); fs::OpenRaw(p, m); x = opened(1);", 0},
      {"// fopen(p)\n/* open(p) */ const char* s = \"fopen(p) 'x'\"; char c = '\"';", 0},
      {"#include <fstream>\nint n = 1'000;", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(DirectOpens(c.src).size(), c.hits) << c.src;
  EXPECT_EQ(DirectOpens("int a;\n\n  x = fopen(p, m);").front(), 3);
}

TEST(FileAccess, OnlyThePathResolverOpensFiles) {
  namespace stdfs = std::filesystem;
  const stdfs::path root = BM_SOURCE_DIR;
  // Paths relative to the source root, compared whole: platform/fs is exempt, the rest of platform
  // is not. The generic form used for relText has forward slashes on every system.
  const std::vector<std::string> allowed = {"platform/fs", "tests", "tools", "bench", "fuzz"};
  size_t scanned = 0;
  std::string report;
  for (auto it = stdfs::recursive_directory_iterator(root); it != stdfs::recursive_directory_iterator(); ++it) {
    const stdfs::path rel = stdfs::relative(it->path(), root);
    const std::string relText = rel.generic_string();
    const std::string top = rel.begin()->string();
    if (it->is_directory()) {
      // The build and dot tests look at the first path component, so they apply to folders
      // directly under the root, for instance build-debug or .git.
      const bool skip = top.rfind("build", 0) == 0 || top[0] == '.' ||
                        std::find(allowed.begin(), allowed.end(), relText) != allowed.end();
      // Must come before the iterator advances, as the increment is what would enter the folder.
      if (skip) it.disable_recursion_pending();
      continue;
    }
    const std::string ext = rel.extension().string();
    if (!it->is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".cc" && ext != ".hpp")) continue;
    std::ifstream in(it->path(), std::ios::binary);
    const std::string src((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ++scanned;
    // Hits are gathered over the whole tree, so one failing run lists every place.
    for (int line : DirectOpens(src)) report += relText + ":" + std::to_string(line) + "\n";
  }
  // Without this a wrong root holding no sources would give an empty report and pass.
  EXPECT_GT(scanned, 0u);
  EXPECT_TRUE(report.empty()) << "open files through platform/fs instead:\n" << report;
}
