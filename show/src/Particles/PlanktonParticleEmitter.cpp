// Plankton emission and particle steps.
#include "Particles/PlanktonParticleEmitter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "Engine/Noise.h"
#include "Engine/Object.h"
#include "Engine/TuningControl.h"

namespace {

// Keeps a cloud of specks alive around the camera. Tuning handlers write the options, and Update
// turns elapsed time into a number of births, spawns them, then steps the whole list. A step
// leaves two positions: a free-running one carried from frame to frame, and a wrapped, jittered
// one made from it for drawing. Steps only mark expired specks; RemoveDead unlinks them, and until
// it runs they still count towards the cap.
float U() { return float(rand()) / 32767.0f; }
// Linear between the ends: from 2 to 6, a draw of 0.25 gives 0.25 * 4 + 2 = 3.
float Range(float from, float to) { return U() * (to - from) + from; }

struct TOptionKey {
  const char* name;
  float TPlanktonParticleOptions::*field;
};

const TOptionKey kOptionKeys[] = {
    {"ParticleLifeTimeFrom", &TPlanktonParticleOptions::ParticleLifeTimeFrom},
    {"ParticleLifeTimeTo", &TPlanktonParticleOptions::ParticleLifeTimeTo},
    {"ParticleStartTransparenceTime", &TPlanktonParticleOptions::ParticleStartTransparenceTime},
    {"ParticleEndTransparenceTime", &TPlanktonParticleOptions::ParticleEndTransparenceTime},
    {"ParticleMaxTransparence", &TPlanktonParticleOptions::ParticleMaxTransparence},
    {"AirDragCoefficient", &TPlanktonParticleOptions::AirDragCoefficient},
    {"ParticleAppearTimeFrom", &TPlanktonParticleOptions::ParticleAppearTimeFrom},
    {"ParticleAppearTimeTo", &TPlanktonParticleOptions::ParticleAppearTimeTo},
    {"ParticleStartSizeFrom", &TPlanktonParticleOptions::ParticleStartSizeFrom},
    {"ParticleStartSizeTo", &TPlanktonParticleOptions::ParticleStartSizeTo},
    {"ParticleSizeSpeedFrom", &TPlanktonParticleOptions::ParticleSizeSpeedFrom},
    {"ParticleSizeSpeedTo", &TPlanktonParticleOptions::ParticleSizeSpeedTo},
    {"ParticleStartAngleFrom", &TPlanktonParticleOptions::ParticleStartAngleFrom},
    {"ParticleStartAngleTo", &TPlanktonParticleOptions::ParticleStartAngleTo},
    {"ParticleAngleSpeedFrom", &TPlanktonParticleOptions::ParticleAngleSpeedFrom},
    {"ParticleAngleSpeedTo", &TPlanktonParticleOptions::ParticleAngleSpeedTo},
    {"ParticleMoveSpeedFrom", &TPlanktonParticleOptions::ParticleMoveSpeedFrom},
    {"ParticleMoveSpeedTo", &TPlanktonParticleOptions::ParticleMoveSpeedTo},
    {"ParticleNoiseMoveStrength_x", &TPlanktonParticleOptions::ParticleNoiseMoveStrength_x},
    {"ParticleNoiseMoveStrength_y", &TPlanktonParticleOptions::ParticleNoiseMoveStrength_y},
    {"ParticleNoiseMoveStrength_z", &TPlanktonParticleOptions::ParticleNoiseMoveStrength_z},
    {"ParticleNoiseMoveFrequency", &TPlanktonParticleOptions::ParticleNoiseMoveFrequency},
    {"ParticleNoiseMoveScale", &TPlanktonParticleOptions::ParticleNoiseMoveScale},
    {"WindowWidth", &TPlanktonParticleOptions::WindowWidth},
};

}  // namespace

void TPlanktonParticleOptions::RegisterTuning(TuningControl& tuning, const std::string& prefix) {
  for (const TOptionKey& key : kOptionKeys) {
    // The handler holds this object's address, so the options must not move or die while the
    // handler can still be called.
    float TPlanktonParticleOptions::*field = key.field;
    tuning.AddChangeHandler(prefix + "." + key.name, [this, field](float value) { this->*field = value; });
  }
}

CPlanktonParticleEmitter::CPlanktonParticleEmitter() { m_Pointers.reserve(kMaxParticles); }

