/*
 * Draws text into 32-bit memory bitmaps through GDI-style calls, with FreeType rendering the
 * glyphs. Handles are plain pointers recorded in two live sets, and each call looks its handle up
 * there before using it. A font and a bitmap are selected into a device context, then the text
 * calls turn their input into code points and pass them to one routine that lays out, measures,
 * aligns, clips and blends. Fonts share a single font file loaded at first use, and each keeps its
 * own size and glyph cache. The sets, caches and bitmaps are changed without locks, so calls must
 * not overlap across threads.
 */
#include "platform/text/gdi.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/fs/fs.h"
#include "platform/text/codepage.h"

namespace {

// Every face name is served by this one file (fonts-dejavu-core).
constexpr const char* kFaceFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
// Pixels per em, used when the requested height is 0.
constexpr int kDefaultCharHeight = 12;
constexpr int kMaxCellHeight = 1000;
constexpr LONG kMaxDibSide = 16384;
// 67,108,864 pixels, or 256 MiB at four bytes each. The side limit alone would let through 16384 x
// 16384, four times as many.
constexpr uint64_t kMaxDibPixels = 64u << 20;

// Tells which derived type a GdiObject is, so that a handle can be cast down with static_cast.
enum class Kind { Font, Bitmap };

// The common base that font and bitmap handles point to. The virtual destructor lets DeleteObject
// free either kind through it.
struct GdiObject {
  explicit GdiObject(Kind k) : kind(k) {}
  virtual ~GdiObject() = default;
  Kind kind;
};

// One rendered character in whole pixels. All zeros, as after a failed load, draws nothing and
// takes no room.
struct Glyph {
  int advance = 0;
  int left = 0, top = 0;  // bitmap origin relative to the pen on the baseline (top is up)
  int width = 0, rows = 0;
  // One byte per pixel from 0 to 255, rows packed at exactly width bytes.
  std::vector<uint8_t> coverage;
};

// Owns its FreeType face, which reads from the shared file data in FaceSource.
struct Font : GdiObject {
  Font() : GdiObject(Kind::Font) {}
  ~Font() override {
    if (face) FT_Done_Face(face);
  }
  // Kept for GetObjectA. Of its fields only lfHeight affects drawing; weight, italic, underline
  // and face name are merely stored.
  LOGFONTA logFont{};
  FT_Face face = nullptr;
  int cellHeight = 0;
  int ascent = 0;
  std::unordered_map<uint32_t, Glyph> glyphs;

  // Renders a glyph at its first use and caches it. A failed load is cached as an empty glyph, so
  // it is not tried again. References into an unordered_map survive later insertions, so a
  // returned glyph stays valid as long as the font.
  const Glyph& GetGlyph(uint32_t code) {
    auto it = glyphs.find(code);
    if (it != glyphs.end()) return it->second;
    Glyph g;
    if (FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) == 0) {
      // The slot belongs to the face and is overwritten by the next load, so everything needed is
      // copied out.
      FT_GlyphSlot slot = face->glyph;
      // The advance is in 1/64 pixel; adding 32 rounds to the nearest pixel: 650 gives 10 and 672
      // gives 11.
      g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
      g.left = slot->bitmap_left;
      g.top = slot->bitmap_top;
      const FT_Bitmap& bm = slot->bitmap;
      // A blank such as a space has no pixels to copy but keeps its advance.
      if (bm.pixel_mode == FT_PIXEL_MODE_GRAY && bm.buffer) {
        g.width = static_cast<int>(bm.width);
        g.rows = static_cast<int>(bm.rows);
        g.coverage.resize(static_cast<size_t>(g.width) * g.rows);
        // Copied row by row because FreeType's pitch can be larger than the width.
        for (int y = 0; y < g.rows; ++y)
          std::memcpy(&g.coverage[static_cast<size_t>(y) * g.width], bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch,
                      g.width);
      }
    }
    return glyphs.emplace(code, std::move(g)).first->second;
  }
};

// CreateDIBSection sizes the pixels once and hands out their address. Resizing the vector later
// would leave the caller with a dangling pointer.
struct Bitmap : GdiObject {
  Bitmap() : GdiObject(Kind::Bitmap) {}
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, top row first
};

