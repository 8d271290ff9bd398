/*
 * Creates, restores and releases the Direct3D 8 device and what hangs on it: render states, two
 * small vertex buffers and the system font. Everything is kept in globals that the rest of the
 * program draws with. InitD3D builds the set in order, factory, presentation parameters, device,
 * scene, buffers, font, since each step needs the earlier ones. CheckDevice polls for a lost
 * device and, once it can be reset, has ReInitD3D rebuild the set from the remembered size, depth
 * and vsync. Cleanup releases it all, children before the device.
 */
#include "engine/GE_D3DDevice.h"

#include <string>

#include "engine/GE_Log.h"
#include "imagelib/Matrix4.h"
#include "platform/time/time.h"

// Read whenever the presentation parameters are filled, so a change takes effect at the next
// InitD3D or ReInitD3D.
int32_t FullScreen = 0;
int32_t LoadingLog = 0;
// Chooses the memory pool of the vertex buffers in CreateVB.
int32_t D3DManaged = 0;

IDirect3D8* pD3D = nullptr;
IDirect3DDevice8* pd3dDevice = nullptr;
D3DPRESENT_PARAMETERS PresentParameters{};
// These four remember the last requested mode, so CheckDevice can rebuild the device without being
// told it again.
int32_t ScreenWidth = 0;
int32_t ScreenHeight = 0;
int32_t ColorDepth = 0;
int32_t VSyncEnabled = 0;
IDirect3DVertexBuffer8* pSpriteVB = nullptr;
IDirect3DVertexBuffer8* pViewportVB = nullptr;
SystemFont* pSystemFont = nullptr;
HFONT SystemHFont = nullptr;

Direct3DCreate8Func Direct3DCreate8Proc = &Direct3DCreate8;
GE_D3DDevice D3DDevice;
const char* const kGraphicsDownloadAddress = "https://www.brindlemoor.org/help/graphics";

namespace {

void Log(const char* format, const char* arg = nullptr) {
  // Logging is optional: without a log object the messages are dropped.
  if (!pLog) return;
  if (arg)
    pLog->Write(format, arg);
  else
    pLog->Write("%s", format);
}

void LogBanner(const char* title) {
  if (!pLog) return;
  const std::string dashes(47, '-');
  pLog->Write("\n%s\n%s\n%s\n", dashes.c_str(), title, dashes.c_str());
}

// Clears the caller's pointer as well, so a second release does nothing but log; the line is
// written for a null object too.
template <typename T>
void ReleaseAndLog(T*& object, const char* name) {
  if (object) object->Release();
  object = nullptr;
  if (pLog) pLog->Write("%s -> Release\n", name);
}

// Fills PresentParameters for the window mode; false when the display mode cannot be read.
bool FillPresentParameters(const char* prefix, int width, int height, int depth, int vsync) {
  // Cleared first, so no field of a previous window mode survives a switch.
  PresentParameters = D3DPRESENT_PARAMETERS{};
  D3DDISPLAYMODE mode{};
  // In a window the back buffer size stays 0, which makes Direct3D take the size of the client
  // area. The format is the desktop's own, so the requested depth plays no part.
  if (!FullScreen) {
    if (FAILED(pD3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode))) return false;
    PresentParameters.Windowed = TRUE;
    if (pLog) pLog->Write("%sWindowed = TRUE\n", prefix);
    PresentParameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    PresentParameters.BackBufferFormat = mode.Format;
    if (pLog) pLog->Write("%sBackBufferFormat =  %d\n", prefix, static_cast<int>(mode.Format));
    return true;
  }
  PresentParameters.BackBufferWidth = static_cast<UINT>(width);
  PresentParameters.BackBufferHeight = static_cast<UINT>(height);
  PresentParameters.BackBufferCount = 1;
  // Full screen only needs this call to succeed; the format is chosen from the depth below.
  if (FAILED(pD3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode))) return false;
  PresentParameters.Windowed = FALSE;
  if (pLog) pLog->Write("%sWindowed = FALSE\n", prefix);
  PresentParameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
  // The default interval waits for the vertical blank, the immediate one presents at once.
  PresentParameters.FullScreen_PresentationInterval = vsync ? D3DPRESENT_INTERVAL_DEFAULT : D3DPRESENT_INTERVAL_IMMEDIATE;
  if (pLog) {
    pLog->Write("%sScreen Width = %d\n", prefix, width);
    pLog->Write("%sScreen Height = %d\n", prefix, height);
    pLog->Write("%sDepth = %d\n", prefix, depth);
    pLog->Write("%sVSync = %d\n", prefix, vsync);
  }
  // Zero leaves the choice of refresh rate to the driver.
  PresentParameters.FullScreen_RefreshRateInHz = 0;
  // Any other depth leaves the format at the zero of the cleared structure.
  if (depth == 16)
    PresentParameters.BackBufferFormat = D3DFMT_R5G6B5;
  else if (depth == 32)
    PresentParameters.BackBufferFormat = D3DFMT_X8R8G8B8;
  if (pLog) pLog->Write("%sBackBufferFormat =  %d\n\n", prefix, static_cast<int>(PresentParameters.BackBufferFormat));
  return true;
}