void CPlanktonParticleEmitter::RegisterTuning(TuningControl& tuning, const std::string& prefix) {
  m_Options.RegisterTuning(tuning, prefix);
  tuning.AddChangeHandler(prefix + ".EmitterAreaRadius", [this](float value) { m_fEmitterAreaRadius = value; });
  tuning.AddChangeHandler(prefix + ".EmitterDispersionRadius",
                          [this](float value) { m_fEmitterDispersionRadius = value; });
}

D3DXVECTOR3 CPlanktonParticleEmitter::CameraPosition() const {
  return m_pCamera ? *m_pCamera->GetPosition() : D3DXVECTOR3(0, 0, 0);
}

// Every birth adds the current interval and draws the next one. With both appear times 0.25 and dt
// 1, the first call returns 5, because the initial interval is 0, and the next returns 4.
int CPlanktonParticleEmitter::CountEmission(float dt) {
  const TPlanktonParticleOptions& o = m_Options;
  const float s = m_fAccumulator + dt;
  if (s <= m_fInterval) {
    m_fAccumulator = s;
    return 0;
  }
  // No positive appear time: nothing is emitted (the count below would never end).
  if (!(std::max(o.ParticleAppearTimeFrom, o.ParticleAppearTimeTo) > 0)) {
    m_fAccumulator = 0;
    return 0;
  }
  // Never more than the particles there is room for, so a tiny interval cannot run away either.
  const int room = int(kMaxParticles - std::min(m_nCount, kMaxParticles));
  int count = 0;
  // With no room the loop is skipped but the accumulator is still cleared below, so time spent at
  // the cap causes no burst later.
  while (s > m_fAccumulator && count < room) {
    ++count;
    m_fAccumulator += m_fInterval;
    m_fInterval = Range(o.ParticleAppearTimeFrom, o.ParticleAppearTimeTo);
  }
  m_fAccumulator = 0;
  return count;
}

void CPlanktonParticleEmitter::Spawn() {
  if (m_nCount >= kMaxParticles) return;
  const TPlanktonParticleOptions& o = m_Options;
  PlanktonParticle p;
  const float theta = U() * 6.2831855f;
  // The radius itself is uniform, not the area, so specks are denser near the camera's axis.
  const float r = U() * m_fEmitterAreaRadius;
  const float h = U() * o.WindowWidth * r;
  p.position = CameraPosition() + D3DXVECTOR3(r * cosf(theta), r * sinf(theta), h);
  p.size = Range(o.ParticleStartSizeFrom, o.ParticleStartSizeTo);
  // The call still advances rand(), so dropping it would change every later draw.
  Range(o.ParticleSizeSpeedFrom, o.ParticleSizeSpeedTo);  // drawn and not used: the size stays
  // Reusing theta makes the sideways push point outwards from the camera. The axis has z = 1, so
  // the sum cannot have zero length, and a dispersion radius of 1 tilts it by at most 45 degrees.
  const float dx = U() * m_fEmitterDispersionRadius * cosf(theta);
  const float dy = U() * m_fEmitterDispersionRadius * sinf(theta);
  D3DXVECTOR3 direction(dx + m_vAxis.x, dy + m_vAxis.y, m_vAxis.z);
  D3DXVec3Normalize(&direction, &direction);
  p.velocity = direction * Range(o.ParticleMoveSpeedFrom, o.ParticleMoveSpeedTo);
  p.angle = Range(o.ParticleStartAngleFrom, o.ParticleStartAngleTo);
  p.angleSpeed = Range(o.ParticleAngleSpeedFrom, o.ParticleAngleSpeedTo);
  p.lifeTime = Range(o.ParticleLifeTimeFrom, o.ParticleLifeTimeTo);
  p.fadeIn = o.ParticleStartTransparenceTime;
  p.fadeOut = o.ParticleEndTransparenceTime;
  p.options = &m_Options;
  p.phaseB = U() * 30;
  p.phaseA = U() * 30;
  m_Particles.push_back(p);
  // List nodes stay where they are when others are added or erased, so this pointer holds until
  // its own speck is erased.
  m_Pointers.push_back(&m_Particles.back());
  ++m_nCount;
}

