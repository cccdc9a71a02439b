// The waterfall pond: its tuning handlers in registration order (geometry builds, placement, grid size,
// speed, the Fresnel rule), the meta variables and their log lines, the pixel-shader version rule, the
// texture-factor rule, and the shipped effects generated for every combination of meta variables and
// validated on Wine's Direct3D device.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../materials/TestDevice.h"
#include "Engine/DeviceStateCache.h"
#include "Engine/EffectManager.h"
#include "Engine/TuningControl.h"
#include "Water/FFTWater.h"
#include "Water/WaterfallPond.h"
#include "Water/WaveSpectrum.h"
#include "WaterFakeDevice.h"

namespace {

// Sets up ponds by hand through their public fields and checks what tuning keys, device
// capabilities and input textures do to them, mostly by reading fields back and searching the log
// text written since a LogMark. Control runs from a TuningControl leaf through the handlers that
// RegisterTuning installs into the pond, and from there into its wave geometry or its effect. The
// fixture's tests share one fake device and one current pond, which Pond() replaces. The state
// cache, buffer managers and gravitation are process-wide, so they are put back after each test.
// The last test stands outside the fixture because it needs a device that really assembles and
// validates shaders, and it does the same clean-up itself.
class PondTest : public ::testing::Test {
 protected:
  // The cache is a singleton that outlives each fixture, so it has to be pointed at this test's
  // own device before a pond is made.
  void SetUp() override { DeviceStateCache::Instance()->ResetToDefaults(&device); }
  void TearDown() override {
    // The pond is freed while the buffer managers, the state cache and the device still exist. The
    // managers go next, and the cache lets go of the device last, before the fixture's members are
    // destroyed.
    pond.reset();
    CIndexBufferManager::DeleteInstance();
    CVertexBufferManager::DeleteInstance();
    DeviceStateCache::Instance()->ResetToDefaults(nullptr);
    // Registration writes the tuned gravitation into this global, so without the reset the next
    // test would start from the value of this one.
    g_fWaveGravitation = 9.81f;
  }
  // Replaces the current pond, so a reference from an earlier call dangles after the next one. The
  // new pond is constructed before the old one is destroyed, which means both exist for a moment.
  CWaterfallPond& Pond() {
    pond.reset(new CWaterfallPond());
    // Generation is off and the name is meant to match no file, which keeps these tests
    // independent of spectrum data. A test that wants a real spectrum sets the name again before
    // RegisterTuning.
    pond->m_bGenerateSpectrum = false;
    pond->SetSpectrumFileName("NoSuchSpectrum.dat");
    return *pond;
  }

