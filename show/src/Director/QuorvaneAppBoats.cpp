// CQuorvaneApp's watercraft: the yachts, boats and water bike of the scene file rock on the water by a
// noise rotation and drift by a noise translation. No code drives boats, so their per-frame step and the
// water bike's spray have nothing to do.
#include <cstdlib>

#include "Director/QuorvaneApp.h"
#include "Engine/GeomObject.h"
#include "Engine/Log.h"

namespace {

// Gives each watercraft found in the main scene its own pair of noise modifiers, one turning it
// and one shifting it. InitNoiseObjects does this once: it looks the object up by name, binds the
// pair to tuning keys built from that name, and attaches it. The scene object gets raw pointers
// while m_NoiseObjectModifiers holds the owning ones.
const char* const kWatercraft[] = {"Yacht01", "Boat01", "WaterBike01"};

}  // namespace

void CQuorvaneApp::InitNoiseObjects() {
  if (!m_pMainScene) return;
  const bool enabled = GetIntSetting("EnableWatercrafts") != 0;
  for (const char* name : kWatercraft) {
    Object* object = m_pMainScene->GetObject(name, Object::kAnyType);
    if (!object) {
      g_Log.Print("Error while adding noise object, no object with name %s\n", name);
      continue;
    }
    // With watercraft switched off, a geometry object is hidden and gets neither modifiers nor
    // tuning handlers. An object of another type goes on to the noise set-up.
    if (!enabled && object->GetType() == Object::kGeomObject) {
      static_cast<GeomObject*>(object)->SetVisible(false, true);
      continue;
    }
    auto rotation = std::make_shared<CNoiseRotation>();
    auto translation = std::make_shared<CNoiseTranslation>();
    const std::string key = std::string("Watercraft.") + name;
    struct Binding {
      const char* what;
      CNoiseCoord* noise;
      bool frequency;
    };
    const Binding bindings[] = {{".Rotation.Strength.", rotation.get(), false},
                                {".Rotation.Frequency.", rotation.get(), true},
                                {".Translation.Strength.", translation.get(), false},
                                {".Translation.Frequency.", translation.get(), true}};
    for (const Binding& b : bindings) {
      const std::string k = key + b.what;
      // Copied to a local so that the handlers capture the pointer itself; the bindings array is
      // gone once this pass ends.
      CNoiseCoord* noise = b.noise;
      if (b.frequency)
        m_SceneTuningHandlers.AddChangeHandler(m_Tuning, k + "x", k + "y", k + "z",
                                               [noise](float x, float y, float z) { noise->SetFrequency(x, y, z); });
      else
        m_SceneTuningHandlers.AddChangeHandler(m_Tuning, k + "x", k + "y", k + "z",
                                               [noise](float x, float y, float z) { noise->SetAmplitude(x, y, z); });
    }
    // A whole number from 0 to 999, drawn separately for each modifier so that the craft don't
    // rock in step.
    rotation->SetPhase(float(rand() % 1000));
    translation->SetPhase(float(rand() % 1000));
    object->AddModifier(rotation.get());
    object->AddModifier(translation.get());
    // Keeps the modifiers alive after the local shared pointers end; without this the object would
    // point at freed memory.
    m_NoiseObjectModifiers.push_back(rotation);
    m_NoiseObjectModifiers.push_back(translation);
  }
}

void CQuorvaneApp::UpdateBoats() {}

void CQuorvaneApp::RenderSpray() {}
