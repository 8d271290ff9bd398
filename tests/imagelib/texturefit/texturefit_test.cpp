/*
 * Checks how a requested texture is fitted to what a device can do, from the bottom up: the pixel
 * format table, the cost of one format standing in for another, the resolver that adjusts size,
 * levels and format, and the creation call built on it. The fakes below answer the resolver's
 * questions from fields a test sets and record what they were asked. They are plain objects that
 * their counts never delete, so a test can read a count after the last release and see whether
 * references balance.
 */
#include "imagelib/TextureFit.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <vector>

#include "imagelib/PixelFormat.h"

namespace {

// ---- A device whose capabilities and accepted formats the test chooses ----

struct FakeD3D final : IDirect3D8 {
  // A default device accepts the whole format table; a test replaces this set to narrow the
  // choice.
  std::set<DWORD> accepted;
  // The two vectors gain one entry per query and are not cleared between calls, so a test looking
  // at front() on a reused device has to clear them first.
  std::vector<D3DRESOURCETYPE> checkedTypes;
  std::vector<DWORD> checkedUsages;
  D3DFORMAT lastAdapterFormat = D3DFMT_UNKNOWN;
  int refs = 1;

  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  UINT GetAdapterCount() override { return 1; }
  UINT GetAdapterModeCount(UINT) override { return 0; }
  HRESULT EnumAdapterModes(UINT, UINT, D3DDISPLAYMODE*) override { return E_NOTIMPL; }
  HRESULT GetAdapterDisplayMode(UINT, D3DDISPLAYMODE*) override { return E_NOTIMPL; }
  // The answer depends on the format alone. Usage, type and adapter format are only recorded, so a
  // test has to check them itself.
  HRESULT CheckDeviceFormat(UINT, D3DDEVTYPE, D3DFORMAT adapterFormat, DWORD usage, D3DRESOURCETYPE type,
                            D3DFORMAT format) override {
    lastAdapterFormat = adapterFormat;
    checkedTypes.push_back(type);
    checkedUsages.push_back(usage);
    return accepted.count(format) ? D3D_OK : D3DERR_NOTAVAILABLE;
  }
  HRESULT GetDeviceCaps(UINT, D3DDEVTYPE, D3DCAPS8*) override { return E_NOTIMPL; }
  HRESULT CreateDevice(UINT, D3DDEVTYPE, HWND, DWORD, D3DPRESENT_PARAMETERS*, IDirect3DDevice8**) override {
    return E_NOTIMPL;
  }
};

// Release never deletes, and the count starts at 1 for the device that holds the texture as a
// member.
struct FakeTexture final : IDirect3DTexture8 {
  int refs = 1;
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  HRESULT GetDevice(IDirect3DDevice8**) override { return E_NOTIMPL; }
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
  DWORD GetLevelCount() override { return 1; }
  HRESULT GetLevelDesc(UINT, D3DSURFACE_DESC*) override { return E_NOTIMPL; }
  HRESULT GetSurfaceLevel(UINT, IDirect3DSurface8**) override { return E_NOTIMPL; }
  HRESULT LockRect(UINT, D3DLOCKED_RECT*, const RECT*, DWORD) override { return E_NOTIMPL; }
  HRESULT UnlockRect(UINT) override { return E_NOTIMPL; }
};

// The arguments of the latest CreateTexture call, by which a test sees the fitted values the
// device was really given.
struct CreatedTexture {
  UINT width, height, levels;
  DWORD usage;
  D3DFORMAT format;
  D3DPOOL pool;
};

// Completes a method declaration with a body that fails, so a call the fitting code is not
// expected to make comes back as E_NOTIMPL.
#define NOT_USED(...) \
  override { return E_NOTIMPL; }
struct FakeDevice final : IDirect3DDevice8 {
  FakeD3D d3d;
  D3DCAPS8 caps{};
  FakeTexture texture;
  // Set to a failure code to make CreateTexture fail after it has recorded its arguments.
  HRESULT createResult = D3D_OK;
  std::optional<CreatedTexture> created;

