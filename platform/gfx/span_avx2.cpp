// Built with -mavx2; only called after the processor reports AVX2.
#define SPAN_NS avx2
#include "platform/gfx/span_kernel.inc"

namespace plat::gfx {
SpanKernel SpanKernelAvx2() { return &avx2::Kernel; }
}  // namespace plat::gfx