void CPlanktonParticleEmitter::StepParticle(PlanktonParticle& p, float dt, const D3DXVECTOR3& camera,
                                            const TPlanktonParticleOptions& o) {
  p.age += dt;
  if (p.age > p.lifeTime) p.dead = true;
  // With a life of 10, fade-in 2 and fade-out 4, age 1 gives 0.5 and age 9 gives 0.25. A zero
  // fade-in never reaches its division, and the clamp catches ages past the end of life.
  float f = 1;
  if (p.age < p.fadeIn)
    f = p.age / p.fadeIn;
  else if (p.age > p.lifeTime - p.fadeOut)
    f = p.fadeOut > 0 ? (p.lifeTime - p.age) / p.fadeOut : 0;
  f = std::max(0.0f, std::min(1.0f, f));
  p.alpha = f * o.ParticleMaxTransparence;
  p.angle += dt * p.angleSpeed;
  p.position += p.velocity * dt;

  const float W = o.WindowWidth;
  if (W > 0) {
    const float half = W * 0.5f;
    const float corner[3] = {camera.x - half, camera.y - half, camera.z - half};
    const float position[3] = {p.position.x, p.position.y, p.position.z};
    float w[3];
    for (int axis = 0; axis < 3; ++axis) {
      // The remainder of the division by the window, in double precision; the quotient is truncated by
      // an integer conversion, as MinGW's fmod and floor are slow x87 library calls.
      const double v = double(position[axis]) - double(corner[axis]) + 100000.0;
      // The added 100000 keeps v positive for ordinary coordinates, where truncation equals floor.
      // With W = 10, the camera at 0 and the speck at 7, v is 100012 and r is 2, so it is drawn at
      // -5 + 2 = -3.
      double r = v - double(W) * double(int64_t(v / double(W)));
      if (r < 0) r += W;
      if (r >= W) r -= W;
      w[axis] = float(r);
    }
    // The smallest and largest offsets are enough to find the nearest faces of the window. Specks
    // fade over the outer 5% so that the jump to the opposite side is not seen: with W = 10, an
    // offset of 0.1 gives 0.1 / 0.5 = 0.2.
    const float m = std::min(w[0], std::min(w[1], w[2]));
    const float M = std::max(w[0], std::max(w[1], w[2]));
    const float e = W * 0.05f;
    float g = m < e ? m / e : 1;
    if (W - M < e) g *= (W - M) / e;
    p.alpha *= g;
    p.renderPosition = D3DXVECTOR3(corner[0] + w[0], corner[1] + w[1], corner[2] + w[2]);
  } else {
    p.renderPosition = p.position;  // no window to wrap into
  }
  // Mirrors anything above z = 0 back below it, 3 becoming -3. The noise that follows moves only x
  // and y, so this still holds at the draw.
  if (p.renderPosition.z > 0) p.renderPosition.z = -p.renderPosition.z;
  const float t = o.ParticleNoiseMoveFrequency * p.age;
  // The sway goes into the drawn position alone and so never builds up in the path. The random
  // phases keep specks of the same age from swaying together.
  p.renderPosition.x += Noise3D(p.phaseB, 0, t + p.phaseA) * o.ParticleNoiseMoveStrength_x;
  p.renderPosition.y += Noise3D(0, p.phaseA, t + p.phaseB) * o.ParticleNoiseMoveStrength_y;
}

void CPlanktonParticleEmitter::Update(float dt) {
  if (!m_bDisabled) {
    const int count = CountEmission(dt);
    for (int i = 0; i < count; ++i) Spawn();
  }
  // Specks born just now are stepped too, which gives them their alpha and drawn position before
  // any draw. Disabling stops births only.
  const D3DXVECTOR3 camera = CameraPosition();
  for (PlanktonParticle& p : m_Particles) StepParticle(p, dt, camera, m_Options);
}

void CPlanktonParticleEmitter::RemoveDead() {
  const size_t before = m_nCount;
  for (auto it = m_Particles.begin(); it != m_Particles.end();) {
    if (it->dead) {
      it = m_Particles.erase(it);
      --m_nCount;
    } else {
      ++it;
    }
  }
  if (m_nCount == before) return;
  // The erased specks left dangling pointers, so the array is rebuilt from the list.
  m_Pointers.clear();
  for (PlanktonParticle& p : m_Particles) m_Pointers.push_back(&p);
}