  // A permissive device: mip levels for all kinds, every table format, and no power-of-two, square
  // or aspect rule, since those caps stay zero. Tests that assign TextureCaps replace the mip bits
  // set here as well.
  FakeDevice() {
    caps.DeviceType = D3DDEVTYPE_HAL;
    caps.TextureCaps = D3DPTEXTURECAPS_MIPMAP | D3DPTEXTURECAPS_MIPCUBEMAP | D3DPTEXTURECAPS_MIPVOLUMEMAP;
    caps.MaxTextureWidth = caps.MaxTextureHeight = 2048;
    caps.MaxVolumeExtent = 256;
    for (const PixelFormatInfo& row : PixelFormatTable) d3d.accepted.insert(row.Format);
  }

  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  // The device's own references are not counted; only those of the Direct3D object and the texture
  // are.
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT GetDirect3D(IDirect3D8** out) override {
    // The caller gets a reference to give back. Resolve checks after each call that the count has
    // returned to 1.
    d3d.AddRef();
    *out = &d3d;
    return D3D_OK;
  }
  HRESULT GetDeviceCaps(D3DCAPS8* out) override {
    *out = caps;
    return D3D_OK;
  }
  // The resolver has to pass this display format on as the adapter format, which ends up in
  // lastAdapterFormat.
  HRESULT GetDisplayMode(D3DDISPLAYMODE* mode) override {
    *mode = {800, 600, 60, D3DFMT_X8R8G8B8};
    return D3D_OK;
  }
  HRESULT CreateTexture(UINT w, UINT h, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                        IDirect3DTexture8** out) override {
    // Recorded before the failure check, so an empty value proves the call was never made. A test
    // that relies on this after an earlier creation must reset it.
    created = CreatedTexture{w, h, levels, usage, format, pool};
    if (FAILED(createResult)) return createResult;
    texture.AddRef();
    *out = &texture;
    return D3D_OK;
  }

  HRESULT TestCooperativeLevel() override { return D3D_OK; }
  HRESULT GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS*) NOT_USED() HRESULT Reset(D3DPRESENT_PARAMETERS*)
      NOT_USED() HRESULT Present(const RECT*, const RECT*, HWND, const RGNDATA*) NOT_USED() HRESULT
      CreateVertexBuffer(UINT, DWORD, DWORD, D3DPOOL, IDirect3DVertexBuffer8**) NOT_USED() HRESULT
      CreateImageSurface(UINT, UINT, D3DFORMAT, IDirect3DSurface8**) NOT_USED() HRESULT
      CopyRects(IDirect3DSurface8*, const RECT*, UINT, IDirect3DSurface8*, const POINT*) NOT_USED() HRESULT BeginScene()
          NOT_USED() HRESULT EndScene() NOT_USED() HRESULT Clear(DWORD, const D3DRECT*, DWORD, D3DCOLOR, float, DWORD)
              NOT_USED() HRESULT SetTransform(D3DTRANSFORMSTATETYPE, const D3DMATRIX*) NOT_USED() HRESULT
      GetTransform(D3DTRANSFORMSTATETYPE, D3DMATRIX*) NOT_USED() HRESULT SetViewport(const D3DVIEWPORT8*)
          NOT_USED() HRESULT GetViewport(D3DVIEWPORT8*) NOT_USED() HRESULT SetRenderState(D3DRENDERSTATETYPE, DWORD)
              NOT_USED() HRESULT GetRenderState(D3DRENDERSTATETYPE, DWORD*) NOT_USED() HRESULT BeginStateBlock()
                  NOT_USED() HRESULT EndStateBlock(DWORD*) NOT_USED() HRESULT ApplyStateBlock(DWORD) NOT_USED() HRESULT
      CaptureStateBlock(DWORD) NOT_USED() HRESULT DeleteStateBlock(DWORD) NOT_USED() HRESULT
      GetTexture(DWORD, IDirect3DBaseTexture8**) NOT_USED() HRESULT SetTexture(DWORD, IDirect3DBaseTexture8*)
          NOT_USED() HRESULT GetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD*) NOT_USED() HRESULT
      SetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD) NOT_USED() HRESULT
      DrawPrimitive(D3DPRIMITIVETYPE, UINT, UINT) NOT_USED() HRESULT
      DrawPrimitiveUP(D3DPRIMITIVETYPE, UINT, const void*, UINT) NOT_USED() HRESULT SetVertexShader(DWORD)
          NOT_USED() HRESULT GetVertexShader(DWORD*) NOT_USED() HRESULT
      SetStreamSource(UINT, IDirect3DVertexBuffer8*, UINT) NOT_USED() HRESULT
      GetStreamSource(UINT, IDirect3DVertexBuffer8**, UINT*) NOT_USED()
};
#undef NOT_USED

