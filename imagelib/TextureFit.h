// Fits a texture request (size, mip levels, format) to what a device supports, and creates it.
#pragma once

#include "platform/gfx/d3d8.h"

enum ResourceKind : UINT { ResourceKindTexture = 0, ResourceKindCubeTexture = 1, ResourceKindVolumeTexture = 2 };

// Every in/out pointer may be null: a null one counts as unspecified (all bits set) and is not written.
// Outputs are written only on success. Usage 0xFFFFFFFF means 0; only render target and depth stencil
// are accepted.
HRESULT ResolveResourceDesc(IDirect3DDevice8* device, UINT* width, UINT* height, UINT* depth, UINT* mipLevels,
                            DWORD usage, D3DFORMAT* format, D3DPOOL pool, UINT kind);
HRESULT ResolveTextureDesc(IDirect3DDevice8* device, UINT* width, UINT* height, UINT* mipLevels, DWORD usage,
                           D3DFORMAT* format, D3DPOOL pool);
// On success *texture holds the new texture with one reference for the caller.
HRESULT CreateFittedTexture(IDirect3DDevice8* device, UINT width, UINT height, UINT mipLevels, DWORD usage,
                            D3DFORMAT format, D3DPOOL pool, IDirect3DTexture8** texture);
