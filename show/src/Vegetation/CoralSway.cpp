// The coral sway.
#include "Vegetation/CoralSway.h"

#include "Engine/GeomObject.h"
#include "Engine/Log.h"
#include "Engine/Noise.h"
#include "Engine/Scene.h"
#include "Engine/TuningControl.h"

// Hangs a GrassModifier on one named object and drives its length and phase from tuning values.
// Attach fills m_Modifiers and m_Corals in step, and the destructor relies on equal indices to
// take each modifier off its own object.
CCoralSway::~CCoralSway() {
  for (size_t i = 0; i < m_Modifiers.size(); ++i) m_Corals[i]->RemoveModifier(m_Modifiers[i].get());
}

void CCoralSway::Attach(Scene& scene, int quality) {
  if (quality != 3 && quality != 4) return;
  GeomObject* coral = scene.GetGeomObject(kCoralName);
  if (!coral) {
    g_Log.Print("Error while initializing corals no object with name %s.\n", kCoralName);
    return;
  }
  m_Modifiers.emplace_back(new GrassModifier(&scene, 100.0f, 3.1415927f));
  m_Corals.push_back(coral);
  coral->AddModifier(m_Modifiers.back().get());
}

void CCoralSway::Update(TuningControl& tuning, double time) {
  if (m_Modifiers.empty()) return;
  // m_pLength alone tells whether all four pointers have been looked up.
  if (!m_pLength) {
    m_pLength = tuning.GetValuePtr("Corals.temp.length");
    m_pFrequency = tuning.GetValuePtr("Corals.temp.freq");
    m_pAngle = tuning.GetValuePtr("Corals.temp.angle");
    m_pScale = tuning.GetValuePtr("Corals.temp.scale");
  }
  // Multiplied in double, so a long running time loses precision only in the final narrowing.
  const float x = float(double(*m_pFrequency) * time);
  for (const std::unique_ptr<GrassModifier>& modifier : m_Modifiers) {
    modifier->m_fLength = *m_pLength;
    modifier->m_fPhase = Noise3D(x, x, x) * *m_pScale + *m_pAngle;
  }
}
