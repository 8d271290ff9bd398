// A recording Direct3D device for the sprite and text objects: state blocks that record and capture, textures
// in memory, and a log of every quad drawn with the state it was drawn under.
#pragma once

#include <map>
#include <set>
#include <utility>
#include <vector>

#include "imagelib/SpriteDrawer.h"

namespace fake {

// Lives inside Device as a member, so its reference counts are constants and releasing it frees
// nothing.
struct D3D final : IDirect3D8 {
  // CheckDeviceFormat answers from this set alone. Remove a format to see how the caller falls
  // back.
  std::set<D3DFORMAT> accepted{D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_R5G6B5};
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  UINT GetAdapterCount() override { return 1; }
  UINT GetAdapterModeCount(UINT) override { return 0; }
  HRESULT EnumAdapterModes(UINT, UINT, D3DDISPLAYMODE*) override { return E_NOTIMPL; }
  HRESULT GetAdapterDisplayMode(UINT, D3DDISPLAYMODE*) override { return E_NOTIMPL; }
  HRESULT CheckDeviceFormat(UINT, D3DDEVTYPE, D3DFORMAT, DWORD, D3DRESOURCETYPE, D3DFORMAT f) override {
    return accepted.count(f) ? D3D_OK : D3DERR_NOTAVAILABLE;
  }
  HRESULT GetDeviceCaps(UINT, D3DDEVTYPE, D3DCAPS8*) override { return E_NOTIMPL; }
  HRESULT CreateDevice(UINT, D3DDEVTYPE, HWND, DWORD, D3DPRESENT_PARAMETERS*, IDirect3DDevice8**) override {
    return E_NOTIMPL;
  }
};

struct Texture;
// The single level of a Texture, stored inside it. References go to the owner, so a held surface
// keeps the whole texture alive. The bodies that use the owner follow Texture, which must be
// complete by then.
struct Surface final : IDirect3DSurface8 {
  Texture* owner;
  explicit Surface(Texture* t) : owner(t) {}
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetDevice(IDirect3DDevice8**) override { return E_NOTIMPL; }
  HRESULT GetDesc(D3DSURFACE_DESC* d) override;
  HRESULT LockRect(D3DLOCKED_RECT* l, const RECT* r, DWORD) override;
  HRESULT UnlockRect() override { return D3D_OK; }
};

// Starts with one reference, which belongs to the creator, and deletes itself when the last is
// released. It must therefore be made with new.
struct Texture final : IDirect3DTexture8 {
  UINT width, height;
  D3DFORMAT format;
  int refs = 1;
  // Points at the device's counter of living textures, so the device has to outlive its textures.
  int* live;
  // One 32-bit value per pixel, whatever the format says.
  std::vector<uint32_t> pixels;
  std::vector<RECT> locks;
  Surface surface{this};
  Texture(UINT w, UINT h, D3DFORMAT f, int* liveCount) : width(w), height(h), format(f), live(liveCount) {
    // Not zero, so a test can tell pixels that were never written from ones cleared to 0.
    pixels.assign(static_cast<size_t>(w) * h, 0xDEADBEEF);
    ++*live;
  }
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override {
    // The count is copied first, because the member is gone once the object has deleted itself.
    int left = --refs;
    if (left == 0) {
      --*live;
      delete this;
    }
    return left;
  }
  HRESULT GetDevice(IDirect3DDevice8**) override { return E_NOTIMPL; }
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
  DWORD GetLevelCount() override { return 1; }
  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* d) override {
    if (level) return D3DERR_INVALIDCALL;
    *d = {};
    d->Format = format;
    d->Type = D3DRTYPE_SURFACE;
    d->Pool = D3DPOOL_MANAGED;
    d->Width = width;
    d->Height = height;
    return D3D_OK;
  }
  HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface8** s) override {
    if (level) return D3DERR_INVALIDCALL;
    // The surface shares the texture's count, so the caller must release it like any other
    // reference or the texture stays alive.
    AddRef();
    *s = &surface;
    return D3D_OK;
  }
  // The level is ignored, as there is just one.
  HRESULT LockRect(UINT, D3DLOCKED_RECT* l, const RECT* r, DWORD f) override { return surface.LockRect(l, r, f); }
  HRESULT UnlockRect(UINT) override { return D3D_OK; }
  // Coordinates are not checked; an x beyond the width reads from a following row.
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

inline ULONG Surface::AddRef() { return owner->AddRef(); }
inline ULONG Surface::Release() { return owner->Release(); }
inline HRESULT Surface::GetDesc(D3DSURFACE_DESC* d) { return owner->GetLevelDesc(0, d); }
// Logs the area, with a missing rectangle recorded as the full texture. The pointer moves in
// pixels while the pitch is in bytes: at left 3, top 2 of a texture 256 wide it is pixel 2 * 256 +
// 3 = 515, with a pitch of 1024.
inline HRESULT Surface::LockRect(D3DLOCKED_RECT* l, const RECT* r, DWORD) {
  RECT all{0, 0, static_cast<LONG>(owner->width), static_cast<LONG>(owner->height)};
  RECT area = r ? *r : all;
  owner->locks.push_back(area);
  l->Pitch = static_cast<INT>(owner->width * 4);
  l->pBits = owner->pixels.data() + static_cast<size_t>(area.top) * owner->width + area.left;
  return D3D_OK;
}

