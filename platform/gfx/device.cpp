// The software Direct3D 8 device: the Direct3D object, the device with its states, state blocks and
// draws, textures, surfaces and vertex buffers.
#include <SDL.h>
#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "platform/gfx/d3d8.h"
#include "platform/gfx/formats.h"
#include "platform/gfx/gfx_host.h"
#include "platform/gfx/gfx_test.h"
#include "platform/gfx/presenter.h"
#include "platform/gfx/raster.h"
#include "platform/time/time.h"

namespace plat::gfx {
// Implements the Direct3D 8 interfaces in software: Direct3DCreate8 gives the Direct3D object,
// which makes a Device, which makes textures, surfaces and vertex buffers. State calls store plain
// values, or go into a state block while one is being recorded. A draw transforms its vertices and
// queues quads and triangles for the rasteriser. Flush finishes them and releases the textures
// they sample, so it has to run before sampled texels or the back buffer's storage change. Present
// flushes and hands the back buffer to the presenter. Resources count as children of the device
// and keep it alive after its last outside reference.
const HostWindowHooks& HostHooks();
void ResetFrameCount();
}  // namespace plat::gfx

namespace {

using namespace plat::gfx;

// Stage, stage-state and render-state numbers from the caller are compared with these three bounds
// before they index the state arrays; one at or above its bound gives D3DERR_INVALIDCALL.
constexpr int kStages = 8;
constexpr int kStageStates = 29;
constexpr int kRenderStates = 256;
// Bounds image surfaces only. Textures are held to MaxTextureWidth and MaxTextureHeight from the
// capabilities instead.
constexpr UINT kMaxSurfaceSide = 16384;
constexpr UINT kMaxVertexBuffer = 64u << 20;

// ---- Process-wide configuration (tests change it) ----

const std::vector<D3DFORMAT> kDefaultTextureFormats = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5,
                                                       D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_DXT1,   D3DFMT_DXT2,
                                                       D3DFMT_DXT3,     D3DFMT_DXT4,     D3DFMT_DXT5};

// Reported by GetDeviceCaps on both the Direct3D object and the device until a test calls SetCaps.
// CreateTexture enforces the two texture size limits; the other fields are only reported here, so
// a change to them alters what callers choose and not what the device does.
D3DCAPS8 MakeDefaultCaps() {
  D3DCAPS8 c{};
  c.DeviceType = D3DDEVTYPE_HAL;
  c.AdapterOrdinal = 0;
  c.PresentationIntervals = D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE;
  c.SrcBlendCaps = c.DestBlendCaps = D3DPBLENDCAPS_ZERO | D3DPBLENDCAPS_ONE | D3DPBLENDCAPS_SRCCOLOR |
                                     D3DPBLENDCAPS_INVSRCCOLOR | D3DPBLENDCAPS_SRCALPHA | D3DPBLENDCAPS_INVSRCALPHA |
                                     D3DPBLENDCAPS_DESTALPHA | D3DPBLENDCAPS_INVDESTALPHA | D3DPBLENDCAPS_DESTCOLOR |
                                     D3DPBLENDCAPS_INVDESTCOLOR;
  c.AlphaCmpCaps = 0xFF;
  c.TextureCaps = D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_MIPMAP | D3DPTEXTURECAPS_ALPHA;
  c.TextureFilterCaps =
      D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
  c.TextureAddressCaps = D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_CLAMP;
  c.MaxTextureWidth = 2048;
  c.MaxTextureHeight = 2048;
  c.MaxVolumeExtent = 0;
  c.MaxTextureAspectRatio = 0;
  c.MaxSimultaneousTextures = 1;
  return c;
}

// The member initialisers are the defaults, so assigning a fresh Config undoes every change a test
// has made to it.
struct Config {
  std::vector<D3DFORMAT> textureFormats = kDefaultTextureFormats;
  D3DCAPS8 caps = MakeDefaultCaps();
  bool reference = false;
  void (*presentObserver)(long frame) = nullptr;
  bool discardDraws = false;
};
// Built on the first call and shared by all devices in the process. Changes take effect at the
// next call that reads them, also for a device that already exists.
Config& Cfg() {
  static Config c;
  return c;
}

bool TextureFormatAccepted(D3DFORMAT f) {
  const auto& v = Cfg().textureFormats;
  return std::find(v.begin(), v.end(), f) != v.end();
}

struct Mode {
  UINT w, h;
  D3DFORMAT f;
};
// A full-screen back buffer must match one of these entries in width, height and format together,
// so this list both answers the mode enumeration and limits CheckParameters.
constexpr Mode kModes[] = {{640, 480, D3DFMT_R5G6B5},   {640, 480, D3DFMT_X8R8G8B8}, {800, 600, D3DFMT_R5G6B5},
                           {800, 600, D3DFMT_X8R8G8B8}, {1024, 768, D3DFMT_R5G6B5},  {1024, 768, D3DFMT_X8R8G8B8}};
constexpr UINT kRefresh = 60;

// Starts from 800 x 600 at 60 Hz and replaces it with the desktop's values only when SDL's video
// part is running and gives a usable size. A refresh rate of 0, which SDL uses for unknown, keeps
// the 60. The format stays X8R8G8B8 whatever the desktop uses.
D3DDISPLAYMODE CurrentMode() {
  D3DDISPLAYMODE m{800, 600, kRefresh, D3DFMT_X8R8G8B8};
  SDL_DisplayMode dm;
  if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDesktopDisplayMode(0, &dm) == 0 && dm.w > 0 && dm.h > 0) {
    m.Width = static_cast<UINT>(dm.w);
    m.Height = static_cast<UINT>(dm.h);
    if (dm.refresh_rate > 0) m.RefreshRate = static_cast<UINT>(dm.refresh_rate);
  }
  return m;
}

bool IsBackBufferFormat(D3DFORMAT f) { return f == D3DFMT_X8R8G8B8 || f == D3DFMT_R5G6B5; }

class Device;
class Texture;

bool IsOneOf(REFIID riid, std::initializer_list<const IID*> ids) {
  for (const IID* id : ids)
    if (riid == *id) return true;
  return false;
}

// QueryInterface for an object that answers the interfaces in ids as its interface I.
template <class I>
HRESULT Answer(I* self, REFIID riid, void** ppv, std::initializer_list<const IID*> ids) {
  if (!ppv) return E_INVALIDARG;
  if (IsOneOf(riid, ids)) {
    // Counting through the object's own AddRef matters for a texture level, whose AddRef raises
    // the count of its texture. The reference then matches the Release the caller will make.
    self->AddRef();
    *ppv = self;
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

// Reference counting shared by every object.
template <class Base>
class Counted : public Base {
 public:
  // An object starts with one reference, which belongs to whoever created it, so creation is not
  // followed by an AddRef.
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    // The new count is kept in a local because LastRelease deletes the object, after which refs_
    // can no longer be read.
    ULONG r = --refs_;
    if (r == 0) LastRelease();
    return r;
  }

 protected:
  virtual void LastRelease() { delete this; }
  std::atomic<ULONG> refs_{1};
};

// ---- The Direct3D object ----

class Direct3D final : public Counted<IDirect3D8> {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    return Answer<IDirect3D8>(this, riid, ppv, {&IID_IUnknown, &IID_IDirect3D8});
  }
  UINT GetAdapterCount() override { return 1; }
  UINT GetAdapterModeCount(UINT adapter) override { return adapter == 0 ? std::size(kModes) : 0; }
  HRESULT EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* pMode) override {
    if (adapter != 0 || !pMode || mode >= std::size(kModes)) return D3DERR_INVALIDCALL;
    *pMode = {kModes[mode].w, kModes[mode].h, kRefresh, kModes[mode].f};
    return D3D_OK;
  }
  HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* pMode) override {
    if (adapter != 0 || !pMode) return D3DERR_INVALIDCALL;
    *pMode = CurrentMode();
    return D3D_OK;
  }
  HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat, DWORD usage,
                            D3DRESOURCETYPE rType, D3DFORMAT checkFormat) override {
    // The tests run from the request as a whole to the single format: a bad adapter or device type
    // is an invalid call, while a well-formed question about something this device lacks gets
    // D3DERR_NOTAVAILABLE. Textures are checked against the configurable list, plain surfaces
    // against every format whose layout is known.
    if (adapter != 0 || deviceType != D3DDEVTYPE_HAL) return D3DERR_INVALIDCALL;
    if (!IsBackBufferFormat(adapterFormat)) return D3DERR_NOTAVAILABLE;
    if (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) return D3DERR_NOTAVAILABLE;
    if (rType == D3DRTYPE_TEXTURE) return TextureFormatAccepted(checkFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
    if (rType == D3DRTYPE_SURFACE) return LayoutOf(checkFormat).known ? D3D_OK : D3DERR_NOTAVAILABLE;
    return D3DERR_NOTAVAILABLE;
  }
  HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE deviceType, D3DCAPS8* pCaps) override {
    if (adapter != 0 || !pCaps) return D3DERR_INVALIDCALL;
    if (deviceType != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
    *pCaps = Cfg().caps;
    return D3D_OK;
  }
  HRESULT CreateDevice(UINT adapter, D3DDEVTYPE deviceType, HWND hFocusWindow, DWORD behaviorFlags,
                       D3DPRESENT_PARAMETERS* pp, IDirect3DDevice8** ppDevice) override;
};

// ---- Surfaces ----