constexpr UINT kNone = 0xFFFFFFFFu;  // leave the argument out

// ---- The table and the cost ----

TEST(PixelFormatTable, RowsInOrderAndTheFallback) {
  // The order matters beyond this test, because formats of equal cost are settled by their place
  // in the table.
  const DWORD order[] = {D3DFMT_R8G8B8, D3DFMT_A8R8G8B8,  D3DFMT_X8R8G8B8, D3DFMT_R5G6B5,   D3DFMT_X1R5G5B5,
                         D3DFMT_A8P8,   D3DFMT_P8,        D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_R3G3B2,
                         D3DFMT_A8,     D3DFMT_A8R3G3B2,  D3DFMT_X4R4G4B4, D3DFMT_L8,       D3DFMT_A8L8,
                         D3DFMT_A4L4,   D3DFMT_V8U8,      D3DFMT_L6V5U5,   D3DFMT_X8L8V8U8, D3DFMT_Q8W8V8U8,
                         D3DFMT_V16U16, D3DFMT_W11V11U10, D3DFMT_UYVY,     D3DFMT_YUY2,     D3DFMT_DXT1,
                         D3DFMT_DXT2,   D3DFMT_DXT3,      D3DFMT_DXT4,     D3DFMT_DXT5};
  ASSERT_EQ(std::size(order), static_cast<size_t>(PixelFormatTableSize));
  for (int i = 0; i < PixelFormatTableSize; ++i) {
    EXPECT_EQ(PixelFormatTable[i].Format, order[i]) << i;
    // Compares addresses, so the lookup has to return the table's own row rather than an equal
    // copy.
    EXPECT_EQ(&FindPixelFormatInfo(order[i]), &PixelFormatTable[i]);
    EXPECT_EQ(PixelFormatTable[i].Known, 1u);
  }
  // The first character lands in the lowest byte: 'D' is 0x44, 'X' 0x58, 'T' 0x54 and '1' 0x31.
  EXPECT_EQ(MAKEFOURCC('D', 'X', 'T', '1'), 0x31545844u);
  // None of these codes has a row. They share one fallback with Known 0, which describes 32 bits
  // in four channels.
  for (DWORD code : {0u, 70u, 0x12345678u}) {
    const PixelFormatInfo& f = FindPixelFormatInfo(code);
    EXPECT_EQ(&f, &PixelFormatFallback);
    EXPECT_EQ(f.Known, 0u);
    EXPECT_EQ(f.BitsPerPixel, 32u);
    EXPECT_EQ(f.ABits + f.RBits + f.GBits + f.BBits, 32u);
  }
}

TEST(PixelFormatDistance, CostsOfStandingIn) {
  // A spare bit costs 1, a spare channel 256, a missing bit 0x10000 and a missing channel
  // 0x1000000. A1R5G5B5 for A4R4G4B4 lacks three alpha bits and has three spare colour bits:
  // 0x30003. For an unknown request it lacks 7 + 3 + 3 + 3 = 16 bits: 0x100000. Losing anything
  // thus outweighs having too much.
  struct Case {
    DWORD requested, candidate, cost;
  } cases[] = {
      {D3DFMT_UNKNOWN, D3DFMT_A8R8G8B8, 0},
      {D3DFMT_UNKNOWN, D3DFMT_A1R5G5B5, 0x100000},
      {D3DFMT_UNKNOWN, D3DFMT_A4R4G4B4, 0x100000},
      {D3DFMT_UNKNOWN, D3DFMT_A8R3G3B2, 0x100000},
      {D3DFMT_UNKNOWN, D3DFMT_X8R8G8B8, 0x1000000},
      {D3DFMT_A4R4G4B4, D3DFMT_A8R8G8B8, 0x10},
      {D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5, 0x30003},
      {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8, 3 + 2 + 3},
      {D3DFMT_A8R8G8B8, D3DFMT_A8, 3 * 0x1000000u},
      {D3DFMT_L8, D3DFMT_A8R8G8B8, 256},  // an Rgb format serves luminance and palette requests
      {D3DFMT_P8, D3DFMT_A8R8G8B8, 0},
      {D3DFMT_V8U8, D3DFMT_Q8W8V8U8, 256 + 256},
      {D3DFMT_L6V5U5, D3DFMT_X8L8V8U8, 2 + 3 + 3},
      // Pairings that may not serve.
      {D3DFMT_A8R8G8B8, D3DFMT_R8G8B8, PixelFormatCannotServe},  // exact requests only
      {D3DFMT_DXT1, D3DFMT_DXT1, PixelFormatCannotServe},
      {D3DFMT_V8U8, D3DFMT_A8R8G8B8, PixelFormatCannotServe},
      {D3DFMT_A8R8G8B8, D3DFMT_A8L8, PixelFormatCannotServe},
      {D3DFMT_A8R8G8B8, D3DFMT_P8, PixelFormatCannotServe},
      {D3DFMT_P8, D3DFMT_A8L8, PixelFormatCannotServe},
      {D3DFMT_A8L8, D3DFMT_V8U8, PixelFormatCannotServe},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PixelFormatDistance(FindPixelFormatInfo(c.requested), FindPixelFormatInfo(c.candidate)), c.cost)
        << std::hex << c.requested << " by " << c.candidate;
}

