// The bird flock's set-up, tuning, frame and blended drawing.
#include "SeaLife/BoidsSetup.h"

#include <cstdio>
#include <exception>

#include "Engine/DeviceStateCache.h"
#include "Engine/GeomObject.h"
#include "Engine/Log.h"
#include "Engine/Material.h"
#include "Engine/MathUtils.h"
#include "Engine/Scene.h"
#include "Engine/TuningControl.h"
#include "SeaLife/BoidFlock.h"

namespace {

float Value(TuningControl& tuning, const char* key) { return *tuning.GetValuePtr(key); }

// One key stands for three values: "Boids.AreaPosition" reads "Boids.AreaPosition.x", ".y" and
// ".z".
D3DXVECTOR3 Vector(TuningControl& tuning, const std::string& key) {
  return D3DXVECTOR3(Value(tuning, (key + ".x").c_str()), Value(tuning, (key + ".y").c_str()),
                     Value(tuning, (key + ".z").c_str()));
}

}  // namespace

CBoidsSetup::CBoidsSetup() = default;

CBoidsSetup::~CBoidsSetup() = default;

int CBoidsSetup::BirdCount(const float counts[5], int graphicsQuality) {
  if (graphicsQuality < 0 || graphicsQuality > 4) return 0;
  // The fraction is cut off, so 12.9 gives 12 birds, and a negative setting gives none.
  const int count = int(counts[graphicsQuality]);
  return count > 0 ? count : 0;
}

void CBoidsSetup::InitBoids(Scene* scene, TuningControl& tuning, int graphicsQuality) {
  try {
    m_pScene = scene;
    m_pTuning = &tuning;
    m_pFlock.reset(new CBoidFlock(scene));
    // The area has to be in place before the loop below, because AddBoid picks each start position
    // inside it.
    m_pFlock->SetAreaCentre(Vector(tuning, "Boids.AreaPosition"));
    m_pFlock->SetAreaDimension(Vector(tuning, "Boids.AreaDimension"));
    float counts[5];
    // The keys count from 1 and the quality from 0, so quality 0 uses "Boids.NumBoids_1" and
    // quality 4 uses "Boids.NumBoids_5".
    for (int i = 0; i < 5; ++i) counts[i] = Value(tuning, ("Boids.NumBoids_" + std::to_string(i + 1)).c_str());
    const int count = BirdCount(counts, graphicsQuality);
    GeomObject* bird = scene ? scene->GetGeomObject("Bird01") : nullptr;
    if (!bird) {
      g_Log.Print("Error while generating boids. no bat instance with name Bird01.\n");
    } else {
      float slowest = Value(tuning, "Boids.WingWaveSpeed.Min"), fastest = Value(tuning, "Boids.WingWaveSpeed.Max");
      // Keeps the speed range ordered and not negative: a minimum of 2 with a maximum of 1 becomes
      // 2 to 2.01.
      if (slowest < 0) slowest = 0;
      if (slowest > fastest) fastest = slowest + 0.01f;
      for (int i = 0; i < count; ++i) {
        char name[16];
        // Numbering starts at 2 because Bird01 is the template: a count of 3 asks for Bird02,
        // Bird03 and Bird04.
        snprintf(name, sizeof(name), "Bird%02i", i + 2);
        if (scene->GetObject(name)) continue;  // a name the scene already uses is not taken twice
        GeomObject* clone = new GeomObject(*bird, name, false);
        // The clone must be in the scene first, since AddBoid finds it there by name.
        scene->AddObject(clone);
        CBoid* boid = m_pFlock->AddBoid(name, name);
        if (!boid) continue;
        // Every clone plays the template's key range at its own random speed, so the wings do not
        // all beat together.
        clone->StartMeshAnimation(uint32_t(bird->GetMeshAnimationStartTime()),
                                  uint32_t(bird->GetMeshAnimationEndTime()), 0, RandomRange(slowest, fastest), -1,
                                  false);
        const float x = RandomRange(-1, 1), y = RandomRange(-1, 1);
        // Replaces AddBoid's random heading by a nearly level one that climbs slightly. The fixed
        // 0.1 also keeps the vector from having zero length when x and y are both 0.
        D3DXVECTOR3 direction(x, y, 0.1f);
        D3DXVec3Normalize(&boid->direction, &direction);
        m_Birds.push_back(clone);
      }
      bird->SetVisible(false, true);  // the template never flies
    }
    // The tuning is copied before the first update, so that update already flies with the tuned
    // factors and not with the defaults in CBoid.
    PrepareRendering();
    RegisterBoidsTuning();
    UpdateBoids();
    g_Log.Print("Birds: %d\n", m_pFlock->GetCount());
  } catch (const std::exception&) {
    // A failure is logged and goes no further; what was built up to that point stays in place.
    g_Log.Print("EXCEPTION: Boids initialization failed\n");
  }
}

