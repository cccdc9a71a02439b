// The director's side of the grass.
#include "Vegetation/GrassSetup.h"

#include <algorithm>
#include <cmath>

#include "Engine/Camera.h"
#include "Engine/GeomObject.h"
#include "Engine/Scene.h"
#include "Engine/TuningControl.h"

namespace {

// The names must match those ReadGenerationParameters asks for; a setting added there needs its
// key here as well.
const char* const kGenerationKeys[] = {"WidthCells", "HeightCells", "GrassPerCell", "WidthSubAreas",
                                       "HeightSubAreas", "MinHeight", "TotalScale", "MaxScaleDelta"};

// Truncated toward zero; a value that is not a number is 0, one beyond the integers the nearest one.
int32_t Truncate(float value) {
  // A NaN is the only value unequal to itself. It and the out-of-range values are handled first
  // because converting them to an integer is undefined in C++.
  if (!(value == value)) return 0;
  // 2147483520 is the largest float below 2^31, so every float under it converts without overflow.
  if (value >= 2147483520.0f) return INT32_MAX;
  if (value <= -2147483648.0f) return INT32_MIN;
  return int32_t(value);
}

// Searching backward from position 0 can match only at the start, so the rest of the name is not
// scanned.
bool StartsWith(const std::string& name, const char* prefix) { return name.rfind(prefix, 0) == 0; }

}  // namespace

// Any quality outside 1..4, including 0 and negatives, means no grass.
CGrassSetup::Level CGrassSetup::LevelForQuality(int quality) {
  if (quality == 1 || quality == 2) return kLow;
  if (quality == 3 || quality == 4) return kHigh;
  return kNoGrass;
}

// With a surface and a key appended this gives names such as
// "Grass.Generation.High.<surface>.WidthCells". The prefix is empty for kNoGrass.
std::string CGrassSetup::KeyPrefix(Level level) {
  return level == kLow ? "Grass.Generation.Low." : level == kHigh ? "Grass.Generation.High." : "";
}

// A name that is not in the scene is ignored. Children are hidden along with the object, but only
// those that are geometry objects.
void CGrassSetup::Hide(const std::string& name) {
  GeomObject* object = m_pScene ? m_pScene->GetGeomObject(name) : nullptr;
  if (!object) return;
  object->m_bVisible = false;
  for (Object* child : object->GetChildren())
    if (child->GetType() == Object::kGeomObject) static_cast<GeomObject*>(child)->SetVisible(false, true);
}

void CGrassSetup::Init(int quality) {
  // Kept even when there is to be no grass, because OnTuningChanged rebuilds with this value.
  m_nQuality = quality;
  const Level level = LevelForQuality(quality);
  if (level == kNoGrass) {
    Hide(kSurfaceName);
    Hide(kSampleName);
    return;
  }
  // The order matters: Generate needs the renderer to build and hand over its patch, and
  // ApplyParameters reaches only patches the renderer already owns.
  m_pRenderer.reset(new GrassRenderer(m_pScene, m_Caps));
  DeclareGenerationKeys(kSurfaceName);
  Generate(kSurfaceName, kSampleName, kHeightMapName, level);
  ApplyParameters();
}

// Goes through the keys of both levels, not just the one in use: eight names each, 16 lookups per
// surface.
void CGrassSetup::DeclareGenerationKeys(const std::string& surfaceName) {
  for (Level level : {kLow, kHigh})
    for (const char* key : kGenerationKeys) m_pTuning->GetValuePtr(KeyPrefix(level) + surfaceName + "." + key);
}

// Brings the raw tuning values into range before a patch sees them. The cell and tuft counts are
// only truncated, so a 0 or negative count is left for GrassParameters::Check to refuse.
GrassParameters CGrassSetup::ReadGenerationParameters(Level level, const std::string& surfaceName) {
  const std::string prefix = KeyPrefix(level) + surfaceName + ".";
  auto value = [&](const char* key) { return *m_pTuning->GetValuePtr(prefix + key); };
  GrassParameters p;
  p.m_nHeightCells = Truncate(value("HeightCells"));
  p.m_nWidthCells = Truncate(value("WidthCells"));
  p.m_nGrassPerCell = Truncate(value("GrassPerCell"));
  // At least one area in each direction, since Place divides the grid size by these counts.
  p.m_nHeightSubAreas = std::max(Truncate(value("HeightSubAreas")), 1);
  p.m_nWidthSubAreas = std::max(Truncate(value("WidthSubAreas")), 1);
  p.m_nMinHeight = std::min(std::max(Truncate(value("MinHeight")), 0), 255);
  // The scales are tuned in percent: 150 becomes 1.5. The total scale has no upper limit, while
  // the delta is held to 0..1 so that a tuft cannot shrink below nothing.
  p.m_fTotalScale = std::max(value("TotalScale") / 100.0f, 0.0f);
  p.m_fMaxScaleDelta = std::min(std::max(value("MaxScaleDelta") / 100.0f, 0.0f), 1.0f);
  // NaN gets through the std::max and std::min above, because every comparison with it is false
  // and they then return their first argument. It is therefore replaced here.
  if (!(p.m_fTotalScale == p.m_fTotalScale)) p.m_fTotalScale = 0;
  if (!(p.m_fMaxScaleDelta == p.m_fMaxScaleDelta)) p.m_fMaxScaleDelta = 0;
  return p;
}

