#include <gtest/gtest.h>

#include "platform/gfx/d3d8.h"

// The codes are stored in files and compared by callers, so they must be the original numbers.
TEST(D3d8Codes, ResultCodesAndFourCcs) {
  struct Case {
    uint32_t actual, expected;
  } cases[] = {
      {static_cast<uint32_t>(D3DERR_INVALIDCALL), 0x8876086Cu},
      {static_cast<uint32_t>(D3DERR_NOTAVAILABLE), 0x8876086Au},
      {static_cast<uint32_t>(D3DERR_DEVICELOST), 0x88760868u},
      {static_cast<uint32_t>(D3DERR_DEVICENOTRESET), 0x88760869u},
      {static_cast<uint32_t>(D3DERR_OUTOFVIDEOMEMORY), 0x8876017Cu},
      {D3DFMT_DXT1, 0x31545844u},
      {D3DFMT_DXT5, 0x35545844u},
      {D3DFMT_YUY2, 0x32595559u},
      {D3DFMT_UYVY, 0x59565955u},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected);
  EXPECT_EQ(sizeof(D3DMATRIX), 64u);
}
