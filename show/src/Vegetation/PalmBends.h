// Palm trunks bending slowly in the wind: a noise bend on every trunk of the scene, its length, shift,
// strength and frequency bound to the trunk's own tuning keys "PalmBends.<name>.*".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Engine/BendModifier.h"

class GeomObject;
class Scene;
class TuningControl;

// Destroy the bends before their scene: they leave their trunks' modifier lists then.
class CPalmBends {
 public:
  // The trunks: geometry objects whose whole name matches this.
  static constexpr const char* kTrunkPattern = "Palm\\d\\d_\\d\\d";

  // One trunk's bend. A bend without a length would divide by it: it bends no trunk until it has one.
  struct Bend {
    std::shared_ptr<NoiseBendModifier> m_pModifier;
    GeomObject* m_pTrunk = nullptr;
    float m_fLength = 0;
    float m_fStrength = 0;
    void SetLength(float length);
    void SetStrength(float strength);
  };

  CPalmBends() = default;
  ~CPalmBends();
  CPalmBends(const CPalmBends&) = delete;
  CPalmBends& operator=(const CPalmBends&) = delete;

  // Gives every trunk of the scene, in name order, its bend (along the trunk's own +y towards its +x) and
  // binds the four keys (each handler runs at once, so the bend starts with the tuning values).
  void Attach(Scene& scene, TuningControl& tuning);

  const std::vector<std::shared_ptr<Bend>>& GetBends() const { return m_Bends; }

 private:
  std::vector<std::shared_ptr<Bend>> m_Bends;
};
