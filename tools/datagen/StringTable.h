// The game's string table from its UTF-8 source: the same [Section] and Key=Value lines, written as
// UTF-16LE with a byte-order mark and CR LF line ends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

struct StringTableResult {
  std::vector<uint8_t> bytes;
  std::vector<std::string> errors;  // "file:line: message"; bytes are empty when there is any
};

// Lines starting with '#' and blank lines are left out. A value is everything after the '=' (trailing
// blanks kept). Refused: text outside a section, blanks around '=', keys or sections that are not plain
// ASCII, repeated keys or sections, lines over 254 units with their CR LF, and values that would not fit
// the buffer the game reads the section into.
StringTableResult ConvertStringTable(const std::string& utf8, const std::string& fileName);

}  // namespace datagen