// Borrows the selected font and bitmap without owning them. DeleteObject clears these pointers
// when it frees the object.
struct Dc {
  Font* font = nullptr;
  Bitmap* bitmap = nullptr;
  int bkMode = OPAQUE;
  COLORREF bkColour = RGB(255, 255, 255);
  COLORREF textColour = RGB(0, 0, 0);
};

std::unordered_set<GdiObject*>& LiveObjects() {
  static std::unordered_set<GdiObject*> live;
  return live;
}
std::unordered_set<Dc*>& LiveDcs() {
  static std::unordered_set<Dc*> live;
  return live;
}

// Compares the handle as a bare pointer value and does not dereference it before it is found, so
// null or an unknown value simply gives null.
GdiObject* FindObject(HGDIOBJ h) {
  auto* p = reinterpret_cast<GdiObject*>(h);
  return LiveObjects().count(p) ? p : nullptr;
}
Dc* FindDc(HDC h) {
  auto* p = reinterpret_cast<Dc*>(h);
  return LiveDcs().count(p) ? p : nullptr;
}

struct FaceSource {
  FT_Library library = nullptr;
  std::vector<uint8_t> data;  // FreeType reads the face from this memory for as long as faces live
  bool tried = false;
};
// Loads the library and font file at the first call only. A failure is remembered for the rest of
// the run and shows as a null library or empty data.
FaceSource& Source() {
  static FaceSource s;
  if (!s.tried) {
    s.tried = true;
    if (FT_Init_FreeType(&s.library) != 0) s.library = nullptr;
    if (s.library && !plat::fs::ReadFile(kFaceFile, s.data)) s.data.clear();
  }
  return s;
}

// Cell height and ascent from the face's Windows metrics, so a positive height is the whole line.
bool SizeFace(FT_Face face, LONG height, int* cellHeight, int* ascent) {
  // FreeType gives the descender as a negative number below the baseline; the sign is turned to
  // make it a height. These values serve when the OS/2 table is absent or its ascent is zero.
  double units = face->units_per_EM, winAscent = face->ascender, winDescent = -face->descender;
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 && os2->usWinAscent) {
    winAscent = os2->usWinAscent;
    winDescent = os2->usWinDescent;
  }
  double cellUnits = winAscent + winDescent;
  if (units <= 0 || cellUnits <= 0) return false;
  double ppem;
  double cell;
  // A positive height is the whole cell and the em size follows from it. With 2048 units per em
  // and a cell of 2400 units, height 24 gives 20.48, rounded to 20 pixels per em.
  if (height > 0) {
    cell = height;
    ppem = std::lround(height * units / cellUnits);
  } else {
    // A negative height is the em size and the cell follows. With the same face, -20 gives a cell
    // of 23.
    ppem = height < 0 ? -static_cast<double>(height) : kDefaultCharHeight;
    cell = std::lround(ppem * cellUnits / units);
  }
  if (ppem < 1 || cell < 1 || cell > kMaxCellHeight) return false;
  // Width 0 tells FreeType to use the same size as the height.
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(ppem)) != 0) return false;
  *cellHeight = static_cast<int>(cell);
  *ascent = static_cast<int>(std::lround(cell * winAscent / cellUnits));
  return true;
}

// One line of output. The two vectors run in parallel, one entry per drawn character, and width is
// the sum of the advances.
struct Run {
  std::vector<uint32_t> codes;
  std::vector<bool> underlined;
  int width = 0;
};

// Splits text into lines at line feeds; there is no word wrap. At least one line comes back, and a
// trailing line feed adds an empty one. With DT_SINGLELINE, line breaks are kept as ordinary
// characters.
std::vector<Run> Layout(Font& font, const std::vector<uint32_t>& text, UINT format) {
  std::vector<Run> lines(1);
  bool prefix = !(format & DT_NOPREFIX), single = format & DT_SINGLELINE;
  bool underlineNext = false;
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    // A carriage return is dropped only in front of a line feed, which then ends the line on the
    // next pass.
    if (!single && c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (!single && c == '\n') {
      lines.emplace_back();
      underlineNext = false;
      continue;
    }
    // "&File" underlines the F, and "A&&B" shows "A&B" because the second ampersand is skipped and
    // the first is kept. A single one at the end disappears.
    if (prefix && c == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') {
        ++i;
      } else {
        underlineNext = true;
        continue;
      }
    }
    Run& line = lines.back();
    line.codes.push_back(c);
    line.underlined.push_back(underlineNext);
    underlineNext = false;
    line.width += font.GetGlyph(c).advance;
  }
  return lines;
}