// The zeroed bytes of a surface, in 32-bit words so that ARGB8888 levels can be sampled in place. Large
// stores are mapped from the system instead of the heap: their pages cost memory only once written, so the
// zero rows under a picture in its power-of-two texture stay free, and a released surface goes back at once.
class PixelStore {
 public:
  explicit PixelStore(size_t bytes) : size_(bytes) {
    // Rounds up to whole words, so 6 bytes take 2 words, or 8 bytes. The destructor repeats the
    // same rounding, since munmap needs the length that was mapped.
    const size_t words = (bytes + 3) / 4;
    if (bytes >= kMapFrom) {
      void* p = mmap(nullptr, words * 4, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      // When the mapping fails, control falls through to the heap below, and mapped_ stays false
      // so that the destructor uses the matching release.
      if (p != MAP_FAILED) {
        madvise(p, words * 4, MADV_NOHUGEPAGE);  // a huge page would back a whole stretch on one write
        words_ = static_cast<uint32_t*>(p);
        mapped_ = true;
        return;
      }
    }
    // The empty parentheses zero the words. Anonymous mappings start as zeros as well, so both
    // ways give the same contents.
    words_ = new uint32_t[words]();
  }
  ~PixelStore() {
    if (mapped_)
      munmap(words_, (size_ + 3) / 4 * 4);
    else
      delete[] words_;
  }
  // The store owns raw memory, so a copy would release it twice.
  PixelStore(const PixelStore&) = delete;
  PixelStore& operator=(const PixelStore&) = delete;

  uint8_t* data() { return reinterpret_cast<uint8_t*>(words_); }
  const uint8_t* data() const { return reinterpret_cast<const uint8_t*>(words_); }
  const uint32_t* words() const { return words_; }
  size_t size() const { return size_; }

 private:
#if defined(__SANITIZE_ADDRESS__)
  static constexpr size_t kMapFrom = SIZE_MAX;  // the heap, where the sanitizer watches every access
#else
  static constexpr size_t kMapFrom = 64 * 1024;
#endif
  uint32_t* words_ = nullptr;
  size_t size_;
  bool mapped_ = false;
};

// One rectangle of pixels, either standing alone or as one level of a texture. With an owner it
// has no life of its own: the texture holds it and carries the count. Without one it counts its
// own references and is a child of the device.
class Surface final : public IDirect3DSurface8 {
 public:
  Surface(Device* device, Texture* owner, D3DFORMAT f, UINT w, UINT h, D3DPOOL pool, DWORD usage)
      : device_(device),
        owner_(owner),
        format_(f),
        w_(w),
        h_(h),
        pool_(pool),
        usage_(usage),
        pitch_(PitchOf(f, w)),
        bytes_(static_cast<size_t>(pitch_) * RowsOf(f, h)) {}
  // Standalone surfaces count themselves; texture levels share their texture's count.
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    return Answer<IDirect3DSurface8>(this, riid, ppv, {&IID_IUnknown, &IID_IDirect3DSurface8});
  }
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetDevice(IDirect3DDevice8** ppDevice) override;
  HRESULT GetDesc(D3DSURFACE_DESC* d) override {
    if (!d) return D3DERR_INVALIDCALL;
    d->Format = format_;
    d->Type = D3DRTYPE_SURFACE;
    d->Usage = usage_;
    d->Pool = pool_;
    d->Size = static_cast<UINT>(bytes_.size());
    d->MultiSampleType = D3DMULTISAMPLE_NONE;
    d->Width = w_;
    d->Height = h_;
    return D3D_OK;
  }
  HRESULT LockRect(D3DLOCKED_RECT* out, const RECT* r, DWORD) override;
  // Only the address arithmetic and the lock flag; the public LockRect first settles queued draws.
  // A surface takes one lock at a time, and a refused rectangle leaves it unlocked.
  HRESULT LockBytes(D3DLOCKED_RECT* out, const RECT* r) {
    if (!out || locked_) return D3DERR_INVALIDCALL;
    size_t offset = 0;
    if (r) {
      if (!RectInside(*r)) return D3DERR_INVALIDCALL;
      FormatLayout l = LayoutOf(format_);
      // Block formats store 4 x 4 texels as one unit, so a lock has to start on a block corner.
      // Left 8 and top 4 give one pitch plus two blocks: the second row of blocks, third block in
      // it.
      if (l.block) {
        if ((r->left & 3) || (r->top & 3)) return D3DERR_INVALIDCALL;
        offset = static_cast<size_t>(r->top / 4) * pitch_ + static_cast<size_t>(r->left / 4) * l.bytes;
      } else {
        // Formats that store pixels in pairs can only be addressed at a pair, so a left of 5 moves
        // back to 4 and the pointer is to the start of the pair that holds column 5.
        LONG left = l.evenWidth ? (r->left & ~1) : r->left;
        offset = static_cast<size_t>(r->top) * pitch_ + static_cast<size_t>(left) * l.bytes;
      }
    }
    locked_ = true;
    out->Pitch = static_cast<INT>(pitch_);
    out->pBits = bytes_.data() + offset;
    return D3D_OK;
  }
  HRESULT UnlockRect() override;

  // Empty and inverted rectangles fail too, because left has to be less than right and top less
  // than bottom. The sign tests come first, so the casts to UINT see no negative value.
  bool RectInside(const RECT& r) const {
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && static_cast<UINT>(r.right) <= w_ &&
           static_cast<UINT>(r.bottom) <= h_;
  }

  Device* device_;
  Texture* owner_;
  D3DFORMAT format_;
  UINT w_, h_;
  D3DPOOL pool_;
  DWORD usage_;
  UINT pitch_;
  // Declared after pitch_ because members are initialised in this order and the size is computed
  // from pitch_.
  PixelStore bytes_;
  bool locked_ = false;
  std::atomic<ULONG> refs_{1};
};

// ---- Textures ----

class Texture final : public Counted<IDirect3DTexture8> {
 public:
  Texture(Device* device, UINT w, UINT h, UINT levels, DWORD usage, D3DFORMAT f, D3DPOOL pool);
  ~Texture() override;
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    return Answer<IDirect3DTexture8>(
        this, riid, ppv, {&IID_IUnknown, &IID_IDirect3DResource8, &IID_IDirect3DBaseTexture8, &IID_IDirect3DTexture8});
  }
  HRESULT GetDevice(IDirect3DDevice8** ppDevice) override;
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
  DWORD GetLevelCount() override { return static_cast<DWORD>(levels_.size()); }
  // The level describes itself as a surface; only the type is changed for the caller. A null
  // pointer is refused inside GetDesc, and the SUCCEEDED test keeps the write from happening then.
  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* d) override {
    if (level >= levels_.size()) return D3DERR_INVALIDCALL;
    HRESULT hr = levels_[level]->GetDesc(d);
    if (SUCCEEDED(hr)) d->Type = D3DRTYPE_TEXTURE;
    return hr;
  }
  HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface8** out) override {
    if (!out || level >= levels_.size()) return D3DERR_INVALIDCALL;
    // Adds the reference to the texture, which is where the surface's Release takes it away again.
    AddRef();
    *out = levels_[level].get();
    return D3D_OK;
  }
  HRESULT LockRect(UINT level, D3DLOCKED_RECT* out, const RECT* r, DWORD flags) override {
    if (level >= levels_.size()) return D3DERR_INVALIDCALL;
    return levels_[level]->LockRect(out, r, flags);
  }
  HRESULT UnlockRect(UINT level) override {
    if (level >= levels_.size()) return D3DERR_INVALIDCALL;
    return levels_[level]->UnlockRect();
  }

  // Level 0 as the rasteriser samples it: ARGB8888 levels in place, other formats decoded into a copy;
  // and per texel row the columns that are not wholly transparent.
  void Refresh(const Surface* level) {
    // Draws sample level 0 alone, so a change to a smaller level needs no new copy, row spans or
    // version.
    if (level != levels_[0].get()) return;
    static std::atomic<uint64_t> versions{0};
    // The counter is shared by all textures, so each refresh gets a number that no earlier refresh
    // had. A texture that happens to reuse a freed one's address can still be told apart from it.
    sampled_.version = versions.fetch_add(1) + 1;
    const uint32_t* texels = level->bytes_.words();
    if (!InPlace()) {
      DecodeToArgb(level->format_, level->bytes_.data(), level->pitch_, level->w_, level->h_, argb_.data());
      texels = argb_.data();
    }
    const UINT w = level->w_;
    for (UINT y = 0; y < level->h_; ++y) {
      // Rows are taken to be w words apart. The decoded copy is laid out that way, and for the
      // in-place case this relies on the pitch of A8R8G8B8 being four times the width.
      const uint32_t* row = texels + static_cast<size_t>(y) * w;
      UINT first = 0, end = w;
      while (first < w && (row[first] >> 24) == 0) ++first;
      while (end > first && (row[end - 1] >> 24) == 0) --end;
      // With alpha only in columns 1 and 2 of a row of 4, first is 1 and end is 3, stored as
      // 0x00030001. A wholly transparent row gives first equal to end, an empty span. Both numbers
      // have to fit in 16 bits.
      spans_[y] = first | (end << 16);
    }
  }
  bool InPlace() const { return levels_[0]->format_ == D3DFMT_A8R8G8B8; }
  // Queued draws read this level's very bytes: they have to be drawn before it changes.
  bool SampledInPlace(const Surface* level) const { return InPlace() && level == levels_[0].get(); }
  const RasterTexture* Sampled() const { return &sampled_; }
  D3DPOOL Pool() const { return pool_; }

 private:
  Device* device_;
  D3DPOOL pool_;
  std::vector<std::unique_ptr<Surface>> levels_;
  std::vector<uint32_t> argb_;   // the decoded copy of level 0, for formats other than ARGB8888
  std::vector<uint32_t> spans_;  // per row: first | end << 16 of the texels with some alpha
  // Holds pointers into levels_ or argb_ and into spans_, so those must not be reallocated once
  // the constructor has set this. Refresh overwrites their contents in place.
  RasterTexture sampled_;
};

// ---- Vertex buffers ----

