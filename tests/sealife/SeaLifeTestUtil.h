// What the sea-life tests share: the fixed-step testing clock, open aquariums and the log mark of the
// materials tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Engine/Log.h"
#include "Engine/Timer.h"
#include "SeaLife/AquariumGrid.h"
#include "TestDevice.h"

namespace SeaLifeTest {

// Testing mode: the global clock advances by a fixed step (default 1/25 s) on every Advance, and rand
// starts from the same seed in every test.
class FixedClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_TimerMode = 1;
    GetGlobalTimer()->SetSpeed(0.04f);
    GetGlobalTimer()->SetTime(0);
    srand(7);
  }
  void TearDown() override { GetGlobalTimer()->SetSpeed(0.01f); }
  static void Advance(int steps = 1) {
    for (int i = 0; i < steps; ++i) GetGlobalTimer()->Update();
  }
};

// A free aquarium from -half to +half on every axis with cells of `cell`.
inline void InitOpenGrid(CAquariumGrid& grid, float half, float cell = 3) {
  grid.Init({D3DXVECTOR3(-half, -half, -half), D3DXVECTOR3(half, half, half)}, D3DXVECTOR3(cell, cell, cell));
}

inline bool Inside(const D3DXVECTOR3& p, const TBox& box, float margin) {
  return p.x >= box.min.x - margin && p.x <= box.max.x + margin && p.y >= box.min.y - margin &&
         p.y <= box.max.y + margin && p.z >= box.min.z - margin && p.z <= box.max.z + margin;
}

using ::LogMark;

}  // namespace SeaLifeTest
