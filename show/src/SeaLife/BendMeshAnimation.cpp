// The bend renderer of the fish bodies: key-mesh buffers, the constant block and the draw.
#include "SeaLife/BendMeshAnimation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "Engine/Camera.h"
#include "Engine/DeviceStateCache.h"
#include "Engine/Light.h"
#include "Engine/Log.h"
#include "Engine/Material.h"
#include "Engine/MathUtils.h"
#include "Engine/ResultCode.h"
#include "Particles/ShaderSource.h"

namespace {

// Draws fish bodies by blending two neighbouring key meshes on the GPU and curving the result
// along an arc. Init ties the object to a body and its key times, CreateBuffers uploads the key
// meshes, and CreateShader must succeed for the current device before Render draws anything. Each
// Render picks two keys from the player, gathers camera, light, fog and caustic inputs, and
// uploads a fresh constant block for each mesh. Shaders are shared by all bodies through one
// global, and key buffers through a map of weak pointers.
const float kPi = 3.14159265f;
// Below this bend angle (radians) the program leaves a vertex unbent.
const float kMinimumBendAngle = 0.0017f;

// The bend program, its pixel program and declaration, made once for the device they were made on.
struct TBendShaders {
  // Kept only to compare with the current device; no reference is added to it.
  IDirect3DDevice9* device = nullptr;
  IDirect3DVertexShader9* vertexShader = nullptr;
  IDirect3DPixelShader9* pixelShader = nullptr;
  IDirect3DVertexDeclaration9* declaration = nullptr;
  // Remembers a failed attempt, so later calls for the same device return at once without reading
  // and logging again.
  bool failed = false;

  // Each pointer is tested because a failed creation can leave the set half made. Clearing the
  // device and the flag lets CreateShader try again.
  void Release() {
    if (vertexShader) vertexShader->Release();
    if (pixelShader) pixelShader->Release();
    if (declaration) declaration->Release();
    vertexShader = nullptr;
    pixelShader = nullptr;
    declaration = nullptr;
    device = nullptr;
    failed = false;
  }
};
TBendShaders g_BendShaders;

// Key-mesh buffers shared by every body whose key mesh is the same (clones share their template's).
std::map<const SoftwareMesh*, std::weak_ptr<CManagedVertexBuffer>> g_SharedFrames;

void SetRow(float out[][4], int row, float x, float y, float z, float w) {
  out[row][0] = x, out[row][1] = y, out[row][2] = z, out[row][3] = w;
}

void SetMatrixRows(float out[][4], int row, const D3DXMATRIX& m) {
  D3DXMATRIX t;
  // D3DX matrices multiply row vectors, so the transpose puts each column in one register, and a
  // single four-component dot product then yields one output coordinate.
  D3DXMatrixTranspose(&t, &m);
  for (int r = 0; r < 4; ++r) SetRow(out, row + r, t(r, 0), t(r, 1), t(r, 2), t(r, 3));
}

// The bend parameter p = length / angle and its inverse; an unbendable length or no angle gives an
// inverse of 0, which the program reads as "no bend".
void BendParameter(float length, float angle, float* p, float* inverse) {
  // The negated comparisons also catch NaN. A length of 50 and an angle of 0.5 give a radius of
  // 100 and an inverse of 0.01.
  if (!(length > 0) || !(std::fabs(angle) >= 1e-6f) || !std::isfinite(length / angle)) {
    *p = 1e9f;
    *inverse = 0;
    return;
  }
  *p = length / angle;
  *inverse = 1 / *p;
}

// A caustic size of 0 would divide the projection by zero; it is taken as 1.
float SafeSize(float size) { return std::fabs(size) > 1e-6f ? size : 1.0f; }

}  // namespace

bool BendMeshAnimation::Init(GeomObject* body) {
  m_Meshes.clear();
  m_pBody = body;
  // Blending needs two keys at least. The mesh pointers taken below are not owned, so the body
  // must outlive their use here.
  if (!body || body->m_MeshFrames.size() < 2) return false;
  for (size_t i = 0; i < body->m_Parts.size(); ++i) {
    TMeshData data;
    data.mesh = body->m_Parts[i].get();
    m_Meshes.push_back(data);
  }
  m_Player.m_FrameTimes.clear();
  for (const GeomObject::MeshFrame& frame : body->m_MeshFrames) m_Player.m_FrameTimes.push_back(frame.m_fTime);
  return !m_Meshes.empty();
}

