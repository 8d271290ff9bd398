/*
 * Draws a textured rectangle as a fan of two triangles whose vertices are already in screen space.
 * Two state blocks recorded in Init carry the work: one takes the device's current values at Begin
 * and puts them back at End, the other holds the state the quads need. Draw turns its loose
 * arguments into a matrix for DrawTransform, which builds the vertices and, when no Begin is open,
 * wraps the single quad in a Begin and End of its own. Opening the pair once around many quads
 * avoids swapping the state for each.
 */
#include "imagelib/SpriteDrawer.h"

#include <cmath>
#include <new>

// P8 is listed although its pixels are bare indices, since alpha can come from the palette
// entries. DXT1 falls under default, so such a quad blends only when the draw colour's own alpha
// is below 255.
bool FormatHasAlpha(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_A8:
    case D3DFMT_A8R3G3B2:
    case D3DFMT_A8P8:
    case D3DFMT_P8:
    case D3DFMT_A8L8:
    case D3DFMT_A4L4:
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
      return true;
    default:
      return false;
  }
}

// The object starts with a count of 1, and that reference goes to the caller. The out pointer is
// written only on success.
HRESULT CreateSpriteDrawer(IDirect3DDevice8* device, SpriteDrawer** out) {
  if (!device || !out) return D3DERR_INVALIDCALL;
  auto* drawer = new (std::nothrow) SpriteDrawer;
  if (!drawer) return E_OUTOFMEMORY;
  HRESULT hr = drawer->Init(device);
  if (FAILED(hr)) {
    // The destructor copes with a half-built object: it skips block handles that are still 0 and
    // gives back the device reference.
    delete drawer;
    return hr;
  }
  *out = drawer;
  return D3D_OK;
}

SpriteDrawer::~SpriteDrawer() {
  if (Device) {
    if (SavedState) Device->DeleteStateBlock(SavedState);
    if (DrawState) Device->DeleteStateBlock(DrawState);
    Device->Release();
  }
}

HRESULT SpriteDrawer::QueryInterface(REFIID iid, void** out) {
  if (!out) return D3DERR_INVALIDCALL;
  if (iid == IID_SpriteDrawer || iid == IID_IUnknown) {
    AddRef();
    *out = this;
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

ULONG SpriteDrawer::AddRef() { return ++RefCount; }

ULONG SpriteDrawer::Release() {
  ULONG left = --RefCount;
  if (left == 0) delete this;
  return left;
}

HRESULT SpriteDrawer::GetDevice(IDirect3DDevice8** out) {
  if (!out) return D3DERR_INVALIDCALL;
  // The caller gets a reference of its own and has to release it.
  Device->AddRef();
  *out = Device;
  return D3D_OK;
}

HRESULT SpriteDrawer::Init(IDirect3DDevice8* device) {
  Device = device;
  Device->AddRef();
  HRESULT hr = RecordState(&SavedState, true);
  if (FAILED(hr)) return hr;
  return RecordState(&DrawState, false);
}

// Between BeginStateBlock and EndStateBlock the Set calls are recorded, not applied. Both blocks
// go through the same list, so a state that DrawState overwrites is also one that SavedState
// captures; a state added here reaches both. The values recorded into SavedState do not matter,
// because each capture replaces them.
HRESULT SpriteDrawer::RecordState(DWORD* block, bool container) {
  D3DCAPS8 caps{};
  HRESULT hr = Device->GetDeviceCaps(&caps);
  if (FAILED(hr)) return hr;
  hr = Device->BeginStateBlock();
  if (FAILED(hr)) return hr;
  IDirect3DDevice8* d = Device;
  d->SetVertexShader(kScreenQuadFvf);
  d->SetRenderState(D3DRS_WRAP0, 0);
  d->SetRenderState(D3DRS_FILLMODE, 3);  // solid
  d->SetRenderState(D3DRS_CULLMODE, 1);  // none
  d->SetRenderState(D3DRS_CLIPPING, 1);
  d->SetRenderState(D3DRS_VERTEXBLEND, 0);
  d->SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, 0);
  d->SetRenderState(D3DRS_PATCHSEGMENTS, 1);
  // Without these blend factors the alpha test stands in: a pixel of alpha 126 is dropped, one of
  // 127 (0x7F) is drawn solid.
  if ((caps.SrcBlendCaps & D3DPBLENDCAPS_SRCALPHA) && (caps.DestBlendCaps & D3DPBLENDCAPS_INVSRCALPHA)) {
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  } else {
    d->SetRenderState(D3DRS_ALPHATESTENABLE, 1);
    d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    d->SetRenderState(D3DRS_ALPHAREF, 0x7F);
  }
  // Stage 0 multiplies texture by vertex colour, in alpha as well, so the colour tints and fades
  // the quad and 0xFFFFFFFF leaves the texture as it is.
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  d->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
  // With wrapping, linear filtering at the quad's border would mix in texels from the opposite
  // edge.
  d->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
  d->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
  d->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
  d->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
  d->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_NONE);
  d->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
  d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  if (container) {
    // Begin captures into this block, so it must also hold the texture and stream it disturbs.
    d->SetTexture(0, nullptr);
    d->SetStreamSource(0, nullptr, 0);
  }
  return d->EndStateBlock(block);
}

