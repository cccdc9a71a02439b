// Drawing a grass patch: culling the patch and its areas, the wind program's constants and the stage
// states, one indexed draw a visible area, and the unbent fixed-function form.
#include <d3dx9.h>

#include "Engine/Camera.h"
#include "Engine/DeviceStateCache.h"
#include "Engine/GeomObject.h"
#include "Engine/Material.h"
#include "Engine/Scene.h"
#include "Vegetation/GrassGenerator.h"
#include "Vegetation/GrassRenderer.h"
#include "Vegetation/SurfaceGrid.h"

namespace {

// Draws one generated grass patch per call of Render. Render culls the whole patch, takes the
// frame's fog and time, and then chooses between the vertex program and RenderFixedFunction. Both
// ways set their states between PushStates and PopStates and end in DrawAreas, which culls each
// area and draws its share of the common vertex and index buffers.
void SetVector(IDirect3DDevice9* device, UINT reg, float x, float y, float z, float w) {
  const float v[4] = {x, y, z, w};
  device->SetVertexShaderConstantF(reg, v, 1);
}

void SetVector(IDirect3DDevice9* device, UINT reg, const D3DXVECTOR4& v) {
  device->SetVertexShaderConstantF(reg, &v.x, 1);
}

// D3DX matrices are meant for row vectors. Transposed, each register holds one column, so the
// program gets each output component with one dot product. A matrix fills four registers: one set
// at 4 takes 4 to 7.
void SetTransposed(IDirect3DDevice9* device, UINT reg, const D3DXMATRIX& m) {
  D3DXMATRIX t;
  D3DXMatrixTranspose(&t, &m);
  device->SetVertexShaderConstantF(reg, &t._11, 4);
}

}  // namespace

void GrassGenerator::Render() {
  if (!m_bReady) return;
  // A request takes effect at the next Render, before the enabled test, so the patch is drawn in
  // that same call.
  if (m_bEnableRequest) {
    m_bEnabled = true;
    m_bEnableRequest = false;
  }
  if (!m_bEnabled) return;
  if (m_bUseFrustumCulling) {
    // One test of the outer box spares the tests of all areas when the patch is out of view.
    m_bPatchVisible = IsBoxInFrustum(m_PatchCorners, Camera::GetCurrentFrustumPlanes());
    if (!m_bPatchVisible) return;
  }
  m_Fog = m_pRenderer->GetFog();
  m_fTime = float(m_Clock.GetTime());
  IDirect3DVertexShader9* program = m_pRenderer->GetGrassProgram();
  IDirect3DVertexDeclaration9* declaration = program ? m_pRenderer->GetVertexDeclaration() : nullptr;
  // Without the program, or in a frame whose declaration could not be made, the patch stands unbent.
  if (!program || !declaration || !m_pDevice) {
    RenderFixedFunction();
    return;
  }
  m_pStateCache->PushStates();
  m_pStateCache->SetRenderState(D3DRS_LIGHTING, TRUE);
  m_pStateCache->SetRenderState(D3DRS_AMBIENT, m_pScene ? m_pScene->GetAmbient() : 0);
  if (m_pInstanceMaterial) m_pInstanceMaterial->Apply(m_pDevice, 0);  // a material without an effect still draws
  // Comes after the material's Apply, so where both set the same state the values set here stand.
  SetRenderStates();
  SetShaderConstants();
  m_pDevice->SetVertexShader(program);
  m_pDevice->SetVertexDeclaration(declaration);
  DrawAreas();
  m_pStateCache->PopStates();
}

