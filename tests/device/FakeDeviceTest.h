// A test fixture whose state cache drives a recording fake device (FakeDevice or one derived from it),
// starting each test with no calls recorded; a test must close every restore level it opens.
#pragma once

#include <gtest/gtest.h>

#include "Engine/DeviceStateCache.h"
#include "FakeDevice.h"

template <class Device = FakeDevice>
class FakeDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cache = DeviceStateCache::Instance();
    cache->ResetToDefaults(&device);
    device.ClearCalls();
  }
  void TearDown() override {
    EXPECT_EQ(cache->GetLevel(), 0) << "a test left a restore level open";
    cache->ResetToDefaults(nullptr);
  }

  Device device;
  DeviceStateCache* cache = nullptr;
};