// Vertices are processed on the CPU, so the card need not support hardware transforms.
// PresentParameters must be filled before this.
HRESULT CreateDeviceOnWindow() {
  return pD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hWnd, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                            &PresentParameters, &pd3dDevice);
}

}  // namespace

HRESULT InitD3D(int width, int height, int depth, int vsync) {
  // Stored before anything can fail, so the globals hold the requested mode even after an error.
  VSyncEnabled = vsync;
  ScreenWidth = width;
  ScreenHeight = height;
  ColorDepth = depth;
  LogBanner("InitD3D");
  // Our device is built in; a null factory stands for a graphics library that could not be loaded.
  if (!Direct3DCreate8Proc) {
    Log("InitD3D -> ERROR_NODIRECTX8\n");
    std::string text =
        std::string("ERROR_NODIRECTX8\nGame requires DirectX 8 or better installed.\nPlease, update DirectX version "
                    "from:\n") +
        kGraphicsDownloadAddress;
    GE_Window::ShowError(text.c_str());
    return E_FAIL;
  }
  Log("DirectX 8 or better installed\n\n");
  pD3D = Direct3DCreate8Proc(120);
  if (!pD3D) {
    Log("InitD3D -> ERROR_NODIRECT3D\n");
    GE_Window::ShowError("ERROR_NODIRECT3D");
    return E_FAIL;
  }
  Log("InitD3D -> Direct3DCreate8   OK\n");
  // Needs the factory, which is asked for the current display mode, and must come before the
  // device is created.
  if (!FillPresentParameters("InitD3D -> ", width, height, depth, vsync)) return E_FAIL;
  // A success code with a null device counts as failure too. The pointer is cleared so that later
  // tests of it see no device.
  if (FAILED(CreateDeviceOnWindow()) || !pd3dDevice) {
    pd3dDevice = nullptr;
    Log("InitD3D -> ERROR_NOD3DDEVICE\n");
    GE_Window::ShowError("ERROR_NOD3DDEVICE");
    return E_FAIL;
  }
  Log("InitD3D -> pD3D-> CreateDevice   OK\n\n");
  D3DCAPS8 caps{};
  pd3dDevice->GetDeviceCaps(&caps);
  if (pLog) {
    pLog->Write("Device capabilities:\n");
    pLog->Write("MaxTextureSize: %d x %d\n", static_cast<int>(caps.MaxTextureWidth),
                static_cast<int>(caps.MaxTextureHeight));
    pLog->Write("MaxTextureAspectRatio: %d\n\n", static_cast<int>(caps.MaxTextureAspectRatio));
  }
  InitScene(width, height);
  Log("InitD3D -> InitScene   OK\n");
  if (FAILED(CreateVB())) {
    Log("InitD3D -> ERROR_CANTCREATEVB\n");
    GE_Window::ShowError("ERROR_CANTCREATEVB");
    return E_FAIL;
  }
  Log("InitD3D -> CreateVB   OK\n");
  CreateSystemFont();
  Log("InitD3D -> CreateSystemFont   OK\n\n");
  return 0;
}