void GrassGenerator::SetRenderStates() {
  DeviceStateCache* cache = m_pStateCache;
  LightMap* lightMap = m_pSurfaceMaterial ? &m_pSurfaceMaterial->m_Effect.m_LightMap : nullptr;
  if (m_pDevice) m_pDevice->SetTexture(1, lightMap ? lightMap->GetTexture() : nullptr);
  cache->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  cache->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  cache->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
  cache->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_TEXTURE);
  cache->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
  cache->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
  cache->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  cache->SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, lightMap ? lightMap->GetTextureTransformFlags() : 0);
  cache->SetSamplerState(1, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
  cache->SetSamplerState(1, D3DSAMP_ADDRESSV, D3DTADDRESS_MIRROR);
  cache->SetTextureStageState(2, D3DTSS_COLORARG1, D3DTA_CURRENT);
  cache->SetTextureStageState(2, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  cache->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_MODULATE);
  cache->SetTextureStageState(2, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
  cache->SetTextureStageState(2, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  cache->SetTextureStageState(3, D3DTSS_COLORARG1, D3DTA_CURRENT);
  cache->SetTextureStageState(3, D3DTSS_COLORARG2, D3DTA_SPECULAR);
  cache->SetTextureStageState(3, D3DTSS_COLOROP, D3DTOP_ADD);
  cache->SetTextureStageState(3, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
  cache->SetTextureStageState(3, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  // Ends the cascade, so that states left in later stages have no effect.
  cache->SetTextureStageState(4, D3DTSS_COLOROP, D3DTOP_DISABLE);
  cache->SetTextureStageState(4, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  // Blending depends on the soft form, but alpha test and depth writes are on in both: the clear
  // parts of a blade then leave no depth behind to hide the grass drawn after it.
  cache->SetRenderState(D3DRS_ALPHABLENDENABLE, m_bSoftGrass ? TRUE : FALSE);
  cache->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  cache->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
}

void GrassGenerator::SetShaderConstants() {
  IDirect3DDevice9* device = m_pDevice;
  if (!device) return;
  GeomObject* surface = m_Parameters.m_pSurface;
  const D3DXMATRIX& world = surface->GetWorldMatrix();
  const D3DXMATRIX& view = *m_pStateCache->GetTransformSlot(D3DTS_VIEW);
  const D3DXMATRIX& projection = *m_pStateCache->GetTransformSlot(D3DTS_PROJECTION);
  const D3DXMATRIX worldView = world * view;
  const CSurfaceGrid* grid = m_pSurfaceGrid;
  // The grid's size, origin and height are asked for only when it is ready.
  const bool ready = grid && grid->IsReady();
  const D3DXVECTOR3& objectPosition = *surface->GetPosition();

  SetVector(device, 0, 0.0f, 0.5f, 1.0f, 2.0f);
  SetVector(device, 1, m_fTime, 0, 0, 0);
  SetTransposed(device, 4, worldView * projection);
  SetVector(device, 8, -0.16161616f, 0.0083333002f, -0.00019841f, 0.0000027557310f);
  SetVector(device, 10, 1.07f, 0, 0, 0);
  SetVector(device, 11, m_Wave.m_DistortX);
  SetVector(device, 12, m_Wave.m_DistortY);
  SetVector(device, 13, m_Wave.m_DistortZ);
  SetVector(device, 14, m_Wave.m_DirectionX);
  SetVector(device, 15, m_Wave.m_DirectionY);
  SetVector(device, 16, m_Wave.m_Speed);
  SetVector(device, 17, 4.0f, 1.5707964f, 3.1415927f, 6.2831855f);
  SetVector(device, 18, m_Wave.m_LightingWaveScale);
  SetVector(device, 19, m_Wave.m_LightingScaleBias);
  const float sizeX = ready ? grid->GetSizeX() : 0, sizeY = ready ? grid->GetSizeY() : 0;
  const float originX = ready ? grid->GetOriginX() : 0, originY = ready ? grid->GetOriginY() : 0;
  SetVector(device, 20, 1.0f / sizeX, 1.0f / sizeY, (ready ? grid->GetHighestHeight() : 0) - m_vSurfacePosition.z + 1,
            0);
  // BuildInstance stores vertices relative to the surface's position, so the grid's far corner is
  // moved into that space too. With origin 10, size 50 and position 20 it is 40.
  SetVector(device, 21, originX + sizeX - objectPosition.x, originY + sizeY - objectPosition.y, 0, 0);
  // The third value turns a distance into a fraction without a division in the program: a start of
  // 100 and an end of 300 give 0.005.
  SetVector(device, 22, m_Fog.m_fStart, m_Fog.m_fEnd, 1.0f / (m_Fog.m_fEnd - m_Fog.m_fStart), m_Fog.m_fDensity);
  SetTransposed(device, 23, worldView);
  // The texture stage states work only while no pixel shader is set.
  device->SetPixelShader(nullptr);
}

void GrassGenerator::DrawAreas() {
  // Each stage reads the texture coordinate set of its own number.
  for (DWORD stage = 0; stage < 4; ++stage) m_pStateCache->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, stage);
  IDirect3DDevice9* device = m_pDevice;
  const D3DXPLANE* planes = Camera::GetCurrentFrustumPlanes();
  bool bound = false;
  int first = 0;  // the first tuft of the area: the counts of all earlier areas, drawn or not
  for (GrassArea& area : m_Areas) {
    const int start = first;
    // Advanced before the culling test, because a skipped area still has its place in the buffers.
    // With counts 10, 5 and 7 the third area starts at tuft 15 whether or not the second is drawn.
    first += area.m_nCount;
    if (m_bUseFrustumCulling) {
      area.m_bVisible = IsBoxInFrustum(area.m_Corners, planes);
      if (!area.m_bVisible) continue;
    }
    if (!device || !m_pVertexBuffer || !m_pIndexBuffer) return;
    // The buffers are prepared and bound at the first visible area, and not at all when every area
    // is culled.
    if (!bound) {
      m_pIndexBuffer->Prepare();
      device->SetIndices(m_pIndexBuffer->m_pBuffer);
      m_pVertexBuffer->Prepare();
      device->SetStreamSource(0, m_pVertexBuffer->m_pBuffer, m_pVertexBuffer->m_nOffset, m_nOutputStride);
      bound = true;
    }
    // Nothing is drawn while the buffers have no device copy (a lost device, say).
    if (!m_pIndexBuffer->m_pBuffer || !m_pVertexBuffer->m_pBuffer) return;
    // The buffer's offset is in bytes, the draw call counts indices. An offset of 1200 with 2-byte
    // indices is 600; starting at tuft 15 with 36 indices a tuft adds 540, giving 1140.
    const UINT startIndex = m_pIndexBuffer->m_nOffset / UINT(m_nOutputIndexSize) + UINT(start * m_nIndicesPerInstance);
    // The base vertex is 0 and the range covers all vertices, because BuildInstance has already
    // written indices that count from the first vertex of the patch.
    device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, UINT(m_nTotalVertices), startIndex,
                                 UINT(area.m_nCount * m_nTrianglesPerInstance));
  }
}

void GrassGenerator::RenderFixedFunction() {
  m_pStateCache->PushStates();
  m_pStateCache->SetRenderState(D3DRS_LIGHTING, TRUE);
  m_pStateCache->SetRenderState(D3DRS_AMBIENT, m_pScene ? m_pScene->GetAmbient() : 0);
  if (m_pInstanceMaterial) m_pInstanceMaterial->Apply(m_pDevice, 0);
  // Blending is only ever turned off here; soft grass keeps what the material has set.
  if (!m_bSoftGrass) m_pStateCache->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  if (m_pDevice) {
    // The vertices carry four more bytes than this format describes, the tuft's scale at the end.
    // The stride given in DrawAreas steps over them.
    m_pDevice->SetFVF(kSampleFVF);
    m_pDevice->SetVertexShader(nullptr);
  }
  // Without the program the world matrix has to go in as a device transform, since no shader
  // constants are set on this path.
  m_pStateCache->SetTransform(D3DTS_WORLD, m_Parameters.m_pSurface->GetWorldMatrix());
  DrawAreas();
  m_pStateCache->PopStates();
}
