// The three speed modes of an individual fish.
#include "SeaLife/FishSpeedController.h"

#include <cstdlib>

#include "Engine/MathUtils.h"
#include "Engine/Noise.h"
#include "Engine/TuningControl.h"
#include "SeaLife/FishBody.h"

namespace {

// Produces a fish's speed for each frame from a small state machine and loads the numbers that
// steer it from tuning keys. Cruising follows noise until a countdown ends, then hands over to a
// burst or a slow-down, and both run through UpdateRamp and return to cruising. All modes share
// m_nPhase, so a mode may change only with the phase set back to 0. The keys here must stand in
// the order of the struct's fields, because both are addressed by the same index.
const char* const kSpeedKeys[TFishSpeedParameters::kCount] = {
    "NormalSpeedFrom",           "NormalSpeedTo",
    "NormalSpeedTimeFrom",       "NormalSpeedTimeTo",
    "NormalSpeedTimerChangeSpeed", "RatioAccelToDecelMode",
    "AccelerationSpeedFrom",     "AccelerationSpeedTo",
    "AccelerationAccelTimeFrom", "AccelerationAccelTimeTo",
    "AccelerationNormalTimeFrom", "AccelerationNormalTimeTo",
    "AccelerationDecelTimeFrom", "AccelerationDecelTimeTo",
    "DecelerationSpeedFrom",     "DecelerationSpeedTo",
    "DecelerationAccelTimeFrom", "DecelerationAccelTimeTo",
    "DecelerationNormalTimeFrom", "DecelerationNormalTimeTo",
    "DecelerationDecelTimeFrom", "DecelerationDecelTimeTo",
};

}  // namespace

// Field() steps through the members as if they were an array, so they must all be floats without
// padding. This checks the size only, not that the order matches the key table.
static_assert(sizeof(TFishSpeedParameters) == TFishSpeedParameters::kCount * sizeof(float),
              "the speed parameters are 22 floats");

const char* TFishSpeedParameters::KeyName(int i) { return kSpeedKeys[i]; }

void TFishSpeedParameters::ReadTuning(TuningControl& tuning, const std::string& prefix) {
  // The field's present value serves as the default, so an absent key leaves it unchanged.
  for (int i = 0; i < kCount; ++i) Field(i) = *tuning.GetValuePtrWithDefault(prefix + KeyName(i), Field(i));
}

// The random offset puts each fish at a different place in the noise, so they do not change speed
// in step.
CFishSpeedController::CFishSpeedController() : m_NoiseClock(1.0f, RandomRange(0, 100)) {}

float CFishSpeedController::Update() {
  switch (m_nMode) {
    case ModeAcceleration:
      return UpdateAcceleration();
    case ModeDeceleration:
      return UpdateDeceleration();
    default:
      return UpdateCruise();
  }
}

float CFishSpeedController::UpdateCruise() {
  const TFishSpeedParameters& p = m_Parameters;
  const float t = float(m_NoiseClock.GetTime());
  const float n = Noise3D(t * p.NormalSpeedTimerChangeSpeed, 0, 0);
  // Maps noise of -1..1 onto From..To. With the defaults 20 and 30, n = -1 gives 20, 0 gives 25
  // and 0.5 gives 27.5.
  const float speed = (n * (p.NormalSpeedTo - p.NormalSpeedFrom) + p.NormalSpeedFrom + p.NormalSpeedTo) * 0.5f;
  if (m_nPhase == 0) {
    // The clock runs backwards from the drawn spell, so reaching zero ends the cruise.
    m_CountdownClock.SetSpeed(-1);
    m_CountdownClock.SetTime(RandomRange(p.NormalSpeedTimeFrom, p.NormalSpeedTimeTo));
    m_nPhase = 1;
  } else if (m_CountdownClock.GetTime() <= 0) {
    // The ramp starts from and returns to this speed, so the handover causes no jump.
    m_fBaseSpeed = speed;
    m_nPhase = 0;
    // With the default ratio 0.25 about one draw in four leads to a burst: 8191 gives
    // acceleration, 8192 a slow-down.
    m_nMode = float(rand()) / 32767.0f > p.RatioAccelToDecelMode ? ModeDeceleration : ModeAcceleration;
  }
  return speed;
}

float CFishSpeedController::UpdateRamp(CLocalTimer& clock, TRamp& ramp, float speedFrom, float speedTo, float upFrom,
                                       float upTo, float holdFrom, float holdTo, float downFrom, float downTo,
                                       bool driveTail) {
  // The draws are made once per run and stay fixed until it ends.
  if (m_nPhase == 0) {
    clock.SetTime(0);
    ramp.rampUp = RandomRange(upFrom, upTo);
    ramp.hold = RandomRange(holdFrom, holdTo);
    ramp.rampDown = RandomRange(downFrom, downTo);
    ramp.target = RandomRange(speedFrom, speedTo);
    m_nPhase = 1;
    return m_fBaseSpeed;
  }
  const float t = float(clock.GetTime());
  const float base = m_fBaseSpeed;
  if (m_nPhase == 1) {
    // From base 25 to target 50 with rampUp 0.8, t = 0.2 gives 31.25. A zero ramp time never
    // reaches the division, as t < 0 fails.
    if (t < ramp.rampUp) return base + (ramp.target - base) * t / ramp.rampUp;
    // Each phase measures time from its own start.
    clock.SetTime(0);
    m_nPhase = 2;
    return ramp.target;
  }
  if (m_nPhase == 2) {
    if (t < ramp.hold) return ramp.target;
    clock.SetTime(0);
    m_nPhase = 3;
    return ramp.target;
  }
  if (t < ramp.rampDown) {
    const float share = (ramp.rampDown - t) / ramp.rampDown;
    // The tail beats up to 11 times as fast at first and eases towards 1; a share of 0.8 gives 9.
    if (driveTail && m_pBody) m_pBody->SetAnimationMultiplier(1 + 10 * share);
    return base + (ramp.target - base) * share;
  }
  // The last ramp step usually stops short of a share of 0, so the multiplier is set back
  // explicitly.
  if (driveTail && m_pBody) m_pBody->SetAnimationMultiplier(1);
  m_nMode = ModeCruise;
  m_nPhase = 0;
  return base;
}

float CFishSpeedController::UpdateAcceleration() {
  const TFishSpeedParameters& p = m_Parameters;
  return UpdateRamp(m_AccelerationClock, m_Acceleration, p.AccelerationSpeedFrom, p.AccelerationSpeedTo,
                    p.AccelerationAccelTimeFrom, p.AccelerationAccelTimeTo, p.AccelerationNormalTimeFrom,
                    p.AccelerationNormalTimeTo, p.AccelerationDecelTimeFrom, p.AccelerationDecelTimeTo, false);
}

float CFishSpeedController::UpdateDeceleration() {
  const TFishSpeedParameters& p = m_Parameters;
  // Passes true because a slow-down's last ramp is where the fish regains speed, and the tail
  // should show that effort.
  return UpdateRamp(m_DecelerationClock, m_Deceleration, p.DecelerationSpeedFrom, p.DecelerationSpeedTo,
                    p.DecelerationAccelTimeFrom, p.DecelerationAccelTimeTo, p.DecelerationNormalTimeFrom,
                    p.DecelerationNormalTimeTo, p.DecelerationDecelTimeFrom, p.DecelerationDecelTimeTo, true);
}
