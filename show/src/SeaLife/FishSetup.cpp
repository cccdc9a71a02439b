// Building the fish, schools, shark and turtle from the scene, and their frame.
#include "SeaLife/FishSetup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <regex>

#include "Engine/Camera.h"
#include "Engine/GeomObject.h"
#include "Engine/Light.h"
#include "Engine/Log.h"
#include "Engine/Material.h"
#include "Engine/MaterialMapID.h"
#include "Engine/MathUtils.h"
#include "Engine/Scene.h"
#include "Engine/SkeletalAnimationModifier.h"
#include "Engine/TuningControl.h"
#include "SeaLife/AquaFish.h"
#include "SeaLife/FishSchool.h"
#include "SeaLife/Shark.h"

namespace {

// Turns named objects of the loaded scene into sea life: templates become reef fish, small-fish
// models become pools of clones for the schools, and two rigged bodies become the shark and the
// turtle. InitFishes runs the steps in a fixed order: start points feed CloneFishes, whose fish
// then get their start direction from the grid that InitFishSchools sets up, and the shark and
// turtle use that same grid. This class owns the swimmers, while m_Fishes works with raw pointers
// to the fish. Tuning handlers reach into swimmers and scene materials, so Release drops them
// before anything else.
const char* const kFishTemplatePattern = "Fish_(.*?)_?[0-9]+";

// The format must hold exactly one int conversion. A result longer than 63 characters is cut by
// snprintf.
std::string Numbered(const char* format, int i) {
  char text[64];
  snprintf(text, sizeof(text), format, i);
  return text;
}

// Accepts null. The type is checked before the cast because SetVisible is called on a GeomObject,
// and a scene object may be of another type.
void HideGeometry(Object* object) {
  if (object && object->GetType() == Object::kGeomObject) static_cast<GeomObject*>(object)->SetVisible(false, true);
}

// Collects the matches into a list first, so callers such as CloneFishes can add clones to the
// scene without doing so in the middle of the scene's own walk. Objects of other types are
// dropped, even when their name matches.
std::vector<GeomObject*> GeometryMatching(Scene* scene, const std::string& pattern) {
  std::vector<GeomObject*> found;
  scene->ForEachObjectMatching(pattern, [&](Object* object) {
    if (object->GetType() == Object::kGeomObject) found.push_back(static_cast<GeomObject*>(object));
  });
  return found;
}

// A NaN comes out as hi, because the comparison inside std::min fails and leaves its first
// argument. Callers for whom that matters must test for NaN beforehand, as ScaleFactor does.
float Clamp(float v, float lo, float hi) { return std::max(lo, std::min(hi, v)); }

// A skinning modifier on the body, which then is never culled by the octree (its vertices move).
std::shared_ptr<SkeletalAnimationModifierSSE> AttachSkinning(Scene* scene, GeomObject* body) {
  auto skinning = std::make_shared<SkeletalAnimationModifierSSE>(scene);
  // The body is handed a bare pointer, so the caller has to keep the returned shared_ptr until it
  // has called RemoveModifier, as Release does.
  body->AddModifier(skinning.get());
  body->m_bOctreeCullable = false;
  return skinning;
}

// Binds one key to a setter of a swimmer that may be gone by the time the key changes.
template <class T>
void BindSwimmerKey(TuningControl& tuning, TuningControl::CRegistrations& handlers, const char* key, float fallback,
                    const std::shared_ptr<T>& swimmer, void (CShark::*setter)(float)) {
  // A NaN fallback means that no default is set for the key here; see kNoDefault.
  if (!std::isnan(fallback)) tuning.GetValuePtrWithDefault(key, fallback);
  // The handler holds only a weak pointer, so a registered key does not keep the swimmer alive.
  // The setter is a CShark member and also works for the turtle, which derives from CShark.
  std::weak_ptr<T> weak = swimmer;
  handlers.AddChangeHandler(tuning, key, [weak, setter](float value) {
    if (auto alive = weak.lock()) (alive.get()->*setter)(value);
  });
}

const float kNoDefault = std::numeric_limits<float>::quiet_NaN();

// A clone's scale lies within these bounds: a fish of no size or of a size beyond the aquarium's has no
// path to plan (and an infinite one would never find one).
const float kSmallestScale = 0.01f, kLargestScale = 100.0f;

// The scale factor of `key`, kept within the bounds (a value that is no number counts as 1), with a log
// line when it was cut.
float ScaleFactor(TuningControl& tuning, const std::string& key) {
  const float value = *tuning.GetValuePtrWithDefault(key, 1.0f);
  // NaN is tested first, since Clamp would turn it into the largest scale. As examples, 250
  // becomes 100, and 0 or a negative value becomes 0.01.
  const float kept = std::isnan(value) ? 1.0f : Clamp(value, kSmallestScale, kLargestScale);
  // Written as a negated equality so that NaN, which equals nothing, is logged as well.
  if (!(kept == value))
    g_Log.Print("%s %g is outside %g..%g and was cut to %g\n", key.c_str(), double(value), double(kSmallestScale),
                double(kLargestScale), double(kept));
  return kept;
}

}  // namespace

