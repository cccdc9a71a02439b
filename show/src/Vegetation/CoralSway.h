// The swaying coral: at the higher qualities one coral under water sways on the processor as if moved
// by the current, its phase following noise scaled by the "Corals.temp." tuning keys.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Vegetation/GrassModifier.h"

class GeomObject;
class Scene;
class TuningControl;

// Destroy the sway before its scene: the modifiers leave their corals' modifier lists then.
class CCoralSway {
 public:
  static constexpr const char* kCoralName = "under_Coral3_09";

  CCoralSway() = default;
  ~CCoralSway();
  CCoralSway(const CCoralSway&) = delete;
  CCoralSway& operator=(const CCoralSway&) = delete;

  // At quality 3 or 4 attaches a sway (length 100, phase pi) to the coral (logged when it is missing).
  void Attach(Scene& scene, int quality);
  // Every frame: length "Corals.temp.length"; phase Noise3D(x, x, x) x "Corals.temp.scale" +
  // "Corals.temp.angle", x = "Corals.temp.freq" x the application clock's time.
  void Update(TuningControl& tuning, double time);

  const std::vector<std::unique_ptr<GrassModifier>>& GetModifiers() const { return m_Modifiers; }

 private:
  std::vector<std::unique_ptr<GrassModifier>> m_Modifiers;
  std::vector<GeomObject*> m_Corals;
  // The four keys' values, found at the first update (tuning values never move).
  const float* m_pLength = nullptr;
  const float* m_pFrequency = nullptr;
  const float* m_pAngle = nullptr;
  const float* m_pScale = nullptr;
};
