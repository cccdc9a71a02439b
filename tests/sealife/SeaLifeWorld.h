// The whole sea life on the project's own content, without a device: the fish, shark, turtle, bird and
// sun-ray scenes written by their recipes and loaded into a scene, set up at a quality level with the
// shipped tuning, and stepped frame by frame on the testing clock — for the frame test and the benchmark.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "Engine/GeomObject.h"
#include "Engine/Object.h"
#include "Engine/Scene.h"
#include "Engine/Storage.h"
#include "Engine/Timer.h"
#include "Engine/TuningControl.h"
#include "Particles/PlanktonParticleEmitter.h"
#include "SceneAuthoring/Recipes.h"
#include "SceneAuthoring/SceneBuilder.h"
#include "SeaLife/BoidsSetup.h"
#include "SeaLife/FishSetup.h"

namespace Island {
void AddSeaLife(SceneAuthoring::SceneBuilder& scene);
}

namespace SeaLifeTest {

class SeaLifeWorld {
 public:
  // `seed` starts rand(); the global clock must already be the testing clock.
  explicit SeaLifeWorld(int quality, unsigned seed = 7) : m_Scene(nullptr), m_Camera("Camera01") {
    static Storage::CDiskStorage work;  // the scene file is written into, and read from, the work folder
    static bool mounted = false;
    if (!mounted) {
      work.SetRoot(".");
      Storage::GetMainStorage()->AddStorage(&work, false);
      mounted = true;
    }
    srand(seed);
    SceneAuthoring::SceneBuilder builder;
    SceneAuthoring::BuildFishScene(builder);
    SceneAuthoring::BuildSharkScene(builder);
    SceneAuthoring::BuildTurtleScene(builder);
    Island::AddSeaLife(builder);
    const std::string path = "SeaLifeWorld.SSS";
    builder.WriteFile(path);
    m_Scene.ParseSceneFile(path);
    m_Scene.LoadSceneFile(path, nullptr);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    m_Scene.GetRoot()->UpdateTransform(identity);
    m_Scene.GetRoot()->Update();

    std::ifstream text(QV_SEALIFE_TUNING);
    std::stringstream content;
    content << text.rdbuf();
    m_Tuning.LoadFromText(content.str());

    D3DXMatrixTranslation(&m_Camera.GetWorldMatrix(), 0, 0, 280);
    m_Fish.InitFishes(&m_Scene, m_Tuning, quality);
    m_Fish.SetCamera(&m_Camera);
    m_Birds.InitBoids(&m_Scene, m_Tuning, quality);
    m_Plankton.RegisterTuning(m_Tuning, "Plankton");
    m_Plankton.SetCamera(&m_Camera);
    for (int i = 0; i < 20; ++i) m_Plankton.Update(1.0f);
  }
  ~SeaLifeWorld() { m_Fish.Release(); }

  // One frame: the scene's time step (the eyes' and fins' modifiers, the spine and the skinning), then the
  // swimmers, the fish and schools, the birds and the plankton.
  void Frame() {
    GetGlobalTimer()->Update();
    m_Scene.GetRoot()->Update();
    m_Fish.SetCamera(&m_Camera);
    m_Fish.UpdateSwimmers();
    m_Fish.UpdateFishes();
    m_Birds.UpdateBoids();
    m_Plankton.Update(float(GetGlobalTimer()->GetDeltaTime()));
    m_Plankton.RemoveDead();
  }

  Scene m_Scene;
  TuningControl m_Tuning;
  Object m_Camera;
  CFishSetup m_Fish;
  CBoidsSetup m_Birds;
  CPlanktonParticleEmitter m_Plankton;
};

}  // namespace SeaLifeTest