CFishSetup::CFishSetup() = default;

CFishSetup::~CFishSetup() { Release(); }

// The whole name must match. The kind is matched lazily, so the optional underscore and the
// trailing digits stay out of it: both "Fish_Reef_05" and "Fish_Reef05" give "Reef". On failure
// *kind is left untouched.
bool CFishSetup::FishKind(const std::string& name, std::string* kind) {
  static const std::regex pattern(kFishTemplatePattern);
  std::smatch match;
  if (!std::regex_match(name, match, pattern)) return false;
  *kind = match[1].str();
  return true;
}

// Limits both ends to 0..100, drops fractions and halves them below quality 3, with integer
// division. The defaults 1 and 5 stay 1..5 at quality 3 but become 0..2 at quality 2, so a
// template may then get no clone at all.
void CFishSetup::CloneRange(float from, float to, int graphicsQuality, int* outFrom, int* outTo) {
  int a = int(Clamp(from, 0, 100)), b = int(Clamp(to, 0, 100));
  if (graphicsQuality < 3) {
    a /= 2;
    b /= 2;
  }
  *outFrom = a;
  *outTo = std::max(a, b);  // a range that ends below its start is taken as the start alone
}

void CFishSetup::InitFishes(Scene* scene, TuningControl& tuning, int graphicsQuality) {
  m_pScene = scene;
  m_pTuning = &tuning;
  m_nGraphicsQuality = graphicsQuality;
  if (!scene) return;
  for (GeomObject* guide : GeometryMatching(scene, "Boundbox.*")) HideGeometry(guide);
  for (GeomObject* guide : GeometryMatching(scene, "Aquabox.*")) HideGeometry(guide);
  // Points and use counts are parallel lists indexed by the same number, so they are cleared and
  // filled together.
  m_StartPoints.clear();
  m_StartPointUses.clear();
  for (GeomObject* dummy : GeometryMatching(scene, "Dummy_fishstart.*")) {
    m_StartPoints.push_back(dummy);
    m_StartPointUses.push_back(0);
  }
  // An index kept from an earlier list would exclude an unrelated point.
  m_nLastStartPoint = -1;
  // Must follow the start points, which it hands out, and precede InitFishSchools, which places
  // the cloned fish in the aquarium.
  CloneFishes();
  InitFishSchools();
  // Runs after InitFishSchools so that the pool clones, whose names extend the model's, are found
  // too. Parts may share a material, and the set makes sure that each one is switched only once.
  for (GeomObject* object : GeometryMatching(scene, "(under_fish_small|under_Fish.._(plav)..).*"))
    for (const RefPtr<Mesh>& part : object->m_Parts) {
      Material* material = part->GetMaterial();
      if (!material || m_SmallFishMaterials.count(material)) continue;
      material->SetMapBindingPresent(MaterialMapID_Light, true);
      material->SetEffectNamePattern("SmallFish");
      m_SmallFishMaterials.insert(material);
    }
  if (graphicsQuality >= 2) {
    InitShark();
    InitTurtle();
  }
  g_Log.Print("Sea life: %d fish of %d kinds, %d small-fish pools for up to %d schools, shark %s, turtle %s\n",
              int(m_Fishes.m_Fish.size()), int(m_FishesByKind.size()), int(m_Fishes.m_SchoolTemplates.size()),
              m_Fishes.m_nMaxSchools, m_pShark ? "yes" : "no", m_pTurtle ? "yes" : "no");
}