class VertexBuffer final : public Counted<IDirect3DVertexBuffer8> {
 public:
  VertexBuffer(Device* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);
  ~VertexBuffer() override;
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    return Answer<IDirect3DVertexBuffer8>(this, riid, ppv,
                                          {&IID_IUnknown, &IID_IDirect3DResource8, &IID_IDirect3DVertexBuffer8});
  }
  HRESULT GetDevice(IDirect3DDevice8** ppDevice) override;
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
  HRESULT Lock(UINT offset, UINT size, BYTE** out, DWORD) override {
    if (!out) return D3DERR_INVALIDCALL;
    // Zero means the rest of the buffer: in one of 100 bytes an offset of 40 gives 60. An offset
    // past the end gives 0 here and is then refused by the next line.
    if (size == 0) size = static_cast<UINT>(data_.size()) - std::min<UINT>(offset, static_cast<UINT>(data_.size()));
    // Added in 64 bits, since a large offset plus a large size could wrap round in 32 bits and
    // look small.
    if (static_cast<uint64_t>(offset) + size > data_.size()) return D3DERR_INVALIDCALL;
    // Counts locks, so they may be nested; Unlock fails only when none is outstanding.
    ++locks_;
    *out = data_.data() + offset;
    return D3D_OK;
  }
  HRESULT Unlock() override {
    if (locks_ == 0) return D3DERR_INVALIDCALL;
    --locks_;
    return D3D_OK;
  }
  const std::vector<uint8_t>& Data() const { return data_; }

 private:
  Device* device_;
  D3DPOOL pool_;
  std::vector<uint8_t> data_;
  int locks_ = 0;
};

// ---- Device state ----

struct StageStates {
  std::array<DWORD, kStageStates> v{};
};

D3DMATRIX Identity() {
  D3DMATRIX m{};
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  return m;
}

// Float render states travel as DWORDs holding the float's bits, so 1.0f becomes 0x3F800000. A
// numeric cast would store 1 instead.
DWORD F2D(float f) {
  DWORD d;
  std::memcpy(&d, &f, 4);
  return d;
}

