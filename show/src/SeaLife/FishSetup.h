// The sea life's set-up from the loaded scene and its per-frame calls: the fish clones with their sizes,
// speeds and caustic, the small-fish pools, the aquarium, and from graphics quality 2 the shark and the
// turtle with their tunable values. The scene application holds one and calls it in its frame order.
#pragma once

#include <d3dx9.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Engine/TuningControl.h"
#include "SeaLife/Fishes.h"

class CAquaFish;
class CShark;
class CTurtle;
class Camera;
class Material;
class Object;
class Scene;
class SkeletalAnimationModifierSSE;

class CFishSetup {
 public:
  CFishSetup();
  ~CFishSetup();
  CFishSetup(const CFishSetup&) = delete;
  CFishSetup& operator=(const CFishSetup&) = delete;

  // The whole set-up, run once while the scene is built.
  void InitFishes(Scene* scene, TuningControl& tuning, int graphicsQuality);
  void CloneFishes();
  void SetupFishCaustic(const std::shared_ptr<CAquaFish>& fish);
  void ApplyFishSpeedParameters();
  void InitFishSchools();
  void InitShark();
  void InitTurtle();
  // The start dummy for the next fish (evenly used, never the last one while another is as free);
  // -1 without dummies.
  int ChooseStartPoint();
  // A free place of the aquarium at least `size` inside its box (its centre when no draw found one),
  // where a fish starts in a scene without start points.
  D3DXVECTOR3 FreeAquariumPlace(float size) const;

  // The frame, in the scene application's order: the camera, the swimmers' moves, the fish drawing.
  void SetCamera(Object* camera);
  void UpdateSwimmers();
  void UpdateFishes();
  void Render(IDirect3DDevice9* device, Camera* camera);
  // Where the reef fish, and the shark and the turtle while they cross, are in the world.
  std::vector<D3DXVECTOR3> GetSwimmerPositions() const;
  // Takes everything down (before the scene goes).
  void Release();

  // Parses "Fish_<kind>_05"-like template names; false when the name is no fish template.
  static bool FishKind(const std::string& name, std::string* kind);
  // The clone count range after the limits and the quality's halving, with To never below From.
  static void CloneRange(float from, float to, int graphicsQuality, int* outFrom, int* outTo);

  Scene* m_pScene = nullptr;
  TuningControl* m_pTuning = nullptr;
  int m_nGraphicsQuality = 0;
  std::vector<Object*> m_StartPoints;
  std::vector<int> m_StartPointUses;
  int m_nLastStartPoint = -1;
  std::vector<int> m_ExcludedStartPoints;
  std::map<std::string, std::vector<std::shared_ptr<CAquaFish>>> m_FishesByKind;
  CFishes m_Fishes;
  std::shared_ptr<CShark> m_pShark;
  std::shared_ptr<CTurtle> m_pTurtle;
  std::shared_ptr<SkeletalAnimationModifierSSE> m_pSharkSkinning;
  std::shared_ptr<SkeletalAnimationModifierSSE> m_pTurtleSkinning;
  std::set<Material*> m_CausticMaterials;
  std::set<Material*> m_SmallFishMaterials;
  std::vector<IDirect3DBaseTexture9*>* m_pCausticFrames = nullptr;
  Camera* m_pCausticCamera = nullptr;
  // The handlers of the fish, their materials, the shark and the turtle: they go at Release (the
  // materials go with the scene).
  TuningControl::CRegistrations m_TuningHandlers;
};
