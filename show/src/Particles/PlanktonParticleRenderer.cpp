// The plankton's vertex fill and draw.
#include "Particles/PlanktonParticleRenderer.h"

#include <cmath>
#include <vector>

#include "Engine/DeviceStateCache.h"
#include "Engine/Log.h"
#include "Engine/ResultCode.h"
#include "Particles/PlanktonParticleEmitter.h"
#include "Particles/ShaderSource.h"

namespace {

// Draws the emitter's specks as textured, alpha-blended quads. Init only creates the buffers; the
// first Render writes the indices and builds the shader, and each Render refills the vertices from
// the emitter, which also drops its dead specks. The four vertices of a quad share the speck's
// centre and carry their corner offsets separately. Cached device states are pushed before the
// draw and popped after it.
const int kSineSamples = 6280;

const std::vector<float>& SineTable() {
  static std::vector<float> table;
  if (table.empty()) {
    table.resize(kSineSamples);
    for (int i = 0; i < kSineSamples; ++i) table[size_t(i)] = sinf(float(i) / 1000);
  }
  return table;
}

// The index counts thousandths of a radian, and the table stops just short of a full turn. A C++
// remainder keeps its sign, hence the correction: -1 gives -1000, then 5280, whose sine of about
// -0.843 is close to the true -0.841.
float TableSine(float angle) {
  long index = long(angle * 1000) % kSineSamples;
  if (index < 0) index += kSineSamples;
  return SineTable()[size_t(index)];
}

const float kCornerUV[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

}  // namespace

bool CPlanktonParticleRenderer::Init(IDirect3DDevice9* device, IDirect3DTexture9* texture,
                                     CPlanktonParticleEmitter* emitter) {
  m_pDevice = device;
  m_pTexture = texture;
  m_pEmitter = emitter;
  // Four vertices and six indices make a quad. The 16-bit indices reach 65536 vertices, so
  // kMaxQuads can be at most 16384.
  m_pVertexBuffer = CreateVertexBuffer(UINT(kMaxQuads * 4 * sizeof(TParticleVertex)), 0,
                                       D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT, true, "Plankton");
  m_pIndexBuffer = CreateIndexBuffer(UINT(kMaxQuads * 6 * sizeof(uint16_t)), D3DFMT_INDEX16, D3DUSAGE_WRITEONLY, true,
                                     "Plankton");
  // New buffers hold no indices yet, so the next Render must write them.
  m_bIndicesFilled = false;
  m_bReady = device && emitter && m_pVertexBuffer && m_pIndexBuffer;
  return m_bReady;
}

// A failure to load or create anything sets m_bDisabled, so Render gives up at its first check
// instead of retrying and logging each frame.
bool CPlanktonParticleRenderer::CreateVertexShader() {
  if (!m_pDevice) return false;
  ID3DXBuffer* code = LoadShaderCode("particle.vsh", "FAILED to assemble particle vertex shader: %s\n");
  if (!code) {
    m_bDisabled = true;
    return false;
  }
  HRESULT hr = m_pDevice->CreateVertexShader(static_cast<const DWORD*>(code->GetBufferPointer()), &m_pShader);
  code->Release();
  if (FAILED(hr)) {
    g_Log.Print("FAILED to create particle vertex shader: %s\n", DXGetErrorStringA(hr));
    m_bDisabled = true;
    return false;
  }
  // The offsets add up to 32 bytes a vertex and must change together with TParticleVertex, whose
  // size is the stream's stride.
  static const D3DVERTEXELEMENT9 elements[] = {
      {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
      {0, 12, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
      {0, 16, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
      {0, 24, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 1},
      D3DDECL_END()};
  hr = m_pDevice->CreateVertexDeclaration(elements, &m_pDeclaration);
  if (FAILED(hr)) {
    g_Log.Print("FAILED to create particle vertex declaration: %s\n", DXGetErrorStringA(hr));
    m_bDisabled = true;
    return false;
  }
  return true;
}

// Both triangles share the diagonal from corner 1 to corner 3; quad 1 gets 4, 5, 7 and 5, 6, 7.
// The pattern does not depend on the specks, so one fill serves all frames.
void CPlanktonParticleRenderer::FillIndices(uint16_t* out, int quads) {
  for (int i = 0; i < quads; ++i) {
    const uint16_t a = uint16_t(4 * i);
    uint16_t* q = out + 6 * i;
    q[0] = a, q[1] = uint16_t(a + 1), q[2] = uint16_t(a + 3);
    q[3] = uint16_t(a + 1), q[4] = uint16_t(a + 2), q[5] = uint16_t(a + 3);
  }
}

int CPlanktonParticleRenderer::FillVertices(CPlanktonParticleEmitter& emitter, TParticleVertex* out, int maxQuads) {
  emitter.RemoveDead();
  int quads = 0;
  for (const PlanktonParticle& p : emitter.GetParticles()) {
    if (quads >= maxQuads) break;  // the index buffer draws no more than this
    const float alpha = std::max(0.0f, std::min(1.0f, p.alpha));
    // The colour stays white and only alpha varies: 0.5 becomes 127, giving 0x7FFFFFFF.
    const D3DCOLOR color = (D3DCOLOR(alpha * 255) << 24) | 0xFFFFFF;
    float angle = p.angle;
    // Each corner is a quarter turn past the last, and adding a quarter turn to a sine gives the
    // cosine. The size is thus the distance from centre to corner: size 2 at angle 0 puts the
    // first corner at about (2, 0).
    for (int k = 0; k < 4; ++k, angle += 1.5707964f) {
      TParticleVertex& v = out[quads * 4 + k];
      v.position = p.renderPosition;
      v.color = color;
      v.dx = p.size * TableSine(angle + 1.5707964f);
      v.dy = p.size * TableSine(angle);
      v.u = kCornerUV[k][0];
      v.v = kCornerUV[k][1];
    }
    ++quads;
  }
  return quads;
}

void CPlanktonParticleRenderer::Render() {
  if (!m_bReady || m_bDisabled || !m_pDevice || !m_pEmitter) return;
  if (!m_bIndicesFilled) {
    FillIndices(static_cast<uint16_t*>(m_pIndexBuffer->GetData(true)), kMaxQuads);
    m_bIndicesFilled = true;
    if (!m_pShader && !CreateVertexShader()) return;
  }
  m_nQuads = FillVertices(*m_pEmitter, static_cast<TParticleVertex*>(m_pVertexBuffer->GetData(true)), kMaxQuads);
  // Leaves before any device state is touched; the dead have already been removed by the fill.
  if (m_nQuads == 0) return;
  DeviceStateCache* cache = DeviceStateCache::Instance();
  cache->PushStates();
  // Colour comes from the texture alone, while the speck's fade in the vertex alpha scales the
  // texture's alpha.
  cache->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  cache->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  cache->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  cache->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  cache->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  cache->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  cache->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  m_pDevice->SetTexture(0, m_pTexture);
  m_pDevice->SetTexture(1, nullptr);
  m_pDevice->SetTexture(2, nullptr);
  D3DMATERIAL9 white = {};
  white.Diffuse = white.Ambient = {1, 1, 1, 1};
  m_pDevice->SetMaterial(&white);
  D3DXMATRIX view, projection;
  // Transposed so that each shader constant register holds one column of the matrix, letting a dot
  // product yield one output component.
  D3DXMatrixTranspose(&view, cache->GetTransformSlot(D3DTS_VIEW));
  D3DXMatrixTranspose(&projection, cache->GetTransformSlot(D3DTS_PROJECTION));
  const float c8[4] = {1, 0, 0, 0};
  m_pDevice->SetVertexShaderConstantF(0, view, 4);
  m_pDevice->SetVertexShaderConstantF(4, projection, 4);
  m_pDevice->SetVertexShaderConstantF(8, c8, 1);
  m_pDevice->SetVertexShader(m_pShader);
  m_pDevice->SetPixelShader(nullptr);
  m_pVertexBuffer->Prepare();
  m_pIndexBuffer->Prepare();
  m_pDevice->SetStreamSource(0, m_pVertexBuffer->m_pBuffer, m_pVertexBuffer->m_nOffset, sizeof(TParticleVertex));
  m_pDevice->SetIndices(m_pIndexBuffer->m_pBuffer);
  m_pDevice->SetVertexDeclaration(m_pDeclaration);
  // Specks are not sorted by depth, so writing depth would let a near one cut out those drawn
  // after it.
  cache->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  cache->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);
  cache->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  cache->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  cache->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  cache->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  cache->SetRenderState(D3DRS_FOGENABLE, FALSE);
  cache->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  cache->SetRenderState(D3DRS_LIGHTING, FALSE);
  if (m_pVertexBuffer->m_pBuffer && m_pIndexBuffer->m_pBuffer) {
    const UINT element = m_pIndexBuffer->m_nElementSize;
    // The stream takes its offset in bytes but the draw counts in indices: 1200 bytes of 2-byte
    // indices start at 600.
    const UINT startIndex = element ? m_pIndexBuffer->m_nOffset / element : 0;
    m_pDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, UINT(4 * m_nQuads), startIndex, UINT(2 * m_nQuads));
  }
  // The shader was set on the device directly, not through the cache, so it is cleared by hand.
  m_pDevice->SetVertexShader(nullptr);
  cache->PopStates();
}

// Clearing m_bReady keeps Render idle until Init runs again, and the null shader makes the next
// first Render build a new one.
void CPlanktonParticleRenderer::Release() {
  if (m_pShader) m_pShader->Release();
  if (m_pDeclaration) m_pDeclaration->Release();
  m_pShader = nullptr;
  m_pDeclaration = nullptr;
  m_pVertexBuffer.reset();
  m_pIndexBuffer.reset();
  m_bReady = false;
}