// COLORREF has red in the low byte, the bitmap has it in the third: RGB(255, 0, 0) is 0x0000FF and
// becomes 0xFF0000.
uint32_t ToPixel(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

// Mixes each channel by coverage, with 127 added to round to nearest. Cover 0 keeps dst and 255
// gives src exactly; black under white at 128 gives 128. The top byte comes out 0.
uint32_t Blend(uint32_t dst, uint32_t src, unsigned cover) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    unsigned d = (dst >> shift) & 0xFF, s = (src >> shift) & 0xFF;
    unsigned v = (d * (255 - cover) + s * cover + 127) / 255;
    out |= v << shift;
  }
  return out;
}

// Right and bottom are exclusive, so an empty or inverted rectangle contains nothing.
struct Clip {
  int left, top, right, bottom;
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// The shared end of DrawTextA and DrawTextW. Returns 0 on failure, otherwise the distance from the
// rectangle's top to the bottom of the text.
int DrawCodes(HDC hdc, const std::vector<uint32_t>& text, RECT* rect, UINT format) {
  constexpr UINT kKnown =
      DT_CENTER | DT_RIGHT | DT_VCENTER | DT_BOTTOM | DT_SINGLELINE | DT_NOCLIP | DT_CALCRECT | DT_NOPREFIX;
  Dc* dc = FindDc(hdc);
  // A flag outside the supported set fails the whole call instead of being ignored.
  if (!dc || !rect || (format & ~kKnown) || !dc->font) return 0;
  Font& font = *dc->font;
  std::vector<Run> lines = Layout(font, text, format);
  // Empty text has no height. Text that was only a prefix mark still counts as one line.
  if (lines.size() == 1 && lines[0].codes.empty() && text.empty()) lines.clear();
  int textWidth = 0;
  for (const Run& r : lines) textWidth = std::max(textWidth, r.width);
  int textHeight = static_cast<int>(lines.size()) * font.cellHeight;

  // Measuring keeps the top-left corner, moves the other two edges and needs no selected bitmap.
  if (format & DT_CALCRECT) {
    rect->right = rect->left + textWidth;
    rect->bottom = rect->top + textHeight;
    return textHeight;
  }

  int y = rect->top;
  // Vertical alignment applies to single-line text only; otherwise drawing starts at the top.
  if (format & DT_SINGLELINE) {
    if (format & DT_BOTTOM)
      y = rect->bottom - textHeight;
    else if (format & DT_VCENTER)
      y = rect->top + (rect->bottom - rect->top - textHeight) / 2;
  }
  // Includes the alignment offset: a 20-pixel line centred between 10 and 50 starts at 20 and
  // returns 30.
  int result = y - rect->top + textHeight;
  Bitmap* bm = dc->bitmap;
  if (!bm) return result;

  // The bitmap's own bounds hold even with DT_NOCLIP, because the pixel writes below index the
  // vector unchecked.
  Clip clip{0, 0, bm->width, bm->height};
  if (!(format & DT_NOCLIP)) {
    clip.left = std::max(clip.left, static_cast<int>(rect->left));
    clip.top = std::max(clip.top, static_cast<int>(rect->top));
    clip.right = std::min(clip.right, static_cast<int>(rect->right));
    clip.bottom = std::min(clip.bottom, static_cast<int>(rect->bottom));
  }
  uint32_t textPixel = ToPixel(dc->textColour), bkPixel = ToPixel(dc->bkColour);
  auto put = [&](int px, int py, unsigned cover) {
    if (!clip.Contains(px, py)) return;
    uint32_t& p = bm->pixels[static_cast<size_t>(py) * bm->width + px];
    p = Blend(p, textPixel, cover);
  };

  for (const Run& line : lines) {
    // Each line is aligned by its own width, not by the widest one. DT_RIGHT wins over DT_CENTER.
    int x = rect->left;
    if (format & DT_RIGHT)
      x = rect->right - line.width;
    else if (format & DT_CENTER)
      x = rect->left + (rect->right - rect->left - line.width) / 2;
    // The background goes down before the line's glyphs, which blend with what is already there.
    // It covers the line's width and cell height, not the whole rectangle.
    if (dc->bkMode == OPAQUE) {
      for (int py = std::max(y, clip.top); py < std::min(y + font.cellHeight, clip.bottom); ++py)
        for (int px = std::max(x, clip.left); px < std::min(x + line.width, clip.right); ++px)
          bm->pixels[static_cast<size_t>(py) * bm->width + px] = bkPixel;
    }
    int baseline = y + font.ascent;
    int pen = x;
    for (size_t i = 0; i < line.codes.size(); ++i) {
      const Glyph& g = font.GetGlyph(line.codes[i]);
      for (int gy = 0; gy < g.rows; ++gy)
        for (int gx = 0; gx < g.width; ++gx) {
          // The glyph's top is measured upwards from the baseline while rows run downwards, hence
          // the subtraction below.
          unsigned cover = g.coverage[static_cast<size_t>(gy) * g.width + gx];
          if (cover) put(pen + g.left + gx, baseline - g.top + gy, cover);
        }
      // One solid row just under the baseline, as wide as the advance so that it also shows under
      // blanks.
      if (line.underlined[i])
        for (int px = pen; px < pen + g.advance; ++px) put(px, baseline + 1, 255);
      pen += g.advance;
    }
    y += font.cellHeight;
  }
  return result;
}

}  // namespace

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCSTR faceName) {
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = static_cast<BYTE>(italic);
  lf.lfUnderline = static_cast<BYTE>(underline);
  lf.lfStrikeOut = static_cast<BYTE>(strikeOut);
  lf.lfCharSet = static_cast<BYTE>(charSet);
  lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
  lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  // Copies at most LF_FACESIZE - 1 characters; the zeroed structure supplies the terminator for a
  // longer name.
  if (faceName) std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
  return CreateFontIndirectA(&lf);
}

