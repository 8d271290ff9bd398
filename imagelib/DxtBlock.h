// Packing and unpacking of single 4 x 4 blocks of the block-compressed formats DXT1 to DXT5.
// Pixels are 16 ARGB values (blue in the lowest byte), pixel 0 top-left, row by row.
#pragma once

#include "platform/wintypes.h"

// Channel weights of the colour fit, in the byte order of an ARGB value: blue, green, red.
extern const float DxtChannelWeights[3];

DWORD UnpackRgb565(WORD color);  // opaque ARGB
WORD PackRgb565(DWORD argb);

// A null block decodes to 16 zero pixels.
void DecodeColorBlock(const void* block, DWORD* pixels);
void DecodeDxt1Block(const void* block, DWORD* pixels);
void DecodeDxt3Block(const void* block, DWORD* pixels);  // also DXT2
void DecodeDxt5Block(const void* block, DWORD* pixels);  // also DXT4

void EncodeDxt1Block(const DWORD* pixels, void* block);  // 8 bytes
void EncodeDxt3Block(const DWORD* pixels, void* block);  // 16 bytes, also DXT2
void EncodeDxt5Block(const DWORD* pixels, void* block);  // 16 bytes, also DXT4
void EncodeColorBlock(const DWORD* pixels, void* block);
// Pixels whose red, green and blue bytes each lie within keyLow..keyHigh are keyed (transparent).
void FitColorBlock(const DWORD* pixels, void* block, DWORD keyLow, DWORD keyHigh);