// Picks at random among the least used points, leaving out the last one. With uses {2, 1, 1} and
// point 2 chosen last, the least count among the others is 1, so point 1 is taken and the uses
// become {2, 2, 1}.
int CFishSetup::ChooseStartPoint() {
  const int count = int(m_StartPoints.size());
  if (count == 0) return -1;
  // The last point joins the exclusion list only for this call; the pop_back below must stay
  // paired with this push.
  if (m_nLastStartPoint >= 0) m_ExcludedStartPoints.push_back(m_nLastStartPoint);
  auto excluded = [&](int i) {
    return std::find(m_ExcludedStartPoints.begin(), m_ExcludedStartPoints.end(), i) != m_ExcludedStartPoints.end();
  };
  int least = -1;
  for (int i = 0; i < count; ++i)
    if (!excluded(i) && (least < 0 || m_StartPointUses[size_t(i)] < least)) least = m_StartPointUses[size_t(i)];
  std::vector<int> candidates;
  for (int i = 0; i < count; ++i)
    if (!excluded(i) && m_StartPointUses[size_t(i)] == least) candidates.push_back(i);
  // With a single dummy the exclusion leaves nothing to choose, so the last point is used again.
  if (candidates.empty() && m_nLastStartPoint >= 0) candidates.push_back(m_nLastStartPoint);
  if (m_nLastStartPoint >= 0) m_ExcludedStartPoints.pop_back();
  const unsigned r = unsigned(rand());
  // If the exclusion list rules out every point and there is no last one, any point may be drawn.
  const int pick = candidates.empty() ? int(r % unsigned(count)) : candidates[r % candidates.size()];
  m_nLastStartPoint = pick;
  ++m_StartPointUses[size_t(pick)];
  return pick;
}

void CFishSetup::CloneFishes() {
  TuningControl& tuning = *m_pTuning;
  // Several templates of one kind share the tuning keys and the fish list, but each draws its own
  // clone count.
  for (GeomObject* model : GeometryMatching(m_pScene, kFishTemplatePattern)) {
    std::string kind;
    if (!FishKind(model->GetName(), &kind)) continue;
    const std::string prefix = "Fishes." + kind + ".";
    const float scaleFrom = ScaleFactor(tuning, prefix + "ScaleFactor.From");
    const float scaleTo = ScaleFactor(tuning, prefix + "ScaleFactor.To");
    int from = 0, to = 0;
    CloneRange(*tuning.GetValuePtrWithDefault(prefix + "NumClones.From", 1.0f),
               *tuning.GetValuePtrWithDefault(prefix + "NumClones.To", 5.0f), m_nGraphicsQuality, &from, &to);
    // CloneRange guarantees to >= from, so the divisor is at least 1. For 1..5 this gives 1 +
    // rand() % 5, with both ends included.
    const int count = from + rand() % (to - from + 1);
    for (int i = 1; i <= count; ++i) {
      const std::string suffix = Numbered("_%02i", i);
      GeomObject* clone = model->Clone(suffix, m_pScene, nullptr, false, true, true, true);
      auto fish = std::make_shared<CAquaFish>();
      const float scale = RandomRange(scaleFrom, scaleTo);
      // The fish finds its body by the clone's name, so the clone has to exist first and its
      // suffix must be unique for the template.
      fish->Create(m_pScene, clone->GetName(), scale);
      const int start = ChooseStartPoint();
      // Without dummies the position is left for InitFishSchools to set, because a free place can
      // only be drawn once the aquarium grid is ready.
      if (start >= 0) fish->m_vStartPosition = *m_StartPoints[size_t(start)]->GetPosition();
      SetupFishCaustic(fish);
      m_FishesByKind[kind].push_back(fish);
    }
    HideGeometry(model);
  }
  // Needs the filled kind lists. A kind whose templates all drew zero clones has no entry and its
  // speed keys are not read.
  ApplyFishSpeedParameters();
}