// Returns null if the font file is unavailable or the height cannot be used. The requested face
// name does not change which file is loaded.
HFONT CreateFontIndirectA(const LOGFONTA* logFont) {
  if (!logFont) return nullptr;
  FaceSource& src = Source();
  if (!src.library || src.data.empty()) return nullptr;
  auto* font = new Font;
  font->logFont = *logFont;
  // The caller's array may be full without a terminator, so one is forced in the copy.
  font->logFont.lfFaceName[LF_FACESIZE - 1] = '\0';
  if (FT_New_Memory_Face(src.library, src.data.data(), static_cast<FT_Long>(src.data.size()), 0, &font->face) != 0) {
    font->face = nullptr;
    delete font;
    return nullptr;
  }
  if (!SizeFace(font->face, logFont->lfHeight, &font->cellHeight, &font->ascent)) {
    delete font;
    return nullptr;
  }
  // Registered only once complete, so a font that failed half way never becomes a live handle.
  LiveObjects().insert(font);
  // The cast to the base comes first because FindObject reads the handle back as a GdiObject
  // pointer.
  return reinterpret_cast<HFONT>(static_cast<GdiObject*>(font));
}

// Answers for fonts only. A null buffer asks for the full size, and a short one receives just the
// leading bytes.
int GetObjectA(HGDIOBJ object, int size, LPVOID out) {
  GdiObject* obj = FindObject(object);
  if (!obj || obj->kind != Kind::Font) return 0;
  if (!out) return static_cast<int>(sizeof(LOGFONTA));
  if (size <= 0) return 0;
  int n = std::min(size, static_cast<int>(sizeof(LOGFONTA)));
  std::memcpy(out, &static_cast<Font*>(obj)->logFont, n);
  return n;
}

BOOL DeleteObject(HGDIOBJ object) {
  GdiObject* obj = FindObject(object);
  if (!obj) return FALSE;
  // The object is taken out of every device context before it is freed, so none keeps a dangling
  // pointer. Drawing there then needs a new selection.
  for (Dc* dc : LiveDcs()) {
    if (dc->font == obj) dc->font = nullptr;
    if (dc->bitmap == obj) dc->bitmap = nullptr;
  }
  LiveObjects().erase(obj);
  delete obj;
  return TRUE;
}

HDC CreateCompatibleDC(HDC) {
  auto* dc = new Dc;
  LiveDcs().insert(dc);
  return reinterpret_cast<HDC>(dc);
}

// Frees the context alone; the font and bitmap selected into it stay alive until DeleteObject.
BOOL DeleteDC(HDC hdc) {
  Dc* dc = FindDc(hdc);
  if (!dc) return FALSE;
  LiveDcs().erase(dc);
  delete dc;
  return TRUE;
}

