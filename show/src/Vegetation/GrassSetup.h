// The scene director's side of the grass: from the graphics quality whether there is generated grass and
// which density applies, the generation record from the tuning tree, the wind keys copied into every
// patch, the rebuild when a generation key changes, and the far-to-near drawing of the patches.
#pragma once

#include <d3d9.h>

#include <memory>
#include <string>

#include "Vegetation/GrassParameters.h"
#include "Vegetation/GrassRenderer.h"

class Camera;
class Scene;
class TuningControl;

class CGrassSetup {
 public:
  enum Level { kNoGrass = 0, kLow = 1, kHigh = 2 };
  static constexpr const char* kSurfaceName = "Grass_plane01";
  static constexpr const char* kSampleName = "Grass_sample01";
  static constexpr const char* kHeightMapName = "Grass_Surface01.jpg";

  CGrassSetup(Scene* scene, TuningControl* tuning, const D3DCAPS9& caps) : m_pScene(scene), m_pTuning(tuning), m_Caps(caps) {}

  // Low at 1 and 2, high at 3 and 4, none at any other quality.
  static Level LevelForQuality(int quality);
  // "Grass.Generation.Low." or "Grass.Generation.High."; empty for no grass.
  static std::string KeyPrefix(Level level);

  // The set-up: no grass hides the ground and the tuft; otherwise the renderer and one patch.
  void Init(int quality);
  // The key that changed: one under "Grass.Generation" builds the grass anew, any other under "Grass"
  // reaches every patch at once.
  void OnTuningChanged(const std::string& name);
  // Copies the wind and drawing keys into every patch and asks each to switch its drawing on.
  void ApplyParameters();
  // Every frame: the camera applied, the patches' distances, the farthest drawn first.
  void Render(Camera* camera);
  // Destroys the patches and the renderer.
  void Release() { m_pRenderer.reset(); }

  // Makes the 16 generation keys of both levels visible in the tuning tree, values untouched.
  void DeclareGenerationKeys(const std::string& surfaceName);
  // The record from the level's eight keys: integers truncated, the counts and scales clamped.
  GrassParameters ReadGenerationParameters(Level level, const std::string& surfaceName);
  // Hides the source objects and generates one patch over them; a patch that fails is destroyed.
  void Generate(const std::string& surfaceName, const std::string& sampleName, const std::string& heightMapName,
                Level level);

  GrassRenderer* GetRenderer() const { return m_pRenderer.get(); }

 private:
  void Hide(const std::string& name);

  Scene* m_pScene;
  TuningControl* m_pTuning;
  D3DCAPS9 m_Caps;
  int m_nQuality = 0;
  std::unique_ptr<GrassRenderer> m_pRenderer;
};