  WaterFakeDevice device;
  // Declared after the device, so that it would be destroyed first even without TearDown.
  std::unique_ptr<CWaterfallPond> pond;
};

TEST_F(PondTest, TheShippedTuningPlacesAndShapesTheWaves) {
  TuningControl tuning;
  ASSERT_TRUE(tuning.LoadControlFile());
  CWaterfallPond& p = Pond();
  const D3DXVECTOR3 position(1200, -300, 0);
  // The position is given both to the transform and to the location fields before registration,
  // because the handlers combine the tuned rotation with it.
  p.SetTransform(5000, &position);
  p.m_fLocationX = position.x;
  p.m_fLocationY = position.y;
  p.RegisterTuning("Water", &tuning);
  EXPECT_EQ(p.GetGeometryBuilds(), 1);  // once, when the wave keys are all read
  EXPECT_EQ(p.m_nGridSize, 64u);
  EXPECT_EQ(p.m_pWater->m_nGridSize, 64);
  EXPECT_EQ(p.m_nFresnel, 1);
  EXPECT_EQ(g_fWaveGravitation, 2.5f);
  D3DXMATRIX rotation, translation;
  // The matrices are compared byte for byte, so this angle has to be the exact float the pond
  // arrives at; -0.1f could fail. With row vectors, rotation * translation turns the pond about
  // its own origin and then moves it, while the reverse order would swing it around the world's
  // origin.
  D3DXMatrixRotationZ(&rotation, -0.09999999f);
  D3DXMatrixTranslation(&translation, 1200, -300, 0);
  const D3DXMATRIX expected = rotation * translation;
  EXPECT_EQ(memcmp(&p.m_World, &expected, sizeof expected), 0);
  // The rebuilds after the rotation copied the new world matrix into the geometry.
  EXPECT_EQ(memcmp(&p.m_pWater->m_World, &expected, sizeof expected), 0);
  EXPECT_FLOAT_EQ(p.m_pWater->m_fHeightScale, 0.52999973f);
  EXPECT_FLOAT_EQ(p.m_pWater->m_fStabRadiusMax, 870);
  EXPECT_FLOAT_EQ(p.m_pWater->m_pHeightField->m_fChoppiness, 0.0033f);
  EXPECT_FLOAT_EQ(float(p.m_pWater->m_pHeightField->m_Timer.GetSpeed()), -3);
  EXPECT_FLOAT_EQ(p.m_pWater->m_pHeightField->m_fPatchLength, 102);
  // The other branch carries the lower quality's values.
  CWaterfallPond low;
  // This pond is made directly, since Pond() would free p. It therefore has to switch the
  // generation off itself.
  low.m_bGenerateSpectrum = false;
  low.RegisterTuning("Water.Low", &tuning);
  EXPECT_EQ(low.m_nGridSize, 32u);
  EXPECT_FLOAT_EQ(low.m_fCubeMapBumpIntensity, 0.510001f);
  EXPECT_FLOAT_EQ(low.m_WaterBackColor.z, 0.424f);
}

// Each branch's wave grid is built once, with its own size, from the spectrum file of that size: a
// healthy start logs no refused spectrum.
TEST_F(PondTest, EachBranchBuildsItsGridOnceFromTheSpectrumOfItsSize) {
  TuningControl tuning;
  ASSERT_TRUE(tuning.LoadControlFile());
  struct Case {
    const char* prefix;
    const char* spectrum;
    int grid;
  } cases[] = {{"Water", "Spectrum0364.dat", 64}, {"Water.Low", "Spectrum0332.dat", 32}};
  for (const Case& c : cases) {
    // Set before the pond is made, so the text covers its construction as well as the
    // registration.
    LogMark mark;
    CWaterfallPond& p = Pond();
    p.SetSpectrumFileName(c.spectrum);
    p.RegisterTuning(c.prefix, &tuning);
    EXPECT_EQ(p.GetGeometryBuilds(), 1) << c.prefix;
    ASSERT_TRUE(p.m_pWater) << c.prefix;
    EXPECT_EQ(p.m_pWater->m_nGridSize, c.grid) << c.prefix;
    EXPECT_EQ(mark.Text().find("Spectrum file"), std::string::npos) << c.prefix << ":\n" << mark.Text();
  }
}

TEST_F(PondTest, RegistrationOverwritesEveryValueAndAMissingSizeGivesOneCell) {
  TuningControl tuning;
  CWaterfallPond& p = Pond();
  // No control file is loaded here, so the handlers deliver 0 for each key and replace the
  // constructor's values. A grid size of 0 ends up as 1.
  p.RegisterTuning("Water", &tuning);
  EXPECT_EQ(p.m_nGridSize, 1u);
  EXPECT_EQ(p.m_fSpeed, 0.0f);
  // A speed of 0 would stop the waves' clock: it runs at the slowest speed instead.
  EXPECT_FLOAT_EQ(float(p.m_pWater->m_pHeightField->m_Timer.GetSpeed()), 1.1920929e-7f);
  // Registration itself creates the leaves, even when no file supplied them.
  EXPECT_TRUE(tuning.Exists("Water.Froth.Camera.ShiftY"));
  EXPECT_TRUE(tuning.Exists("Water.Refract.ShadeColor.B"));
  EXPECT_TRUE(tuning.Exists("Water.WaterBackColor.g"));
}

TEST_F(PondTest, OnlyTheFiveShapingKeysRebuildTheGeometryWhenEdited) {
  TuningControl tuning;
  CWaterfallPond& p = Pond();
  p.RegisterTuning("Water", &tuning);
  struct Case {
    const char* key;
    float value;
    int builds;
  };
  const Case cases[] = {{"Water.WaveGeometry.Amplitude", 0.2f, 1}, {"Water.WaveGeometry.Frequency", 90, 1},
                        {"Water.WaveGeometry.Size", 16, 1},        {"Water.WaveGeometry.WindX", 3, 1},
                        {"Water.WaveGeometry.WindY", 4, 1},        {"Water.WaveGeometry.Height", 2, 0},
                        {"Water.WaveGeometry.Chopping", 0.5f, 0},  {"Water.WaveGeometry.StabRadius.Min", 7, 0},
                        {"Water.WaveGeometry.Speed", 2, 0},        {"Water.Bump.TexCoordTile", 3, 0}};
  for (const Case& c : cases) {
    // The pond is kept across the cases, so builds are counted as a difference. The edits also add
    // up: the Size case leaves a grid of 16 that the checks below rely on.
    const int before = p.GetGeometryBuilds();
    // An edit takes two steps: the leaf stores the value, then NotifyChange hands it to the
    // handlers. Both get the same number, so a handler sees one value whichever way it reads it.
    tuning.FindLeaf(c.key).GetValue(0).Set(c.value);
    tuning.NotifyChange(c.key, c.value);
    EXPECT_EQ(p.GetGeometryBuilds() - before, c.builds) << c.key;
  }
  EXPECT_EQ(p.m_pWater->m_nGridSize, 16);
  // Height and Chopping come after the last rebuilding case and build nothing, so their values
  // must have been written straight into the existing geometry.
  EXPECT_FLOAT_EQ(p.m_pWater->m_fHeightScale, 2);
  EXPECT_FLOAT_EQ(p.m_pWater->m_pHeightField->m_fChoppiness, 0.5f);

  // A negative or oversized grid size is refused with a log line; the grid stays.
  for (float size : {-1.0f, 5000.0f}) {
    LogMark mark;
    const int before = p.GetGeometryBuilds();
    tuning.FindLeaf("Water.WaveGeometry.Size").GetValue(0).Set(size);
    tuning.NotifyChange("Water.WaveGeometry.Size", size);
    EXPECT_EQ(p.GetGeometryBuilds(), before) << size;
    EXPECT_EQ(p.m_nGridSize, 16u) << size;
    EXPECT_NE(mark.Text().find("Water grid size"), std::string::npos) << mark.Text();
  }
}

TEST_F(PondTest, AGravitationOfZeroOrBelowIsRefusedAndTheHeightsStayNumbers) {
  TuningControl tuning;
  ASSERT_TRUE(tuning.LoadControlFile());
  CWaterfallPond& p = Pond();
  p.RegisterTuning("Water", &tuning);
  // The shipped value is the baseline that each refused edit below must leave in place.
  ASSERT_EQ(g_fWaveGravitation, 2.5f);
  // NaN fails every ordered comparison, so a check written as g <= 0 would let it through; the
  // refusal has to cover it too.
  for (float g : {-1.0f, 0.0f, NAN, -INFINITY}) {
    LogMark mark;
    tuning.FindLeaf("Water.WaveGeometry.Gravitation").GetValue(0).Set(g);
    tuning.NotifyChange("Water.WaveGeometry.Gravitation", g);
    EXPECT_EQ(g_fWaveGravitation, 2.5f) << g;
    EXPECT_NE(mark.Text().find("Water gravitation"), std::string::npos) << g << ": " << mark.Text();
  }
  // A rebuild takes the constant in; the heights and shifts are numbers.
  p.CreateFFTWater();
  // A fixed time makes the computed waves independent of when the test runs.
  p.m_pWater->m_pHeightField->m_Timer.SetTime(1.5);
  p.m_pWater->m_pHeightField->Update();
  const auto& samples = p.m_pWater->m_pHeightField->m_Samples;
  // Without this check an empty sample list would pass the loop below unnoticed.
  ASSERT_FALSE(samples.empty());
  for (const auto& sample : samples) {
    ASSERT_TRUE(std::isfinite(sample.m_fHeight));
    ASSERT_TRUE(std::isfinite(sample.m_fDx));
  }
}

TEST_F(PondTest, TheTuningHandlersGoWithThePond) {
  TuningControl tuning;
  const size_t before = tuning.GetHandlerCount();
  Pond().RegisterTuning("Water", &tuning);
  // A lower bound rather than an exact count, so adding a tuning key does not break the test.
  EXPECT_GT(tuning.GetHandlerCount(), before + 90);
  pond.reset();
  // An assertion that stops the test, because the notification below would otherwise call handlers
  // whose pond no longer exists.
  ASSERT_EQ(tuning.GetHandlerCount(), before) << "handlers into the freed pond stay behind";
  tuning.FindLeaf("Water.WaveGeometry.Size").GetValue(0).Set(16);
  tuning.NotifyChange("Water.WaveGeometry.Size", 16);  // rebuilds nothing
}

TEST_F(PondTest, TheFresnelKeyRebuildsTheEffectOnlyWhenItsValueDiffers) {
  TuningControl tuning;
  // Set before registration, so the pond starts with rule 1 and the first case is no change.
  tuning.FindLeaf("Water.Fresnel").GetValue(0).Set(1);
  CWaterfallPond& p = Pond();
  p.RegisterTuning("Water", &tuning);
  struct Case {
    float value;
    int number;
    bool rebuild;
  };
  // The incoming float is compared with the stored whole number. 1.7 is stored as 1 but differs
  // from 1, so it asks for a rebuild, and asks again when repeated because the stored value is
  // still 1. 2 differs from 1 and is stored as 2.
  for (const Case& c : {Case{1, 1, false}, Case{1.7f, 1, true}, Case{1.7f, 1, true}, Case{2, 2, true}}) {
    // Cleared by hand so that each case shows its own request and not one left by registration or
    // an earlier case.
    p.m_bRebuildEffect = false;
    tuning.FindLeaf("Water.Fresnel").GetValue(0).Set(c.value);
    tuning.NotifyChange("Water.Fresnel", c.value);
    EXPECT_EQ(p.m_nFresnel, c.number) << c.value;
    EXPECT_EQ(p.m_bRebuildEffect, c.rebuild) << c.value;
  }
}

TEST_F(PondTest, TheTextureFactorCarriesTheDiffuseAlphaInItsTopByte) {
  CWaterfallPond& p = Pond();
  // No effect is created in this test, so the variables are requested by name before
  // BindWaterVariables connects the pond's values to them.
  p.m_WaterTechnique.GetVariable("TextureFactor");
  p.m_WaterTechnique.GetVariable("RefractionFogColorDeep");
  p.BindWaterVariables();
  struct Case {
    float alpha;
    uint32_t factor;
  };
  // The alpha is limited to 0 to 1 and scaled to a byte: 1.2 gives 255 and -1 gives 0. 0.5 has to
  // give 128, so cutting 127.5 down to 127 would fail.
  for (const Case& c : {Case{0.5f, 128u << 24}, Case{1.2f, 255u << 24}, Case{-1, 0}, Case{1, 255u << 24}}) {
    p.m_fDiffuseAlpha = c.alpha;
    p.m_fRefractionFogAlpha = 0.25f;
    p.UpdateWaterVariables();
    EXPECT_EQ(uint32_t(p.m_WaterTechnique.GetVariable("TextureFactor").m_pVariable->m_nValue), c.factor) << c.alpha;
  }
  EXPECT_EQ(p.m_WaterTechnique.GetVariable("RefractionFogColorDeep").m_pVariable->m_vValue.w, 0.25f);
}

// What CreateWaterEffect decides and logs for a device's pixel-shader version and the pond's inputs.
struct EffectCase {
  DWORD pixelShaderVersion;
  bool allowed;  // SetEffectName's argument
  bool bump;
  // The number expected in the EnablePixelShaders log line. It is 1 when the version, the
  // permission and the bump map all allow it.
  int pixelShaders;
};

TEST_F(PondTest, PixelShadersNeedVersion30TheBumpMapAndItsTargetAndTheLogListsTheSixVariables) {
  // The pixel-shader water's main pass is vs_3_0/ps_3_0: a device of shader model 2 draws without them.
  const EffectCase cases[] = {
      {D3DPS_VERSION(3, 0), true, true, 1},  {D3DPS_VERSION(2, 0), true, true, 0},
      {D3DPS_VERSION(1, 4), true, true, 0},  {D3DPS_VERSION(1, 3), true, true, 0},
      {D3DPS_VERSION(3, 0), true, false, 0}, {D3DPS_VERSION(3, 0), false, true, 0},
  };
  for (const EffectCase& c : cases) {
    // Changed before the pond is made, so the pond meets this version from its construction on.
    device.m_Caps.PixelShaderVersion = c.pixelShaderVersion;
    CWaterfallPond& p = Pond();
    p.m_nMixedBumpWidth = p.m_nMixedBumpHeight = 16;
    IDirect3DTexture9* bump = reinterpret_cast<IDirect3DTexture9*>(&device);  // only compared with null
    p.m_pBump = c.bump ? bump : nullptr;
    // Marks the target as ready without creating it, which is enough for the decision under test.
    // The flag is taken back at the end of the case, before the pond is destroyed with a target
    // that was never set up.
    p.m_MixedBumpTarget.m_bInitialized = true;
    p.SetEffectName(c.allowed);
    LogMark mark;
    p.CreateWaterEffect();
    // The variables are logged in alphabetical order, and the text is compared as a prefix. The
    // mark is therefore set directly before CreateWaterEffect, and anything logged ahead of these
    // lines would fail the case.
    const std::string expected = std::string("Creating water effect: \n") + "EnableEnvironmentCubeTexture(0) \n" +
                                 "EnableFroth(0) \n" + "EnablePixelShaders(" + std::to_string(c.pixelShaders) +
                                 ") \n" + "EnablePlanarReflection(0) \n" + "EnableRefract(0) \n" + "Fresnel(0) \n";
    std::string text = mark.Text(), plain;
    for (size_t start = 0; start < text.size();) {  // the lines without their time stamps
      size_t end = text.find('\n', start);
      const std::string line = text.substr(start, end - start + 1);
      // The part up to and including the first " - " is dropped, hence the 3 characters added. A
      // line without that separator is kept whole.
      const size_t dash = line.find(" - ");
      plain += dash == std::string::npos ? line : line.substr(dash + 3);
      start = end + 1;
    }
    EXPECT_EQ(plain.substr(0, expected.size()), expected) << c.pixelShaderVersion;
    // The same technique name is expected with and without pixel shaders; the variables change
    // what it contains.
    EXPECT_NE(plain.find("Selected water pond technique: Bump14\n"), std::string::npos) << plain;
    p.m_MixedBumpTarget.m_bInitialized = false;
  }
}

// The pond first tries the effect with pixel shaders, finds no technique that validates, and
// creates it again with EnablePixelShaders at 0. The log has to show the fallback but not the
// message of a final failure.
TEST_F(PondTest, ADeviceThatRefusesThePixelShaderWaterGetsTheWaterWithoutThem) {
  // Every pass with a pixel shader fails validation.
  device.m_Validate = [this]() -> HRESULT { return device.m_pPixelShader ? D3DERR_UNSUPPORTEDCOLOROPERATION : D3D_OK; };
  CWaterfallPond& p = Pond();
  IDirect3DTexture9* bump = reinterpret_cast<IDirect3DTexture9*>(&device);  // only compared with null
  p.m_pBump = bump;
  p.m_MixedBumpTarget.m_bInitialized = true;
  p.SetEffectName(true);
  LogMark mark;
  p.CreateWaterEffect();
  const std::string log = mark.Text();
  p.m_MixedBumpTarget.m_bInitialized = false;
  EXPECT_NE(log.find("No valid water pond technique with pixel shaders: the water is drawn without them\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("EnablePixelShaders(0) \n"), std::string::npos) << log;
  EXPECT_EQ(log.find("FAILED to find valid water pond technique!"), std::string::npos) << log;
  // The log alone does not prove that the second attempt produced something to draw, so the passes
  // are checked as well.
  EXPECT_FALSE(p.m_WaterTechnique.m_Passes.empty()) << "no water is drawn";
  device.m_Validate = nullptr;
}

// The shipped effects on Wine's device: every combination of the meta variables generates a technique
// whose passes assemble and validate.
TEST(PondEffects, EveryMetaVariableCombinationGivesAValidTechnique) {
  TestDevice testDevice(64, 64);
  ASSERT_NE(testDevice.Get(), nullptr);
  // The cache has to follow the real device here, since no fixture does it.
  DeviceStateCache::Instance()->ResetToDefaults(testDevice.Get());
  // One small texture stands in for the bump map, the reflection and both froth maps, because the
  // pond's choices depend on whether an input is present.
  IDirect3DTexture9* texture = nullptr;
  ASSERT_TRUE(SUCCEEDED(testDevice.Get()->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr)));
  for (int pixelShaders = 0; pixelShaders < 2; ++pixelShaders) {
    for (int planar = 0; planar < 2; ++planar) {
      for (int froth = 0; froth < 2; ++froth) {
        for (int fresnel = 0; fresnel < 4; ++fresnel) {
          // A new pond for each of the 2 * 2 * 2 * 4 = 32 combinations, so no effect or input
          // carries over. Each is destroyed before the texture is released.
          CWaterfallPond pond;
          pond.m_nMixedBumpWidth = pond.m_nMixedBumpHeight = 32;
          pond.SetEffectName(pixelShaders == 1);
          pond.m_pBump = texture;
          if (pixelShaders) {
            // Needs the bump size and texture set above, and has to precede CreateWaterEffect,
            // which turns pixel shaders off when the bump target is not ready.
            ASSERT_EQ(pond.InitMixedBumpEffect(), D3D_OK);
          }
          pond.m_pPlanarReflection = planar ? texture : nullptr;
          pond.m_pFroth = pond.m_pSimpleFroth = froth ? texture : nullptr;
          pond.m_nFresnel = fresnel;
          LogMark mark;
          pond.CreateWaterEffect();
          const std::string log = mark.Text();
          const std::string what = "ps " + std::to_string(pixelShaders) + " planar " + std::to_string(planar) +
                                   " froth " + std::to_string(froth) + " fresnel " + std::to_string(fresnel);
          EXPECT_NE(log.find("Selected water pond technique: Bump14\n"), std::string::npos) << what << "\n" << log;
          EXPECT_EQ(log.find("Messages on load"), std::string::npos) << what << "\n" << log;
          EXPECT_EQ(log.find("Error"), std::string::npos) << what << "\n" << log;
          // With pixel shaders there are 3 passes, and planar reflection adds a fourth. Without
          // them there are 2, whether or not a reflection is set. Froth and the Fresnel rule never
          // change the count.
          const size_t passes = pixelShaders ? 3u + size_t(planar) : 2u;
          EXPECT_EQ(pond.m_WaterTechnique.m_Passes.size(), passes) << what;
          if (pixelShaders) {
            EXPECT_EQ(pond.m_MixedBumpTechnique.GetName(), "Bump") << what;
          }
        }
      }
    }
  }
  // Released after the last pond is gone. The managers and the cache then let go while the device
  // still exists, as testDevice is destroyed when the function ends.
  texture->Release();
  CIndexBufferManager::DeleteInstance();
  CVertexBufferManager::DeleteInstance();
  DeviceStateCache::Instance()->ResetToDefaults(nullptr);
}

}  // namespace