// Gives the fish's materials the animated caustic light map and connects it to the caustic camera
// and tuning keys. The sample's frames and the camera are looked up once and kept; if one is not
// found, the next fish tries again.
void CFishSetup::SetupFishCaustic(const std::shared_ptr<CAquaFish>& fish) {
  if (!m_pCausticFrames) {
    GeomObject* sample = m_pScene->GetGeomObject("Caustic_sample01");
    // The stored pointer leads into the sample's material, so that material must outlive its use
    // here.
    if (sample && !sample->m_Parts.empty() && sample->m_Parts[0]->GetMaterial())
      m_pCausticFrames = &sample->m_Parts[0]->GetMaterial()->m_Effect.m_DiffuseMaps[0].m_Textures;
  }
  if (!m_pCausticCamera) {
    m_pCausticCamera = m_pScene->GetCamera("Camera_caustic01");
    if (m_pCausticCamera) m_pCausticCamera->UpdateView();
  }
  GeomObject* body = fish->m_Body.m_pBody;
  if (body)
    for (const RefPtr<Mesh>& part : body->m_Parts) {
      Material* material = part->GetMaterial();
      // Clones can share a material. Without this test the frames would be appended again for each
      // fish, making the animation longer, and another rate handler would be registered.
      if (!material || m_CausticMaterials.count(material)) continue;
      LightMap& light = material->m_Effect.m_LightMap;
      if (m_pCausticFrames)
        for (IDirect3DBaseTexture9* frame : *m_pCausticFrames) light.AddTexture(frame);
      light.m_nAddressU = D3DTADDRESS_WRAP;
      light.m_nAddressV = D3DTADDRESS_WRAP;
      material->SetMapBindingPresent(MaterialMapID_Light, true);
      // The handler captures a bare material pointer, which is why Release must clear the handlers
      // before the scene destroys its materials.
      m_TuningHandlers.AddChangeHandler(*m_pTuning, "Caustic.AnimationSpeed", [material](float rate) {
        material->m_Effect.m_LightMap.SetFrameRate(rate);
      });
      material->SetEffectNamePattern("DiffuseCaustic");
      m_CausticMaterials.insert(material);
    }
  fish->SetCausticCamera(m_pCausticCamera);
  std::weak_ptr<CAquaFish> weak = fish;
  // This one is registered per fish rather than per material, since the size and speed are set on
  // the fish itself.
  m_TuningHandlers.AddChangeHandler(*m_pTuning, "Caustic.Size.Width", "Caustic.Size.Height", "Caustic.Speed.U",
                                    "Caustic.Speed.V", [weak](float width, float height, float u, float v) {
                                      if (auto alive = weak.lock()) alive->SetCausticParameters(width, height, u, v);
                                    });
}

// Reads one set per kind, starting from the struct's defaults, and copies it into each fish of
// that kind. Later changes to these keys take effect only when this is called again.
void CFishSetup::ApplyFishSpeedParameters() {
  if (!m_pTuning) return;
  for (auto& entry : m_FishesByKind) {
    TFishSpeedParameters parameters;
    parameters.ReadTuning(*m_pTuning, "Fishes.SpeedParameters." + entry.first + ".");
    for (auto& fish : entry.second) fish->m_SpeedController.m_Parameters = parameters;
  }
}

// Tries up to 100 random points and takes the first whose surrounding box is not blocked. The grid
// must have been set up by InitAquarium.
D3DXVECTOR3 CFishSetup::FreeAquariumPlace(float size) const {
  const CAquariumGrid& grid = m_Fishes.m_Grid;
  D3DXVECTOR3 place = grid.GetCentre();
  for (int attempt = 0; attempt < 100; ++attempt) {
    D3DXVECTOR3 p;
    if (grid.RandomStartPoint(size, &p) && !grid.IsBlocked(BoxAround(p, 1))) return p;
  }
  return place;
}