HRESULT SpriteDrawer::Begin() {
  // A second capture would overwrite the application's saved state with the drawer's own, so
  // nesting is refused. For the same reason the capture comes before the apply.
  if (Begun) return E_FAIL;
  HRESULT hr = Device->CaptureStateBlock(SavedState);
  if (FAILED(hr)) return hr;
  hr = Device->ApplyStateBlock(DrawState);
  if (FAILED(hr)) return hr;
  Begun = true;
  return D3D_OK;
}

HRESULT SpriteDrawer::End() {
  if (!Begun) return E_FAIL;
  HRESULT hr = Device->ApplyStateBlock(SavedState);
  // Cleared even when the restore failed, so that a later Begin is not refused.
  Begun = false;
  return hr;
}

HRESULT SpriteDrawer::Draw(IDirect3DTexture8* texture, const RECT* source, const float* scaling,
                           const float* rotationCentre, float angle, const float* translation, D3DCOLOR colour) {
  Vector3 s{}, c{}, t{};
  Quaternion q{};
  if (scaling) s = {scaling[0], scaling[1], 1.0f};
  if (rotationCentre) c = {rotationCentre[0], rotationCentre[1], 0.0f};
  // A rotation about z takes half the angle, in radians, as a unit quaternion: an angle of pi
  // gives (0, 0, -1, 0).
  if (angle != 0.0f) q = {0.0f, 0.0f, std::sin(-angle / 2), std::cos(-angle / 2)};
  if (translation) t = {translation[0], translation[1], 0.0f};
  Matrix4 m;
  MakeTransformMatrix(&m, scaling ? &s : nullptr, rotationCentre ? &c : nullptr, angle != 0.0f ? &q : nullptr,
                      translation ? &t : nullptr);
  return DrawTransform(texture, source, &m, colour);
}

HRESULT SpriteDrawer::DrawTransform(IDirect3DTexture8* texture, const RECT* source, const Matrix4* matrix,
                                    D3DCOLOR colour) {
  if (!texture) return D3DERR_INVALIDCALL;
  D3DSURFACE_DESC desc{};
  HRESULT hr = texture->GetLevelDesc(0, &desc);
  if (FAILED(hr)) return hr;
  LONG W = static_cast<LONG>(desc.Width), H = static_cast<LONG>(desc.Height);
  RECT r{0, 0, W, H};
  if (source) {
    r = *source;
    if (r.left < 0 || r.left > r.right || r.left > W || r.top < 0 || r.top > r.bottom || r.top > H)
      return D3DERR_INVALIDCALL;
  }
  float w = static_cast<float>(r.right - r.left), h = static_cast<float>(r.bottom - r.top);
  // Texture coordinates are fractions of the whole texture: columns 16 to 48 of a 64 texel wide
  // one give w = 32, u0 = 0.25 and u1 = 0.75.
  float u0 = static_cast<float>(r.left) / W, u1 = static_cast<float>(r.right) / W;
  float v0 = static_cast<float>(r.top) / H, v1 = static_cast<float>(r.bottom) / H;
  // The corners run round the rectangle from the top left, so the fan's triangles 0-1-2 and 0-2-3
  // cover it without overlap.
  ScreenQuadVertex v[4] = {{0, 0, 0, 1, colour, u0, v0},
                           {w, 0, 0, 1, colour, u1, v0},
                           {w, h, 0, 1, colour, u1, v1},
                           {0, h, 0, 1, colour, u0, v1}};
  // A null matrix leaves the quad at the screen origin, at source size and without the half-pixel
  // shift.
  if (matrix) {
    for (ScreenQuadVertex& p : v) {
      Vector4 in{p.x, p.y, p.z, p.rhw}, out;
      TransformVector4(&out, &in, matrix);
      // Half a pixel back so that texel centres land on pixel centres.
      p.x = out.x - out.w * 0.5f;
      p.y = out.y - out.w * 0.5f;
      p.z = out.z;
      p.rhw = 1.0f / out.w;
    }
  }
  // Blending is skipped only when neither side brings alpha: 0xFFFFFFFF on X8R8G8B8 is opaque,
  // 0x80FFFFFF on the same texture blends.
  bool blend = (colour >> 24) != 0xFF || FormatHasAlpha(desc.Format);
  bool implicit = !Begun;
  if (implicit) {
    hr = Begin();
    if (FAILED(hr)) return hr;
  }
  Device->SetTexture(0, texture);
  // Set after Begin, whose block can carry its own value for this state.
  Device->SetRenderState(D3DRS_ALPHABLENDENABLE, blend ? 1 : 0);
  hr = Device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(ScreenQuadVertex));
  // An implicit Begin is closed even when the draw failed, so the device gets its state back; the
  // draw's error takes precedence over End's.
  HRESULT ended = implicit ? End() : D3D_OK;
  return FAILED(hr) ? hr : ended;
}