// Rebuilds everything around the device. An existing device is reset, not replaced, so pointers to
// it stay valid; a missing one is created as in InitD3D.
HRESULT ReInitD3D(int width, int height, int depth, int vsync) {
  // Reset fails while resources in the default pool are alive, so the font and the vertex buffers
  // must go before it.
  ReleaseSystemFont();
  ReleaseAndLog(pSpriteVB, "pSpriteVB");
  ReleaseAndLog(pViewportVB, "pViewportVB");
  ReleaseAndLog(pD3D, "pD3D");
  ScreenWidth = width;
  ScreenHeight = height;
  ColorDepth = depth;
  VSyncEnabled = vsync;
  LogBanner("ReInitD3D");
  pD3D = Direct3DCreate8Proc ? Direct3DCreate8Proc(120) : nullptr;
  if (!pD3D) {
    Log("ReInitD3D -> ERROR_NODIRECT3D\n");
    GE_Window::ShowError("ERROR_NODIRECT3D");
    return E_FAIL;
  }
  Log("\nReInitD3D -> Direct3DCreate8   OK\n");
  if (!FillPresentParameters("ReInitD3D -> ", width, height, depth, vsync)) return E_FAIL;
  if (!pd3dDevice) {
    if (FAILED(CreateDeviceOnWindow()) || !pd3dDevice) {
      pd3dDevice = nullptr;
      Log("ReInitD3D -> ERROR_NOD3DDEVICE\n");
      GE_Window::ShowError("ERROR_NOD3DDEVICE");
      return E_FAIL;
    }
  } else {
    // Applies the new size and format to the same device object.
    HRESULT hr = pd3dDevice->Reset(&PresentParameters);
    if (hr == D3DERR_DEVICELOST) {
      // Wait only while the device is still lost; any other answer ends the wait, so it cannot hang.
      HRESULT state;
      while ((state = pd3dDevice->TestCooperativeLevel()) == D3DERR_DEVICELOST) Sleep(10);
      // The second try succeeds only if the wait ended because the device can now be reset; any
      // other state fails here and is handled below.
      hr = pd3dDevice->Reset(&PresentParameters);
    }
    if (FAILED(hr)) {
      Log("ReInitD3D -> ERROR_NOD3DDEVICE\n");
      return E_FAIL;
    }
  }
  Log("ReInitD3D -> pD3D-> CreateDevice   OK\n\n");
  // A reset returns transforms and render states to their defaults, so they have to be set again
  // before anything is drawn.
  InitScene(width, height);
  Log("ReInitD3D -> InitScene   OK\n");
  // The pointers were cleared by the release at the top, so nothing is overwritten here.
  if (FAILED(CreateVB())) {
    Log("ReInitD3D -> ERROR_CANTCREATEVB\n");
    GE_Window::ShowError("ERROR_CANTCREATEVB");
    return E_FAIL;
  }
  Log("ReInitD3D -> CreateVB   OK\n");
  CreateSystemFont();
  Log("ReInitD3D -> CreateSystemFont   OK\n\n");
  return 0;
}

// Returns 1 when the device was lost at the time of the call, including the call that resets it,
// and 0 when it is usable or there is none.
int GE_D3DDevice::CheckDevice() {
  if (!pd3dDevice) return 0;
  HRESULT hr = pd3dDevice->TestCooperativeLevel();
  if (hr == D3DERR_DEVICELOST) return 1;
  // This answer means the device was lost but can be reset now; while it is still lost the method
  // only reports that, without waiting.
  if (hr == D3DERR_DEVICENOTRESET) {
    ReInitD3D(ScreenWidth, ScreenHeight, ColorDepth, VSyncEnabled);
    RecreateSystemFont();
    return 1;
  }
  return 0;
}

