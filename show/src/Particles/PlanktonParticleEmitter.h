// Drifting plankton round the camera: specks spawned in a disc under the camera, aged, moved, faded, and
// wrapped into a window of the camera's neighbourhood so the water always looks full.
#pragma once

#include <d3dx9.h>

#include <list>
#include <string>
#include <vector>

class Object;
class TuningControl;

// Every float of the plankton's tuning, in the order of their keys ("Plankton.<key>").
struct TPlanktonParticleOptions {
  float ParticleLifeTimeFrom = 0, ParticleLifeTimeTo = 0;
  float ParticleStartTransparenceTime = 0, ParticleEndTransparenceTime = 0;
  float ParticleMaxTransparence = 0;
  float AirDragCoefficient = 0;
  float ParticleAppearTimeFrom = 0, ParticleAppearTimeTo = 0;
  float ParticleStartSizeFrom = 0, ParticleStartSizeTo = 0;
  float ParticleSizeSpeedFrom = 0, ParticleSizeSpeedTo = 0;
  float ParticleStartAngleFrom = 0, ParticleStartAngleTo = 0;
  float ParticleAngleSpeedFrom = 0, ParticleAngleSpeedTo = 0;
  float ParticleMoveSpeedFrom = 0, ParticleMoveSpeedTo = 0;
  float ParticleNoiseMoveStrength_x = 0, ParticleNoiseMoveStrength_y = 0, ParticleNoiseMoveStrength_z = 0;
  float ParticleNoiseMoveFrequency = 0;
  float ParticleNoiseMoveScale = 0;
  float Reserved[2] = {0, 0};  // no key sets these
  float WindowWidth = 0;

  // Binds every key "<prefix>.<name>" to its field through a change handler.
  void RegisterTuning(TuningControl& tuning, const std::string& prefix);
};

struct PlanktonParticle {
  bool dead = false;
  D3DXVECTOR3 position{0, 0, 0};  // unwrapped
  float size = 0;
  D3DXVECTOR3 velocity{0, 0, 0};
  float age = 0;
  float alpha = 0;
  float fadeIn = 0, fadeOut = 0;
  float lifeTime = 0;
  float angle = 0, angleSpeed = 0;
  float one = 1.0f;
  const TPlanktonParticleOptions* options = nullptr;
  float phaseA = 0, phaseB = 0, phaseC = 0;
  D3DXVECTOR3 renderPosition{0, 0, 0};
};

class CPlanktonParticleEmitter {
 public:
  // As many specks as the renderer's index buffer can draw.
  static constexpr size_t kMaxParticles = 10000;

  CPlanktonParticleEmitter();

  // The options' keys, then "<prefix>.EmitterAreaRadius" and "<prefix>.EmitterDispersionRadius".
  void RegisterTuning(TuningControl& tuning, const std::string& prefix);
  // Emission, then every particle's step.
  void Update(float dt);
  // How many particles one emission of `dt` seconds makes (the interval draws included).
  int CountEmission(float dt);
  void Spawn();
  // Unlinks the dead particles (the renderer's vertex fill does this each frame).
  void RemoveDead();

  void SetCamera(Object* camera) { m_pCamera = camera; }
  void SetDisabled(bool disabled) { m_bDisabled = disabled; }
  size_t GetCount() const { return m_nCount; }
  std::list<PlanktonParticle>& GetParticles() { return m_Particles; }
  TPlanktonParticleOptions& GetOptions() { return m_Options; }
  D3DXVECTOR3 CameraPosition() const;

  // One particle's step of dt with the camera at `camera`.
  static void StepParticle(PlanktonParticle& p, float dt, const D3DXVECTOR3& camera, const TPlanktonParticleOptions& o);

  float m_fEmitterAreaRadius = 0;
  float m_fEmitterDispersionRadius = 0;

 private:
  std::list<PlanktonParticle> m_Particles;
  size_t m_nCount = 0;
  std::vector<PlanktonParticle*> m_Pointers;
  D3DXVECTOR3 m_vAxis{0, 0, 1};
  float m_fInterval = 0;
  Object* m_pCamera = nullptr;
  float m_fAccumulator = 0;
  bool m_bDisabled = false;
  TPlanktonParticleOptions m_Options;
};