std::vector<BendMeshAnimation::TVertex> BendMeshAnimation::MakeVertices(const SoftwareMesh& frame, const Mesh& mesh) {
  FvfLayout layout;
  GetFvfLayout(&layout, mesh.m_FVF);
  // The smaller count wins, so neither the key mesh nor the drawn mesh is read past its end.
  const size_t count = std::min(frame.m_Vertices.size(), size_t(mesh.m_nVertices));
  const std::vector<uint8_t>* bytes = mesh.m_pVertexData.get();
  std::vector<TVertex> out(count);
  for (size_t i = 0; i < count; ++i) {
    TVertex& v = out[i];
    v.position = frame.m_Vertices[i].m_Position;
    v.normal = frame.m_Vertices[i].m_Normal;
    v.u = v.v = 0;
    // Key meshes supply position and normal, while texture coordinates come from the drawn mesh's
    // raw bytes: with stride 32 and offset 24, vertex 2 is read at byte 88. Coordinates that are
    // absent or would run past the data stay 0.
    const size_t at = i * mesh.m_nStride + layout.texCoordOffset;
    if (layout.texCoordCount > 0 && bytes && at + 8 <= bytes->size()) {
      memcpy(&v.u, bytes->data() + at, 4);
      memcpy(&v.v, bytes->data() + at + 4, 4);
    }
  }
  return out;
}

bool BendMeshAnimation::CreateBuffers() {
  if (!m_pBody) return false;
  for (size_t i = 0; i < m_Meshes.size(); ++i) {
    TMeshData& data = m_Meshes[i];
    data.frames.clear();
    for (const GeomObject::MeshFrame& frame : m_pBody->m_MeshFrames) {
      // Every key needs a mesh for every part. A false return here can leave some parts with
      // buffers already attached.
      if (i >= frame.m_Meshes.size() || !frame.m_Meshes[i].get()) return false;
      const SoftwareMesh* key = frame.m_Meshes[i].get();
      // The lookup adds an empty entry for a new key, and lock gives null for that as well as for
      // a buffer whose last body has gone; both cases build it anew. The map itself keeps no
      // buffer alive.
      ManagedVertexBufferPtr buffer = g_SharedFrames[key].lock();
      if (!buffer) {
        const std::vector<TVertex> vertices = MakeVertices(*key, *data.mesh);
        buffer = CreateVertexBuffer(UINT(vertices.size() * kStride), 0, D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT, false,
                                    "BendMeshAnimation");
        if (!buffer) return false;
        if (!vertices.empty()) memcpy(buffer->GetData(true), vertices.data(), vertices.size() * kStride);
        g_SharedFrames[key] = buffer;
      }
      data.frames.push_back(buffer);
    }
  }
  return true;
}

