// Test controls of the software device: what it accepts, how it renders, and forced device loss.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/d3d8.h"

namespace plat::gfx::test {

// Texture formats CheckDeviceFormat and CreateTexture accept (every device, from now on).
void SetTextureFormats(const std::vector<D3DFORMAT>& formats);
// The capabilities GetDeviceCaps reports.
D3DCAPS8 DefaultCaps();
void SetCaps(const D3DCAPS8& caps);
// Both back to the defaults, the fast raster path and the processor's kernels selected, the frame
// count back to 0.
void ResetDeviceConfig();

// Raster path for every later draw: the fast span paths (default) or the per-pixel reference.
void UseReferenceRasterizer(bool reference);

// Draws and clears that leave the back buffer as it is, for runs that play without looking (the automatic
// player); every call is still checked and answered as before.
void DiscardDraws(bool discard);

// Rasterises the draws the device has queued (benchmarks time whole frames with it).
void Flush(IDirect3DDevice8* device);

// Bands drawn from their pixels after the frame's first commands, kept from an earlier frame beginning with
// the same commands, since the process began.
size_t BandsResumed();

// Called on the presenting thread after every frame a device presents (benchmarks pace and measure the
// frames of the whole program with it); null for none.
void SetPresentObserver(void (*observer)(long frame));

// Threads that rasterise, the drawing thread included: 1 draws everything on the calling thread, 0 is the
// default for this machine. Only takes effect before the first draw of the process.
void SetRasterThreads(int threads);

// True when the span kernels run with AVX2 (chosen once from the processor).
bool UsingAvx2Kernel();
// Run the SSE2 baseline kernels even where AVX2 exists (false: back to the processor's choice).
void UseBaselineKernels(bool baseline);

// As if the focus window were lost: TestCooperativeLevel answers D3DERR_DEVICELOST until RegainDevice,
// then D3DERR_DEVICENOTRESET until a Reset succeeds.
void LoseDevice(IDirect3DDevice8* device);
void RegainDevice(IDirect3DDevice8* device);

// The back buffer as 0xFFRRGGBB values, row by row (R5G6B5 expanded by bit replication).
std::vector<uint32_t> ReadBackBuffer(IDirect3DDevice8* device, UINT* width = nullptr, UINT* height = nullptr);

// Default-pool resources alive on the device (what Reset refuses to run with).
int DefaultPoolResourceCount(IDirect3DDevice8* device);

}  // namespace plat::gfx::test