void CGrassSetup::Generate(const std::string& surfaceName, const std::string& sampleName,
                           const std::string& heightMapName, Level level) {
  // The ground object and the single tuft are hidden before anything can fail, so they stay hidden
  // even if no patch comes of it.
  Hide(surfaceName);
  Hide(sampleName);
  if (level != kLow && level != kHigh) return;
  GrassParameters parameters = ReadGenerationParameters(level, surfaceName);
  // An object the scene lacks stays null here, and the record's check reports it by name.
  parameters.m_pInstance = m_pScene ? m_pScene->GetGeomObject(sampleName) : nullptr;
  parameters.m_pSurface = m_pScene ? m_pScene->GetGeomObject(surfaceName) : nullptr;
  parameters.m_strHeightMapName = heightMapName;
  parameters.LoadHeightMap();  // a failure is logged there, and the patch's own check fails on it
  std::unique_ptr<GrassGenerator> generator(
      new GrassGenerator(m_pRenderer.get(), m_pRenderer->GetScene(), m_pRenderer->GetCaps()));
  // Ownership passes to the renderer only on success. Otherwise the half-built patch is emptied
  // here and freed when the pointer leaves scope.
  if (generator->Create(parameters))
    m_pRenderer->AddGenerator(std::move(generator));
  else
    generator->Destroy();
}

// Copies the settings that need no rebuild into every existing patch. It runs after each Init that
// makes grass and on each change of a "Grass" key outside generation.
void CGrassSetup::ApplyParameters() {
  if (!m_pRenderer) return;
  // A button of the tuning editor: its change rebuilds the grass, and it reads 0 again.
  *m_pTuning->GetValuePtr("Grass.Generation.ForceDebugRecreate") = 0;
  // Reads four keys per vector, for example "Grass.WaveSpeed.X" to "Grass.WaveSpeed.W".
  auto vector = [&](const char* name) {
    const std::string key = std::string("Grass.") + name + ".";
    return D3DXVECTOR4(*m_pTuning->GetValuePtr(key + "X"), *m_pTuning->GetValuePtr(key + "Y"),
                       *m_pTuning->GetValuePtr(key + "Z"), *m_pTuning->GetValuePtr(key + "W"));
  };
  GrassWave wave;
  wave.m_DistortX = vector("WaveDistortX");
  wave.m_DistortY = vector("WaveDistortY");
  wave.m_DistortZ = vector("WaveDistortZ");
  wave.m_DirectionX = vector("WaveDirX");
  wave.m_DirectionY = vector("WaveDirY");
  wave.m_Speed = vector("WaveSpeed");
  wave.m_LightingWaveScale = vector("LightingWaveScale");
  wave.m_LightingScaleBias = vector("LightingScaleBias");
  const bool culling = *m_pTuning->GetValuePtr("Grass.UseFrustumCulling") > 0;
  // The setting works as a number of passes: 1 leaves the double pass off and 2 turns it on.
  const bool doublePass = *m_pTuning->GetValuePtr("Grass.UseDoublePassRendering") > 1.5f;
  const bool soft = *m_pTuning->GetValuePtr("Grass.UseSoftGrass") > 0;
  for (const std::unique_ptr<GrassGenerator>& generator : m_pRenderer->GetGenerators()) {
    generator->m_Wave = wave;
    generator->m_bUseFrustumCulling = culling;
    generator->m_bUseDoublePass = doublePass;
    generator->m_bSoftGrass = soft;
    generator->m_bEnableRequest = true;
  }
}

void CGrassSetup::OnTuningChanged(const std::string& name) {
  // The longer prefix must be tested first, since every "Grass.Generation" name also starts with
  // "Grass" and would otherwise only copy settings without rebuilding.
  if (StartsWith(name, "Grass.Generation")) {
    Release();
    Init(m_nQuality);
  } else if (StartsWith(name, "Grass")) {
    ApplyParameters();
  }
}

// Distances are refreshed for all patches before the sort, which compares nothing else.
void CGrassSetup::Render(Camera* camera) {
  if (!m_pRenderer || !camera) return;
  camera->Apply();
  const D3DXVECTOR3 eye = *camera->GetPosition();
  std::vector<std::unique_ptr<GrassGenerator>>& generators = m_pRenderer->GetGenerators();
  for (const std::unique_ptr<GrassGenerator>& generator : generators) {
    generator->m_vCameraPosition = eye;
    generator->m_vSurfacePosition = *generator->GetParameters().m_pSurface->GetPosition();
    // The distance runs from the eye to the ground object's position, not to the nearest tuft, so
    // a large patch is ordered by that one point.
    const D3DXVECTOR3 offset = generator->m_vSurfacePosition - eye;
    generator->m_fDistance = D3DXVec3Length(&offset);
  }
  // Farthest first, so nearer grass is drawn over what lies behind it. The sort reorders the
  // renderer's own list by moving the owning pointers; the patches themselves stay where they are
  // in memory.
  std::sort(generators.begin(), generators.end(),
            [](const std::unique_ptr<GrassGenerator>& a, const std::unique_ptr<GrassGenerator>& b) {
              return GrassGenerator::IsFartherThan(a.get(), b.get());
            });
  for (const std::unique_ptr<GrassGenerator>& generator : generators) generator->Render();
}