bool BendMeshAnimation::CreateShader(IDirect3DDevice9* device) {
  TBendShaders& s = g_BendShaders;
  if (!device) return false;
  if (s.device == device) return !s.failed;
  s.Release();
  s.device = device;
  // Marked failed in advance, so every early return below leaves the right answer; only the last
  // step clears it.
  s.failed = true;
  ID3DXBuffer* code = LoadShaderCode("bend.vsh", "FAILED to assemble bend vertex shader: %s\n");
  if (!code) return false;
  // Both streams share one 32-byte layout: stream 0 carries the earlier key and stream 1 the later
  // one, told apart by usage index 0 and 1.
  static const D3DVERTEXELEMENT9 elements[] = {
      {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
      {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
      {0, 24, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
      {1, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 1},
      {1, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 1},
      {1, 24, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 1},
      D3DDECL_END()};
  HRESULT hr = device->CreateVertexDeclaration(elements, &s.declaration);
  if (FAILED(hr)) {
    g_Log.Print("FAILED to create bend vertex declaration: %s\n", DXGetErrorStringA(hr));
    code->Release();
    return false;
  }
  hr = device->CreateVertexShader(static_cast<const DWORD*>(code->GetBufferPointer()), &s.vertexShader);
  // The device keeps its own copy of the bytecode, so the buffer is released before the result is
  // checked, covering both outcomes.
  code->Release();
  if (FAILED(hr)) {
    g_Log.Print("FIALED to create bend vertex shader: %s\n", DXGetErrorStringA(hr));
    return false;
  }
  // The pixel half: the diffuse map lit by the vertex colour plus the caustic light.
  code = LoadShaderCode("bend.psh", "FAILED to assemble bend pixel shader: %s\n");
  if (!code) return false;
  hr = device->CreatePixelShader(static_cast<const DWORD*>(code->GetBufferPointer()), &s.pixelShader);
  code->Release();
  if (FAILED(hr)) {
    g_Log.Print("FAILED to create bend pixel shader: %s\n", DXGetErrorStringA(hr));
    return false;
  }
  s.failed = false;
  return true;
}

// Fills the registers by fixed row numbers that the vertex program must agree with. The block is
// zeroed first, so rows not set here, such as 17 to 20, read as 0.
void BendMeshAnimation::BuildConstants(const TConstantInputs& in, float out[kConstantCount][4]) {
  memset(out, 0, sizeof(float) * 4 * kConstantCount);
  const D3DXMATRIX wvp = in.world * in.view * in.projection;
  SetMatrixRows(out, 0, wvp);
  SetMatrixRows(out, 4, in.world);

  D3DLIGHT9 light;
  if (in.light) {
    light = *in.light;
  } else {
    // Without a light the fish is lit by a plain white one at the eye with no falloff.
    memset(&light, 0, sizeof(light));
    light.Position = in.eye;
    light.Diffuse = {1, 1, 1, 1};
    light.Attenuation0 = 1;
    light.Range = 1e9f;
  }
  D3DMATERIAL9 material;
  if (in.material) {
    material = *in.material;
  } else {
    memset(&material, 0, sizeof(material));
    material.Diffuse = material.Ambient = {1, 1, 1, 1};
  }
  SetRow(out, 8, light.Position.x, light.Position.y, light.Position.z, 1);
  SetRow(out, 9, in.eye.x, in.eye.y, in.eye.z, 1);
  // An attenuation of all zeros would divide by zero in the program: it is taken as no attenuation.
  const bool noAttenuation = light.Attenuation0 == 0 && light.Attenuation1 == 0 && light.Attenuation2 == 0;
  SetRow(out, 10, noAttenuation ? 1 : light.Attenuation0, light.Attenuation1, light.Attenuation2, light.Range);
  SetRow(out, 11, light.Specular.r * material.Specular.r, light.Specular.g * material.Specular.g,
         light.Specular.b * material.Specular.b, material.Power);
  // The colour is packed as ARGB, so 0xFF804020 unpacks to about (0.50, 0.25, 0.13) with alpha 1.
  SetRow(out, 12, float((in.ambient >> 16) & 0xFF) / 255, float((in.ambient >> 8) & 0xFF) / 255,
         float(in.ambient & 0xFF) / 255, float((in.ambient >> 24) & 0xFF) / 255);
  SetRow(out, 13, light.Ambient.r * material.Ambient.r, light.Ambient.g * material.Ambient.g,
         light.Ambient.b * material.Ambient.b, light.Ambient.a * material.Ambient.a);
  // Alpha comes from the material alone, so the light's alpha cannot change the opacity.
  SetRow(out, 14, light.Diffuse.r * material.Diffuse.r, light.Diffuse.g * material.Diffuse.g,
         light.Diffuse.b * material.Diffuse.b, material.Diffuse.a);
  // The first number weighs the earlier key and the second the later one: a blend of 0.25 arrives
  // as 0.75 and 0.25.
  SetRow(out, 15, in.tween, 1 - in.tween, 0, 0);
  SetRow(out, 16, in.fogDensity, 0, 0, 0);
  float p, inverse;
  BendParameter(in.bendLength, in.bendAngle, &p, &inverse);
  SetRow(out, 21, p, inverse, kMinimumBendAngle, 0);
  SetRow(out, 22, 0, 1, 0.5f, 0);
  // Rows 23 and 24 hold the ratios between successive terms of the cosine and sine series. Each
  // term is the previous one times the squared angle and the next ratio: for cosine 1, then -1/2,
  // then -1/2 * -1/12 = 1/24.
  SetRow(out, 23, -1.0f / 2, -1.0f / (3 * 4), -1.0f / (5 * 6), -1.0f / (7 * 8));
  SetRow(out, 24, -1.0f / (2 * 3), -1.0f / (4 * 5), -1.0f / (6 * 7), -1.0f / (8 * 9));
  // The higher terms alternate between the series: x and z continue cosine, y and w continue sine.
  // Row 27 follows on with one more of each.
  SetRow(out, 25, kPi, 0.5f, 2 * kPi, 0.5f * kPi);
  SetRow(out, 26, -1.0f / (9 * 10), -1.0f / (10 * 11), -1.0f / (11 * 12), -1.0f / (12 * 13));
  SetRow(out, 27, -1.0f / (13 * 14), -1.0f / (14 * 15), 0, 0);
  D3DXMATRIX scale, move;
  D3DXMatrixScaling(&scale, 1 / SafeSize(in.causticWidth), 1 / SafeSize(in.causticHeight), 1);
  D3DXMatrixTranslation(&move, in.causticU * in.causticTime, in.causticV * in.causticTime, 0);
  // Scaling comes before the shift, so the drift is in texture repeats whatever the caustic size.
  // With width 200, x = 100 maps to 0.5, and speed 0.1 at time 5 adds another 0.5.
  SetMatrixRows(out, 28, in.causticView * scale * move);
  SetRow(out, 32, in.causticPosition.x, in.causticPosition.y, in.causticPosition.z, 1);
}

// Computes the bend on the CPU for one point. Only points behind the origin (negative x) move;
// they swing in the xz plane around a centre at z = p, and y is untouched. With length 50 and
// angle 0.5, the point (-50, 0, 0) lands near (-47.9, 0, 12.2).
D3DXVECTOR3 BendMeshAnimation::BendPosition(const D3DXVECTOR3& position, float bendLength, float bendAngle) {
  float p, inverse;
  BendParameter(bendLength, bendAngle, &p, &inverse);
  const float a = position.x * inverse;
  if (!(position.x < 0) || !(std::fabs(a) >= kMinimumBendAngle)) return position;
  const float s = sinf(kPi - a), c = cosf(kPi - a);
  return D3DXVECTOR3(p * s - position.z * s, position.y, -position.z * c + p + p * c);
}

void BendMeshAnimation::Render(Camera* camera, Light* light) {
  TBendShaders& s = g_BendShaders;
  DeviceStateCache* cache = DeviceStateCache::Instance();
  IDirect3DDevice9* device = cache->m_pDevice;
  // Comparing devices stops shaders made on an earlier device from being used on a new one.
  if (!IsReady() || !m_pBody || !camera || !device || s.device != device || s.failed) return;

  int frame = 0;
  float blend = 0;
  m_Player.GetFrame(&frame, &blend, nullptr);

  TConstantInputs in;
  in.world = m_pBody->GetWorldMatrix();
  in.view = camera->GetViewMatrix();
  in.projection = camera->GetProjectionMatrix();
  in.eye = *camera->GetPosition();
  in.light = light ? &light->m_Light : nullptr;
  // The global ambient: an override when one is set, else the device's (the director sets it from the
  // view's heading every frame), else the scene's.
  const DWORD deviceAmbient = cache->GetRenderState(D3DRS_AMBIENT);
  in.ambient = m_bAmbientOverride ? m_AmbientOverride : (deviceAmbient ? D3DCOLOR(deviceAmbient) : m_SceneAmbient);
  in.tween = 1 - blend;
  const DWORD density = cache->GetRenderState(D3DRS_FOGDENSITY);
  // This render state holds the bits of a float in a DWORD, so they are copied; a numeric
  // conversion would give a meaningless density.
  memcpy(&in.fogDensity, &density, 4);
  in.bendLength = m_fBendLength;
  in.bendAngle = m_fBendAngle;
  D3DXMatrixIdentity(&in.causticView);
  if (m_pCausticCamera) {
    // The view is refreshed before its matrix is read. With no caustic camera the identity set
    // above stays, and the projection follows world x and y.
    m_pCausticCamera->UpdateView();
    in.causticView = m_pCausticCamera->GetViewMatrix();
    in.causticPosition = *m_pCausticCamera->GetPosition();
  }
  in.causticWidth = m_fCausticWidth;
  in.causticHeight = m_fCausticHeight;
  in.causticU = m_fCausticSpeedU;
  in.causticV = m_fCausticSpeedV;
  in.causticTime = float(m_Clock.GetTime());

  // The push and pop cover states set through the cache. Shaders, streams and textures go straight
  // to the device and are reset by hand after the loop.
  cache->PushStates();
  cache->SetRenderState(D3DRS_ZENABLE, TRUE);
  cache->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  cache->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  cache->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_NONE);
  cache->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_NONE);
  for (DWORD sampler = 0; sampler < 2; ++sampler) {
    cache->SetSamplerState(sampler, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    cache->SetSamplerState(sampler, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    cache->SetSamplerState(sampler, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    cache->SetSamplerState(sampler, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    cache->SetSamplerState(sampler, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
  }
  device->SetVertexDeclaration(s.declaration);
  device->SetVertexShader(s.vertexShader);
  device->SetPixelShader(s.pixelShader);
  for (const TMeshData& data : m_Meshes) {
    Mesh* mesh = data.mesh;
    if (!mesh || data.frames.empty() || mesh->m_nTriangles == 0 || !mesh->m_pIndexBuffer) continue;
    const size_t a = std::min(size_t(frame), data.frames.size() - 1);
    // At the last key both indices coincide, so the mesh blends with itself.
    const size_t b = std::min(a + 1, data.frames.size() - 1);
    Material* material = mesh->GetMaterial();
    in.material = material ? &material->m_Material : nullptr;
    float constants[kConstantCount][4];
    // Rebuilt inside the loop because the material colours differ from mesh to mesh.
    BuildConstants(in, constants);
    device->SetVertexShaderConstantF(0, &constants[0][0], kConstantCount);
    IDirect3DBaseTexture9* diffuse = material ? material->m_Effect.m_DiffuseMaps[0].GetTexture() : nullptr;
    IDirect3DBaseTexture9* caustic = material ? material->m_Effect.m_LightMap.GetTexture() : nullptr;
    const float strength[4] = {caustic ? 1.0f : 0.0f, 0, 0, 0};
    device->SetPixelShaderConstantF(0, strength, 1);
    device->SetTexture(0, diffuse);
    device->SetTexture(1, caustic);
    data.frames[a]->Prepare();
    data.frames[b]->Prepare();
    mesh->m_pIndexBuffer->Prepare();
    // Checked after Prepare and before the offsets are used; a mesh lacking any of its three
    // buffers is skipped and the others still draw.
    if (!data.frames[a]->m_pBuffer || !data.frames[b]->m_pBuffer || !mesh->m_pIndexBuffer->m_pBuffer) continue;
    device->SetStreamSource(0, data.frames[a]->m_pBuffer, data.frames[a]->m_nOffset, kStride);
    device->SetStreamSource(1, data.frames[b]->m_pBuffer, data.frames[b]->m_nOffset, kStride);
    device->SetIndices(mesh->m_pIndexBuffer->m_pBuffer);
    const UINT element = mesh->m_pIndexBuffer->m_nElementSize;
    // The byte offset becomes an index count: 600 bytes of 2-byte indices start at 300. An element
    // size of 0 would divide by zero, so it starts at 0.
    const UINT startIndex = element ? mesh->m_pIndexBuffer->m_nOffset / element : 0;
    const UINT vertices = UINT(std::min<size_t>(mesh->m_nVertices, data.frames[a]->GetSize() / kStride));
    device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, vertices, startIndex, mesh->m_nTriangles);
  }
  // A second stream or a program left bound would carry over into later draws that set only what
  // they need.
  device->SetStreamSource(1, nullptr, 0, 0);
  device->SetVertexShader(nullptr);
  device->SetPixelShader(nullptr);
  device->SetTexture(1, nullptr);
  cache->PopStates();
}

// Drops this body's hold on the key buffers; one shared with another body lives on until that body
// lets go. The shaders stay.
void BendMeshAnimation::Release() {
  m_Meshes.clear();
  m_pBody = nullptr;
}

// Affects every body at once: Render draws nothing afterwards until CreateShader has succeeded
// again.
void BendMeshAnimation::ReleaseShaders() { g_BendShaders.Release(); }
