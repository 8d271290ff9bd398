// The Direct3D 8 interfaces that the game and the image library call, served by our software device.
// Objects are reference counted: every pointer handed out by a Create*/Get* call carries one reference.
#pragma once

#include "platform/gfx/d3d8types.h"
#include "platform/wintypes.h"

// Declares the abstract interfaces through which callers reach the software device, with the
// identifiers QueryInterface compares and the entry point Direct3DCreate8. Control starts there:
// the returned object reports modes and capabilities and creates the device, and the device
// creates textures, surfaces and vertex buffers and takes states, draws and Present. Pixels and
// vertices enter by a Lock call, a write through the returned pointer and the matching Unlock.
// Calls report failure through their HRESULT, and each object is given up with Release, not with
// delete.
struct IDirect3D8;
struct IDirect3DDevice8;
struct IDirect3DResource8;
struct IDirect3DBaseTexture8;
struct IDirect3DTexture8;
struct IDirect3DSurface8;
struct IDirect3DVertexBuffer8;

// Interface identifiers answered by QueryInterface (values of our own).
inline constexpr IID IID_IDirect3D8{0x6B2B0C01, 0x4C31, 0x4E6A, {0x9A, 0x10, 0x42, 0x52, 0x49, 0x4E, 0x44, 0x01}};
// Each identifier differs from its neighbours in the last digit of the first field and in the last
// byte. A new one must stay unique, because QueryInterface tells interfaces apart by this value
// alone.
inline constexpr IID IID_IDirect3DDevice8{0x6B2B0C02, 0x4C31, 0x4E6A, {0x9A, 0x10, 0x42, 0x52, 0x49, 0x4E, 0x44, 0x02}};
inline constexpr IID IID_IDirect3DResource8{
    0x6B2B0C03, 0x4C31, 0x4E6A, {0x9A, 0x10, 0x42, 0x52, 0x49, 0x4E, 0x44, 0x03}};
inline constexpr IID IID_IDirect3DBaseTexture8{
    0x6B2B0C04, 0x4C31, 0x4E6A, {0x9A, 0x10, 0x42, 0x52, 0x49, 0x4E, 0x44, 0x04}};
inline constexpr IID IID_IDirect3DTexture8{
    0x6B2B0C05, 0x4C31, 0x4E6A, {0x9A, 0x10, 0x42, 0x52, 0x49, 0x4E, 0x44, 0x05}};
inline constexpr IID IID_IDirect3DSurface8{
    0x6B2B0C06, 0x4C31, 0x4E6A, {0x9A, 0x10, 0x42, 0x52, 0x49, 0x4E, 0x44, 0x06}};
inline constexpr IID IID_IDirect3DVertexBuffer8{
    0x6B2B0C07, 0x4C31, 0x4E6A, {0x9A, 0x10, 0x42, 0x52, 0x49, 0x4E, 0x44, 0x07}};

// Answers questions about the display before a device exists. CreateDevice takes its parameters by
// pointer because it also writes back the values it filled in, such as a back buffer size left at
// zero.
struct IDirect3D8 : IUnknown {
  virtual UINT GetAdapterCount() = 0;
  virtual UINT GetAdapterModeCount(UINT adapter) = 0;
  virtual HRESULT EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* pMode) = 0;
  virtual HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* pMode) = 0;
  virtual HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat, DWORD usage,
                                    D3DRESOURCETYPE rType, D3DFORMAT checkFormat) = 0;
  virtual HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE deviceType, D3DCAPS8* pCaps) = 0;
  virtual HRESULT CreateDevice(UINT adapter, D3DDEVTYPE deviceType, HWND hFocusWindow, DWORD behaviorFlags,
                               D3DPRESENT_PARAMETERS* pPresentationParameters,
                               IDirect3DDevice8** ppReturnedDeviceInterface) = 0;
};

struct IDirect3DResource8 : IUnknown {
  virtual HRESULT GetDevice(IDirect3DDevice8** ppDevice) = 0;
  virtual D3DRESOURCETYPE GetType() = 0;
};

// SetTexture and GetTexture work with this base type, so the device has to check that the object
// behind it is a texture of its own before it samples it.
struct IDirect3DBaseTexture8 : IDirect3DResource8 {
  virtual DWORD GetLevelCount() = 0;
};

struct IDirect3DTexture8 : IDirect3DBaseTexture8 {
  virtual HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* pDesc) = 0;
  // The surface handed out shares the texture's reference count. Releasing it releases the
  // texture, and it stays valid for as long as that reference is held.
  virtual HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface8** ppSurfaceLevel) = 0;
  // A null pRect locks the whole level. The returned pitch is the distance in bytes between rows,
  // or between rows of blocks for block-compressed formats, and the new texels reach later draws
  // at UnlockRect.
  virtual HRESULT LockRect(UINT level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD flags) = 0;
  virtual HRESULT UnlockRect(UINT level) = 0;
};