// Accepts only uncompressed 32-bit top-down images, which a negative height marks. That matches
// the row order of Bitmap, so the caller and the text drawing share the same memory.
HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD) {
  if (bits) *bits = nullptr;
  if (!info || usage != DIB_RGB_COLORS || section) return nullptr;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biBitCount != 32 || h.biCompression != BI_RGB || h.biPlanes != 1)
    return nullptr;
  // Both sides are limited before they are multiplied and negated, which keeps the pixel count in
  // range.
  if (h.biWidth <= 0 || h.biWidth > kMaxDibSide || h.biHeight >= 0 || h.biHeight < -kMaxDibSide) return nullptr;
  uint64_t pixels = static_cast<uint64_t>(h.biWidth) * static_cast<uint64_t>(-static_cast<int64_t>(h.biHeight));
  if (pixels > kMaxDibPixels) return nullptr;
  auto* bm = new Bitmap;
  bm->width = h.biWidth;
  bm->height = -h.biHeight;
  bm->pixels.assign(pixels, 0);
  LiveObjects().insert(bm);
  // The memory belongs to the bitmap, so the pointer is good until DeleteObject.
  if (bits) *bits = bm->pixels.data();
  return reinterpret_cast<HBITMAP>(static_cast<GdiObject*>(bm));
}

// The object's kind decides which slot it fills, and the previous occupant of that slot is
// returned. A new context has nothing selected, so the first selection of each kind returns null,
// as a failure does.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
  Dc* dc = FindDc(hdc);
  GdiObject* obj = FindObject(object);
  if (!dc || !obj) return nullptr;
  GdiObject* previous;
  if (obj->kind == Kind::Font) {
    previous = dc->font;
    dc->font = static_cast<Font*>(obj);
  } else {
    previous = dc->bitmap;
    dc->bitmap = static_cast<Bitmap*>(obj);
  }
  return reinterpret_cast<HGDIOBJ>(previous);
}

int SetBkMode(HDC hdc, int mode) {
  Dc* dc = FindDc(hdc);
  if (!dc || (mode != OPAQUE && mode != TRANSPARENT)) return 0;
  int previous = dc->bkMode;
  dc->bkMode = mode;
  return previous;
}

COLORREF SetBkColor(HDC hdc, COLORREF colour) {
  Dc* dc = FindDc(hdc);
  if (!dc) return CLR_INVALID;
  COLORREF previous = dc->bkColour;
  // Drops the top byte, so the stored colour can never equal CLR_INVALID when it is returned
  // later.
  dc->bkColour = colour & 0xFFFFFF;
  return previous;
}

COLORREF SetTextColor(HDC hdc, COLORREF colour) {
  Dc* dc = FindDc(hdc);
  if (!dc) return CLR_INVALID;
  COLORREF previous = dc->textColour;
  dc->textColour = colour & 0xFFFFFF;
  return previous;
}

// A negative count means NUL-terminated text. Bytes are read as code page 1252 whatever character
// set the font was created with.
int DrawTextA(HDC dc, LPCSTR text, int count, RECT* rect, UINT format) {
  if (!text) return 0;
  size_t n = count < 0 ? std::strlen(text) : static_cast<size_t>(count);
  std::vector<uint32_t> codes(n);
  // MultiByteToWideChar returns 0 for a zero length, which would look like a failure, so empty
  // text skips it and still reaches DrawCodes.
  if (n) {
    std::vector<char16_t> wide(n);
    if (MultiByteToWideChar(1252, 0, text, static_cast<int>(n), wide.data(), static_cast<int>(n)) !=
        static_cast<int>(n))
      return 0;
    for (size_t i = 0; i < n; ++i) codes[i] = wide[i];
  }
  return DrawCodes(dc, codes, rect, format);
}

int DrawTextW(HDC dc, LPCWSTR text, int count, RECT* rect, UINT format) {
  if (!text) return 0;
  size_t n = count < 0 ? plat::text::U16Length(text) : static_cast<size_t>(count);
  std::vector<uint32_t> codes;
  codes.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    uint32_t c = text[i];
    // Joins a surrogate pair into one code point so that it is looked up as one glyph. A lone
    // surrogate passes through as it is.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    codes.push_back(c);
  }
  return DrawCodes(dc, codes, rect, format);
}
