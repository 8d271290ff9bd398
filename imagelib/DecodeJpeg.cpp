// JPEG through libjpeg, read from memory one scan line at a time.
#include <csetjmp>
#include <cstdio>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include "imagelib/DecodeCommon.h"
#include "imagelib/ImageDecoders.h"

namespace {

// Everything the library touches lives here, in the caller's frame, so nothing the error jump skips over
// needs destroying and the decoding frame keeps no locals that the error path reads.
struct JpegContext {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr errors;
  jpeg_source_mgr source;
  jpeg_progress_mgr progress;
  std::jmp_buf jump;
  const uint8_t* data;
  size_t size;
  bool delivered;
};

JpegContext* ContextOf(j_common_ptr cinfo) { return static_cast<JpegContext*>(cinfo->client_data); }

void JpegSilentMessage(j_common_ptr) {}

void JpegOutputMessage(j_common_ptr cinfo) {
  char message[JMSG_LENGTH_MAX];  // formatted and dropped: the game has nowhere to show it
  (*cinfo->err->format_message)(cinfo, message);
}

void JpegErrorExit(j_common_ptr cinfo) {
  (*cinfo->err->output_message)(cinfo);
  std::longjmp(ContextOf(cinfo)->jump, 1);
}

// Every progressive scan walks the whole picture again, so a few kilobytes of scan headers could keep the
// decoder busy for minutes. Real files have a dozen scans at most.
constexpr int kMaxScans = 500;

void JpegProgress(j_common_ptr cinfo) {
  if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans) std::longjmp(ContextOf(cinfo)->jump, 1);
}

void JpegInitSource(j_decompress_ptr) {}
void JpegTermSource(j_decompress_ptr) {}

// The first fill hands over the whole file. Once it is used up, an end-of-image marker stands in for
// more data, so a cut-off file ends instead of being read again from its start.
boolean JpegFillInputBuffer(j_decompress_ptr cinfo) {
  static const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};
  JpegContext* ctx = ContextOf(reinterpret_cast<j_common_ptr>(cinfo));
  if (!ctx->delivered && ctx->size > 0) {
    ctx->delivered = true;
    cinfo->src->next_input_byte = ctx->data;
    cinfo->src->bytes_in_buffer = ctx->size;
  } else {
    cinfo->src->next_input_byte = kEndOfImage;
    cinfo->src->bytes_in_buffer = sizeof kEndOfImage;
  }
  return TRUE;
}

void JpegSkipInputData(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  jpeg_source_mgr* src = cinfo->src;
  const size_t skip =
      static_cast<unsigned long>(count) < src->bytes_in_buffer ? static_cast<size_t>(count) : src->bytes_in_buffer;
  src->next_input_byte += skip;
  src->bytes_in_buffer -= skip;
}

HRESULT RunJpeg(JpegContext* ctx, DecodedImage* image) {
  jpeg_decompress_struct* cinfo = &ctx->cinfo;
  if (setjmp(ctx->jump)) {
    jpeg_destroy_decompress(&ctx->cinfo);
    return E_FAIL;
  }
  jpeg_create_decompress(cinfo);
  // Beyond this the library asks for backing store, which it does not have, and fails cleanly.
  cinfo->mem->max_memory_to_use = static_cast<long>(decode::kMaxPictureBytes);
  ctx->source.init_source = JpegInitSource;
  ctx->source.fill_input_buffer = JpegFillInputBuffer;
  ctx->source.skip_input_data = JpegSkipInputData;
  ctx->source.resync_to_restart = jpeg_resync_to_restart;
  ctx->source.term_source = JpegTermSource;
  ctx->source.next_input_byte = nullptr;
  ctx->source.bytes_in_buffer = 0;
  cinfo->src = &ctx->source;
  ctx->progress.progress_monitor = JpegProgress;
  cinfo->progress = &ctx->progress;

  jpeg_read_header(cinfo, TRUE);
  ctx->errors.output_message = JpegOutputMessage;
  jpeg_calc_output_dimensions(cinfo);
  const uint64_t width = cinfo->output_width, height = cinfo->output_height;
  const int components = cinfo->output_components;
  const uint64_t pitch = components == 1 ? width : 4 * width;
  if ((components != 1 && components != 3) || !decode::SideOk(static_cast<int64_t>(width)) ||
      !decode::SideOk(static_cast<int64_t>(height)) || !decode::PictureOk(pitch, height)) {
    jpeg_destroy_decompress(cinfo);
    return E_FAIL;
  }
  jpeg_start_decompress(cinfo);
  if (cinfo->output_components != components || cinfo->output_width != width || cinfo->output_height != height) {
    jpeg_destroy_decompress(cinfo);
    return E_FAIL;
  }
  uint8_t* out = image->AllocatePixels(pitch * height);
  if (out == nullptr) {
    jpeg_destroy_decompress(cinfo);
    return E_OUTOFMEMORY;
  }
  image->Format = components == 1 ? D3DFMT_L8 : D3DFMT_X8R8G8B8;
  image->RowPitch = static_cast<uint32_t>(pitch);
  image->Rect = RECT{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};

  JSAMPARRAY colourRow = components == 3 ? (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo),
                                                                       JPOOL_IMAGE, cinfo->output_width * 3, 1)
                                         : nullptr;
  while (cinfo->output_scanline < cinfo->output_height) {
    uint8_t* dst = out + uint64_t{cinfo->output_scanline} * pitch;
    JSAMPROW target = dst;
    if (jpeg_read_scanlines(cinfo, colourRow != nullptr ? colourRow : &target, 1) != 1) {
      jpeg_destroy_decompress(cinfo);
      return E_FAIL;
    }
    if (colourRow != nullptr) {
      const JSAMPLE* src = colourRow[0];
      for (uint64_t x = 0; x < width; ++x, src += 3, dst += 4) {
        dst[0] = src[2];
        dst[1] = src[1];
        dst[2] = src[0];
        dst[3] = 0;
      }
    }
  }
  jpeg_finish_decompress(cinfo);
  jpeg_destroy_decompress(cinfo);
  return S_OK;
}

}  // namespace

HRESULT DecodedImage::DecodeJpeg(const uint8_t* data, size_t size) {
  JpegContext ctx{};
  ctx.data = data;
  ctx.size = size;
  ctx.cinfo.err = jpeg_std_error(&ctx.errors);
  ctx.errors.error_exit = JpegErrorExit;
  ctx.errors.output_message = JpegSilentMessage;  // nothing is reported before the header is read
  ctx.cinfo.client_data = &ctx;
  return RunJpeg(&ctx, this);
}
