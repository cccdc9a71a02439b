// A fish's speed: cruising at a noise-driven speed for a random spell, then a burst of acceleration or a
// slow-down, each ramped up, held and ramped back to the speed it left cruising at.
#pragma once

#include <string>

#include "Engine/Timer.h"

class CFishBody;
class TuningControl;

// One fish kind's speed behaviour (seconds and world units per second), in the order of its tuning keys.
struct TFishSpeedParameters {
  float NormalSpeedFrom = 20;
  float NormalSpeedTo = 30;
  float NormalSpeedTimeFrom = 2;
  float NormalSpeedTimeTo = 4;
  float NormalSpeedTimerChangeSpeed = 1.5f;
  float RatioAccelToDecelMode = 0.25f;
  float AccelerationSpeedFrom = 40;
  float AccelerationSpeedTo = 60;
  float AccelerationAccelTimeFrom = 0.6f;
  float AccelerationAccelTimeTo = 1.0f;
  float AccelerationNormalTimeFrom = 0.5f;
  float AccelerationNormalTimeTo = 0.8f;
  float AccelerationDecelTimeFrom = 0.6f;
  float AccelerationDecelTimeTo = 1.0f;
  float DecelerationSpeedFrom = 5;
  float DecelerationSpeedTo = 10;
  float DecelerationAccelTimeFrom = 0.6f;
  float DecelerationAccelTimeTo = 0.9f;
  float DecelerationNormalTimeFrom = 0.6f;
  float DecelerationNormalTimeTo = 0.9f;
  float DecelerationDecelTimeFrom = 0.5f;
  float DecelerationDecelTimeTo = 0.8f;

  static constexpr int kCount = 22;
  // The key of field i ("NormalSpeedFrom" ...) and the field itself.
  static const char* KeyName(int i);
  float& Field(int i) { return (&NormalSpeedFrom)[i]; }

  // Every field from "<prefix><key>", created with the field's current value when absent.
  void ReadTuning(TuningControl& tuning, const std::string& prefix);
};

class CFishSpeedController {
 public:
  enum { ModeCruise = 0, ModeAcceleration = 1, ModeDeceleration = 2 };

  // The draws of one burst or slow-down.
  struct TRamp {
    float rampUp = 0, hold = 0, rampDown = 0, target = 0;
  };

  CFishSpeedController();

  // This frame's speed, by the current mode.
  float Update();
  float UpdateCruise();
  float UpdateAcceleration();
  float UpdateDeceleration();

  TFishSpeedParameters m_Parameters;
  int m_nMode = ModeCruise;
  int m_nPhase = 0;
  CLocalTimer m_CountdownClock;
  CLocalTimer m_NoiseClock;
  CLocalTimer m_AccelerationClock;
  CLocalTimer m_DecelerationClock;
  float m_fBaseSpeed = 0;
  TRamp m_Acceleration;
  TRamp m_Deceleration;
  CFishBody* m_pBody = nullptr;

 private:
  // The ramp machine both bursts share; `multiplier` drives the body's tail beat while ramping down.
  float UpdateRamp(CLocalTimer& clock, TRamp& ramp, float speedFrom, float speedTo, float upFrom, float upTo,
                   float holdFrom, float holdTo, float downFrom, float downTo, bool driveTail);
};
