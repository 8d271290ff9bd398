#include "engine/GE_D3DDevice.h"

int32_t FullScreen = 0;
int32_t LoadingLog = 0;
int32_t D3DManaged = 0;

IDirect3D8* pD3D = nullptr;
IDirect3DDevice8* pd3dDevice = nullptr;
D3DPRESENT_PARAMETERS PresentParameters{};
int32_t ScreenWidth = 0;
int32_t ScreenHeight = 0;
int32_t ColorDepth = 0;
int32_t VSyncEnabled = 0;
IDirect3DVertexBuffer8* pSpriteVB = nullptr;
IDirect3DVertexBuffer8* pViewportVB = nullptr;
SystemFont* pSystemFont = nullptr;
HFONT SystemHFont = nullptr;