// ---- The resolver ----

struct Request {
  // All bits set means unspecified to the resolver, so a case names only what it asks for.
  UINT width = kNone, height = kNone, mips = kNone;
  DWORD format = kNone;
};
// The result code with the arguments as the call left them, which on failure are the ones passed
// in.
struct Fit {
  HRESULT hr;
  UINT width, height, mips;
  DWORD format;
};

Fit Resolve(FakeDevice& device, Request r, DWORD usage = 0, D3DPOOL pool = D3DPOOL_MANAGED) {
  // The resolver writes its answers over its inputs, so it works on copies here.
  UINT w = r.width, h = r.height, m = r.mips;
  D3DFORMAT f = static_cast<D3DFORMAT>(r.format);
  // Sizes and levels are passed as unspecified (all bits set); the format is left out when kNone.
  HRESULT hr = ResolveTextureDesc(&device, &w, &h, &m, usage, r.format == kNone ? nullptr : &f, pool);
  EXPECT_EQ(device.d3d.refs, 1) << "the Direct3D object is released on every path";
  return {hr, w, h, m, f};
}

std::set<DWORD> Formats(std::initializer_list<DWORD> f) { return f; }

TEST(ResolveTextureDesc, ChoosesTheCheapestAcceptedFormat) {
  // Costs decide most rows. For A4R4G4B4, A8R8G8B8 costs 16 spare bits while A1R5G5B5 loses three
  // alpha bits at 0x10000 each, so the wider format wins. For V8U8, V16U16 costs 16 spare bits and
  // Q8W8V8U8 two spare channels, 512. Formats that serve exact requests only are found when asked
  // for by name and otherwise passed over.
  struct Case {
    const char* name;
    DWORD requested;
    std::set<DWORD> accepted;  // empty: every table format
    HRESULT hr;
    DWORD chosen;
  } cases[] = {
      {"nothing asked", kNone, {}, D3D_OK, D3DFMT_A8R8G8B8},
      {"code 0", D3DFMT_UNKNOWN, {}, D3D_OK, D3DFMT_A8R8G8B8},
      {"code outside the table", D3DFMT_D16, {}, D3D_OK, D3DFMT_A8R8G8B8},
      {"16-bit ties go by table order", kNone,
       Formats({D3DFMT_X8R8G8B8, D3DFMT_A8R3G3B2, D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5, D3DFMT_R5G6B5}), D3D_OK,
       D3DFMT_A1R5G5B5},
      {"fewer bits win a tie", D3DFMT_L8, Formats({D3DFMT_X8R8G8B8, D3DFMT_R8G8B8, D3DFMT_A8R8G8B8}), D3D_OK,
       D3DFMT_X8R8G8B8},
      {"more bits before fewer", D3DFMT_A4R4G4B4, Formats({D3DFMT_A1R5G5B5, D3DFMT_A8R8G8B8}), D3D_OK, D3DFMT_A8R8G8B8},
      {"exact request", D3DFMT_A4L4, {}, D3D_OK, D3DFMT_A4L4},
      {"exact-only format", D3DFMT_R8G8B8, {}, D3D_OK, D3DFMT_R8G8B8},
      {"YUV exactly", D3DFMT_YUY2, {}, D3D_OK, D3DFMT_YUY2},
      {"DXT never falls back to another DXT", D3DFMT_DXT3,
       Formats({D3DFMT_DXT1, D3DFMT_DXT5, D3DFMT_A4R4G4B4, D3DFMT_A8R8G8B8}), D3D_OK, D3DFMT_A8R8G8B8},
      {"only exact-only formats", kNone, Formats({D3DFMT_R8G8B8, D3DFMT_UYVY, D3DFMT_DXT1}), D3DERR_NOTAVAILABLE, 0},
      {"signed without signed formats", D3DFMT_V8U8, Formats({D3DFMT_A8R8G8B8, D3DFMT_L8}), D3DERR_NOTAVAILABLE, 0},
      {"signed stands in for signed", D3DFMT_V8U8, Formats({D3DFMT_A8R8G8B8, D3DFMT_Q8W8V8U8, D3DFMT_V16U16}), D3D_OK,
       D3DFMT_V16U16},
  };
  for (const Case& c : cases) {
    FakeDevice device;
    // An empty set keeps the device's default of all table formats; it does not mean that nothing
    // is accepted.
    if (!c.accepted.empty()) device.d3d.accepted = c.accepted;
    Request r;
    r.format = c.requested;
    const Fit fit = Resolve(device, r);
    EXPECT_EQ(fit.hr, c.hr) << c.name;
    // With the format left out Resolve passes null, so fit.format still holds kNone and there is
    // nothing to compare.
    if (c.hr == D3D_OK && c.requested != kNone) {
      EXPECT_EQ(fit.format, c.chosen) << c.name;
    } else if (c.hr != D3D_OK) {
      EXPECT_EQ(fit.format, c.requested) << c.name << ": outputs are written only on success";
      EXPECT_EQ(fit.width, kNone) << c.name;
    }
    EXPECT_EQ(device.d3d.lastAdapterFormat, D3DFMT_X8R8G8B8);
  }
}