// Values that Reset and device creation put in place. Most are kept only so that GetRenderState
// can return them; BuildRasterState reads just the blend, alpha test and cull states.
void DefaultRenderStates(std::array<DWORD, kRenderStates>& rs, bool autoDepth) {
  rs.fill(0);
  rs[D3DRS_ZENABLE] = autoDepth ? D3DZB_TRUE : D3DZB_FALSE;
  rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
  rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
  rs[D3DRS_ZWRITEENABLE] = TRUE;
  rs[D3DRS_LASTPIXEL] = TRUE;
  rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
  rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
  rs[D3DRS_CULLMODE] = D3DCULL_CCW;
  rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
  rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
  rs[D3DRS_FOGEND] = F2D(1.0f);
  rs[D3DRS_FOGDENSITY] = F2D(1.0f);
  rs[D3DRS_STENCILFAIL] = D3DSTENCILOP_KEEP;
  rs[D3DRS_STENCILZFAIL] = D3DSTENCILOP_KEEP;
  rs[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
  rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
  rs[D3DRS_STENCILMASK] = 0xFFFFFFFFu;
  rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFFu;
  rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
  rs[D3DRS_CLIPPING] = TRUE;
  rs[D3DRS_LIGHTING] = TRUE;
  rs[D3DRS_COLORVERTEX] = TRUE;
  rs[D3DRS_LOCALVIEWER] = TRUE;
  rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
  rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
  rs[D3DRS_SOFTWAREVERTEXPROCESSING] = FALSE;
  rs[D3DRS_POINTSIZE] = F2D(1.0f);
  rs[D3DRS_POINTSIZE_MIN] = F2D(0.0f);
  rs[D3DRS_POINTSCALE_A] = F2D(1.0f);
  rs[D3DRS_MULTISAMPLEANTIALIAS] = TRUE;
  rs[D3DRS_MULTISAMPLEMASK] = 0xFFFFFFFFu;
  rs[D3DRS_PATCHSEGMENTS] = F2D(1.0f);
  rs[D3DRS_POINTSIZE_MAX] = F2D(64.0f);
  rs[D3DRS_COLORWRITEENABLE] = 0xF;
  rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
  rs[D3DRS_POSITIONORDER] = D3DORDER_CUBIC;
  rs[D3DRS_NORMALORDER] = D3DORDER_LINEAR;
}

// Stage 0 multiplies texture and vertex colour and takes alpha from the texture alone; the later
// stages are off. Without setting ALPHAOP, a caller's vertex alpha thus has no effect on a
// textured draw.
void DefaultStageStates(std::array<StageStates, kStages>& ts) {
  for (int s = 0; s < kStages; ++s) {
    auto& v = ts[s].v;
    v.fill(0);
    v[D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    v[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    v[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    v[D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    v[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    v[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    v[D3DTSS_TEXCOORDINDEX] = static_cast<DWORD>(s);
    v[D3DTSS_ADDRESSU] = D3DTADDRESS_WRAP;
    v[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
    v[D3DTSS_ADDRESSW] = D3DTADDRESS_WRAP;
    v[D3DTSS_MAGFILTER] = D3DTEXF_POINT;
    v[D3DTSS_MINFILTER] = D3DTEXF_POINT;
    v[D3DTSS_MIPFILTER] = D3DTEXF_NONE;
    v[D3DTSS_MAXANISOTROPY] = 1;
    v[D3DTSS_COLORARG0] = D3DTA_CURRENT;
    v[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
    v[D3DTSS_RESULTARG] = D3DTA_CURRENT;
  }
}

// The world, view and projection matrices come first and the eight texture matrices after them,
// which makes 11 slots.
enum TransformSlot { kWorld, kView, kProj, kTex0, kTransformSlots = kTex0 + kStages };

// Maps the sparse Direct3D numbers onto slots: D3DTS_TEXTURE0 + 2 becomes slot 5. Anything else
// gives -1, which SetTransform and GetTransform refuse before they index.
int TransformIndex(D3DTRANSFORMSTATETYPE t) {
  if (t == D3DTS_WORLD) return kWorld;
  if (t == D3DTS_VIEW) return kView;
  if (t == D3DTS_PROJECTION) return kProj;
  if (t >= D3DTS_TEXTURE0 && t < D3DTS_TEXTURE0 + kStages) return kTex0 + static_cast<int>(t - D3DTS_TEXTURE0);
  return -1;
}

// A recorded state block: which states it holds and their values.
struct StateBlock {
  std::map<DWORD, DWORD> rs;
  std::map<std::pair<DWORD, DWORD>, DWORD> tss;
  std::map<DWORD, IDirect3DBaseTexture8*> tex;  // held references
  std::map<int, D3DMATRIX> transforms;
  bool hasViewport = false;
  D3DVIEWPORT8 viewport{};
  bool hasShader = false;
  DWORD shader = 0;
  bool hasStream = false;
  IDirect3DVertexBuffer8* stream = nullptr;  // held reference
  UINT stride = 0;

  // The texture map may hold null entries, since recording SetTexture with null is itself a state:
  // applying the block then unbinds the stage.
  void Clear() {
    for (auto& [stage, t] : tex)
      if (t) t->Release();
    tex.clear();
    if (stream) stream->Release();
    stream = nullptr;
  }
};

template <class T>
void Assign(T*& slot, T* value) {
  // The new object gains its reference before the old one loses it. If both are the same object
  // with a single reference, the other order would destroy it.
  if (value) value->AddRef();
  if (slot) slot->Release();
  slot = value;
}

// The states run in a circle: Ok becomes Lost when the host window goes away, Lost becomes
// NotReset when it returns, and a successful Reset leads back to Ok.
enum class Coop { Ok, Lost, NotReset };

// ---- The device ----

class Device final : public IDirect3DDevice8 {
 public:
  Device(Direct3D* d3d, HWND focus, DWORD flags, const D3DPRESENT_PARAMETERS& pp) : d3d_(d3d) {
    d3d_->AddRef();
    // Set before ApplyParameters, which passes the focus window on to the presenter.
    creation_ = {0, D3DDEVTYPE_HAL, focus, flags};
    ApplyParameters(pp);
  }

  // ---- IUnknown: the device lives on while resources made from it exist ----
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    return Answer<IDirect3DDevice8>(this, riid, ppv, {&IID_IUnknown, &IID_IDirect3DDevice8});
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG r = --refs_;
    if (r != 0) return r;
    // This branch runs once. A resource can still hand the device out through GetDevice after
    // that, so the count may rise and fall to zero again; the else branch then deletes the device
    // if its resources went in the meantime.
    if (!dropped_) {
      // Bindings and state blocks hold references to resources; drop them so the resources can go. The
      // initial child count of 1 keeps this object alive until they are all released.
      dropped_ = true;
      Flush();
      UnbindAll();
      for (auto& [token, block] : blocks_) block.Clear();
      blocks_.clear();
      if (recording_) recording_->Clear();
      recording_.reset();
      // Gives up the initial child count. This can delete the device, so nothing after it may use
      // a member.
      ChildGone();
    } else if (children_ == 0) {
      delete this;
    }
    return 0;
  }
  // Only default-pool resources are counted separately, because they are the ones that block
  // Reset.
  void ChildBorn(D3DPOOL pool) {
    ++children_;
    if (pool == D3DPOOL_DEFAULT) ++defaultPool_;
  }
  void ChildGone(D3DPOOL pool) {
    if (pool == D3DPOOL_DEFAULT) --defaultPool_;
    ChildGone();
  }
  void ChildGone() {
    // The last resource deletes the device only if no outside reference is left; otherwise the
    // final Release does it.
    if (--children_ == 0 && refs_ == 0) delete this;
  }
  int DefaultPoolCount() const { return defaultPool_; }

  // ---- Cooperative level ----
  void Poll() {
    const HostWindowHooks& h = HostHooks();
    bool hostAway = !pp_.Windowed && h.isActive && !h.isActive(creation_.hFocusWindow);
    bool away = hostAway || forcedAway_;
    if (coop_ == Coop::Ok && away) Lose();
    if (coop_ == Coop::Lost && !away) coop_ = Coop::NotReset;
  }
  // Ending the forced loss only clears the flag. The next Poll moves the device on to NotReset, as
  // a returning window would.
  void ForceLoss(bool away) {
    forcedAway_ = away;
    if (away && coop_ == Coop::Ok) Lose();
  }
  // What was drawn before the loss still lands, as it would have when drawn at once.
  void Lose() {
    Flush();
    coop_ = Coop::Lost;
  }

  HRESULT TestCooperativeLevel() override {
    Sleep(0);  // lets the window layer pump host events, so a wait loop sees the focus return
    Poll();
    // A frame that finds the device lost shows nothing but still passes, so scripted time goes on.
    if (coop_ != Coop::Ok) CountFrame();
    switch (coop_) {
      case Coop::Lost:
        return D3DERR_DEVICELOST;
      case Coop::NotReset:
        return D3DERR_DEVICENOTRESET;
      default:
        return D3D_OK;
    }
  }
  HRESULT GetDirect3D(IDirect3D8** out) override {
    if (!out) return D3DERR_INVALIDCALL;
    d3d_->AddRef();
    *out = d3d_;
    return D3D_OK;
  }
  HRESULT GetDeviceCaps(D3DCAPS8* caps) override {
    if (!caps) return D3DERR_INVALIDCALL;
    *caps = Cfg().caps;
    return D3D_OK;
  }
  HRESULT GetDisplayMode(D3DDISPLAYMODE* mode) override {
    if (!mode) return D3DERR_INVALIDCALL;
    *mode = CurrentMode();
    // A full-screen device reports the mode it asked for, whatever the desktop currently uses.
    if (!pp_.Windowed) *mode = {pp_.BackBufferWidth, pp_.BackBufferHeight, kRefresh, pp_.BackBufferFormat};
    return D3D_OK;
  }
  HRESULT GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* out) override {
    if (!out) return D3DERR_INVALIDCALL;
    *out = creation_;
    return D3D_OK;
  }

  // Works on a copy the caller of this function owns and completes it: a zero width or height of a
  // windowed back buffer is taken from the window's client area, or from 800 x 600 when that is
  // not to be had. CreateDevice and Reset copy it back to the application only on success.
  static HRESULT CheckParameters(HWND focus, D3DPRESENT_PARAMETERS& pp) {
    if (!IsBackBufferFormat(pp.BackBufferFormat)) return D3DERR_INVALIDCALL;
    if (pp.SwapEffect < D3DSWAPEFFECT_DISCARD || pp.SwapEffect > D3DSWAPEFFECT_COPY_VSYNC) return D3DERR_INVALIDCALL;
    if (pp.BackBufferCount > 1) return D3DERR_INVALIDCALL;
    if (pp.Windowed) {
      if (pp.BackBufferWidth == 0 || pp.BackBufferHeight == 0) {
        int w = 800, h = 600;
        const HostWindowHooks& hooks = HostHooks();
        if (!(hooks.clientSize && hooks.clientSize(focus, &w, &h) && w > 0 && h > 0)) w = 800, h = 600;
        // Each side is filled on its own, so a given width of 640 stays when only the height is
        // zero.
        if (pp.BackBufferWidth == 0) pp.BackBufferWidth = static_cast<UINT>(w);
        if (pp.BackBufferHeight == 0) pp.BackBufferHeight = static_cast<UINT>(h);
      }
    } else {
      bool listed = false;
      for (const Mode& m : kModes)
        listed = listed || (m.w == pp.BackBufferWidth && m.h == pp.BackBufferHeight && m.f == pp.BackBufferFormat);
      if (!listed) return D3DERR_INVALIDCALL;
    }
    if (pp.BackBufferWidth > 4096 || pp.BackBufferHeight > 4096) return D3DERR_INVALIDCALL;
    // Zero asks for the default of one back buffer, and the caller sees the 1 in its struct
    // afterwards.
    if (pp.BackBufferCount == 0) pp.BackBufferCount = 1;
    return D3D_OK;
  }

  HRESULT Reset(D3DPRESENT_PARAMETERS* pp) override {
    if (!pp) return D3DERR_INVALIDCALL;
    Poll();
    if (coop_ == Coop::Lost) return D3DERR_DEVICELOST;
    // Default-pool resources have to be released by the application first; managed and
    // system-memory ones live through the reset with their contents.
    if (defaultPool_ > 0) return D3DERR_INVALIDCALL;
    D3DPRESENT_PARAMETERS p = *pp;
    HRESULT hr = CheckParameters(creation_.hFocusWindow, p);
    if (FAILED(hr)) return hr;
    *pp = p;
    ApplyParameters(p);
    coop_ = Coop::Ok;
    return D3D_OK;
  }

  HRESULT Present(const RECT*, const RECT*, HWND, const RGNDATA*) override {
    // Finished before the cooperative level is looked at, so the back buffer is complete whether
    // or not it is shown.
    Flush();
    Poll();
    if (coop_ != Coop::Ok) {
      // A lost frame still counts as one, and both Lost and NotReset give D3DERR_DEVICELOST here;
      // TestCooperativeLevel tells the two apart.
      CountFrame();
      return D3DERR_DEVICELOST;
    }
    presenter_.Present(Back(), static_cast<int>(backPitch_), static_cast<int>(pp_.BackBufferWidth),
                       static_cast<int>(pp_.BackBufferHeight), r565_);
    if (Cfg().presentObserver) Cfg().presentObserver(FrameCount());
    return D3D_OK;
  }

  // ---- Resources ----
  HRESULT CreateTexture(UINT w, UINT h, UINT levels, DWORD usage, D3DFORMAT f, D3DPOOL pool,
                        IDirect3DTexture8** out) override {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    const D3DCAPS8& caps = Cfg().caps;
    if (w == 0 || h == 0 || w > caps.MaxTextureWidth || h > caps.MaxTextureHeight) return D3DERR_INVALIDCALL;
    // Any other usage bit, such as a render target, is refused, as the only target is the back
    // buffer.
    if (usage & ~(D3DUSAGE_DYNAMIC | D3DUSAGE_SOFTWAREPROCESSING)) return D3DERR_INVALIDCALL;
    if (pool > D3DPOOL_SYSTEMMEM || !TextureFormatAccepted(f)) return D3DERR_INVALIDCALL;
    UINT full = 1;
    // Counts the levels down to 1 x 1 from the longer side: 256 x 64 halves eight times, so the
    // full chain has 9 levels. Zero asks for all of them, and more than that is an error.
    for (UINT s = std::max(w, h); s > 1; s >>= 1) ++full;
    if (levels == 0) levels = full;
    if (levels > full) return D3DERR_INVALIDCALL;
    *out = new Texture(this, w, h, levels, usage, f, pool);
    return D3D_OK;
  }
  HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer8** out) override {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (length == 0 || length > kMaxVertexBuffer || pool > D3DPOOL_SYSTEMMEM) return D3DERR_INVALIDCALL;
    // A buffer with a stated vertex format must hold at least one vertex. FvfSize gives 0 for a
    // format it does not know, which passes this test.
    if (fvf != 0 && length < FvfSize(fvf)) return D3DERR_INVALIDCALL;
    *out = new VertexBuffer(this, length, usage, fvf, pool);
    return D3D_OK;
  }
  HRESULT CreateImageSurface(UINT w, UINT h, D3DFORMAT f, IDirect3DSurface8** out) override {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (w == 0 || h == 0 || !LayoutOf(f).known) return D3DERR_INVALIDCALL;
    if (w > kMaxSurfaceSide || h > kMaxSurfaceSide) return E_OUTOFMEMORY;
    *out = new Surface(this, nullptr, f, w, h, D3DPOOL_SYSTEMMEM, 0);
    // Counted here and not in the Surface constructor, because texture levels use the same
    // constructor and are covered by their texture's single count.
    ChildBorn(D3DPOOL_SYSTEMMEM);
    return D3D_OK;
  }
  HRESULT CopyRects(IDirect3DSurface8* srcI, const RECT* rects, UINT count, IDirect3DSurface8* dstI,
                    const POINT* points) override;

  // ---- Scenes and clears ----
  HRESULT BeginScene() override {
    if (inScene_) return D3DERR_INVALIDCALL;
    inScene_ = true;
    return D3D_OK;
  }
  HRESULT EndScene() override {
    if (!inScene_) return D3DERR_INVALIDCALL;
    inScene_ = false;
    return D3D_OK;
  }
  HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float, DWORD) override {
    if (flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) return D3DERR_INVALIDCALL;  // no depth buffer
    if (!(flags & D3DCLEAR_TARGET)) return D3D_OK;
    if (count > 0 && !rects) return D3DERR_INVALIDCALL;
    // Clears stay inside the viewport, also with no rectangles given. In a viewport 800 wide, a
    // rectangle from 700 to 900 clears 700 to 800, and one wholly outside is skipped.
    RECT vp = ViewportRect();
    if (count == 0) {
      ClearRect(vp, color);
      return D3D_OK;
    }
    for (DWORD i = 0; i < count; ++i) {
      RECT r{std::max(rects[i].x1, vp.left), std::max(rects[i].y1, vp.top), std::min(rects[i].x2, vp.right),
             std::min(rects[i].y2, vp.bottom)};
      if (r.left < r.right && r.top < r.bottom) ClearRect(r, color);
    }
    return D3D_OK;
  }

  // ---- States ----
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE t, const D3DMATRIX* m) override {
    int i = TransformIndex(t);
    if (i < 0 || !m) return D3DERR_INVALIDCALL;
    // While a block is recorded, the matrix goes there and the current one stays, so the combined
    // matrix remains valid.
    if (recording_)
      recording_->transforms[i] = *m;
    else
      transforms_[i] = *m, combinedValid_ = false;
    return D3D_OK;
  }
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE t, D3DMATRIX* m) override {
    int i = TransformIndex(t);
    if (i < 0 || !m) return D3DERR_INVALIDCALL;
    *m = transforms_[i];
    return D3D_OK;
  }
  HRESULT SetViewport(const D3DVIEWPORT8* v) override {
    // The sums are made in 64 bits: an X of 0xFFFFFFFF with a width of 2 would wrap to 1 in 32
    // bits and pass. A viewport inside the back buffer is what keeps clears and draws from writing
    // beyond it.
    if (!v || v->Width == 0 || v->Height == 0 || static_cast<uint64_t>(v->X) + v->Width > pp_.BackBufferWidth ||
        static_cast<uint64_t>(v->Y) + v->Height > pp_.BackBufferHeight)
      return D3DERR_INVALIDCALL;
    if (recording_) {
      recording_->hasViewport = true;
      recording_->viewport = *v;
    } else {
      viewport_ = *v;
    }
    return D3D_OK;
  }
  HRESULT GetViewport(D3DVIEWPORT8* v) override {
    if (!v) return D3DERR_INVALIDCALL;
    *v = viewport_;
    return D3D_OK;
  }
  HRESULT SetRenderState(D3DRENDERSTATETYPE s, DWORD value) override {
    if (s >= kRenderStates) return D3DERR_INVALIDCALL;
    if (recording_)
      recording_->rs[s] = value;
    else
      rs_[s] = value;
    return D3D_OK;
  }
  // Returns the device's current value even during recording, not the one just recorded.
  HRESULT GetRenderState(D3DRENDERSTATETYPE s, DWORD* value) override {
    if (s >= kRenderStates || !value) return D3DERR_INVALIDCALL;
    *value = rs_[s];
    return D3D_OK;
  }
  HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture8** out) override {
    if (stage >= kStages || !out) return D3DERR_INVALIDCALL;
    *out = tex_[stage];
    if (*out) (*out)->AddRef();
    return D3D_OK;
  }
  HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* t) override {
    if (stage >= kStages) return D3DERR_INVALIDCALL;
    if (!recording_ && t == tex_[stage]) return D3D_OK;  // the game sets its texture before every sprite
    // BuildRasterState casts the bound pointer to Texture without a check, so nothing else may get
    // into a slot.
    if (t && !dynamic_cast<Texture*>(t)) return D3DERR_INVALIDCALL;
    if (recording_) {
      // A new entry starts as null for Assign to fill. When a stage is set twice in one recording,
      // the existing entry is found and Assign releases the earlier texture.
      auto [it, fresh] = recording_->tex.try_emplace(stage, nullptr);
      Assign(it->second, t);
    } else {
      Assign(tex_[stage], t);
    }
    return D3D_OK;
  }
  HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override {
    if (stage >= kStages || type >= kStageStates || !value) return D3DERR_INVALIDCALL;
    *value = ts_[stage].v[type];
    return D3D_OK;
  }
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override {
    if (stage >= kStages || type >= kStageStates) return D3DERR_INVALIDCALL;
    if (recording_)
      recording_->tss[{stage, type}] = value;
    else
      ts_[stage].v[type] = value;
    return D3D_OK;
  }
  HRESULT SetVertexShader(DWORD handle) override {
    if (recording_) {
      recording_->hasShader = true;
      recording_->shader = handle;
    } else {
      fvf_ = handle;
    }
    return D3D_OK;
  }
  HRESULT GetVertexShader(DWORD* handle) override {
    if (!handle) return D3DERR_INVALIDCALL;
    *handle = fvf_;
    return D3D_OK;
  }
  HRESULT SetStreamSource(UINT n, IDirect3DVertexBuffer8* vb, UINT stride) override {
    // Streams 1 to 15 are accepted and ignored, and GetStreamSource reports them as empty.
    if (n != 0) return n < 16 ? D3D_OK : D3DERR_INVALIDCALL;  // only stream 0 feeds fixed-function vertices
    // The same buffer needs no new reference, but its stride may have changed and is stored all
    // the same.
    if (!recording_ && vb == stream_) {
      stride_ = stride;
      return D3D_OK;
    }
    if (vb && !dynamic_cast<VertexBuffer*>(vb)) return D3DERR_INVALIDCALL;
    if (recording_) {
      recording_->hasStream = true;
      Assign(recording_->stream, vb);
      recording_->stride = stride;
    } else {
      Assign(stream_, vb);
      stride_ = stride;
    }
    return D3D_OK;
  }
  HRESULT GetStreamSource(UINT n, IDirect3DVertexBuffer8** out, UINT* stride) override {
    if (!out || !stride) return D3DERR_INVALIDCALL;
    *out = n == 0 ? stream_ : nullptr;
    *stride = n == 0 ? stride_ : 0;
    if (*out) (*out)->AddRef();
    return D3D_OK;
  }

  // ---- State blocks ----
  HRESULT BeginStateBlock() override {
    if (recording_) return D3DERR_INVALIDCALL;
    recording_ = std::make_unique<StateBlock>();
    return D3D_OK;
  }
  HRESULT EndStateBlock(DWORD* token) override {
    if (!recording_ || !token) return D3DERR_INVALIDCALL;
    DWORD t = nextToken_++;
    // The move takes the raw pointers along without touching their counts. The emptied recording
    // can then be reset without Clear, since its references now belong to the stored block.
    blocks_.emplace(t, std::move(*recording_));
    recording_.reset();
    *token = t;
    return D3D_OK;
  }
  HRESULT ApplyStateBlock(DWORD token) override {
    auto it = blocks_.find(token);
    // Apply, capture and delete are all refused during a recording.
    if (recording_ || it == blocks_.end()) return D3DERR_INVALIDCALL;
    const StateBlock& b = it->second;
    for (auto& [s, v] : b.rs) rs_[s] = v;
    for (auto& [k, v] : b.tss) ts_[k.first].v[k.second] = v;
    // Assign adds a reference for the device, so the block keeps its own and can be applied again
    // or deleted independently.
    for (auto& [stage, t] : b.tex) Assign(tex_[stage], t);
    // Changed matrices make the cached product out of date; the next untransformed draw computes
    // it again.
    for (auto& [i, m] : b.transforms) transforms_[i] = m, combinedValid_ = false;
    if (b.hasViewport) viewport_ = b.viewport;
    if (b.hasShader) fvf_ = b.shader;
    if (b.hasStream) {
      Assign(stream_, b.stream);
      stride_ = b.stride;
    }
    return D3D_OK;
  }
  HRESULT CaptureStateBlock(DWORD token) override {
    auto it = blocks_.find(token);
    if (recording_ || it == blocks_.end()) return D3DERR_INVALIDCALL;
    StateBlock& b = it->second;
    // The reverse of applying: each recorded entry takes the device's present value. No entries
    // are added, so a block recorded with two render states still covers just those two.
    for (auto& [s, v] : b.rs) v = rs_[s];
    for (auto& [k, v] : b.tss) v = ts_[k.first].v[k.second];
    for (auto& [stage, t] : b.tex) Assign(t, tex_[stage]);
    for (auto& [i, m] : b.transforms) m = transforms_[i];
    if (b.hasViewport) b.viewport = viewport_;
    if (b.hasShader) b.shader = fvf_;
    if (b.hasStream) {
      Assign(b.stream, stream_);
      b.stride = stride_;
    }
    return D3D_OK;
  }
  HRESULT DeleteStateBlock(DWORD token) override {
    auto it = blocks_.find(token);
    if (recording_ || it == blocks_.end()) return D3DERR_INVALIDCALL;
    it->second.Clear();
    blocks_.erase(it);
    return D3D_OK;
  }

  // ---- Drawing ----
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT start, UINT count) override {
    // The plain cast is enough because SetStreamSource accepts nothing but a VertexBuffer.
    auto* vb = static_cast<VertexBuffer*>(stream_);
    if (!vb) return D3DERR_INVALIDCALL;
    UINT size = FvfSize(fvf_);
    if (size == 0 || stride_ < size) return D3DERR_INVALIDCALL;
    uint64_t n = VertexCount(type, count);
    // VertexCount gives 0 both for no primitives, which is a harmless empty draw, and for an
    // unknown type, which is an error; count tells them apart.
    if (n == 0) return count == 0 ? D3D_OK : D3DERR_INVALIDCALL;
    // The last vertex needs only its own size, not a full stride. Starting at 4 with a fan of two
    // triangles (4 vertices) and 28-byte vertices, (4 + 3) * 28 + 28 = 224 bytes must be there.
    if ((static_cast<uint64_t>(start) + n - 1) * stride_ + size > vb->Data().size()) return D3DERR_INVALIDCALL;
    Draw(type, count, vb->Data().data() + static_cast<size_t>(start) * stride_, stride_);
    return D3D_OK;
  }
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* data, UINT stride) override {
    UINT size = FvfSize(fvf_);
    if (!data || size == 0 || stride < size) return D3DERR_INVALIDCALL;
    if (VertexCount(type, count) == 0) return count == 0 ? D3D_OK : D3DERR_INVALIDCALL;
    Draw(type, count, static_cast<const uint8_t*>(data), stride);
    Assign<IDirect3DVertexBuffer8>(stream_, nullptr);  // the user-pointer draw leaves stream 0 unset
    stride_ = 0;
    return D3D_OK;
  }

  // ---- For the test controls ----
  std::vector<uint32_t> ReadBack() {
    Flush();
    std::vector<uint32_t> out(static_cast<size_t>(pp_.BackBufferWidth) * pp_.BackBufferHeight);
    for (UINT y = 0; y < pp_.BackBufferHeight; ++y)
      for (UINT x = 0; x < pp_.BackBufferWidth; ++x) {
        const uint8_t* row = Back() + static_cast<size_t>(y) * backPitch_;
        out[static_cast<size_t>(y) * pp_.BackBufferWidth + x] =
            r565_ ? Rgb565ToArgb(reinterpret_cast<const uint16_t*>(row)[x])
                  : (reinterpret_cast<const uint32_t*>(row)[x] | 0xFF000000u);
      }
    return out;
  }
  UINT Width() const { return pp_.BackBufferWidth; }
  UINT Height() const { return pp_.BackBufferHeight; }

 private:
  // Private, so the device can be deleted only by its own counting and not by a caller.
  ~Device() override { d3d_->Release(); }

  void ApplyParameters(const D3DPRESENT_PARAMETERS& pp) {
    // Queued draws hold the address of the back buffer, which the assign below may move or free.
    Flush();
    pp_ = pp;
    r565_ = pp.BackBufferFormat == D3DFMT_R5G6B5;
    backPitch_ = pp.BackBufferWidth * (r565_ ? 2 : 4);
    // The 64 extra bytes leave room for Back to move the start to a multiple of 64.
    backStore_.assign(static_cast<size_t>(backPitch_) * pp.BackBufferHeight + 64, 0);
    // Needs r565_ and backPitch_ from above, as it uses them to place and encode the pixels.
    // Colour 0 becomes opaque black in a 32-bit buffer.
    FillTarget(RECT{0, 0, static_cast<LONG>(pp.BackBufferWidth), static_cast<LONG>(pp.BackBufferHeight)}, 0);
    UnbindAll();
    DefaultRenderStates(rs_, pp.EnableAutoDepthStencil != 0);
    DefaultStageStates(ts_);
    for (auto& m : transforms_) m = Identity();
    combinedValid_ = false;
    viewport_ = {0, 0, pp.BackBufferWidth, pp.BackBufferHeight, 0.0f, 1.0f};
    fvf_ = 0;
    inScene_ = false;
    presenter_.Configure(creation_.hFocusWindow, pp_);
  }

  void UnbindAll() {
    for (auto& t : tex_) Assign<IDirect3DBaseTexture8>(t, nullptr);
    Assign<IDirect3DVertexBuffer8>(stream_, nullptr);
    stride_ = 0;
  }

  RECT ViewportRect() const {
    return RECT{static_cast<LONG>(viewport_.X), static_cast<LONG>(viewport_.Y),
                static_cast<LONG>(viewport_.X + viewport_.Width), static_cast<LONG>(viewport_.Y + viewport_.Height)};
  }

  void FillTarget(const RECT& r, D3DCOLOR c) {
    // These pixels are written directly and not through the queue, so it is told to forget first.
    queue_.Forget();
    for (LONG y = r.top; y < r.bottom; ++y) {
      uint8_t* row = Back() + static_cast<size_t>(y) * backPitch_;
      if (r565_)
        std::fill_n(reinterpret_cast<uint16_t*>(row) + r.left, r.right - r.left, ArgbTo565(c));
      else
        std::fill_n(reinterpret_cast<uint32_t*>(row) + r.left, r.right - r.left, c | 0xFF000000u);
    }
  }

  void ClearRect(const RECT& r, D3DCOLOR c) {
    if (Cfg().discardDraws) return;
    if (Cfg().reference) {
      Flush();
      FillTarget(r, c);
      return;
    }
    // The queued clear keeps its place among the draws, so no flush is needed. The colour is
    // passed in the target's own pixel format, with the unused top byte of 32-bit pixels set to
    // 0xFF.
    RasterTarget t = Target(r);
    queue_.Fill(t, r565_ ? ArgbTo565(c) : (c | 0xFF000000u));
    FlushIfFull();
  }

  RasterTarget Target(const RECT& clip) {
    RasterTarget t;
    t.bits = Back();
    t.pitch = static_cast<int>(backPitch_);
    t.r565 = r565_;
    t.clipL = clip.left;
    t.clipT = clip.top;
    t.clipR = clip.right;
    t.clipB = clip.bottom;
    return t;
  }

  // Batches go to the workers while the next are recorded; only the memory bound makes this thread wait.
  void FlushIfFull() {
    const size_t n = queue_.Size();
    // Whether the queue has room reads every band's progress, so it is asked only now and then.
    if (n < kBatch || (n < kMaxQueued && (n % 32 != 0 || queue_.Full()))) return;
    queue_.Submit();
  }
  static void Release(std::vector<IDirect3DBaseTexture8*>& held) {
    std::vector<IDirect3DBaseTexture8*> gone;
    // The list is emptied before the first release, because a last release destroys a texture and
    // that calls back into the device.
    gone.swap(held);
    for (IDirect3DBaseTexture8* t : gone) t->Release();
  }

  // Bytes of one vertex, or 0 for a format that cannot be drawn. Transformed position, diffuse
  // colour and one texture set make 16 + 4 + 8 = 28. Each texture set counts as two floats. Draw
  // adds up its offsets in the same order, so the two have to change together.
  static UINT FvfSize(DWORD fvf) {
    UINT size;
    switch (fvf & D3DFVF_POSITION_MASK) {
      case D3DFVF_XYZ:
        size = 12;
        break;
      case D3DFVF_XYZRHW:
        size = 16;
        break;
      default:
        return 0;  // blend weights and vertex shaders are not part of this device
    }
    if (fvf & D3DFVF_NORMAL) size += 12;
    if (fvf & 0x20) size += 4;  // point size
    if (fvf & D3DFVF_DIFFUSE) size += 4;
    if (fvf & D3DFVF_SPECULAR) size += 4;
    size += 8 * ((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
    return size;
  }

  // Works in 64 bits so that three times a large count does not wrap and slip through the bounds
  // check in DrawPrimitive. A strip or fan of 2 triangles needs 4 vertices, a list of 2 needs 6.
  static uint64_t VertexCount(D3DPRIMITIVETYPE type, UINT count) {
    if (count == 0) return 0;
    switch (type) {
      case D3DPT_TRIANGLELIST:
        return 3ull * count;
      case D3DPT_TRIANGLESTRIP:
      case D3DPT_TRIANGLEFAN:
        return count + 2ull;
      case D3DPT_POINTLIST:
        return count;
      case D3DPT_LINELIST:
        return 2ull * count;
      case D3DPT_LINESTRIP:
        return count + 1ull;
      default:
        return 0;
    }
  }

  // Reduces the Direct3D states to what the rasteriser knows. Only stage 0 is read; settings for
  // later stages have no effect on a draw.
  RasterState BuildRasterState() const {
    RasterState s;
    auto* t = static_cast<Texture*>(tex_[0]);
    s.tex = t ? t->Sampled() : nullptr;
    const auto& st = ts_[0].v;
    // Turns an operation and its arguments into texture, vertex colour or their product. The
    // defaults of stage 0 give Mod for colour and Tex for alpha. Operations without a case of
    // their own count as a product if either argument is the texture. Here Combine:: names the
    // enum and not the method below, because a name before :: is looked up among types and
    // namespaces only.
    auto pick = [](DWORD op, DWORD a1, DWORD a2) {
      auto isTex = [](DWORD a) { return (a & D3DTA_SELECTMASK) == D3DTA_TEXTURE; };
      switch (op) {
        case D3DTOP_DISABLE:
          return Combine::Diff;
        case D3DTOP_SELECTARG1:
          return isTex(a1) ? Combine::Tex : Combine::Diff;
        case D3DTOP_SELECTARG2:
          return isTex(a2) ? Combine::Tex : Combine::Diff;
        default:
          return (isTex(a1) || isTex(a2)) ? Combine::Mod : Combine::Diff;
      }
    };
    s.colour = pick(st[D3DTSS_COLOROP], st[D3DTSS_COLORARG1], st[D3DTSS_COLORARG2]);
    // Disabling the colour operation switches off the whole stage, so its alpha operation no
    // longer counts.
    s.alpha = st[D3DTSS_COLOROP] == D3DTOP_DISABLE
                  ? Combine::Diff
                  : pick(st[D3DTSS_ALPHAOP], st[D3DTSS_ALPHAARG1], st[D3DTSS_ALPHAARG2]);
    // Filters above linear, such as anisotropic, are drawn as linear.
    s.minLinear = st[D3DTSS_MINFILTER] >= D3DTEXF_LINEAR;
    s.magLinear = st[D3DTSS_MAGFILTER] >= D3DTEXF_LINEAR;
    s.wrapU = st[D3DTSS_ADDRESSU] == D3DTADDRESS_WRAP;
    s.wrapV = st[D3DTSS_ADDRESSV] == D3DTADDRESS_WRAP;
    s.blend = rs_[D3DRS_ALPHABLENDENABLE] != 0;
    s.srcBlend = rs_[D3DRS_SRCBLEND];
    s.dstBlend = rs_[D3DRS_DESTBLEND];
    // These two source modes set both factors by themselves and override the destination blend
    // state.
    if (s.srcBlend == D3DBLEND_BOTHSRCALPHA) {
      s.srcBlend = D3DBLEND_SRCALPHA;
      s.dstBlend = D3DBLEND_INVSRCALPHA;
    } else if (s.srcBlend == D3DBLEND_BOTHINVSRCALPHA) {
      s.srcBlend = D3DBLEND_INVSRCALPHA;
      s.dstBlend = D3DBLEND_SRCALPHA;
    }
    s.alphaTest = rs_[D3DRS_ALPHATESTENABLE] != 0;
    s.alphaFunc = rs_[D3DRS_ALPHAFUNC];
    s.alphaRef = rs_[D3DRS_ALPHAREF] & 0xFF;
    s.cull = rs_[D3DRS_CULLMODE];
    return s;
  }

  // World x view x projection, kept until a transform changes: sprites come by the thousand per frame.
  void Combine() {
    const D3DMATRIX& W = transforms_[kWorld];
    const D3DMATRIX& V = transforms_[kView];
    const D3DMATRIX& P = transforms_[kProj];
    double wv[4][4];
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) {
        double a = 0;
        for (int k = 0; k < 4; ++k) a += static_cast<double>(W.m[i][k]) * V.m[k][j];
        wv[i][j] = a;
      }
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) {
        double a = 0;
        for (int k = 0; k < 4; ++k) a += wv[i][k] * P.m[k][j];
        combined_[i][j] = a;
      }
    combinedValid_ = true;
  }

  void Draw(D3DPRIMITIVETYPE type, UINT count, const uint8_t* data, UINT stride) {
    if (coop_ != Coop::Ok || Cfg().discardDraws) return;  // a lost device draws nothing, nor one told not to
    // Points and lines pass the checks of the two draw calls and return D3D_OK, but draw nothing.
    if (type != D3DPT_TRIANGLELIST && type != D3DPT_TRIANGLESTRIP && type != D3DPT_TRIANGLEFAN) return;
    const bool rhw = (fvf_ & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW;
    // The offsets follow the fixed order of parts in a vertex: position, normal, point size,
    // diffuse, specular, texture coordinates. With XYZ, diffuse and one texture set, the colour is
    // at 12 and the coordinates at 16. An absent part gives -1, and fetch uses its default.
    UINT off = rhw ? 16 : 12;
    if (fvf_ & D3DFVF_NORMAL) off += 12;
    if (fvf_ & 0x20) off += 4;
    const int diffuseAt = (fvf_ & D3DFVF_DIFFUSE) ? static_cast<int>(off) : -1;
    if (fvf_ & D3DFVF_DIFFUSE) off += 4;
    if (fvf_ & D3DFVF_SPECULAR) off += 4;
    const int uvAt = (fvf_ & D3DFVF_TEXCOUNT_MASK) ? static_cast<int>(off) : -1;

    if (!rhw && !combinedValid_) Combine();
    const auto& m = combined_;
    const double vx = viewport_.X, vy = viewport_.Y, vw = viewport_.Width, vh = viewport_.Height;
    const double zn = viewport_.MinZ, zf = viewport_.MaxZ;

    // Reads one vertex and brings it to screen coordinates. It returns false for one that cannot
    // be projected, and the primitive it belongs to is then skipped whole.
    auto fetch = [&](uint64_t i, ScreenVertex& out) -> bool {
      const uint8_t* p = data + i * stride;
      float f[4];
      // Copied and not read through a float pointer, since the caller's data may be unaligned.
      std::memcpy(f, p, rhw ? 16 : 12);
      if (rhw) {
        out.x = f[0];
        out.y = f[1];
        out.z = f[2];
      } else {
        double c[4];
        for (int j = 0; j < 4; ++j) c[j] = f[0] * m[0][j] + f[1] * m[1][j] + f[2] * m[2][j] + m[3][j];
        // Written as a negated comparison so that a NaN is rejected along with zero and negative
        // values.
        if (!(c[3] > 0.0)) return false;
        if (c[3] != 1.0) {  // orthographic projections leave w at 1: no division to pay
          c[0] /= c[3];
          c[1] /= c[3];
          c[2] /= c[3];
        }
        out.x = vx + (1.0 + c[0]) * vw * 0.5;
        // Clip space points up and the screen points down, hence the minus. In an 800 x 600
        // viewport at the origin, (0, 0) lands at (400, 300) and (-1, 1) at (0, 0).
        out.y = vy + (1.0 - c[1]) * vh * 0.5;
        out.z = zn + c[2] * (zf - zn);
      }
      // A vertex without a colour is opaque white, which leaves the texture unchanged when the two
      // are multiplied.
      out.diffuse = 0xFFFFFFFFu;
      if (diffuseAt >= 0) std::memcpy(&out.diffuse, p + diffuseAt, 4);
      out.u = out.v = 0.0f;
      if (uvAt >= 0) {
        std::memcpy(&out.u, p + uvAt, 4);
        std::memcpy(&out.v, p + uvAt + 4, 4);
      }
      return true;
    };

    RasterState s = BuildRasterState();
    RasterTarget t = Target(ViewportRect());
    // The reference draws at once, on this thread: the plain behaviour the queued fast path must equal.
    const bool reference = Cfg().reference;
    if (reference) {
      // Earlier queued work has to be on the target first, since this draw goes straight to it.
      Flush();
      queue_.Forget();
    } else if (tex_[0] && (held_.empty() || held_.back() != tex_[0])) {
      tex_[0]->AddRef();  // the queue samples it until the flush
      held_.push_back(tex_[0]);
    }
    auto quad = [&](const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c, const ScreenVertex& d) {
      if (reference)
        DrawQuad(t, s, a, b, c, d, RasterPath::Reference);
      else
        queue_.Quad(t, s, a, b, c, d);
      FlushIfFull();
    };
    auto triangle = [&](const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c) {
      if (reference)
        DrawTriangle(t, s, a, b, c, RasterPath::Reference);
      else
        queue_.Triangle(t, s, a, b, c);
      FlushIfFull();
    };

    ScreenVertex a, b, c, d;
    UINT k = 0;
    if (type == D3DPT_TRIANGLEFAN) {  // fans come in quads: the game draws every sprite as one
      // Two neighbouring triangles of a fan share an edge and form the quad 0, k+1, k+2, k+3. With
      // 3 triangles, k = 0 makes a quad and the loop below draws the remaining triangle 0, 3, 4.
      for (; k + 1 < count; k += 2)
        if (fetch(0, a) && fetch(k + 1ull, b) && fetch(k + 2ull, c) && fetch(k + 3ull, d)) quad(a, b, c, d);
    }
    for (; k < count; ++k) {
      uint64_t i0, i1, i2;
      if (type == D3DPT_TRIANGLELIST) {
        i0 = 3ull * k, i1 = i0 + 1, i2 = i0 + 2;
      } else if (type == D3DPT_TRIANGLEFAN) {
        i0 = 0, i1 = k + 1ull, i2 = k + 2ull;
      } else if (k % 2 == 0) {
        i0 = k, i1 = k + 1ull, i2 = k + 2ull;
      } else {  // odd strip triangles keep the winding of the first
        // Triangle 1 of a strip would be vertices 1, 2, 3, which turns the other way; taking 2, 1,
        // 3 restores the winding, so culling treats the whole strip alike.
        i0 = k + 1ull, i1 = k, i2 = k + 2ull;
      }
      if (fetch(i0, a) && fetch(i1, b) && fetch(i2, c)) triangle(a, b, c);
    }
  }

 public:
  // Rasterises every queued draw and lets go of the textures they sample.
  void Flush() {
    // The order matters: the textures may be freed only after the last queued draw has sampled
    // them.
    queue_.Run();
    Release(held_);
  }

 private:
  // Bounds the queue's memory; a frame of the game's sprites stays well inside it.
  static constexpr size_t kMaxQueued = 8192;
  // Long frames are drawn while the rest is recorded. A menu or a level is one batch: the queue leaves the
  // bands that a frame draws as the last one did alone, which it can tell only for a frame drawn at once.
  static constexpr size_t kBatch = 1024;

  Direct3D* d3d_;
  std::atomic<ULONG> refs_{1};
  int children_ = 1;  // live resources, plus one until the last external Release
  bool dropped_ = false;
  int defaultPool_ = 0;
  D3DDEVICE_CREATION_PARAMETERS creation_{};
  D3DPRESENT_PARAMETERS pp_{};
  Coop coop_ = Coop::Ok;
  bool forcedAway_ = false;
  bool r565_ = false;
  UINT backPitch_ = 0;
  std::vector<uint8_t> backStore_;  // the back buffer, used from a cache-line boundary
  uint8_t* Back() {
    auto p = reinterpret_cast<uintptr_t>(backStore_.data());
    // If the storage begins 16 bytes after a multiple of 64, the start moves by 48. If it is
    // already aligned, the outer mask turns 64 into 0. The result is recomputed at each call, so
    // it stays right after backStore_ is reassigned.
    return backStore_.data() + ((64 - (p & 63)) & 63);
  }
  const uint8_t* Back() const { return const_cast<Device*>(this)->Back(); }
  std::array<DWORD, kRenderStates> rs_{};
  std::array<StageStates, kStages> ts_{};
  std::array<D3DMATRIX, kTransformSlots> transforms_{};
  double combined_[4][4] = {};
  // False whenever combined_ may differ from the product of the three matrices; draws with
  // pre-transformed vertices ignore both.
  bool combinedValid_ = false;
  D3DVIEWPORT8 viewport_{};
  std::array<IDirect3DBaseTexture8*, kStages> tex_{};
  IDirect3DVertexBuffer8* stream_ = nullptr;
  UINT stride_ = 0;
  DWORD fvf_ = 0;
  bool inScene_ = false;
  std::unique_ptr<StateBlock> recording_;
  std::map<DWORD, StateBlock> blocks_;
  DWORD nextToken_ = 1;
  Presenter presenter_;
  RasterQueue queue_;
  // One reference per run of queued draws with the texture: those recorded, those being drawn.
  std::vector<IDirect3DBaseTexture8*> held_;  // sampled by queued draws, released at the flush
};

