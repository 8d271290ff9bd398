// PNG through libpng, read from memory.
#include <png.h>

#include <cmath>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <new>

#include "imagelib/DecodeCommon.h"
#include "imagelib/ImageDecoders.h"

namespace {

// Lives in the caller's frame: the error jump skips nothing that needs destroying.
struct PngContext {
  // Created and destroyed by DecodePng; RunPng only borrows png and info, so its early returns
  // free nothing.
  png_structp png;
  png_infop info;
  const uint8_t* data;
  size_t size;
  // Bytes already handed to libpng. It never exceeds size, which keeps the subtraction in
  // PngReadFromMemory from wrapping.
  size_t offset;
  // Stays 0 unless the file has a gAMA chunk and no sRGB chunk; at 0 the palette step in RunPng
  // copies colours unchanged.
  double fileGamma;
  double screenGamma;  // our own copy: 2.2 once a gamma is set, else 0
  // Held here and not as a local of RunPng, because a longjmp out of png_read_image would skip the
  // local's destructor.
  std::unique_ptr<png_bytep[]> rows;
};

void PngReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
  auto* ctx = static_cast<PngContext*>(png_get_io_ptr(png));
  if (ctx->size - ctx->offset < length) png_error(png, "read error");
  std::memcpy(out, ctx->data + ctx->offset, length);
  ctx->offset += length;
}

// Must not return, since libpng relies on its error handler leaving. The jump lands in RunPng's
// setjmp, so calls that can raise an error belong after that line.
void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

HRESULT RunPng(PngContext* ctx, DecodedImage* image) {
  png_structp png = ctx->png;
  png_infop info = ctx->info;
  if (setjmp(png_jmpbuf(png))) return E_FAIL;
  png_set_read_fn(png, ctx, PngReadFromMemory);
  // A larger picture makes png_read_info raise an error, so width and height are within kMaxSide
  // from there on.
  png_set_user_limits(png, decode::kMaxSide, decode::kMaxSide);
  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int bitDepth = 0, colorType = 0;
  png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);

  D3DFORMAT format = D3DFMT_UNKNOWN;
  switch (colorType) {
    case PNG_COLOR_TYPE_GRAY:
      format = D3DFMT_L8;
      break;
    case PNG_COLOR_TYPE_RGB:
      format = D3DFMT_R8G8B8;
      break;
    case PNG_COLOR_TYPE_PALETTE:
      format = D3DFMT_P8;
      break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      format = D3DFMT_A8L8;
      break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
      format = D3DFMT_A8R8G8B8;
      break;
    default:
      return E_FAIL;
  }

  if (bitDepth == 16) png_set_strip_16(png);
  // Small samples are spread to one per byte. Palette indices keep their value, while grey is also
  // stretched, so a 1-bit white reads 255 and not 1.
  if (bitDepth < 8) png_set_packing(png);
  if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
  int intent = 0;
  if (png_get_sRGB(png, info, &intent)) {
    png_set_sRGB(png, info, intent);
  } else if (png_get_gAMA(png, info, &ctx->fileGamma)) {
    ctx->screenGamma = 2.2;
    png_set_gamma(png, ctx->screenGamma, ctx->fileGamma);
  }
  // Palette pictures carry their transparency in the palette, filled in below. For the others the
  // transparent colour becomes an alpha channel, and the format has to widen with it.
  if (format != D3DFMT_P8 && png_get_valid(png, info, PNG_INFO_tRNS)) {
    png_set_tRNS_to_alpha(png);
    if (format == D3DFMT_R8G8B8) format = D3DFMT_A8R8G8B8;
    if (format == D3DFMT_L8) format = D3DFMT_A8L8;
  }
  // Direct3D's colour formats are blue first in memory, while libpng delivers red first.
  if (format == D3DFMT_R8G8B8 || format == D3DFMT_A8R8G8B8) png_set_bgr(png);
  if (format == D3DFMT_R8G8B8) {
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    format = D3DFMT_X8R8G8B8;
  }
  png_set_interlace_handling(png);
  // Brings info in line with the transforms chosen above. Channels, depth and row size read before
  // this call would describe the file's layout, not the output's.
  png_read_update_info(png, info);

  const unsigned channels = png_get_channels(png, info);
  const unsigned wanted = (format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8) ? 4 : format == D3DFMT_A8L8 ? 2 : 1;
  const uint64_t pitch = png_get_rowbytes(png, info);
  if (channels != wanted || png_get_bit_depth(png, info) != 8 || pitch < uint64_t{width} * channels ||
      !decode::PictureOk(pitch, height))
    return E_FAIL;
  uint8_t* out = image->AllocatePixels(pitch * height);
  ctx->rows.reset(new (std::nothrow) png_bytep[height]);
  if (out == nullptr || ctx->rows == nullptr) return E_OUTOFMEMORY;
  for (png_uint_32 y = 0; y < height; ++y) ctx->rows[y] = out + y * pitch;
  png_read_image(png, ctx->rows.get());
  image->Format = format;
  image->RowPitch = static_cast<uint32_t>(pitch);
  image->Rect = RECT{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
  if (format != D3DFMT_P8) return S_OK;

  uint8_t gamma[256];
  const bool correct = ctx->fileGamma > 0.000001 && ctx->screenGamma > 0.000001;
  // A file gamma of 1.0 gives the exponent 1 / 2.2, so 64 becomes 136; a file gamma of 1 / 2.2
  // leaves the values as they are.
  for (int i = 0; i < 256; ++i)
    gamma[i] = correct
                   ? static_cast<uint8_t>(std::pow(i / 255.0, 1.0 / (ctx->fileGamma * ctx->screenGamma)) * 255.0 + 0.5)
                   : static_cast<uint8_t>(i);
  uint8_t* palette = image->AllocatePalette();
  if (palette == nullptr) return E_OUTOFMEMORY;
  png_colorp entries = nullptr;
  int entryCount = 0;
  png_get_PLTE(png, info, &entries, &entryCount);
  png_bytep alphas = nullptr;
  int alphaCount = 0;
  png_get_tRNS(png, info, &alphas, &alphaCount, nullptr);
  // Entries past entryCount keep the 255s from AllocatePalette, and a tRNS chunk shorter than the
  // palette leaves the remaining entries opaque.
  for (int i = 0; i < entryCount && i < 256; ++i) {
    palette[i * 4 + 0] = gamma[entries[i].red];
    palette[i * 4 + 1] = gamma[entries[i].green];
    palette[i * 4 + 2] = gamma[entries[i].blue];
    palette[i * 4 + 3] = (alphas != nullptr && i < alphaCount) ? alphas[i] : 255;
  }
  return S_OK;
}

}  // namespace

HRESULT DecodedImage::DecodePng(const uint8_t* data, size_t size) {
  // The signature is compared but not consumed: offset stays 0 and libpng reads these 8 bytes
  // again itself.
  if (size < 8 || png_sig_cmp(data, 0, 8) != 0) return E_FAIL;
  PngContext ctx{};
  ctx.data = data;
  ctx.size = size;
  // The installed library's own version: it refuses to serve a read structure made for another.
  ctx.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (ctx.png == nullptr) return E_OUTOFMEMORY;
  ctx.info = png_create_info_struct(ctx.png);
  if (ctx.info == nullptr) {
    png_destroy_read_struct(&ctx.png, nullptr, nullptr);
    return E_OUTOFMEMORY;
  }
  const HRESULT hr = RunPng(&ctx, this);
  png_destroy_read_struct(&ctx.png, &ctx.info, nullptr);
  return hr;
}
