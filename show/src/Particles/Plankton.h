// The plankton as the scene application holds it: the emitter, its renderer, its clock and texture,
// set up from the scene and the "Plankton" tuning, pre-warmed so the sea is full on the first frame.
#pragma once

#include <d3d9.h>

#include "Engine/Timer.h"
#include "Particles/PlanktonParticleEmitter.h"
#include "Particles/PlanktonParticleRenderer.h"

class Object;
class Scene;
class TuningControl;

class CPlankton {
 public:
  CPlankton() = default;
  ~CPlankton() { Release(); }
  CPlankton(const CPlankton&) = delete;
  CPlankton& operator=(const CPlankton&) = delete;

  // Loads "Plankton01.tga", anchors at "bb_Ray_001" (when present), registers the keys under "Plankton",
  // takes the camera and runs twenty one-second updates.
  void Init(Scene* scene, TuningControl& tuning, IDirect3DDevice9* device, Object* camera);
  void SetCamera(Object* camera) { m_Emitter.SetCamera(camera); }
  // The frame: the emitter's step by the plankton clock, then the draw (which drops the dead).
  void Update();
  void Render();
  void Release();

  CPlanktonParticleEmitter& GetEmitter() { return m_Emitter; }
  Object* GetAnchor() const { return m_pAnchor; }

 private:
  CPlanktonParticleEmitter m_Emitter;
  CPlanktonParticleRenderer m_Renderer;
  CLocalTimer m_Clock;
  IDirect3DTexture9* m_pTexture = nullptr;
  Object* m_pAnchor = nullptr;
};