// One state value: kind 0 render state, 1 texture stage state (key = stage << 16 | type), 2 texture,
// 3 stream source, 4 vertex shader.
using StateKey = std::pair<int, DWORD>;
using State = std::map<StateKey, uintptr_t>;

struct VertexBuffer final : IDirect3DVertexBuffer8 {
  std::vector<BYTE> bytes;
  int refs = 1;
  explicit VertexBuffer(UINT length) : bytes(length) {}
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override {
    int left = --refs;
    if (left == 0) delete this;
    return left;
  }
  HRESULT GetDevice(IDirect3DDevice8**) override { return E_NOTIMPL; }
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
  // Hands out the start of the buffer whatever offset and size are asked for.
  HRESULT Lock(UINT, UINT, BYTE** data, DWORD) override {
    *data = bytes.data();
    return D3D_OK;
  }
  HRESULT Unlock() override { return D3D_OK; }
};

// One logged draw. State and vertex data are copies, so later changes don't alter the log; the
// texture is a bare pointer without a reference. Of the two vertex lists, one is filled and the
// other left empty, depending on the call used.
struct Draw {
  IDirect3DBaseTexture8* texture;
  std::vector<ScreenQuadVertex> vertices;  // DrawPrimitiveUP
  State state;
  std::vector<BYTE> stream;  // DrawPrimitive: the bytes of stream 0
};

struct Device final : IDirect3DDevice8 {
  D3D d3d;
  D3DCAPS8 caps{};
  int refs = 1;
  // Goes back to 0 once all textures are released, which makes leaks visible.
  int liveTextures = 0;
  State state;
  std::map<DWORD, State> blocks;
  DWORD nextBlock = 1;
  // Null unless a block is being recorded. It points into blocks, which is sound because a
  // std::map doesn't move its entries when others are added.
  State* recording = nullptr;
  std::vector<Draw> draws;
  // Holds no references: an entry is unusable once its texture has been released for the last
  // time.
  std::vector<Texture*> created;
  // A failure code set here is returned by CreateTexture before anything is made.
  HRESULT failCreateTexture = D3D_OK;

