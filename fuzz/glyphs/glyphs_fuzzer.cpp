// Arbitrary bytes as a glyph table, read both from memory (as from an archive) and from a loose file, then
// measured and laid out with a text taken from the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/GE_Font.h"
#include "fuzz/scratch.h"
#include "platform/fs/fs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string loose = fuzzsupport::ScratchFile("fuzz.ufpt");
  std::u16string text;
  for (size_t i = 0; i + 1 < size && text.size() < 64; i += 2)
    text.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));

  GE_Font fromMemory;
  fromMemory.ReadGlyphTable(data, size);

  if (plat::fs::File f = plat::fs::Open(loose, plat::fs::OpenMode::Write)) std::fwrite(data, 1, size, f.get());
  GE_Font fromFile;
  fromFile.LoadGlyphTable(loose.c_str());
  if (fromFile.Glyphs.size() != fromMemory.Glyphs.size()) __builtin_trap();

  for (GE_Font* font : {&fromMemory, &fromFile}) {
    std::vector<GlyphQuad> quads;
    font->BuildGlyphQuads(text.c_str(), 400, 300, 1.5, 0, 0, true, &quads);
    font->TextWidth(2.0, text.c_str());
    if (!text.empty()) font->FindGlyph(text[0]);
    font->DrawText(text.c_str(), 10, 10, 1.0, false, true, 0xFFFFFFFF);  // no device: laid out, not drawn
    TextEffectState state;
    state.Rate = 0.5;
    font->DrawChangingText(text.c_str(), 0, 0, &state, 1.0, false, false, 0xFFFFFFFF, 1.0);
    std::u16string changed = text;
    if (!changed.empty()) changed.pop_back();
    font->DrawChangingText(changed.c_str(), 0, 0, &state, 1.0, false, false, 0xFFFFFFFF, 1.0);
  }
  return 0;
}
