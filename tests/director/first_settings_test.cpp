// The scene application's settings on a fresh installation: the antialiasing default follows the
// graphics quality the device gets, also when the first reading comes before Direct3D exists. The
// machine key is this test's own: HKEY_LOCAL_MACHINE is mapped onto a key of the test for the process.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "Director/QuorvaneApp.h"

#include "OwnMachineKey.h"

namespace {

class FirstSettings : public ::testing::Test {
 protected:
  void Store(const char* name, const char* text) { m_Own.StoreProductValue(name, text); }
  // The settings as the program reads them: once before Direct3D exists, once after, on a device with
  // pixel shader 3.0 and 512 MB (the dialog's quality 4) or pixel shader 2.0 (its quality 0).
  static void ReadTwice(CQuorvaneApp& app, int pixelShaderMajor) {
    app.ReadSettings();
    app.m_pD3D = reinterpret_cast<IDirect3D9*>(&app);  // only its presence counts here
    app.m_d3dCaps = {};
    app.m_d3dCaps.PixelShaderVersion = D3DPS_VERSION(pixelShaderMajor, 0);
    app.m_nVideoMemory = 512 << 20;
    app.ReadSettings();
    app.m_pD3D = nullptr;
  }

  OwnMachineKey m_Own;
};

TEST_F(FirstSettings, AFreshInstallGetsTheAntialiasingOfItsDevicesQuality) {
  const struct {
    int pixelShaderMajor;
    const char* storedQuality;
    int quality, antialiasing;
  } cases[] = {{3, nullptr, 4, 2}, {2, nullptr, 0, 0}, {3, "2: 4", 4, 2}, {3, "2: 1", 1, 0}};
  for (const auto& c : cases) {
    if (c.storedQuality) Store("GraphicsQuality", c.storedQuality);
    CQuorvaneApp app("");
    ReadTwice(app, c.pixelShaderMajor);
    EXPECT_EQ(app.GetIntSetting("GraphicsQuality"), c.quality) << c.pixelShaderMajor << " " << c.storedQuality;
    EXPECT_EQ(app.GetIntSetting("AntialisingLevel"), c.antialiasing) << c.pixelShaderMajor << " " << c.storedQuality;
    EXPECT_EQ(app.m_nAntialiasingMode, 2);
    EXPECT_EQ(app.m_nAntialiasingLevel, c.antialiasing);
  }
}

// A level the user stored wins over the quality's default.
TEST_F(FirstSettings, AStoredAntialiasingLevelStays) {
  Store("AntialisingLevel", "2: 1");
  CQuorvaneApp app("");
  ReadTwice(app, 3);
  EXPECT_EQ(app.GetIntSetting("AntialisingLevel"), 1);
  EXPECT_EQ(app.m_nAntialiasingLevel, 1);
}

}  // namespace
