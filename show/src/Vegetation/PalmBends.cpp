// The palm bends.
#include "Vegetation/PalmBends.h"

#include <cmath>

#include "Director/NamePattern.h"
#include "Engine/GeomObject.h"
#include "Engine/TuningControl.h"

namespace {

// Lengths closer to 0 than this give no bend.
constexpr float kMinLength = 1e-6f;

}  // namespace

// Attach gives each trunk a modifier driven by four tuning handlers, and the destructor takes the
// modifiers off again. Length and strength depend on each other, so both setters remember their
// value and this one sends the strength again. The order in which the keys arrive therefore does
// not matter: strength 5 at length 0 reaches the modifier as 0, and as 5 once the length becomes
// 200.
void CPalmBends::Bend::SetLength(float length) {
  m_fLength = length;
  m_pModifier->SetLength(length);
  SetStrength(m_fStrength);
}

void CPalmBends::Bend::SetStrength(float strength) {
  m_fStrength = strength;
  // The size of the length decides, not its sign, so a negative length bends too.
  m_pModifier->SetStrength(std::fabs(m_fLength) >= kMinLength ? strength : 0.0f);
}

CPalmBends::~CPalmBends() {
  for (const std::shared_ptr<Bend>& bend : m_Bends)
    if (bend->m_pTrunk) bend->m_pTrunk->RemoveModifier(bend->m_pModifier.get());
}

void CPalmBends::Attach(Scene& scene, TuningControl& tuning) {
  const NamePattern trunks(kTrunkPattern);
  ForEachObjectMatching(scene, trunks, [&](Object* object) {
    if (object->GetType() != Object::kGeomObject) return;
    std::shared_ptr<Bend> bend = std::make_shared<Bend>();
    bend->m_pTrunk = static_cast<GeomObject*>(object);
    bend->m_pModifier = std::make_shared<NoiseBendModifier>();
    BendModifier& arc = bend->m_pModifier->m_Bend;
    arc.m_nBendAxis = 1;      // along the trunk, its own y
    arc.m_nDisplacedAxis = 0;  // towards its x
    arc.m_bNegativeSide = false;
    m_Bends.push_back(bend);
    const std::string prefix = "PalmBends." + object->GetName() + ".";
    // Each handler holds its own share of the bend, so the bend outlives m_Bends for as long as a
    // handler remains.
    tuning.AddChangeHandler(prefix + "Length", [bend](float v) { bend->SetLength(v); });
    tuning.AddChangeHandler(prefix + "Shift", [bend](float v) { bend->m_pModifier->SetShift(v); });
    tuning.AddChangeHandler(prefix + "Strength", [bend](float v) { bend->SetStrength(v); });
    tuning.AddChangeHandler(prefix + "Frequency", [bend](float v) { bend->m_pModifier->SetFrequency(v); });
    object->AddModifier(bend->m_pModifier.get());
  });
}
