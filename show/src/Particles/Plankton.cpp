// The plankton's set-up and frame.
#include "Particles/Plankton.h"

#include "Engine/DXUtil.h"
#include "Engine/Log.h"
#include "Engine/Scene.h"

// Wires the plankton together: the emitter gets its tuning keys and camera before the warm-up
// steps it, the renderer draws from that same emitter, and each frame needs Update before Render
// because the draw uses positions the step computed.
void CPlankton::Init(Scene* scene, TuningControl& tuning, IDirect3DDevice9* device, Object* camera) {
  if (device) {
    m_pTexture = DXUtil::LoadTexture("Plankton01.tga");
    if (!m_pTexture) g_Log.Print("FAILED to load plankton texture: %s\n", "Plankton01.tga");
  }
  m_pAnchor = scene ? scene->GetObject("bb_Ray_001") : nullptr;
  m_Emitter.RegisterTuning(tuning, "Plankton");
  m_Emitter.SetCamera(camera);
  for (int i = 0; i < 20; ++i) m_Emitter.Update(1.0f);
  g_Log.Print("Plankton: %d particles\n", int(m_Emitter.GetCount()));
  if (device) m_Renderer.Init(device, m_pTexture, &m_Emitter);
  m_Clock.SetTime(0);
}

void CPlankton::Update() { m_Emitter.Update(float(m_Clock.GetDeltaTime())); }

void CPlankton::Render() { m_Renderer.Render(); }

// Nulling the texture lets the destructor call this again after an explicit release.
void CPlankton::Release() {
  m_Renderer.Release();
  if (m_pTexture) m_pTexture->Release();
  m_pTexture = nullptr;
}
