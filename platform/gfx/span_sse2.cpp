#define SPAN_NS sse2
#include "platform/gfx/span_kernel.inc"

namespace plat::gfx {
SpanKernel SpanKernelSse2() { return &sse2::Kernel; }
}  // namespace plat::gfx