  Device() {
    caps.SrcBlendCaps = D3DPBLENDCAPS_SRCALPHA;
    caps.DestBlendCaps = D3DPBLENDCAPS_INVSRCALPHA;
    caps.MaxTextureWidth = caps.MaxTextureHeight = 2048;
  }
  // While a block is being recorded the value goes into the block and the current state stays as
  // it was, as in Direct3D.
  void Set(int kind, DWORD key, uintptr_t value) {
    if (recording)
      (*recording)[{kind, key}] = value;
    else
      state[{kind, key}] = value;
  }
  // Reads the current state, not the block being recorded. A value never set reads as 0xFFFFFFFF,
  // which DrawPrimitive relies on to spot a missing stream.
  uintptr_t Get(int kind, DWORD key) const {
    auto it = state.find({kind, key});
    return it == state.end() ? 0xFFFFFFFF : it->second;
  }

  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return ++refs; }
  // Never deletes the device, which belongs to whoever declared it; the count can still be
  // compared before and after.
  ULONG Release() override { return --refs; }
  HRESULT TestCooperativeLevel() override { return D3D_OK; }
  HRESULT GetDirect3D(IDirect3D8** out) override {
    *out = &d3d;
    return D3D_OK;
  }
  HRESULT GetDeviceCaps(D3DCAPS8* out) override {
    *out = caps;
    return D3D_OK;
  }
  HRESULT GetDisplayMode(D3DDISPLAYMODE* m) override {
    *m = {800, 600, 60, D3DFMT_X8R8G8B8};
    return D3D_OK;
  }
  HRESULT GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* p) override {
    *p = {0, D3DDEVTYPE_HAL, nullptr, 0};
    return D3D_OK;
  }
  HRESULT Reset(D3DPRESENT_PARAMETERS*) override { return E_NOTIMPL; }
  HRESULT Present(const RECT*, const RECT*, HWND, const RGNDATA*) override { return E_NOTIMPL; }
  // Level count, usage and pool are ignored: the texture has one level and always describes itself
  // as managed.
  HRESULT CreateTexture(UINT w, UINT h, UINT, DWORD, D3DFORMAT f, D3DPOOL, IDirect3DTexture8** out) override {
    if (FAILED(failCreateTexture)) return failCreateTexture;
    auto* t = new Texture(w, h, f, &liveTextures);
    created.push_back(t);
    *out = t;
    return D3D_OK;
  }
  HRESULT CreateVertexBuffer(UINT length, DWORD, DWORD, D3DPOOL, IDirect3DVertexBuffer8** out) override {
    *out = new VertexBuffer(length);
    return D3D_OK;
  }
  HRESULT CreateImageSurface(UINT, UINT, D3DFORMAT, IDirect3DSurface8**) override { return E_NOTIMPL; }
  HRESULT CopyRects(IDirect3DSurface8*, const RECT*, UINT, IDirect3DSurface8*, const POINT*) override {
    return E_NOTIMPL;
  }
  HRESULT BeginScene() override { return D3D_OK; }
  HRESULT EndScene() override { return D3D_OK; }
  HRESULT Clear(DWORD, const D3DRECT*, DWORD, D3DCOLOR, float, DWORD) override { return D3D_OK; }
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE, const D3DMATRIX*) override { return D3D_OK; }
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE, D3DMATRIX*) override { return E_NOTIMPL; }
  HRESULT SetViewport(const D3DVIEWPORT8*) override { return D3D_OK; }
  HRESULT GetViewport(D3DVIEWPORT8*) override { return E_NOTIMPL; }
  HRESULT SetRenderState(D3DRENDERSTATETYPE s, DWORD v) override {
    Set(0, s, v);
    return D3D_OK;
  }
  HRESULT GetRenderState(D3DRENDERSTATETYPE s, DWORD* v) override {
    *v = static_cast<DWORD>(Get(0, s));
    return D3D_OK;
  }
  // Recording cannot be nested. The block is stored under the next token at once, but the caller
  // learns that token from EndStateBlock. Tokens start at 1.
  HRESULT BeginStateBlock() override {
    if (recording) return D3DERR_INVALIDCALL;
    recording = &blocks[nextBlock];
    return D3D_OK;
  }
  HRESULT EndStateBlock(DWORD* token) override {
    if (!recording) return D3DERR_INVALIDCALL;
    recording = nullptr;
    *token = nextBlock++;
    return D3D_OK;
  }
  // Writes just the values the block names and leaves the rest of the state alone.
  HRESULT ApplyStateBlock(DWORD token) override {
    auto it = blocks.find(token);
    if (it == blocks.end()) return D3DERR_INVALIDCALL;
    for (auto& [k, v] : it->second) state[k] = v;
    return D3D_OK;
  }
  // Refreshes the values of the keys recorded earlier and adds none. If a block holds a render
  // state as 1 and the device now has 5, the block will restore 5. A key the device never set is
  // captured as 0xFFFFFFFF.
  HRESULT CaptureStateBlock(DWORD token) override {
    auto it = blocks.find(token);
    if (it == blocks.end()) return D3DERR_INVALIDCALL;
    for (auto& [k, v] : it->second) v = Get(k.first, k.second);
    return D3D_OK;
  }
  HRESULT DeleteStateBlock(DWORD token) override { return blocks.erase(token) ? D3D_OK : D3DERR_INVALIDCALL; }
  HRESULT GetTexture(DWORD, IDirect3DBaseTexture8**) override { return E_NOTIMPL; }
  HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* t) override {
    // Stored as a number without taking a reference, so binding a texture doesn't keep it alive
    // here.
    Set(2, stage, reinterpret_cast<uintptr_t>(t));
    return D3D_OK;
  }
  HRESULT GetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD*) override { return E_NOTIMPL; }
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD v) override {
    // Stage and type share one key: stage 1 with type 5 gives 0x10005, so the stages don't
    // collide.
    Set(1, stage << 16 | type, v);
    return D3D_OK;
  }
  // Primitive type, start and count are not recorded; the log gets all the bytes of the buffer
  // bound to stream 0.
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE, UINT, UINT) override {
    auto* vb = reinterpret_cast<VertexBuffer*>(Get(3, 0));
    // Covers a stream set to null as well as one never set.
    if (!vb || reinterpret_cast<uintptr_t>(vb) == 0xFFFFFFFF) return D3DERR_INVALIDCALL;
    draws.push_back({reinterpret_cast<IDirect3DBaseTexture8*>(Get(2, 0)), {}, state, vb->bytes});
    return D3D_OK;
  }
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* data, UINT stride) override {
    // Accepts just the form used for a quad, a fan of two triangles, and so can count on four
    // vertices below.
    if (type != D3DPT_TRIANGLEFAN || count != 2 || stride != sizeof(ScreenQuadVertex)) return D3DERR_INVALIDCALL;
    auto* v = static_cast<const ScreenQuadVertex*>(data);
    // The four vertices are copied, since the caller's array need not outlast the call.
    draws.push_back({reinterpret_cast<IDirect3DBaseTexture8*>(Get(2, 0)), {v, v + 4}, state, {}});
    return D3D_OK;
  }
  HRESULT SetVertexShader(DWORD h) override {
    Set(4, 0, h);
    return D3D_OK;
  }
  HRESULT GetVertexShader(DWORD*) override { return E_NOTIMPL; }
  HRESULT SetStreamSource(UINT n, IDirect3DVertexBuffer8* vb, UINT) override {
    // The stride is dropped, so a test reading the logged bytes has to know the vertex layout.
    Set(3, n, reinterpret_cast<uintptr_t>(vb));
    return D3D_OK;
  }
  HRESULT GetStreamSource(UINT, IDirect3DVertexBuffer8**, UINT*) override { return E_NOTIMPL; }
};

}  // namespace fake