// Needs the factory, so it answers 0 before InitD3D. The refresh rate is not compared: a size
// listed at 60 and 75 Hz matches at its first entry.
int GE_D3DDevice::IsDisplayModeSupported(int width, int height, D3DFORMAT format) {
  if (!pD3D) return 0;
  UINT count = pD3D->GetAdapterModeCount(D3DADAPTER_DEFAULT);
  for (UINT i = 0; i < count; ++i) {
    D3DDISPLAYMODE mode{};
    // A mode that cannot be read is skipped and does not end the search.
    if (FAILED(pD3D->EnumAdapterModes(D3DADAPTER_DEFAULT, i, &mode))) continue;
    if (static_cast<int>(mode.Width) == width && static_cast<int>(mode.Height) == height && mode.Format == format)
      return 1;
  }
  return 0;
}

void InitScene(int width, int height) {
  if (!pd3dDevice) return;
  Matrix4 projection, identity;
  // The projection spans the screen size, so one unit in x or y is one pixel, with depth from 0 to
  // 1.
  MakeOrthoProjection(&projection, static_cast<float>(width), static_cast<float>(height), 0.0f, 1.0f);
  MatrixIdentity(&identity);
  pd3dDevice->SetTransform(D3DTS_PROJECTION, reinterpret_cast<const D3DMATRIX*>(&projection));
  // With world and view at identity, vertex positions go straight into that projection.
  pd3dDevice->SetTransform(D3DTS_WORLD, reinterpret_cast<const D3DMATRIX*>(&identity));
  pd3dDevice->SetTransform(D3DTS_VIEW, reinterpret_cast<const D3DMATRIX*>(&identity));
  // Quads are drawn whichever way their corners wind, so a mirrored one does not vanish.
  pd3dDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  pd3dDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
  // With no depth written, whatever is drawn later covers what is already there.
  pd3dDevice->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  pd3dDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  // The usual blend: a source alpha of 0.25 gives a quarter of the new colour and three quarters
  // of the old.
  pd3dDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  pd3dDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  pd3dDevice->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  // Together with the greater-than test, this drops pixels of alpha 0 and keeps those from 1 up.
  pd3dDevice->SetRenderState(D3DRS_ALPHAREF, 0);
  pd3dDevice->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
  // Multiplies texture alpha by vertex alpha, so a sprite can be faded through its vertices: half
  // of each gives a quarter. The default for this stage would take the texture's alpha alone.
  pd3dDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
}

// Each buffer holds four vertices, one quad. The old pointers are overwritten, so earlier buffers
// must be released before this is called again.
HRESULT CreateVB() {
  if (!pd3dDevice) return E_FAIL;
  // Managed buffers are restored by Direct3D after a reset; those in the default pool have to be
  // released before it and created again.
  D3DPOOL pool = D3DManaged ? D3DPOOL_MANAGED : D3DPOOL_DEFAULT;
  if (FAILED(pd3dDevice->CreateVertexBuffer(4 * sizeof(SpriteVertex), D3DUSAGE_WRITEONLY, kSpriteFvf, pool,
                                            &pSpriteVB))) {
    pSpriteVB = nullptr;
    return E_FAIL;
  }
  if (FAILED(pd3dDevice->CreateVertexBuffer(4 * sizeof(ViewportVertex), D3DUSAGE_WRITEONLY, kViewportFvf, pool,
                                            &pViewportVB))) {
    pViewportVB = nullptr;
    return E_FAIL;
  }
  return 0;
}

// Does nothing without a device, so a second call is harmless: the first one clears the pointer.
void Cleanup() {
  if (!pd3dDevice) return;
  LogBanner("Cleanup");
  // The font and the buffers belong to the device and go before it; the factory that made the
  // device goes last.
  DeleteSystemHFont();
  ReleaseSystemFont();
  ReleaseAndLog(pSpriteVB, "pSpriteVB");
  ReleaseAndLog(pViewportVB, "pViewportVB");
  ReleaseAndLog(pd3dDevice, "pd3dDevice");
  ReleaseAndLog(pD3D, "pD3D");
}
