// TextureMixer: renders a blend of two textures into a render-target texture with the fixed-function
// pipeline, each texture's coordinates scrolling at its own speed; the blend technique is chosen on the
// device the first time it mixes (and again after a mode change).
#pragma once

#include <d3d9.h>
#include <d3dx9.h>

#include "Engine/Timer.h"

// One corner of the mixer's quad: pre-transformed position, two colours, a coordinate pair per texture.
struct TextureMixerVertex {
  TextureMixerVertex() = default;
  TextureMixerVertex(const D3DXVECTOR3& position, float u0, float v0, float u1, float v1);

  float x, y, z, rhw;
  D3DCOLOR diffuse, specular;
  float tu0, tv0;
  float tu1, tv1;
};
static_assert(sizeof(TextureMixerVertex) == 40, "the quad's vertex format is 40 bytes");

class TextureMixer : public CLocalTimer {
 public:
  static constexpr DWORD kFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2;

  // The second texture may be null (then only the first is drawn); the target may come later through
  // SetTarget. The scroll runs on `clock` (the global clock unless a test gives its own).
  TextureMixer(IDirect3DTexture9* texture1, IDirect3DTexture9* texture2, IDirect3DTexture9* target, float scale1,
               float scale2, CTimer* clock = GetGlobalTimer());

  // The texture to render into; a new size rebuilds the quad and starts the scroll again.
  void SetTarget(IDirect3DTexture9* target);
  // 0 blends texture 2 over texture 1 by the blend factor, 1 likewise on its own validated set-up, 2 the
  // reversed blend; the next Mix chooses its technique again.
  void SetMixMode(int mode);
  void SetMoveSpeed1(float u, float v) { m_MoveSpeed1 = D3DXVECTOR2(u, v); }
  void SetMoveSpeed2(float u, float v) { m_MoveSpeed2 = D3DXVECTOR2(u, v); }

  // Scrolls by the clock's frame step and draws the blend into the target: S_OK or E_FAIL.
  HRESULT Mix(IDirect3DDevice9* device);

  IDirect3DTexture9* m_pTexture1;
  IDirect3DTexture9* m_pTexture2;
  IDirect3DTexture9* m_pTarget = nullptr;
  D3DVIEWPORT9 m_Viewport = {0, 0, 0, 0, 0.0f, 1.0f};
  TextureMixerVertex m_Vertices[4] = {};
  WORD m_Indices[6] = {};
  D3DXVECTOR2 m_MoveSpeed1 = {0, 0};
  D3DXVECTOR2 m_MoveSpeed2 = {0, 0};
  float m_fScale1;
  float m_fScale2;
  int m_nBlendFactor = 128;
  bool m_bChooseTechnique = true;
  int m_nTechnique = 0;
  int m_nMixMode = 0;
  bool m_bHasQuad = false;

 private:
  void BuildQuad();
  bool ChooseTechnique(IDirect3DDevice9* device);
  bool ValidateTechnique1(IDirect3DDevice9* device);
  bool ValidateTechnique2(IDirect3DDevice9* device);
  bool ValidateTechnique4(IDirect3DDevice9* device);
  bool ValidateTechnique5(IDirect3DDevice9* device);
  void Scroll();
  void SetFirstPass(IDirect3DDevice9* device);
  void SetSecondPass(IDirect3DDevice9* device, bool reversed);
  HRESULT Draw(IDirect3DDevice9* device);
  HRESULT DrawQuad(IDirect3DDevice9* device);
};
