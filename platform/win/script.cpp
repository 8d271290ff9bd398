// The headless input script: one host event a line, keyed by the presented frame number.
#include <SDL2/SDL_keyboard.h>

#include <algorithm>
#include <charconv>
#include <sstream>

#include "platform/win/host.h"

namespace plat::win {
namespace {

// Drops spaces and tabs at both ends, and a carriage return at the end only, so lines ending in
// CRLF parse like plain ones. The result is a view into the caller's text, empty when only blanks
// were there.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Splits off the next blank-separated word.
std::string_view Word(std::string_view& rest) {
  rest = Trim(rest);
  size_t end = rest.find_first_of(" \t");
  std::string_view w = rest.substr(0, end);
  // The blank after the word stays in `rest`; the next Word or Trim removes it. With no blank
  // left, `rest` becomes empty and later calls return empty words.
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
  return w;
}

// The whole word must be a decimal number: "12x" fails because parsing stops early, and an
// overflowing value fails through the error code. `out` may already be changed on failure, as
// "12x" stores 12.
bool Number(std::string_view w, long& out) {
  if (w.empty()) return false;
  auto r = std::from_chars(w.data(), w.data() + w.size(), out);
  return r.ec == std::errc() && r.ptr == w.data() + w.size();
}

// The range keeps the narrowing from long to int lossless; `out` is written only on success.
bool SmallInt(std::string_view w, int& out) {
  long v = 0;
  if (!Number(w, v) || v < -1000000 || v > 1000000) return false;
  out = static_cast<int>(v);
  return true;
}

// Buttons 3 to 7 have no name and are given by number; the limit matches the eight entries of
// SdlButtonOf.
bool Button(std::string_view w, int& out) {
  if (w == "left")
    out = 0;
  else if (w == "right")
    out = 1;
  else if (w == "middle")
    out = 2;
  else if (!SmallInt(w, out) || out < 0 || out > 7)
    return false;
  return true;
}

bool Down(std::string_view w, bool& down) {
  if (w == "down")
    down = true;
  else if (w == "up")
    down = false;
  else
    return false;
  return true;
}

HostEvent Key(SDL_Scancode sc, bool down) {
  HostEvent e;
  e.kind = HostEvent::Kind::Key;
  e.scancode = sc;
  e.down = down;
  return e;
}

// Parses everything after the frame number; false when the line is malformed.
bool ParseLine(long frame, std::string_view rest, std::vector<ScriptEvent>& out) {
  std::string_view verb = Word(rest);
  HostEvent e;
  if (verb == "key") {
    bool down;
    if (!Down(Word(rest), down)) return false;
    // SDL key names can contain spaces, so the rest of the line is the name: "key down Left Shift"
    // looks up "Left Shift".
    std::string name(Trim(rest));
    SDL_Scancode sc = name.empty() ? SDL_SCANCODE_UNKNOWN : SDL_GetScancodeFromName(name.c_str());
    // KeyEvent ignores a key without a DIK code, so such a line is refused here instead of doing
    // nothing later.
    if (sc == SDL_SCANCODE_UNKNOWN || KeyOf(sc).dik == 0) return false;
    out.push_back({frame, Key(sc, down)});
    return true;
  }
  if (verb == "text") {
    rest = Trim(rest);
    if (rest.empty()) return false;
    std::vector<ScriptEvent> typed;
    for (char c : rest) {
      std::optional<TypedKey> k = KeyForChar(c);
      if (!k) return false;
      // Shift is wrapped round each character that needs it: "Hi" becomes shift down, h down, h
      // up, shift up, i down, i up, all in one frame.
      if (k->shift) typed.push_back({frame, Key(SDL_SCANCODE_LSHIFT, true)});
      typed.push_back({frame, Key(k->scancode, true)});
      typed.push_back({frame, Key(k->scancode, false)});
      if (k->shift) typed.push_back({frame, Key(SDL_SCANCODE_LSHIFT, false)});
    }
    out.insert(out.end(), typed.begin(), typed.end());
    return true;
  }
  if (verb == "mouse") {
    std::string_view what = Word(rest);
    if (what == "move" || what == "to") {
      e.kind = what == "move" ? HostEvent::Kind::MouseMove : HostEvent::Kind::MouseTo;
      // The || reads x before y, as each Word call consumes its word from `rest`.
      if (!SmallInt(Word(rest), e.x) || !SmallInt(Word(rest), e.y)) return false;
    } else {
      e.kind = HostEvent::Kind::MouseButton;
      if (!Down(what, e.down) || !Button(Word(rest), e.button)) return false;
    }
    if (!Trim(rest).empty()) return false;
    out.push_back({frame, e});
    return true;
  }
  if (verb == "focus") {
    std::string_view how = Word(rest);
    if (how != "lost" && how != "gained") return false;
    e.kind = HostEvent::Kind::Focus;
    e.down = how == "gained";
  } else if (verb == "minimise") {
    e.kind = HostEvent::Kind::Minimise;
  } else if (verb == "restore") {
    e.kind = HostEvent::Kind::Restore;
  } else if (verb == "close") {
    e.kind = HostEvent::Kind::Close;
  } else {
    return false;
  }
  if (!Trim(rest).empty()) return false;
  out.push_back({frame, e});
  return true;
}

}  // namespace

bool ParseInputScript(std::string_view text, std::vector<ScriptEvent>& out, std::string& error) {
  std::vector<ScriptEvent> events;
  int lineNo = 0;
  while (!text.empty()) {
    ++lineNo;
    size_t nl = text.find('\n');
    std::string_view line = Trim(text.substr(0, nl));
    // Without the npos test, nl + 1 would wrap to 0 and the loop would never end.
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    if (line.empty() || line.front() == '#') continue;
    std::string_view rest = line;
    long frame = 0;
    if (!Number(Word(rest), frame) || frame < 0 || !ParseLine(frame, rest, events)) {
      std::ostringstream msg;
      msg << "line " << lineNo << " is not an input event: " << line;
      error = msg.str();
      return false;
    }
  }
  // DeliverScript stops at the first later frame, so the events must ascend; a stable sort keeps
  // file order within a frame, such as a press before its release.
  std::stable_sort(events.begin(), events.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
  out = std::move(events);
  return true;
}

}  // namespace plat::win