TEST(ResolveTextureDesc, FitsSizeAndLevelsToTheCaps) {
  const DWORD pow2 = D3DPTEXTURECAPS_POW2, mip = D3DPTEXTURECAPS_MIPMAP, square = D3DPTEXTURECAPS_SQUAREONLY;
  // A missing side takes the other, or 256 if both are missing, and zero becomes one. The aspect
  // limit cuts the longer side: at ratio 2, 1024 x 64 becomes 128 x 64. Square-only takes the
  // shorter side, so 256 x 64 becomes 64 x 64. Raising to a power of two comes after the limit to
  // the maximum, which is how 2000 ends at 2048 with a maximum of 2000.
  struct Case {
    const char* name;
    // An aspect of 0 means no limit.
    DWORD textureCaps, aspect;
    Request in;
    UINT maxSize;
    // A level count of 0, or one too large, becomes the full chain of the longer side: 64 x 16 has
    // 64, 32, 16, 8, 4, 2, 1, so 7. It drops to a single level without the mip cap or when a side
    // is not a power of two.
    UINT width, height, mips;
  } cases[] = {
      {"height takes the width, then powers of two", pow2 | mip, 0, {300, kNone, 0}, 2048, 512, 512, 10},
      {"no mip caps: one level", pow2, 0, {300, kNone, 0}, 2048, 512, 512, 1},
      {"nothing given", mip, 0, {kNone, kNone, kNone}, 2048, 256, 256, 9},
      {"zero becomes one", mip, 0, {0, 0, 0}, 2048, 1, 1, 1},
      {"width takes the height", mip, 0, {kNone, 32, 0}, 2048, 32, 32, 6},
      {"requested count stays", mip, 0, {64, 16, 3}, 2048, 64, 16, 3},
      {"too many levels become the chain", mip, 0, {64, 16, 20}, 2048, 64, 16, 7},
      {"not powers of two: one level", mip, 0, {300, 200, 0}, 2048, 300, 200, 1},
      {"limited to the maximum", mip, 0, {4096, 16, 1}, 2048, 2048, 16, 1},
      {"aspect ratio 2", 0, 2, {1024, 64, 1}, 2048, 128, 64, 1},
      {"aspect limits the height too", 0, 4, {16, 1000, 1}, 2048, 16, 64, 1},
      {"square only", square, 8, {256, 64, 1}, 2048, 64, 64, 1},
      {"the maximum is not applied after raising", pow2, 0, {2000, 8, 1}, 2000, 2048, 8, 1},
  };
  for (const Case& c : cases) {
    FakeDevice device;
    // Overwrites the constructor's bits, so a row without the mip bit really has no mip support.
    device.caps.TextureCaps = c.textureCaps;
    device.caps.MaxTextureAspectRatio = c.aspect;
    device.caps.MaxTextureWidth = device.caps.MaxTextureHeight = c.maxSize;
    Request r = c.in;
    // The default device accepts this format exactly, which keeps the format choice out of the
    // size checks.
    r.format = D3DFMT_A8R8G8B8;
    const Fit fit = Resolve(device, r);
    ASSERT_EQ(fit.hr, D3D_OK) << c.name;
    EXPECT_EQ(fit.width, c.width) << c.name;
    EXPECT_EQ(fit.height, c.height) << c.name;
    EXPECT_EQ(fit.mips, c.mips) << c.name;
  }
}

