// Shared pieces of the screen-space rectangles drawn over the frame.
#include "ScreenQuad.h"

#include <cstring>

#include "Engine/DeviceStateCache.h"

// Supplies the index buffer and the blend setup for screen rectangles; the two triangles share the
// edge between corners 1 and 2, so vertices must come in reading order.
ManagedIndexBufferPtr CreateQuadIndexBuffer(bool separate, const char* name) {
  ManagedIndexBufferPtr buffer = CreateIndexBuffer(6 * sizeof(WORD), D3DFMT_INDEX16, D3DUSAGE_WRITEONLY, separate, name);
  static const WORD kIndices[6] = {0, 1, 2, 1, 3, 2};
  memcpy(buffer->GetData(true), kIndices, sizeof kIndices);
  return buffer;
}

void SetOverlayBlendStates(DeviceStateCache* cache) {
  for (DWORD stage = 1; stage <= 2; ++stage) {
    cache->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
    cache->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  }
  cache->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  cache->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  // Gives source x alpha + frame x (1 - alpha): at alpha 0.25, white over black becomes 0.25 grey.
  // The caller sets up stage 0 and saves the states beforehand.
  cache->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  cache->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  cache->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  cache->SetRenderState(D3DRS_ZENABLE, FALSE);
  cache->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  cache->SetRenderState(D3DRS_FOGENABLE, FALSE);
}
