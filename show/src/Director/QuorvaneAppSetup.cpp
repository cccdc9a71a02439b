// CQuorvaneApp's scene set-up: the scene files with the loading bar, then every component's set-up in its
// fixed order, each one logged and kept from taking the others down with an exception.
#include <exception>
#include <iterator>
#include <string>
#include <vector>

#include "Director/MaterialMetadata.h"
#include "Director/QuorvaneApp.h"
#include "Director/TuningKeyCheck.h"
#include "Engine/EffectManager.h"
#include "Engine/GeomObject.h"
#include "Engine/Log.h"
#include "Engine/Material.h"
#include "Engine/MaterialMapID.h"
#include "Engine/Mesh.h"
#include "Engine/ScenePackDecode.h"
#include "Engine/Storage.h"

namespace {

const char* const kSceneFiles[] = {"Quorvane.SSS", "Fish.SSS", "Shark.SSS", "Turtle.SSS"};

// Runs one set-up step after its log line; an exception is logged and the set-up goes on.
template <class Step>
void RunStep(const char* logLine, const char* what, Step step) {
  if (logLine) g_Log.Print("%s", logLine);
  try {
    step();
  } catch (const std::exception& e) {
    g_Log.Print("EXCEPTION: %s failed: %s\n", what, e.what());
  } catch (...) {
    g_Log.Print("EXCEPTION: %s failed\n", what);
  }
}

bool HasResource(const char* name) {
  Storage::CMainStorage* storage = Storage::GetMainStorage();
  Storage::IStorageFile* file = storage->OpenFile(name);
  if (!file) return false;
  storage->CloseFile(file);
  return true;
}

}  // namespace

void CQuorvaneApp::StartBackgroundLoading() {
  StartScenePackDecode(std::vector<std::string>(std::begin(kSceneFiles), std::end(kSceneFiles)));
  StartSoundDecodingAhead();
}

void CQuorvaneApp::InitScene() {
  const DWORD started = GetTickCount();
  m_bHighQuality = GetIntSetting("GraphicsQuality") >= 2;
  EffectManager::GetInstance(Storage::GetMainStorage())->SetMaterialSetName("MI");

  m_pMainScene = new Scene(m_pd3dDevice);
  g_Log.Print("Loading scene...\n");
  RunStep(nullptr, "Bungalows and palms set-up", [this] { InitBungalowsAndPalms(); });
  std::vector<const char*> files;
  for (const char* file : kSceneFiles) {
    if (HasResource(file))
      files.push_back(file);
    else
      g_Log.Print("WARNING: the scene file %s is missing from the program's resources\n", file);
  }
  int total = 0;
  for (const char* file : files) total += m_pMainScene->ParseSceneFile(file);
  // The sounds' own loading steps, counted from their sizes, so that the bar moves evenly to its end.
  if (GetIntSetting("DisableSound") == 0) total += CountSoundLoadingSteps();
  m_ExpectedObjects += total;
  for (const char* file : files)
    RunStep(nullptr, file, [this, file] { m_pMainScene->LoadSceneFile(file, this); });
  RunStep(nullptr, "Static scene bounds", [this] {
    m_pMainScene->GetRoot()->Update();
    if (StaticObjectBounds* bounds = m_pMainScene->GetStaticObjectBounds()) bounds->BuildAll();
    m_pMainScene->GetRoot()->Update();
  });

  InitInteractiveCamera();

  // Every later step reads this copy, so a quality the water set-up lowers is seen by all that follow.
  m_nQualityLevel = GetIntSetting("GraphicsQuality");
  g_Log.Print("Scene quality level: %i\n", m_nQualityLevel);
  if (m_nQualityLevel <= 2) SwitchOffBumpMaps();
  RunStep(nullptr, "Material metadata", [this] { ApplyMaterialMetadata(*m_pMainScene); });
  RunStep(nullptr, "Sky box set-up", [this] { InitSkybox(); });

  m_nWaterMode = 2;
  RunStep("Init fishes\n", "Fish set-up", [this] { InitFishes(); });
  RunStep("Init cameras\n", "Camera set-up", [this] { InitCameras(); });
  RunStep("Init sounds\n", "Sound set-up", [this] { InitSounds(); });
  if (m_nQualityLevel >= 2) RunStep("Init leaves\n", "Leaves set-up", [this] { InitLeaves(); });
  RunStep("Init water\n", "Water set-up", [this] { InitWater(); });
  // Also without a water object: the island is then drawn without its water.
  RunStep(nullptr, "Object lists", [this] { InitUnderwaterObjects(); });
  RunStep("Init grass\n", "Grass set-up", [this] { InitGrass(); });
  RunStep("Init corals\n", "Coral set-up", [this] { InitCorals(); });
  RunStep("Init noise objects\n", "Noise object set-up", [this] { InitNoiseObjects(); });
  RunStep("Init camera animation\n", "Camera animation set-up", [this] { InitCameraAnimation(); });
  RunStep("Init caustic\n", "Sun ray set-up", [this] { InitSunRays(); });
  RunStep(nullptr, "Caustic set-up", [this] { InitCaustic(); });
  RunStep("Init boids\n", "Bird set-up", [this] { InitBoids(); });
  if (m_nQualityLevel >= 2) RunStep("Init palms bend\n", "Palm bend set-up", [this] { InitPalmBends(); });
  RunStep("Init sky animation\n", "Sky animation set-up", [this] { InitSkyAnimation(); });
  RunStep("Init fog controller\n", "Fog set-up", [this] {
    InitFogController();
    InitRefractionFog();
  });
  RunStep(nullptr, "Plankton set-up", [this] { InitPlankton(); });
  RunStep(nullptr, "Light set-up", [this] { InitLights(); });
  g_Log.Print("Scene set-up took %u ms\n", unsigned(GetTickCount() - started));
}

void CQuorvaneApp::SwitchOffBumpMaps() {
  unsigned changed = 0;
  for (const auto& entry : m_pMainScene->GetObjects()) {
    if (entry.second->GetType() != Object::kGeomObject) continue;
    for (RefPtr<Mesh>& mesh : static_cast<GeomObject*>(entry.second)->m_Parts) {
      Material* material = mesh ? mesh->GetMaterial() : nullptr;
      if (!material) continue;
      if (!material->m_Effect.m_MapBindings[MaterialMapID_Bump].m_bPresent) continue;
      material->SetMapBindingPresent(MaterialMapID_Bump, false);  // it chooses its effect again
      ++changed;
    }
  }
  g_Log.Print("Bump maps switched off in %u materials\n", changed);
}

void CQuorvaneApp::ReportTuningKeysMissingFromText() {
  TuningControl shipped;
  if (!shipped.LoadControlFile()) return;  // logged by the loader
  const std::vector<std::string> missing = FindRequestedKeysMissingFrom(m_Tuning, shipped);
  for (const std::string& name : missing)
    g_Log.Print("WARNING: the tuning key \"%s\" is asked for but missing from the tuning text\n", name.c_str());
  g_Log.Print("Tuning keys asked for but missing from the tuning text: %u\n", unsigned(missing.size()));
}
