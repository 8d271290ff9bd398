// The GDI subset the text rasteriser uses: fonts, memory DCs, 32-bit top-down DIB sections and DrawText.
// Every face name maps to one bold sans-serif TrueType file; glyphs are hinted and greyscale antialiased,
// and the grey level written is the coverage blended from the background to the text colour.
#pragma once

#include "platform/wintypes.h"

using COLORREF = DWORD;  // 0x00BBGGRR
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
  return r | (static_cast<DWORD>(g) << 8) | (static_cast<DWORD>(b) << 16);
}

constexpr int LF_FACESIZE = 32;
struct LOGFONTA {
  LONG lfHeight;  // > 0: cell height (ascent + descent); < 0: character height; 0: the default
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  char lfFaceName[LF_FACESIZE];
};
static_assert(sizeof(LOGFONTA) == 60);

constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_BOLD = 700;
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE OUT_DEFAULT_PRECIS = 0;
constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
constexpr BYTE DEFAULT_QUALITY = 0;
constexpr BYTE FF_SWISS = 0x20;

struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;  // negative: top-down
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);
struct RGBQUAD {
  BYTE rgbBlue, rgbGreen, rgbRed, rgbReserved;
};
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};
constexpr DWORD BI_RGB = 0;
constexpr UINT DIB_RGB_COLORS = 0;

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// DrawText formats. Vertical alignment applies to single-line text only.
constexpr UINT DT_TOP = 0x0;
constexpr UINT DT_LEFT = 0x0;
constexpr UINT DT_CENTER = 0x1;
constexpr UINT DT_RIGHT = 0x2;
constexpr UINT DT_VCENTER = 0x4;
constexpr UINT DT_BOTTOM = 0x8;
constexpr UINT DT_SINGLELINE = 0x20;
constexpr UINT DT_NOCLIP = 0x100;
constexpr UINT DT_CALCRECT = 0x400;
constexpr UINT DT_NOPREFIX = 0x800;

// Null when the face file cannot be loaded or the size is out of range.
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCSTR faceName);
HFONT CreateFontIndirectA(const LOGFONTA* logFont);

// For a font: copies min(size, 60) bytes of its LOGFONTA and returns that count; with out null returns 60.
// For a DIB section: nothing is copied, 0 is returned. 0 for an unknown handle.
int GetObjectA(HGDIOBJ object, int size, LPVOID out);
// Deleting an object selected into a DC deselects it there first.
BOOL DeleteObject(HGDIOBJ object);

// A memory DC: no bitmap and no font selected, opaque background mode, black text on white.
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
// Only 32-bit BI_RGB top-down bitmaps (biHeight < 0) are made; the pixels start zeroed.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);

// Returns the object of the same kind selected before (null when none), or null for a bad handle.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
int SetBkMode(HDC dc, int mode);               // the previous mode, 0 on failure
COLORREF SetBkColor(HDC dc, COLORREF colour);  // the previous colour, CLR_INVALID on failure
COLORREF SetTextColor(HDC dc, COLORREF colour);

// count -1: up to the terminating NUL. '\n' breaks lines (a '\r' before it is dropped) unless DT_SINGLELINE;
// '&' underlines the next character and "&&" shows one '&', unless DT_NOPREFIX. Returns the text height,
// or 0 on failure (no font selected, unknown flags). Narrow text is code page 1252.
int DrawTextA(HDC dc, LPCSTR text, int count, RECT* rect, UINT format);
int DrawTextW(HDC dc, LPCWSTR text, int count, RECT* rect, UINT format);

// The distinct handle kinds meet as HGDIOBJ, as the original's conversions allow.
inline HGDIOBJ ToGdiObject(HFONT h) { return reinterpret_cast<HGDIOBJ>(h); }
inline HGDIOBJ ToGdiObject(HBITMAP h) { return reinterpret_cast<HGDIOBJ>(h); }
inline BOOL DeleteObject(HFONT h) { return DeleteObject(ToGdiObject(h)); }
inline BOOL DeleteObject(HBITMAP h) { return DeleteObject(ToGdiObject(h)); }
inline int GetObjectA(HFONT h, int size, LPVOID out) { return GetObjectA(ToGdiObject(h), size, out); }
inline HFONT SelectObject(HDC dc, HFONT h) { return reinterpret_cast<HFONT>(SelectObject(dc, ToGdiObject(h))); }
inline HBITMAP SelectObject(HDC dc, HBITMAP h) { return reinterpret_cast<HBITMAP>(SelectObject(dc, ToGdiObject(h))); }