// ---- Out-of-line members ----

HRESULT Direct3D::CreateDevice(UINT adapter, D3DDEVTYPE deviceType, HWND focus, DWORD flags, D3DPRESENT_PARAMETERS* pp,
                               IDirect3DDevice8** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (!pp || adapter != 0) return D3DERR_INVALIDCALL;
  if (deviceType != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
  // Checked and completed on a copy, so a failed call leaves the caller's parameters as they were.
  D3DPRESENT_PARAMETERS p = *pp;
  HRESULT hr = Device::CheckParameters(focus, p);
  if (FAILED(hr)) return hr;
  *pp = p;
  *out = new Device(this, focus, flags, p);
  return D3D_OK;
}

ULONG Surface::AddRef() { return owner_ ? owner_->AddRef() : ++refs_; }
// Releasing a level surface may destroy its texture and with it this surface, so nothing of it may
// be read after that call.
ULONG Surface::Release() {
  if (owner_) return owner_->Release();
  ULONG r = --refs_;
  if (r == 0) {
    // The device pointer is saved before the surface goes. ChildGone comes last because it can
    // delete the device too.
    Device* d = device_;
    delete this;
    d->ChildGone(D3DPOOL_SYSTEMMEM);
  }
  return r;
}
HRESULT Surface::GetDevice(IDirect3DDevice8** out) {
  if (!out) return D3DERR_INVALIDCALL;
  device_->AddRef();
  *out = device_;
  return D3D_OK;
}
HRESULT Surface::LockRect(D3DLOCKED_RECT* out, const RECT* r, DWORD) {
  // A level sampled in place is about to be written by the caller, so queued draws that read it
  // must finish now. Other formats are sampled from a decoded copy, which stays unchanged until
  // UnlockRect. If the surface is already locked, the call will fail and a flush would be wasted.
  if (owner_ && !locked_ && owner_->SampledInPlace(this)) device_->Flush();
  return LockBytes(out, r);
}
HRESULT Surface::UnlockRect() {
  if (!locked_) return D3DERR_INVALIDCALL;
  locked_ = false;
  if (owner_) {
    // Refresh rewrites the decoded copy and the row spans that queued draws still use, so they
    // have to be drawn first.
    device_->Flush();  // queued draws sample the texels from before the lock
    owner_->Refresh(this);
  }
  return D3D_OK;
}

Texture::Texture(Device* device, UINT w, UINT h, UINT levels, DWORD usage, D3DFORMAT f, D3DPOOL pool)
    : device_(device), pool_(pool) {
  device_->ChildBorn(pool);
  for (UINT i = 0; i < levels; ++i)
    levels_.push_back(
        std::make_unique<Surface>(device, this, f, std::max(1u, w >> i), std::max(1u, h >> i), pool, usage));
  // The sizes are final from here on, because sampled_ keeps the addresses of these arrays.
  if (!InPlace()) argb_.assign(static_cast<size_t>(w) * h, 0);
  spans_.assign(h, 0);
  sampled_ = {InPlace() ? levels_[0]->bytes_.words() : argb_.data(), static_cast<int>(w), static_cast<int>(h),
              spans_.data()};
  Refresh(levels_[0].get());
}
Texture::~Texture() {
  levels_.clear();
  // Last, as it may delete the device; the members destroyed after this body no longer use it.
  device_->ChildGone(pool_);
}
HRESULT Texture::GetDevice(IDirect3DDevice8** out) {
  if (!out) return D3DERR_INVALIDCALL;
  device_->AddRef();
  *out = device_;
  return D3D_OK;
}

VertexBuffer::VertexBuffer(Device* device, UINT length, DWORD, DWORD, D3DPOOL pool)
    : device_(device), pool_(pool), data_(length, 0) {
  device_->ChildBorn(pool);
}
VertexBuffer::~VertexBuffer() { device_->ChildGone(pool_); }
HRESULT VertexBuffer::GetDevice(IDirect3DDevice8** out) {
  if (!out) return D3DERR_INVALIDCALL;
  device_->AddRef();
  *out = device_;
  return D3D_OK;
}

// Gives null for a null pointer and for a surface of another class, which CopyRects then refuses.
Surface* AsSurface(IDirect3DSurface8* s) { return dynamic_cast<Surface*>(s); }

HRESULT Device::CopyRects(IDirect3DSurface8* srcI, const RECT* rects, UINT count, IDirect3DSurface8* dstI,
                          const POINT* points) {
  Surface* src = AsSurface(srcI);
  Surface* dst = AsSurface(dstI);
  if (!src || !dst || src->locked_ || dst->locked_) return D3DERR_INVALIDCALL;
  if (src->format_ != dst->format_) return D3DERR_INVALIDCALL;
  // Only texture levels are sampled by draws, so copying into a standalone surface leaves the
  // queue running.
  if (dst->owner_) Flush();  // queued draws sample the texels from before the copy
  RECT whole{0, 0, static_cast<LONG>(src->w_), static_cast<LONG>(src->h_)};
  // Without rectangles the whole source is copied once, whatever count was passed. Without points
  // each rectangle keeps its source position in the destination.
  if (!rects) count = 1;
  const FormatLayout l = LayoutOf(src->format_);
  // Check every rectangle before copying any, so a bad one copies nothing.
  for (UINT i = 0; i < count; ++i) {
    const RECT& r = rects ? rects[i] : whole;
    if (!src->RectInside(r)) return D3DERR_INVALIDCALL;
    POINT p = points ? points[i] : POINT{r.left, r.top};
    if (p.x < 0 || p.y < 0 || static_cast<uint64_t>(p.x) + (r.right - r.left) > dst->w_ ||
        static_cast<uint64_t>(p.y) + (r.bottom - r.top) > dst->h_)
      return D3DERR_INVALIDCALL;
    if (l.block) {
      // An edge must lie on a multiple of 4 or be the surface's own edge. In a surface 6 wide,
      // right may be 4 or 6 but not 5, as that would cut through stored texels of the last block.
      auto aligned = [](LONG v, UINT edge) { return (v & 3) == 0 || static_cast<UINT>(v) == edge; };
      if ((r.left & 3) || (r.top & 3) || !aligned(r.right, src->w_) || !aligned(r.bottom, src->h_) || (p.x & 3) ||
          (p.y & 3))
        return D3DERR_INVALIDCALL;
      // A partial block is only whole at the destination's edge too.
      if (((r.right - r.left) & 3) && static_cast<UINT>(p.x + (r.right - r.left)) != dst->w_) return D3DERR_INVALIDCALL;
      if (((r.bottom - r.top) & 3) && static_cast<UINT>(p.y + (r.bottom - r.top)) != dst->h_) return D3DERR_INVALIDCALL;
    }
  }
  std::vector<uint8_t> copy;
  const uint8_t* from = src->bytes_.data();
  const size_t fromSize = src->bytes_.size();
  if (src == dst) {
    // A copy within one surface reads from a snapshot, so overlapping rectangles see the pixels
    // from before the call, also when an earlier rectangle has already written there.
    copy.assign(from, from + fromSize);
    from = copy.data();
  }
  for (UINT i = 0; i < count; ++i) {
    const RECT& r = rects ? rects[i] : whole;
    POINT p = points ? points[i] : POINT{r.left, r.top};
    size_t rows, bytes, srcOff, dstOff;
    if (l.block) {
      // Rounded up to whole blocks: a height of 6 takes (6 + 3) / 4 = 2 rows of blocks.
      rows = static_cast<size_t>((r.bottom - r.top + 3) / 4);
      bytes = static_cast<size_t>((r.right - r.left + 3) / 4) * l.bytes;
      srcOff = static_cast<size_t>(r.top / 4) * src->pitch_ + static_cast<size_t>(r.left / 4) * l.bytes;
      dstOff = static_cast<size_t>(p.y / 4) * dst->pitch_ + static_cast<size_t>(p.x / 4) * l.bytes;
    } else {
      LONG left = r.left, width = r.right - r.left, px = p.x;
      if (l.evenWidth) {  // pixel pairs move together
        width += left & 1;
        left &= ~1;
        px &= ~1;
        width = std::min<LONG>((width + 1) & ~1, static_cast<LONG>(dst->w_) - px + 1);
      }
      rows = static_cast<size_t>(r.bottom - r.top);
      bytes = static_cast<size_t>(width) * l.bytes;
      srcOff = static_cast<size_t>(r.top) * src->pitch_ + static_cast<size_t>(left) * l.bytes;
      dstOff = static_cast<size_t>(p.y) * dst->pitch_ + static_cast<size_t>(px) * l.bytes;
    }
    for (size_t y = 0; y < rows; ++y) {
      size_t so = srcOff + y * src->pitch_, d = dstOff + y * dst->pitch_;
      size_t n = std::min({bytes, fromSize - so, dst->bytes_.size() - d});
      // A row that already holds these bytes is left alone: zeros copied over a new texture's zero rows
      // write nothing, so those pages are never backed.
      if (std::memcmp(dst->bytes_.data() + d, from + so, n) != 0) std::memcpy(dst->bytes_.data() + d, from + so, n);
    }
  }
  // After all rectangles, so the decoded copy and row spans are rebuilt once per call.
  if (dst->owner_) dst->owner_->Refresh(dst);
  return D3D_OK;
}

// Gives null for a null pointer or a device of another class; the test controls below then do
// nothing or return an empty result.
Device* AsDevice(IDirect3DDevice8* d) { return dynamic_cast<Device*>(d); }

}  // namespace

