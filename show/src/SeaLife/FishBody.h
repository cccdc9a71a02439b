// A fish's body: one cloned fish model of the scene bound to the motion code. It places the model's
// root, drives the tail-beat and fin animations, and draws the body (bent, for individual fish), then
// its fins and eyes, which stay hidden from the scene's own drawing.
#pragma once

#include <d3dx9.h>

#include <memory>
#include <string>

#include "Engine/NoiseRotation.h"
#include "Engine/Timer.h"
#include "SeaLife/BendMeshAnimation.h"
#include "SeaLife/RandomRotationModifier.h"

class Camera;
class GeomObject;
class Light;
class Object;
class Scene;

// The random clip sequence of one first fin dummy.
struct FinAnimation {
  FinAnimation();
  float seed;
  float speedMultiplier = 1;
  Object* dummy = nullptr;
  int lastClip = 0;
};

class CFishBody {
 public:
  CFishBody();
  ~CFishBody();
  CFishBody(const CFishBody&) = delete;
  CFishBody& operator=(const CFishBody&) = delete;

  // Finds the model's parts under `name` and prepares them; `plain` skips the bend (school members).
  void Bind(float scaleFactor, Scene* scene, const std::string& name, bool plain);
  // Applies what the owner set since the last frame: animation speeds and the root's matrix.
  void Update();
  // Draws the body, then fins 3, 4, 1, 2 and eyes 1, 2.
  void Render(Camera* camera, Light* light);
  // Plain mode: shows or hides the body and its children.
  void SetVisible(bool visible);
  // Half the body's world box, scaled: (max(x, y), min(x, y), z).
  D3DXVECTOR3 GetHalfExtents() const;
  // Restores the root (its binding scale, no rotation, the current position) and takes off the modifiers.
  void Release();
  bool IsBound() const { return m_pBody != nullptr; }

  // The tail-beat rate for a swimming speed (before the multiplier), and the fin rate factor.
  static float SwimAnimationRate(float speed);
  static float FinSpeedFactor(float speed);
  // The clip a fin dummy plays after `lastClip` with the coin `coin` (0 or 1): start and end in units of
  // the fin clip unit.
  static void FinClip(int lastClip, int coin, float* from, float* to);

  void SetAnimationMultiplier(float multiplier) { m_fAnimationMultiplier = multiplier; }
  float GetAnimationMultiplier() const { return m_fAnimationMultiplier; }

  CLocalTimer m_Clock;
  float m_fSpeed = 0;
  float m_fAnimationMultiplier = 1;
  D3DXVECTOR3 m_vRootScale{1, 1, 1};
  D3DXVECTOR3 m_vBodyScale{1, 1, 1};
  float m_fScaleFactor = 1;
  D3DXVECTOR3 m_vPosition{0, 0, 0};
  D3DXVECTOR3 m_vDirection{1, 0, 0};
  float m_fYaw = 0, m_fPitch = 0;
  float m_fBendAngle = 0;
  Object* m_pRoot = nullptr;
  GeomObject* m_pBody = nullptr;
  bool m_bBendMode = false;
  BendMeshAnimation m_Bend;
  GeomObject* m_pFins[4] = {};
  Object* m_pFinDummies1[4] = {};
  Object* m_pFinDummies2[4] = {};
  GeomObject* m_pEyes[2] = {};
  std::unique_ptr<CRandomRotationModifier> m_EyeModifiers[2];
  std::unique_ptr<CNoiseRotation> m_FinWobbles[4];
  float m_fFinClipUnit = 0;
  FinAnimation m_FinAnimations[2];

 private:
  void Classify(Object* part);
  void StepFin(FinAnimation& fin);
};
