// The bird flock's set-up from the scene's "Bird01" and the "Boids." tuning, its frame and its drawing.
// The scene application holds one.
#pragma once

#include <d3dx9.h>

#include <memory>
#include <vector>

class CBoidFlock;
class GeomObject;
class Material;
class Scene;
class TuningControl;

class CBoidsSetup {
 public:
  CBoidsSetup();
  ~CBoidsSetup();
  CBoidsSetup(const CBoidsSetup&) = delete;
  CBoidsSetup& operator=(const CBoidsSetup&) = delete;

  // Creates the flock, clones "Bird01" into Bird02, Bird03 ... for the quality's bird count, starts their
  // wings, applies the tuning and runs one update.
  void InitBoids(Scene* scene, TuningControl& tuning, int graphicsQuality);
  // The flock's and every bird's values from the tuning.
  void RegisterBoidsTuning();
  void UpdateBoids();
  void RenderBoids();
  void Release();

  // The bird count of a quality level (0 to 4) from the five "Boids.NumBoids_<n>" values; 0 elsewhere.
  static int BirdCount(const float counts[5], int graphicsQuality);

  // Where the birds' centres are in the world.
  std::vector<D3DXVECTOR3> GetBirdPositions() const;

  CBoidFlock* GetFlock() const { return m_pFlock.get(); }
  const std::vector<GeomObject*>& GetBirds() const { return m_Birds; }

 private:
  void PrepareRendering();

  std::unique_ptr<CBoidFlock> m_pFlock;
  Scene* m_pScene = nullptr;
  TuningControl* m_pTuning = nullptr;
  std::vector<GeomObject*> m_Birds;
  Material* m_pMaterial = nullptr;
  bool m_bPrepared = false;
};