// The new object carries one reference for the caller. Each device adds another, so the object may
// be released before its devices.
IDirect3D8* Direct3DCreate8(UINT sdkVersion) {
  if (sdkVersion != D3D_SDK_VERSION) return nullptr;
  return new Direct3D();
}

namespace plat::gfx::test {

void SetTextureFormats(const std::vector<D3DFORMAT>& formats) { Cfg().textureFormats = formats; }
D3DCAPS8 DefaultCaps() { return MakeDefaultCaps(); }
void SetCaps(const D3DCAPS8& caps) { Cfg().caps = caps; }
// Restores the formats, capabilities, observer and drawing switches, the choice of kernels and the
// frame count. The number of raster threads is not among them, nor is the state of any existing
// device.
void ResetDeviceConfig() {
  Cfg() = Config{};
  plat::gfx::UseBaselineKernels(false);
  ResetFrameCount();
}
void UseReferenceRasterizer(bool reference) { Cfg().reference = reference; }
void SetPresentObserver(void (*observer)(long frame)) { Cfg().presentObserver = observer; }
void SetRasterThreads(int threads) { plat::gfx::SetRasterThreads(threads); }
void DiscardDraws(bool discard) { Cfg().discardDraws = discard; }
void Flush(IDirect3DDevice8* device) {
  if (Device* d = AsDevice(device)) d->Flush();
}
bool UsingAvx2Kernel() { return UsingAvx2(); }
size_t BandsResumed() { return plat::gfx::BandsResumed(); }
void UseBaselineKernels(bool baseline) { plat::gfx::UseBaselineKernels(baseline); }
// Takes effect at once if the device is Ok, after finishing its queued draws. It remains lost
// through every Poll until RegainDevice is called, and then needs a Reset.
void LoseDevice(IDirect3DDevice8* device) {
  if (Device* d = AsDevice(device)) d->ForceLoss(true);
}
void RegainDevice(IDirect3DDevice8* device) {
  if (Device* d = AsDevice(device)) d->ForceLoss(false);
}
// Either size pointer may be null. Reading back flushes the queue first, so draws not yet
// presented are included.
std::vector<uint32_t> ReadBackBuffer(IDirect3DDevice8* device, UINT* width, UINT* height) {
  Device* d = AsDevice(device);
  if (!d) return {};
  if (width) *width = d->Width();
  if (height) *height = d->Height();
  return d->ReadBack();
}
int DefaultPoolResourceCount(IDirect3DDevice8* device) {
  Device* d = AsDevice(device);
  return d ? d->DefaultPoolCount() : 0;
}

}  // namespace plat::gfx::test
