// Arbitrary bytes through the loading front: every decoder gets to look at them, and whatever decodes is
// converted into a small surface the way the engine loads its textures.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "imagelib/SurfaceLoader.h"

namespace {

class MemorySurface : public IDirect3DSurface8 {
 public:
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT GetDevice(IDirect3DDevice8**) override { return D3DERR_INVALIDCALL; }
  HRESULT GetDesc(D3DSURFACE_DESC* desc) override {
    *desc = D3DSURFACE_DESC{};
    desc->Format = D3DFMT_A8R8G8B8;
    desc->Width = kSide;
    desc->Height = kSide;
    return S_OK;
  }
  HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD) override {
    const size_t offset = rect == nullptr ? 0 : (rect->top * kSide + rect->left) * 4;
    locked->pBits = bits_.data() + offset;
    locked->Pitch = kSide * 4;
    return S_OK;
  }
  HRESULT UnlockRect() override { return S_OK; }

 private:
  static constexpr UINT kSide = 16;
  std::vector<uint8_t> bits_ = std::vector<uint8_t>(kSide * kSide * 4);
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemorySurface surface;
  ImageInfo info{};
  LoadSurfaceFromFileInMemory(&surface, nullptr, nullptr, data, size, nullptr, ImageFilterNone, 0, &info);
  return 0;
}
