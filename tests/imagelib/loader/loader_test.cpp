/*
 * Runs the surface loading functions against a surface held in plain memory, and checks the pixels
 * that arrive, the result codes and the lock traffic. Encoded pictures come from the fixtures and
 * go in as bytes or as a file; raw pixels go in as an array with a format, a pitch and a source
 * rectangle. The surface starts zeroed and counts its locks and unlocks, so a test can tell a call
 * refused before the lock from one that failed after it. The file test works in a temporary folder
 * and removes it at its end.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "imagelib/ImageDecoders.h"
#include "imagelib/SurfaceLoader.h"
#include "tests/imagelib/decoders/Fixtures.h"

using fixtures::Bytes;

namespace {

// A surface in plain memory that records how it is locked.
class MemorySurface : public IDirect3DSurface8 {
 public:
  // The buffer is sized from pitch and height alone and starts as zeros, which lets tests
  // recognise bytes that were not written. For a block format this is more than the blocks need: 8
  // x 8 DXT1 with pitch 16 gets 128 bytes and uses the first 32.
  MemorySurface(D3DFORMAT format, UINT width, UINT height, UINT pitch)
      : format_(format), width_(width), height_(height), pitch_(pitch), bits(pitch * height, 0) {}

  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  // The counts are constants because the tests keep these surfaces on the stack; releasing one
  // must not destroy it.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT GetDevice(IDirect3DDevice8**) override { return D3DERR_INVALIDCALL; }
  // Fields other than format, width and height read as zero.
  HRESULT GetDesc(D3DSURFACE_DESC* desc) override {
    *desc = D3DSURFACE_DESC{};
    desc->Format = format_;
    desc->Width = width_;
    desc->Height = height_;
    return S_OK;
  }
  // The call is recorded before the result is decided, so a lock that fails still counts in locks.
  HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override {
    ++locks;
    lockedWhole = rect == nullptr;
    // After a whole lock this still holds the rectangle of an earlier one, so check lockedWhole
    // before trusting it.
    if (rect != nullptr) lockRect = *rect;
    lockFlags = flags;
    // A failing lock leaves the caller's structure unwritten.
    if (FAILED(lockResult)) return lockResult;
    // Block formats lock whole; others hand out the rectangle's first byte.
    const size_t offset = rect == nullptr ? 0 : rect->top * pitch_ + rect->left * BytesPerPixel();
    // For {1, 1, 3, 3} on a 4 x 4 surface of 32 bits the offset is 1 * 16 + 1 * 4 = 20. The pitch
    // stays that of the full surface, so the writer steps over the pixels outside the rectangle.
    locked->pBits = bits.data() + offset;
    locked->Pitch = static_cast<INT>(pitch_);
    return S_OK;
  }
  HRESULT UnlockRect() override {
    ++unlocks;
    return S_OK;
  }

  // Works for formats of 4 bytes per pixel, with no bounds check. The copy through memcpy avoids
  // reading a byte buffer through a pointer of another type.
  uint32_t Pixel32(int x, int y) const {
    uint32_t v;
    std::memcpy(&v, bits.data() + y * pitch_ + 4 * x, 4);
    return v;
  }

  int locks = 0, unlocks = 0;
  bool lockedWhole = false;
  RECT lockRect{};
  // Starts at something other than 0, so a test that expects flags of 0 also proves that LockRect
  // stored them.
  DWORD lockFlags = 0xDEAD;
  // Set this to a failure code to make the next locks fail with it.
  HRESULT lockResult = S_OK;

 private:
  // Formats other than the two listed count as 2 bytes, which fits R5G6B5 and V8U8. DXT1 has no
  // whole number of bytes per pixel, but a lock without a rectangle doesn't ask for one.
  UINT BytesPerPixel() const { return format_ == D3DFMT_A8R8G8B8 || format_ == D3DFMT_X8R8G8B8 ? 4 : 2; }
  D3DFORMAT format_;
  UINT width_, height_, pitch_;

 public:
  std::vector<uint8_t> bits;
};

// Rows follow each other without padding, so the pitch is exactly 4 * width.
MemorySurface Argb(UINT width, UINT height) { return MemorySurface(D3DFMT_A8R8G8B8, width, height, 4 * width); }

// A 2 x 2 top-first 32-bit BMP: red, green / blue, white (stored blue, green, red, unused).
Bytes FourColourBmp() {
  // The negative height marks the rows as stored top first. Each row is 2 * 4 = 8 bytes, already a
  // multiple of 4, so no padding bytes are needed.
  return fixtures::MakeBmp(
      fixtures::MakeDib(fixtures::Dib(2, -2, 32, 0, {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0})));
}

// Fully opaque colours as A8R8G8B8. The bitmap stores 0 in its fourth byte, so finding these
// values in a surface also shows that the byte was not taken as alpha.
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;

}  // namespace

// The plain case: no palettes, no rectangles, no colour key, and a picture as large as the
// surface, so the pixels must arrive one to one.
TEST(LoadSurfaceFromFileInMemory, FillsTheSurfaceAndReportsTheImage) {
  const Bytes bmp = FourColourBmp();
  MemorySurface surface = Argb(2, 2);
  ImageInfo info{};
  ASSERT_EQ(LoadSurfaceFromFileInMemory(&surface, nullptr, nullptr, bmp.data(), bmp.size(), nullptr, ImageFilterNone, 0,
                                        &info),
            S_OK);
  EXPECT_EQ(info.Width, 2u);
  EXPECT_EQ(info.Height, 2u);
  EXPECT_EQ(info.MipLevels, 1u);
  // The format describes the picture, not the surface: the surface is A8R8G8B8, while the bitmap
  // without alpha is reported as X8R8G8B8.
  EXPECT_EQ(info.Format, static_cast<uint32_t>(D3DFMT_X8R8G8B8));
  EXPECT_EQ(surface.locks, 1);
  EXPECT_EQ(surface.unlocks, 1);
  EXPECT_EQ(surface.lockFlags, 0u);
  EXPECT_EQ(surface.Pixel32(0, 0), kRed);
  EXPECT_EQ(surface.Pixel32(1, 0), kGreen);
  EXPECT_EQ(surface.Pixel32(0, 1), kBlue);
  EXPECT_EQ(surface.Pixel32(1, 1), kWhite);
}

TEST(LoadSurfaceFromFileInMemory, SourceRectangleMustLieInsideTheImage) {
  const Bytes bmp = FourColourBmp();
  struct Case {
    // The order is left, top, right, bottom, with right and bottom exclusive: {1, 0, 2, 2} is the
    // second column of the 2 x 2 picture.
    RECT rect;
    HRESULT expected;
  };
  const Case cases[] = {
      {{1, 0, 2, 2}, S_OK},  // right on the image's edge
      {{0, 1, 2, 2}, S_OK},
      {{1, 1, 1, 2}, S_OK},  // empty
      {{1, 0, 3, 2}, D3DERR_INVALIDCALL},
      {{0, 0, 2, 3}, D3DERR_INVALIDCALL},
      {{-1, 0, 1, 2}, D3DERR_INVALIDCALL},
      {{0, -1, 1, 1}, D3DERR_INVALIDCALL},
      {{2, 0, 1, 2}, D3DERR_INVALIDCALL},
      {{0, 2, 2, 1}, D3DERR_INVALIDCALL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rect.left << "," << c.rect.top << "," << c.rect.right << "," << c.rect.bottom);
    MemorySurface surface = Argb(2, 2);
    // Without a filter nothing is stretched, so rectangles smaller than the surface, even the
    // empty one, are accepted as they are.
    EXPECT_EQ(LoadSurfaceFromFileInMemory(&surface, nullptr, nullptr, bmp.data(), bmp.size(), &c.rect, ImageFilterNone,
                                          0, nullptr),
              c.expected);
    // A bad rectangle has to be refused before the surface is touched. The empty one still takes a
    // lock and gives it back.
    EXPECT_EQ(surface.locks, c.expected == S_OK ? 1 : 0);
    EXPECT_EQ(surface.unlocks, surface.locks);
  }
  // The second column alone lands in the top-left corner (no filter scales nothing).
  MemorySurface surface = Argb(1, 2);
  const RECT column{1, 0, 2, 2};
  // Source and surface are both 1 x 2, so point sampling takes each pixel once: green above white.
  ASSERT_EQ(LoadSurfaceFromFileInMemory(&surface, nullptr, nullptr, bmp.data(), bmp.size(), &column, ImageFilterPoint,
                                        0, nullptr),
            S_OK);
  EXPECT_EQ(surface.Pixel32(0, 0), kGreen);
  EXPECT_EQ(surface.Pixel32(0, 1), kWhite);
}

TEST(LoadSurfaceFromFileInMemory, RefusesMissingArgumentsAndUnreadableData) {
  const Bytes bmp = FourColourBmp();
  const Bytes junk = Bytes().Str("neither picture nor pixmap");
  MemorySurface surface = Argb(2, 2);
  // The first three calls each spoil one argument: the surface, the data pointer, then the size.
  EXPECT_EQ(LoadSurfaceFromFileInMemory(nullptr, nullptr, nullptr, bmp.data(), bmp.size(), nullptr, 1, 0, nullptr),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(LoadSurfaceFromFileInMemory(&surface, nullptr, nullptr, nullptr, bmp.size(), nullptr, 1, 0, nullptr),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(LoadSurfaceFromFileInMemory(&surface, nullptr, nullptr, bmp.data(), 0, nullptr, 1, 0, nullptr),
            D3DERR_INVALIDCALL);
  // The 7s are marks: a load that fails to decode must leave the caller's structure as it was.
  ImageInfo info{7, 7, 7, 7, 7};
  EXPECT_EQ(LoadSurfaceFromFileInMemory(&surface, nullptr, nullptr, junk.data(), junk.size(), nullptr, 1, 0, &info),
            InvalidImageData);
  EXPECT_EQ(info.Width, 7u);
  // Covers the junk data as well as the missing arguments, since the same surface served all of
  // them: decoding comes before locking.
  EXPECT_EQ(surface.locks, 0);
}

TEST(LoadSurfaceFromFileInMemory, DdsLoadsItsFirstLevelAndCountsTheChain) {
  fixtures::DdsLayout layout;
  layout.width = 2, layout.height = 2, layout.mipCount = 2, layout.flags = 0x41, layout.bits = 32;
  Bytes dds = fixtures::MakeDdsHeader(layout);
  // Four pixels make up the 2 x 2 level, and the fifth is the 1 x 1 level below it, which must be
  // counted but not copied.
  for (uint32_t v : {kRed, kGreen, kBlue, kWhite, 0x80112233u}) dds.U32(v);
  MemorySurface surface = Argb(2, 2);
  ImageInfo info{};
  ASSERT_EQ(LoadSurfaceFromFileInMemory(&surface, nullptr, nullptr, dds.data(), dds.size(), nullptr, ImageFilterNone, 0,
                                        &info),
            S_OK);
  // Reports the levels in the file, although a surface can take just one of them.
  EXPECT_EQ(info.MipLevels, 2u);
  EXPECT_EQ(info.Format, static_cast<uint32_t>(D3DFMT_A8R8G8B8));
  EXPECT_EQ(surface.Pixel32(0, 0), kRed);
  EXPECT_EQ(surface.Pixel32(1, 1), kWhite);
}

TEST(LoadSurfaceFromFileInMemory, PaletteAndColourKeyReachTheBlit) {
  // Two indices, 0 and 1, then two zero bytes that pad the row to a multiple of 4.
  fixtures::DibLayout layout = fixtures::Dib(2, 1, 8, 0, {0, 1, 0, 0});
  // Tells the decoder that the table has two entries instead of the 256 an 8-bit picture has by
  // default.
  layout.colorsUsed = 2;
  layout.colorTable = {255, 0, 255, 0, 10, 20, 30, 0};  // magenta, then (30, 20, 10)
  const Bytes bmp = fixtures::MakeBmp(fixtures::MakeDib(layout));
  MemorySurface surface = Argb(2, 1);
  // The key carries alpha 0xFF while the table's fourth byte is 0, so it matches only if palette
  // colours are made opaque before the comparison.
  ASSERT_EQ(LoadSurfaceFromFileInMemory(&surface, nullptr, nullptr, bmp.data(), bmp.size(), nullptr, ImageFilterNone,
                                        0xFFFF00FF, nullptr),
            S_OK);
  EXPECT_EQ(surface.Pixel32(0, 0), 0u);  // the key colour becomes transparent black
  // The table stores blue, green, red: 10, 20, 30 becomes red 0x1E, green 0x14, blue 0x0A.
  EXPECT_EQ(surface.Pixel32(1, 0), 0xFF1E140Au);
}

TEST(LoadSurfaceFromMemory, DestinationRectangleAndLocking) {
  const uint32_t source[4] = {kRed, kGreen, kBlue, kWhite};
  const RECT whole{0, 0, 2, 2};
  struct Case {
    const char* name;
    bool hasRect;
    // Where hasRect is false this isn't passed to the loader; it is the rectangle the lock is then
    // expected to cover.
    RECT rect;
    HRESULT expected;
  };
  const Case cases[] = {
      {"inside", true, {1, 1, 3, 3}, S_OK},
      {"the whole surface when absent", false, {0, 0, 4, 4}, S_OK},
      {"right beyond the surface", true, {3, 0, 5, 2}, D3DERR_INVALIDCALL},
      {"bottom beyond the surface", true, {0, 3, 2, 5}, D3DERR_INVALIDCALL},
      {"negative left", true, {-1, 0, 1, 2}, D3DERR_INVALIDCALL},
      {"inverted", true, {2, 2, 1, 1}, D3DERR_INVALIDCALL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemorySurface surface = Argb(4, 4);
    // The source pitch is 8: two pixels of 4 bytes. The 2 x 2 source fits the "inside" rectangle
    // exactly and is doubled when the whole 4 x 4 surface is the target.
    EXPECT_EQ(LoadSurfaceFromMemory(&surface, nullptr, c.hasRect ? &c.rect : nullptr, source, D3DFMT_A8R8G8B8, 8,
                                    nullptr, &whole, ImageFilterPoint, 0),
              c.expected);
    if (c.expected != S_OK) {
      // Bounds are checked before the lock, so a refused rectangle leaves no lock to give back.
      EXPECT_EQ(surface.locks, 0);
      continue;
    }
    EXPECT_EQ(surface.locks, 1);
    EXPECT_EQ(surface.unlocks, 1);
    // Holds without a destination rectangle too: the loader then passes the full {0, 0, 4, 4} to
    // the lock, not null.
    EXPECT_FALSE(surface.lockedWhole);
    EXPECT_EQ(surface.lockRect.left, c.rect.left);
    EXPECT_EQ(surface.lockRect.top, c.rect.top);
    EXPECT_EQ(surface.lockRect.right, c.rect.right);
    EXPECT_EQ(surface.lockRect.bottom, c.rect.bottom);
    // The rectangle's own corner holds the source's first pixel, its far corner the last.
    EXPECT_EQ(surface.Pixel32(c.rect.left, c.rect.top), kRed);
    // Right and bottom are exclusive: for {1, 1, 3, 3} the last pixel is (2, 2).
    EXPECT_EQ(surface.Pixel32(c.rect.right - 1, c.rect.bottom - 1), kWhite);
    // With a rectangle, pixel (0, 0) lies outside it in the accepted case and must keep its zero.
    // Without one it is the red corner checked above.
    if (c.hasRect) {
      EXPECT_EQ(surface.Pixel32(0, 0), 0u);
    }
  }
}

TEST(LoadSurfaceFromMemory, BlockSurfacesLockWholeAndKeepSurfaceCoordinates) {
  std::vector<uint32_t> white(16, kWhite);
  const RECT block{0, 0, 4, 4};
  // The lower right block of the surface. Its edges are multiples of 4, so no block is partly
  // covered.
  const RECT second{4, 4, 8, 8};
  MemorySurface surface(D3DFMT_DXT1, 8, 8, 16);  // two blocks of 8 bytes per block row
  ASSERT_EQ(LoadSurfaceFromMemory(&surface, nullptr, &second, white.data(), D3DFMT_A8R8G8B8, 16, nullptr, &block,
                                  ImageFilterNone, 0),
            S_OK);
  // With the surface locked from its first byte, the loader itself has to find the block: row 1 *
  // 16 + column 1 * 8 = byte 24.
  EXPECT_TRUE(surface.lockedWhole);
  // Only the block at (1, 1) was written.
  for (int b = 0; b < 4; ++b) {
    // Blocks are numbered along the rows, so 3 is bytes 24 to 31, the block at (1, 1).
    const bool written = b == 3;
    const std::vector<uint8_t> bytes(surface.bits.begin() + 8 * b, surface.bits.begin() + 8 * b + 8);
    // Untouched blocks are still zero, and a white DXT1 block cannot be all zeros, so a difference
    // from zero means written.
    EXPECT_EQ(bytes != std::vector<uint8_t>(8, 0), written) << "block " << b;
  }
}

TEST(LoadSurfaceFromMemory, DefaultFilterDependsOnTheSourceClass) {
  // A resize of signed pixels works only with point sampling: the default picks it for them.
  const uint8_t bump[4] = {0x10, 0xF0, 0x7F, 0x80};
  const RECT two{0, 0, 2, 1};
  MemorySurface bumpSurface(D3DFMT_V8U8, 4, 1, 8);
  EXPECT_EQ(LoadSurfaceFromMemory(&bumpSurface, nullptr, nullptr, bump, D3DFMT_V8U8, 4, nullptr, &two,
                                  ImageFilterTriangle, 0),
            E_FAIL);
  // The triangle filter is turned down after the surface was locked, so the failing path must
  // unlock it.
  EXPECT_EQ(bumpSurface.unlocks, 1);
  EXPECT_EQ(
      LoadSurfaceFromMemory(&bumpSurface, nullptr, nullptr, bump, D3DFMT_V8U8, 4, nullptr, &two, ImageFilterDefault, 0),
      S_OK);
  // Going from 2 pixels to 4, columns 0 and 1 take the first pixel and columns 2 and 3 the second,
  // byte for byte.
  EXPECT_EQ(bumpSurface.bits, (std::vector<uint8_t>{0x10, 0xF0, 0x10, 0xF0, 0x7F, 0x80, 0x7F, 0x80}));

  // Everything else gets the dithered triangle filter.
  const uint32_t ramp[3] = {0xFF000000, 0xFF808080, 0xFFFFFFFF};
  const RECT three{0, 0, 3, 1};
  MemorySurface byDefault(D3DFMT_R5G6B5, 7, 1, 14), byTriangle(D3DFMT_R5G6B5, 7, 1, 14);
  ASSERT_EQ(LoadSurfaceFromMemory(&byDefault, nullptr, nullptr, ramp, D3DFMT_A8R8G8B8, 12, nullptr, &three,
                                  ImageFilterDefault, 0),
            S_OK);
  ASSERT_EQ(LoadSurfaceFromMemory(&byTriangle, nullptr, nullptr, ramp, D3DFMT_A8R8G8B8, 12, nullptr, &three,
                                  ImageFilterTriangle | ImageFilterDither, 0),
            S_OK);
  EXPECT_EQ(byDefault.bits, byTriangle.bits);
  MemorySurface byPoint(D3DFMT_R5G6B5, 7, 1, 14);
  ASSERT_EQ(LoadSurfaceFromMemory(&byPoint, nullptr, nullptr, ramp, D3DFMT_A8R8G8B8, 12, nullptr, &three,
                                  ImageFilterPoint | ImageFilterDither, 0),
            S_OK);
  // Guards the comparison above: if the filters gave equal bytes here, matching the triangle
  // result would prove nothing.
  EXPECT_NE(byDefault.bits, byPoint.bits);
}

TEST(LoadSurfaceFromMemory, FailuresAreReturnedUnchangedAndTheLockIsGivenBack) {
  const uint32_t source[1] = {kRed};
  const RECT one{0, 0, 1, 1};
  MemorySurface surface = Argb(1, 1);
  EXPECT_EQ(LoadSurfaceFromMemory(nullptr, nullptr, nullptr, source, D3DFMT_A8R8G8B8, 4, nullptr, &one, 1, 0),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(LoadSurfaceFromMemory(&surface, nullptr, nullptr, nullptr, D3DFMT_A8R8G8B8, 4, nullptr, &one, 1, 0),
            D3DERR_INVALIDCALL);
  // The source rectangle is required, unlike the destination one, since a bare pixel pointer
  // doesn't tell the picture's size.
  EXPECT_EQ(LoadSurfaceFromMemory(&surface, nullptr, nullptr, source, D3DFMT_A8R8G8B8, 4, nullptr, nullptr, 1, 0),
            D3DERR_INVALIDCALL);
  const RECT negative{-1, 0, 0, 1};
  EXPECT_EQ(LoadSurfaceFromMemory(&surface, nullptr, nullptr, source, D3DFMT_A8R8G8B8, 4, nullptr, &negative, 1, 0),
            D3DERR_INVALIDCALL);
  // The four refusals above all come before the lock.
  EXPECT_EQ(surface.locks, 0);

  // The surface's own error code must reach the caller, not a general one.
  surface.lockResult = E_OUTOFMEMORY;
  EXPECT_EQ(LoadSurfaceFromMemory(&surface, nullptr, nullptr, source, D3DFMT_A8R8G8B8, 4, nullptr, &one, 1, 0),
            E_OUTOFMEMORY);
  // A lock that failed was not obtained, so nothing may be unlocked.
  EXPECT_EQ(surface.unlocks, 0);

  surface.lockResult = S_OK;
  // This filter value is refused only once the surface is locked, so the error must pass through
  // the unlock. The earlier failed lock left unlocks at 0, hence exactly 1 below.
  EXPECT_EQ(LoadSurfaceFromMemory(&surface, nullptr, nullptr, source, D3DFMT_A8R8G8B8, 4, nullptr, &one, 0x100001, 0),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(surface.unlocks, 1);
}

TEST(LoadSurfaceFromFile, MapsTheFileThroughThePlatform) {
  // mkdtemp writes the final name over the X characters, so this has to be a writable array and
  // not a pointer to a literal.
  char folder[] = "/tmp/bm-loader-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/Four.bmp";
  const Bytes bmp = FourColourBmp();
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(bmp.data(), 1, bmp.size(), f);
  std::fclose(f);

  MemorySurface surface = Argb(2, 2);
  ImageInfo info{};
  EXPECT_EQ(LoadSurfaceFromFile(&surface, nullptr, nullptr, path.c_str(), nullptr, ImageFilterNone, 0, &info), S_OK);
  EXPECT_EQ(info.Width, 2u);
  EXPECT_EQ(surface.Pixel32(1, 1), kWhite);
  // Paths go through the resolver, so another case finds the same file.
  const std::string otherCase = std::string(folder) + "/four.BMP";
  EXPECT_EQ(LoadSurfaceFromFile(&surface, nullptr, nullptr, otherCase.c_str(), nullptr, 1, 0, nullptr), S_OK);

  const std::string missing = std::string(folder) + "/missing.bmp";
  // Win32 error 2, file not found, in its HRESULT form.
  EXPECT_EQ(LoadSurfaceFromFile(&surface, nullptr, nullptr, missing.c_str(), nullptr, 1, 0, nullptr),
            static_cast<HRESULT>(0x80070002u));
  EXPECT_EQ(LoadSurfaceFromFile(&surface, nullptr, nullptr, nullptr, nullptr, 1, 0, nullptr), D3DERR_INVALIDCALL);
  // An empty file maps to nothing, and a folder is no file to read.
  const std::string empty = std::string(folder) + "/empty.bmp";
  // Opening for writing and closing at once leaves a file of zero bytes.
  std::fclose(std::fopen(empty.c_str(), "wb"));
  EXPECT_EQ(LoadSurfaceFromFile(&surface, nullptr, nullptr, empty.c_str(), nullptr, 1, 0, nullptr), E_FAIL);
  const std::string sub = std::string(folder) + "/pictures.bmp";
  ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
  // Win32 error 5, access denied, in its HRESULT form: the path exists and has a picture's name,
  // but it is a folder.
  EXPECT_EQ(LoadSurfaceFromFile(&surface, nullptr, nullptr, sub.c_str(), nullptr, 1, 0, nullptr),
            static_cast<HRESULT>(0x80070005u));
  // White came from the earlier loads; the failures since then must not have cleared it.
  EXPECT_EQ(surface.Pixel32(1, 1), kWhite) << "the surface keeps what it held";
  // rmdir removes empty folders only, so the contents go before the folder itself.
  rmdir(sub.c_str());
  std::remove(empty.c_str());
  std::remove(path.c_str());
  rmdir(folder);
}