TEST(ResolveTextureDesc, DxtSizesAreWholeBlocks) {
  FakeDevice device;
  // With no power-of-two rule in force, any rounding seen below comes from the DXT blocks alone.
  device.caps.TextureCaps = 0;
  for (DWORD format : {D3DFMT_DXT1, D3DFMT_DXT5}) {
    const Fit fit = Resolve(device, {2, 2, 1, format});
    EXPECT_EQ(fit.width, 4u);
    EXPECT_EQ(fit.height, 4u);
  }
  // The height of 6 is no multiple of 4 and still stays, so the block rule does not touch
  // uncompressed formats.
  const Fit plain = Resolve(device, {2, 6, 1, D3DFMT_A8R8G8B8});
  EXPECT_EQ(plain.width, 2u);
  EXPECT_EQ(plain.height, 6u);
}

TEST(ResolveTextureDesc, RefusesBadArguments) {
  FakeDevice device;
  UINT w = 64;
  EXPECT_EQ(ResolveTextureDesc(nullptr, &w, nullptr, nullptr, 0, nullptr, D3DPOOL_MANAGED), D3DERR_INVALIDCALL);
  struct Case {
    DWORD usage;
    // Held as a plain number and cast at the call, so that a row can carry a value the resolver
    // refuses.
    DWORD pool;
    HRESULT hr;
  } cases[] = {
      {0, D3DPOOL_DEFAULT, D3D_OK},
      {D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL, D3DPOOL_SYSTEMMEM, D3D_OK},
      {0xFFFFFFFFu, D3DPOOL_MANAGED, D3D_OK},  // means no usage
      {D3DUSAGE_DYNAMIC, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
      {0, 3, D3DERR_INVALIDCALL},
  };
  for (const Case& c : cases) {
    // The device is shared by all rows, and front() below must be the first query of this row.
    device.d3d.checkedUsages.clear();
    EXPECT_EQ(Resolve(device, {64, 64, 1, kNone}, c.usage, static_cast<D3DPOOL>(c.pool)).hr, c.hr)
        << std::hex << c.usage << " " << c.pool;
    if (c.hr == D3D_OK) {
      // Usage travels unchanged to the format query, except that all bits set is turned into 0
      // first.
      EXPECT_EQ(device.d3d.checkedUsages.front(), c.usage == 0xFFFFFFFFu ? 0 : c.usage);
    }
  }
}

TEST(ResolveResourceDesc, CubeAndVolumeKinds) {
  FakeDevice device;
  // The plain texture bits for powers of two and mip levels are left out, so these results show
  // that each kind goes by its own caps.
  device.caps.TextureCaps = D3DPTEXTURECAPS_CUBEMAP_POW2 | D3DPTEXTURECAPS_MIPCUBEMAP | D3DPTEXTURECAPS_VOLUMEMAP_POW2 |
                            D3DPTEXTURECAPS_MIPVOLUMEMAP;
  // For the cube both sides end equal: 40 rises to 64 and the height follows. The depth of 7 rises
  // to 8, and 64 has 7 levels.
  UINT w = 40, h = 20, d = 7, m = 0;
  ASSERT_EQ(ResolveResourceDesc(&device, &w, &h, &d, &m, 0, nullptr, D3DPOOL_MANAGED, ResourceKindCubeTexture), D3D_OK);
  EXPECT_EQ(w, 64u);
  EXPECT_EQ(h, 64u);
  EXPECT_EQ(d, 8u);
  EXPECT_EQ(m, 7u);
  EXPECT_EQ(device.d3d.checkedTypes.back(), D3DRTYPE_CUBETEXTURE);

  // A volume uses MaxVolumeExtent, 256 on this device, in place of the texture maximum of 2048.
  // Its chain follows the longest side, so 256 gives 9 levels.
  w = 1000, h = 8, d = 300, m = 0;
  ASSERT_EQ(ResolveResourceDesc(&device, &w, &h, &d, &m, 0, nullptr, D3DPOOL_MANAGED, ResourceKindVolumeTexture),
            D3D_OK);
  EXPECT_EQ(w, 256u);  // limited to the volume extent
  EXPECT_EQ(h, 8u);
  EXPECT_EQ(d, 256u);
  EXPECT_EQ(m, 9u);
  EXPECT_EQ(device.d3d.checkedTypes.back(), D3DRTYPE_VOLUMETEXTURE);
  // Render target usage, which passes for a plain texture in RefusesBadArguments, is refused for a
  // volume.
  EXPECT_EQ(ResolveResourceDesc(&device, &w, &h, &d, &m, D3DUSAGE_RENDERTARGET, nullptr, D3DPOOL_MANAGED,
                                ResourceKindVolumeTexture),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(device.d3d.refs, 1);
}

TEST(ResolveTextureDesc, HugeSizesAreRefusedRatherThanWrapped) {
  FakeDevice device;
  device.caps.TextureCaps = D3DPTEXTURECAPS_POW2;
  // The maximum lies above the requested width, so limiting does not cut it. The next power of two
  // over 0xF0000000 is 2^32, which does not fit in 32 bits and would wrap to 0.
  device.caps.MaxTextureWidth = device.caps.MaxTextureHeight = 0xFFFFFFF0u;
  EXPECT_EQ(Resolve(device, {0xF0000000u, 4, 1, kNone}).hr, D3DERR_INVALIDCALL);
}

// ---- Creation ----

TEST(CreateFittedTexture, CreatesWhatTheResolverFits) {
  FakeDevice device;
  device.caps.TextureCaps = D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_MIPMAP;
  // For the A8R8G8B8 request below, X8R8G8B8 lacks the whole alpha channel and costs 0x1000000.
  // A1R5G5B5 lacks 16 single bits and costs 0x100000, so the smaller format wins.
  device.d3d.accepted = Formats({D3DFMT_X8R8G8B8, D3DFMT_A1R5G5B5});
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(CreateFittedTexture(&device, 300, 100, 0, 0xFFFFFFFFu, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
  EXPECT_EQ(texture, &device.texture);
  // One reference is the fake's own and one belongs to the caller.
  EXPECT_EQ(device.texture.refs, 2);
  ASSERT_TRUE(device.created);
  EXPECT_EQ(device.created->width, 512u);
  EXPECT_EQ(device.created->height, 128u);
  EXPECT_EQ(device.created->levels, 10u);
  EXPECT_EQ(device.created->usage, 0u);
  EXPECT_EQ(device.created->format, D3DFMT_A1R5G5B5);
  EXPECT_EQ(device.created->pool, D3DPOOL_MANAGED);

  // The device's error must come out unchanged. The pointer still holds the texture from above, so
  // the null check shows that a failed call clears it.
  device.createResult = D3DERR_OUTOFVIDEOMEMORY;
  EXPECT_EQ(CreateFittedTexture(&device, 64, 64, 1, 0, D3DFMT_A1R5G5B5, D3DPOOL_DEFAULT, &texture),
            D3DERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(texture, nullptr);

  // Clears the record of the earlier calls, so that its absence below proves a failed fit stops
  // before CreateTexture.
  device.created.reset();
  device.d3d.accepted.clear();
  EXPECT_EQ(CreateFittedTexture(&device, 64, 64, 1, 0, D3DFMT_A1R5G5B5, D3DPOOL_DEFAULT, &texture),
            D3DERR_NOTAVAILABLE);
  EXPECT_FALSE(device.created);
  EXPECT_EQ(CreateFittedTexture(&device, 64, 64, 1, 0, D3DFMT_A1R5G5B5, D3DPOOL_DEFAULT, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(CreateFittedTexture(nullptr, 64, 64, 1, 0, D3DFMT_A1R5G5B5, D3DPOOL_DEFAULT, &texture), D3DERR_INVALIDCALL);
  // The failed calls gave back the Direct3D object as well.
  EXPECT_EQ(device.d3d.refs, 1);
}

}  // namespace