// As in the original interface, a surface is not a resource: it derives from IUnknown directly.
struct IDirect3DSurface8 : IUnknown {
  virtual HRESULT GetDevice(IDirect3DDevice8** ppDevice) = 0;
  virtual HRESULT GetDesc(D3DSURFACE_DESC* pDesc) = 0;
  virtual HRESULT LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD flags) = 0;
  virtual HRESULT UnlockRect() = 0;
};

struct IDirect3DVertexBuffer8 : IDirect3DResource8 {
  // A sizeToLock of 0 means everything from the offset to the end of the buffer.
  virtual HRESULT Lock(UINT offsetToLock, UINT sizeToLock, BYTE** ppbData, DWORD flags) = 0;
  virtual HRESULT Unlock() = 0;
};

struct IDirect3DDevice8 : IUnknown {
  virtual HRESULT TestCooperativeLevel() = 0;
  virtual HRESULT GetDirect3D(IDirect3D8** ppD3D8) = 0;
  virtual HRESULT GetDeviceCaps(D3DCAPS8* pCaps) = 0;
  virtual HRESULT GetDisplayMode(D3DDISPLAYMODE* pMode) = 0;
  virtual HRESULT GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* pParameters) = 0;
  // Succeeds only once no default-pool resource is left and the device is no longer away. It puts
  // all states back to their defaults and writes the completed parameters to the caller's struct.
  virtual HRESULT Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) = 0;
  virtual HRESULT Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                          const RGNDATA* pDirtyRegion) = 0;

  virtual HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                IDirect3DTexture8** ppTexture) = 0;
  virtual HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                     IDirect3DVertexBuffer8** ppVertexBuffer) = 0;
  virtual HRESULT CreateImageSurface(UINT width, UINT height, D3DFORMAT format, IDirect3DSurface8** ppSurface) = 0;
  virtual HRESULT CopyRects(IDirect3DSurface8* pSourceSurface, const RECT* pSourceRectsArray, UINT cRects,
                            IDirect3DSurface8* pDestinationSurface, const POINT* pDestPointsArray) = 0;

  virtual HRESULT BeginScene() = 0;
  virtual HRESULT EndScene() = 0;
  virtual HRESULT Clear(DWORD count, const D3DRECT* pRects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) = 0;

  virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* pMatrix) = 0;
  virtual HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* pMatrix) = 0;
  virtual HRESULT SetViewport(const D3DVIEWPORT8* pViewport) = 0;
  virtual HRESULT GetViewport(D3DVIEWPORT8* pViewport) = 0;
  virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) = 0;
  virtual HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* pValue) = 0;

  // Between BeginStateBlock and EndStateBlock the Set calls for states go into the block and leave
  // the device as it was. The token that EndStateBlock returns names the block in the three calls
  // below.
  virtual HRESULT BeginStateBlock() = 0;
  virtual HRESULT EndStateBlock(DWORD* pToken) = 0;
  virtual HRESULT ApplyStateBlock(DWORD token) = 0;
  virtual HRESULT CaptureStateBlock(DWORD token) = 0;
  virtual HRESULT DeleteStateBlock(DWORD token) = 0;

  virtual HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture8** ppTexture) = 0;
  virtual HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* pTexture) = 0;
  virtual HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* pValue) = 0;
  virtual HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) = 0;

  virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE primitiveType, UINT startVertex, UINT primitiveCount) = 0;
  // Takes the vertices straight from memory and leaves stream 0 unset afterwards, so a later
  // DrawPrimitive needs a new SetStreamSource.
  virtual HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE primitiveType, UINT primitiveCount,
                                  const void* pVertexStreamZeroData, UINT vertexStreamZeroStride) = 0;

  // The handle is a vertex format code (FVF) on this device. It decides the vertex size and where
  // the colour and texture coordinates lie.
  virtual HRESULT SetVertexShader(DWORD handle) = 0;
  virtual HRESULT GetVertexShader(DWORD* pHandle) = 0;
  virtual HRESULT SetStreamSource(UINT streamNumber, IDirect3DVertexBuffer8* pStreamData, UINT stride) = 0;
  virtual HRESULT GetStreamSource(UINT streamNumber, IDirect3DVertexBuffer8** ppStreamData, UINT* pStride) = 0;
};

// Creates the Direct3D object; null when sdkVersion is not D3D_SDK_VERSION.
IDirect3D8* Direct3DCreate8(UINT sdkVersion);