// Copies the tuning into the flock and the birds it holds now. Later changes to most values take
// effect only when this runs again; the collision radius is the exception, as UpdateBoids reads it
// every time.
void CBoidsSetup::RegisterBoidsTuning() {
  if (!m_pFlock || !m_pTuning) return;
  TuningControl& t = *m_pTuning;
  m_pFlock->SetAreaCentre(Vector(t, "Boids.AreaPosition"));
  m_pFlock->SetAreaDimension(Vector(t, "Boids.AreaDimension"));
  m_pFlock->SetSmoothedUpdate(Value(t, "Boids.SetUsageSmoothedUpdate") > 0);
  // This also makes the next Update measure a step again, which may raise the delta given here.
  m_pFlock->SetMaxUpdateDelta(Value(t, "Boids.MaxUpdateDelta"));
  const int updates = int(Value(t, "Boids.MaxUpdates"));
  // At least one update is kept: with 0, SplitFrame would return no steps for a long frame and the
  // birds would stand still.
  m_pFlock->SetMaxUpdates(updates > 0 ? updates : 1);
  const D3DXVECTOR3 noiseScale = Vector(t, "Boids.Noise.Scale");
  const D3DXVECTOR3 noiseFrequency = Vector(t, "Boids.Noise.Frequency");
  for (const auto& boid : m_pFlock->GetBoids()) {
    boid->centerOfMassFactor = Value(t, "Boids.SetToAll.CenterOfMassFactor");
    boid->flockSpeedFactor = Value(t, "Boids.SetToAll.FlockSpeedFactor");
    boid->collisionFactor = Value(t, "Boids.SetToAll.CollisionFactor");
    boid->collisionCheckRadius = Value(t, "Boids.SetToAll.CollisionCheckRadius");
    boid->areaDimensionsFactor = Value(t, "Boids.SetToAll.AreaDimensionsFactor");
    boid->flockDirectionFactor = Value(t, "Boids.SetToAll.FlockDirectionFactor");
    boid->flockDirectionCheckRadius = Value(t, "Boids.SetToAll.FlockDirectionCheckRadius");
    boid->zAxisMovementFactor = Value(t, "Boids.SetToAll.ZAxizMovementFactor");
    boid->obstacleCheckDistance = Value(t, "Boids.SetToAll.ObstacleCheckDistance");
    boid->obstacleCorrectionFactor = Value(t, "Boids.SetToAll.ObstacleCorrectionFactor");
    boid->speed = Value(t, "Boids.SetToAll.Speed");
    boid->noiseScale = noiseScale;
    boid->noiseFrequency = noiseFrequency;
    boid->noise = true;
  }
}

void CBoidsSetup::UpdateBoids() {
  if (!m_pFlock || !m_pTuning) return;
  try {
    // Set before the update so that a changed radius already counts in this frame's separation.
    m_pFlock->SetCollisionCheckRadius(Value(*m_pTuning, "Boids.SetToAll.CollisionCheckRadius"));
    m_pFlock->Update();
    if (Value(*m_pTuning, "Boids.RenderAreaBoundingBox") > 0) m_pFlock->DrawArea();
    if (Value(*m_pTuning, "Boids.DrawObstacles") > 0)
      for (CBoidObstacle* obstacle : m_pFlock->GetObstacles()) obstacle->Draw();
  } catch (const std::exception&) {
    g_Log.Print("EXCEPTION: Update boids failed\n");
  }
}

void CBoidsSetup::PrepareRendering() {
  try {
    for (GeomObject* bird : m_Birds) {
      // The flock draws its birds itself, blended: they stay hidden from the scene's own lists.
      bird->SetVisible(false, true);
      // The first bird that has a part supplies the material; later birds do not replace it.
      if (!m_pMaterial && !bird->m_Parts.empty()) m_pMaterial = bird->m_Parts[0]->GetMaterial();
    }
    m_bPrepared = true;
  } catch (const std::exception&) {
    g_Log.Print("EXCEPTION: Init boids optimized failed\n");
  }
}

void CBoidsSetup::RenderBoids() {
  if (!m_pFlock) return;
  try {
    // Normally InitBoids has prepared the birds already; this catches the case where that did not
    // complete.
    if (!m_bPrepared) PrepareRendering();
    DeviceStateCache* cache = DeviceStateCache::Instance();
    IDirect3DDevice9* device = cache->m_pDevice;
    if (!device) return;
    // The blend settings are bracketed by PushStates and PopStates, so they do not carry over into
    // what is drawn next.
    cache->PushStates();
    cache->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    // Ordinary transparency: a source alpha of 0.25 mixes a quarter of the bird with three
    // quarters of the picture behind it.
    cache->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    cache->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    for (GeomObject* bird : m_Birds) {
      // Each bird is visible only around its own draw and hidden again right after, which keeps it
      // out of the scene's lists. If SetWorldTransformOnly returns false, its parts are skipped.
      bird->SetVisible(true, false);
      if (bird->SetWorldTransformOnly())
        for (unsigned part = 0; part < bird->m_Parts.size(); ++part) bird->RenderMesh(device, part);
      bird->SetVisible(false, false);
    }
    cache->PopStates();
  } catch (const std::exception&) {
    g_Log.Print("EXCEPTION: Render boids optimized failed\n");
  }
}

void CBoidsSetup::Release() {
  // The boids go with the flock, while the bird instances are only forgotten, not deleted, as they
  // were handed to the scene. With no flock, UpdateBoids and RenderBoids return at once until
  // InitBoids runs again.
  m_pFlock.reset();
  m_Birds.clear();
  m_pMaterial = nullptr;
  m_bPrepared = false;
}