void CFishSetup::InitFishSchools() {
  // Comes first: FreeAquariumPlace and FindStartDirection below both work on this grid.
  m_Fishes.InitAquarium(m_pScene);
  m_Fishes.m_pLight = m_pScene->GetLight("Omni01");
  for (GeomObject* model : GeometryMatching(m_pScene, "under_fish_small..")) {
    // The suffixes run from _00 to _14, the naming by which CSchoolFish binds its clone. The count
    // stored below has to match this loop.
    for (int i = 0; i < 15; ++i) model->Clone(Numbered("_%02i", i), m_pScene, nullptr, true, false, true, true);
    m_Fishes.m_SchoolTemplates[model->GetName()] = 15;
  }
  if (m_StartPoints.empty() && !m_FishesByKind.empty())
    g_Log.Print("No fish start points (Dummy_fishstart*) in the scene: the fish start at free places of the "
                "aquarium\n");
  for (auto& entry : m_FishesByKind)
    for (auto& fish : entry.second) {
      if (m_StartPoints.empty()) fish->m_vStartPosition = FreeAquariumPlace(fish->m_fLength);
      // The direction is sought from the start position, so the position must be final by now.
      fish->FindStartDirection(&m_Fishes.m_Grid);
      m_Fishes.AddFish(fish.get());
    }
  // Each quality level has its own key, for example "Fishes.NumSchools2" at quality 2. The value
  // is read once here and its fraction dropped.
  TuningControl::CLeaf& leaf = m_pTuning->FindLeaf(Numbered("Fishes.NumSchools%i", m_nGraphicsQuality));
  leaf.GetInfo().m_bHidden = false;
  leaf.GetValue(0).m_bRequested = true;
  m_Fishes.m_nMaxSchools = int(leaf.GetValue(0).m_fValue);
}

void CFishSetup::InitShark() {
  GeomObject* body = m_pScene->GetGeomObject("under_Shark01");
  if (!body) {
    g_Log.Print("FAILED to find shark body geom object: %s\n", "under_Shark01");
    return;
  }
  m_pShark = std::make_shared<CShark>();
  m_pShark->SetBody(body);
  Object* root = m_pScene->GetObject("Shark_Dummy01");
  if (!root) {
    g_Log.Print("FAILED to find shark root object: %s\n", "Shark_Dummy01");
    return;
  }
  m_pShark->SetRoot(root);
  // Bones are added in number order from 01, and the first missing number ends the chain, so bones
  // numbered after a gap are not picked up.
  for (int i = 1;; ++i) {
    Object* bone = m_pScene->GetObject(Numbered("Shark_spine_bone%02i", i));
    if (!bone) break;
    m_pShark->AddSpineBone(bone);
  }
  m_pSharkSkinning = AttachSkinning(m_pScene, body);
  m_pShark->SetGrid(&m_Fishes.m_Grid);
  std::weak_ptr<CShark> weak = m_pShark;
  TuningControl& tuning = *m_pTuning;
  // The only swimmer key bound without a default of its own.
  BindSwimmerKey(tuning, m_TuningHandlers, "Fishes.Shark.Speed", kNoDefault, m_pShark, &CShark::SetSpeed);
  m_TuningHandlers.AddChangeHandler(
      tuning, "Fishes.Shark.BodyAnimation.AnimationSpeed", "Fishes.Shark.BodyAnimation.Attenuation",
      "Fishes.Shark.BodyAnimation.PositionFactor", "Fishes.Shark.BodyAnimation.SinFactor",
      [weak](float speed, float attenuation, float position, float sine) {
        if (auto shark = weak.lock()) shark->SetBodyAnimation(speed, attenuation, position, sine);
      });
  BindSwimmerKey(tuning, m_TuningHandlers, "Fishes.Shark.BodyAnimation.Scale", 1.0f, m_pShark, &CShark::SetScale);
  // Start positions are copied now, so moving a dummy later does not change the path's start
  // points.
  m_pScene->ForEachObjectMatching("Dummy_start_shark..", [this](Object* dummy) {
    m_pShark->m_Path.m_StartPoints.push_back(*dummy->GetPosition());
  });
}

