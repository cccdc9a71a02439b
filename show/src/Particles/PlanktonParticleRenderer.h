// Draws the live plankton as camera-facing textured quads: one dynamic vertex buffer of four corners a
// speck, one shared index buffer of 10,000 quads and the vertex program "particle.vsh".
#pragma once

#include <d3d9.h>
#include <d3dx9.h>

#include <cstdint>

#include "Engine/BufferManager.h"

class CPlanktonParticleEmitter;

struct TParticleVertex {
  D3DXVECTOR3 position;
  D3DCOLOR color;
  float dx, dy;  // the corner's offset in view space
  float u, v;
};
static_assert(sizeof(TParticleVertex) == 32, "particle vertices are 32 bytes");

class CPlanktonParticleRenderer {
 public:
  static constexpr int kMaxQuads = 10000;

  CPlanktonParticleRenderer() = default;
  ~CPlanktonParticleRenderer() { Release(); }
  CPlanktonParticleRenderer(const CPlanktonParticleRenderer&) = delete;
  CPlanktonParticleRenderer& operator=(const CPlanktonParticleRenderer&) = delete;

  // Takes the device and the speck texture (not owned) and makes the buffers.
  bool Init(IDirect3DDevice9* device, IDirect3DTexture9* texture, CPlanktonParticleEmitter* emitter);
  bool CreateVertexShader();
  // Frees the dead particles and writes four corners for each live one (at most maxQuads); the quads
  // written.
  static int FillVertices(CPlanktonParticleEmitter& emitter, TParticleVertex* out, int maxQuads);
  // The 16-bit indices of quad i: (4i, 4i+1, 4i+3) and (4i+1, 4i+2, 4i+3).
  static void FillIndices(uint16_t* out, int quads);
  void Render();
  void Release();

  void SetDisabled(bool disabled) { m_bDisabled = disabled; }
  bool IsReady() const { return m_bReady; }
  int GetQuadCount() const { return m_nQuads; }

 private:
  IDirect3DDevice9* m_pDevice = nullptr;
  IDirect3DTexture9* m_pTexture = nullptr;
  CPlanktonParticleEmitter* m_pEmitter = nullptr;
  ManagedVertexBufferPtr m_pVertexBuffer;
  ManagedIndexBufferPtr m_pIndexBuffer;
  IDirect3DVertexShader9* m_pShader = nullptr;
  IDirect3DVertexDeclaration9* m_pDeclaration = nullptr;
  bool m_bReady = false;
  bool m_bDisabled = false;
  bool m_bIndicesFilled = false;
  int m_nQuads = 0;
};
