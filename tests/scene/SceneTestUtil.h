// Helpers of the scene-node tests: object records built in code, matrix comparisons and the fixed-step
// global clock.
#pragma once

#include <d3dx9.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "Engine/Timer.h"
#include "Scene.pb.h"

namespace SceneTest {

inline void SetMatrix(ScenePack::Matrix* record, const D3DXMATRIX& m) {
  record->clear_values();
  for (int i = 0; i < 16; ++i) record->add_values(m[i]);
}

inline D3DXMATRIX Translation(float x, float y, float z) {
  D3DXMATRIX m;
  return *D3DXMatrixTranslation(&m, x, y, z);
}

inline D3DXMATRIX Identity() {
  D3DXMATRIX m;
  return *D3DXMatrixIdentity(&m);
}

// A record named `name` with one matrix frame per (time in ms, matrix).
inline ScenePack::ObjectProperties Record(const std::string& name,
                                          std::initializer_list<std::pair<int, D3DXMATRIX>> frames,
                                          int animEnd = 0) {
  ScenePack::ObjectProperties record;
  record.set_name(name);
  record.set_animtimeend(animEnd);
  for (const auto& frame : frames) {
    ScenePack::MatrixFrame* f = record.add_matrixframe();
    f->set_time(frame.first);
    SetMatrix(f->mutable_matrix(), frame.second);
  }
  return record;
}

inline void ExpectMatrixNear(const D3DXMATRIX& actual, const D3DXMATRIX& expected, float tolerance = 1e-5f) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "element " << i;
}

inline void ExpectVectorNear(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected, float tolerance = 1e-5f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Testing mode: the global clock advances by a fixed step on every Update. Clocks made after SetUp
// follow it.
class FixedClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_TimerMode = 1;
    GetGlobalTimer()->SetSpeed(0.025f);
    GetGlobalTimer()->SetTime(0);
  }
  void TearDown() override {
    GetGlobalTimer()->SetSpeed(0.01f);
    g_TimerMode = 0;
  }
  static void Advance(int steps = 1) {
    for (int i = 0; i < steps; ++i) GetGlobalTimer()->Update();
  }
};

}  // namespace SceneTest