void CFishSetup::InitTurtle() {
  GeomObject* body = m_pScene->GetGeomObject("under_Turtle_01");
  if (!body) {
    g_Log.Print("FAILED to find geom object: %s\n", "under_Turtle_01");
    return;
  }
  m_pTurtle = std::make_shared<CTurtle>();
  m_pTurtle->SetBody(body);
  Object* root = m_pScene->GetObject("Turtle_Dummy01");
  if (!root) {
    g_Log.Print("FAILED to find object: %s\n", "Turtle_Dummy01");
    return;
  }
  m_pTurtle->SetRoot(root);
  m_pTurtleSkinning = AttachSkinning(m_pScene, body);
  m_pTurtle->SetGrid(&m_Fishes.m_Grid);
  BindSwimmerKey(*m_pTuning, m_TuningHandlers, "Fishes.Turtle.Speed", 20.0f, m_pTurtle, &CShark::SetSpeed);
  BindSwimmerKey(*m_pTuning, m_TuningHandlers, "Fishes.Turtle.Scale", 1.0f, m_pTurtle, &CShark::SetScale);
  m_pScene->ForEachObjectMatching("Dummy_start_turtle..", [this](Object* dummy) {
    m_pTurtle->m_Path.m_StartPoints.push_back(*dummy->GetPosition());
  });
}

void CFishSetup::SetCamera(Object* camera) {
  m_Fishes.SetCamera(camera);
  if (m_pShark) m_pShark->SetCamera(camera);
  if (m_pTurtle) m_pTurtle->SetCamera(camera);
}

void CFishSetup::UpdateSwimmers() {
  if (m_pShark) m_pShark->Update();
  if (m_pTurtle) m_pTurtle->Update();
}

void CFishSetup::UpdateFishes() { m_Fishes.Update(m_pScene); }

void CFishSetup::Render(IDirect3DDevice9* device, Camera* camera) { m_Fishes.Render(device, camera); }

// School members are not included. The shark and the turtle count only while their body is
// visible, and the root test covers a swimmer whose root object was not found.
std::vector<D3DXVECTOR3> CFishSetup::GetSwimmerPositions() const {
  std::vector<D3DXVECTOR3> positions;
  for (const auto& kind : m_FishesByKind)
    for (const std::shared_ptr<CAquaFish>& fish : kind.second) positions.push_back(fish->m_Body.m_vPosition);
  // The casts give both pointers the one type that the braced list needs; a null pointer stays
  // null and is skipped below.
  for (CShark* swimmer : {static_cast<CShark*>(m_pShark.get()), static_cast<CShark*>(m_pTurtle.get())})
    if (swimmer && swimmer->m_pRoot && swimmer->m_pBody && swimmer->m_pBody->IsVisible()) {
      const D3DXMATRIX& world = swimmer->m_pRoot->GetWorldMatrix();
      // The fourth row of a Direct3D world matrix holds the translation.
      positions.push_back(D3DXVECTOR3(world._41, world._42, world._43));
    }
  return positions;
}

// Takes things down from users to owners: handlers, then the lists of m_Fishes, then the fish
// themselves. The destructor calls it again, so each step must cope with lists already emptied and
// swimmers already gone.
void CFishSetup::Release() {
  m_TuningHandlers.Clear();
  m_Fishes.ReleaseSchools();
  // These are bare pointers to fish owned by m_FishesByKind, so they must go before that map is
  // cleared.
  m_Fishes.m_Fish.clear();
  m_Fishes.m_DrawList.clear();
  m_FishesByKind.clear();
  // The body belongs to the scene and outlives the modifier, so it has to let go of it before the
  // reset below frees it.
  if (m_pShark && m_pShark->m_pBody && m_pSharkSkinning) m_pShark->m_pBody->RemoveModifier(m_pSharkSkinning.get());
  if (m_pTurtle && m_pTurtle->m_pBody && m_pTurtleSkinning)
    m_pTurtle->m_pBody->RemoveModifier(m_pTurtleSkinning.get());
  m_pShark.reset();
  m_pTurtle.reset();
  m_pSharkSkinning.reset();
  m_pTurtleSkinning.reset();
}
