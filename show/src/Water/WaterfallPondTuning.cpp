// CWaterfallPond::RegisterTuning: one change handler per tuning key under the pond's prefix, in the
// order that matters (every registration runs its handler at once): the looks first, then the wave
// geometry, built once when all its keys are read (its five shaping settings each build it anew when they
// are edited later), and the gravitation last.
#include <cmath>

#include "Engine/Log.h"
#include "Engine/TuningControl.h"
#include "Water/WaterfallPond.h"
#include "Water/WaveSpectrum.h"

namespace {

// The largest wave grid the pond builds: 1024 x 1024 spectrum cells already take 48 MB.
const unsigned kLargestGrid = 1024;

}  // namespace

void CWaterfallPond::AddFloat(TuningControl& t, const std::string& key, float* target) {
  m_TuningHandlers.AddChangeHandler(t, m_strPrefix + key, [target](float v) { *target = v; });
}

void CWaterfallPond::RegisterTuning(const std::string& prefix, TuningControl* tuning) {
  m_strPrefix = prefix;
  m_pTuning = tuning;
  if (!tuning) return;
  RegisterLooks(*tuning);
  RegisterWaves(*tuning);
}

void CWaterfallPond::RegisterLooks(TuningControl& t) {
  const char* const axes[2] = {"X", "Y"};
  for (int layer = 0; layer < 3; ++layer)
    for (int axis = 0; axis < 2; ++axis)
      AddFloat(t, ".Bump.TexCoordDispl" + std::to_string(layer + 1) + "." + axes[axis], &m_BumpDispl[layer][axis]);
  AddFloat(t, ".Froth.Width", &m_FrothSize[0]);
  AddFloat(t, ".Froth.Height", &m_FrothSize[1]);
  AddFloat(t, ".Froth.Camera.ShiftX", &m_FrothCameraShift[0]);
  AddFloat(t, ".Froth.Camera.ShiftY", &m_FrothCameraShift[1]);
  AddFloat(t, ".Froth.TexCoord.Displ.X", &m_FrothDispl.x);
  AddFloat(t, ".Froth.TexCoord.Displ.Y", &m_FrothDispl.y);
  AddFloat(t, ".Froth.TexCoord.Tile", &m_FrothTile.x);
  AddFloat(t, ".Froth.TexCoord.Tile", &m_FrothTile.y);
  AddFloat(t, ".Track.Froth.Tile", &m_fTrackTile);
  AddFloat(t, ".Track.Froth.Speed.U", &m_TrackSpeed.x);
  AddFloat(t, ".Track.Froth.Speed.V", &m_TrackSpeed.y);
  AddFloat(t, ".Bump.TexCoordTile", &m_fBumpTile);
  AddFloat(t, ".Reflect.CubeMapBumpIntensity", &m_fCubeMapBumpIntensity);
  AddFloat(t, ".Reflect.PlanarBumpIntensity", &m_fPlanarBumpIntensity);
  AddFloat(t, ".Reflect.PlanarVertexIntensity", &m_fPlanarVertexIntensity);
  const char* const rgba[4] = {"R", "G", "B", "A"};
  for (int c = 0; c < 4; ++c) AddFloat(t, std::string(".Reflect.PlanarColor.") + rgba[c], &m_PlanarColor[c]);
  for (int c = 0; c < 3; ++c) AddFloat(t, std::string(".Reflect.PlanarColorDeep.") + rgba[c], &m_PlanarColorDeep[c]);
  for (int c = 0; c < 4; ++c) AddFloat(t, std::string(".Reflect.Color.") + rgba[c], &m_ReflectionColor[c]);
  AddFloat(t, ".Reflect.EnvironmentPlanarRatio", &m_fEnvironmentPlanarRatio);
  const std::string refract = "." + m_strRefractBranch;
  for (int c = 0; c < 3; ++c) AddFloat(t, refract + ".FogColor." + rgba[c], &m_RefractionFogColor[c]);
  AddFloat(t, refract + ".FogColor.A", &m_fRefractionFogAlpha);
  for (int c = 0; c < 3; ++c) AddFloat(t, refract + ".FogColorDeep." + rgba[c], &m_RefractionFogColorDeep[c]);
  for (int c = 0; c < 3; ++c) AddFloat(t, refract + ".ShadeColor." + rgba[c], &m_RefractionShadeColor[c]);
  for (int c = 0; c < 3; ++c) AddFloat(t, std::string(".Froth.Color.") + rgba[c], &m_FrothColor[c]);
  AddFloat(t, ".DepthTexCoordDispl", &m_fDepthTexCoordDispl);
  AddFloat(t, ".LightDepthFactor", &m_fLightDepthFactor);
  AddFloat(t, ".DepthMin", &m_fDepthMin);
  AddFloat(t, ".DepthLightMin", &m_fDepthLightMin);
  AddFloat(t, ".Bump.Attenuation.Min", &m_BumpAttenuation.x);
  AddFloat(t, ".Bump.Attenuation.Max", &m_BumpAttenuation.y);
  AddFloat(t, ".Bump.DepthPassBiasFactor", &m_fBumpDepthPassBiasFactor);
  AddFloat(t, ".Froth.HeightColorAttenuation.Min", &m_HeightColorAttenuation.x);
  AddFloat(t, ".Froth.HeightColorAttenuation.Max", &m_HeightColorAttenuation.y);
  AddFloat(t, ".DepthDispl", &m_fDepthDispl);
  AddFloat(t, ".DepthPassBias", &m_fDepthPassBias);
  AddFloat(t, ".Froth.Alpha.Up", &m_SimpleFrothAlpha.y);
  AddFloat(t, ".Froth.Alpha.Deep", &m_SimpleFrothAlpha.x);
  AddFloat(t, ".Froth.SimpleFrothTexCoord.Tile", &m_fSimpleFrothTile);
  const char* const displ[3] = {"Displ", "Displ2", "Displ3"};
  const char* const xy[2] = {"x", "y"};
  for (int layer = 0; layer < 3; ++layer)
    for (int axis = 0; axis < 2; ++axis)
      AddFloat(t, std::string(".Froth.SimpleFrothTexCoord.") + displ[layer] + "." + xy[axis],
               &m_SimpleFrothDispl[layer][axis]);
  const char* const lower[4] = {"r", "g", "b", "a"};
  for (int c = 0; c < 4; ++c) AddFloat(t, std::string(".Shadow.Color.") + lower[c], &m_ShadowColor[c]);
  AddFloat(t, ".Shadow.Alpha.Add", &m_ShadowAlpha.x);
  AddFloat(t, ".Shadow.Alpha.Mul", &m_ShadowAlpha.y);
  for (int c = 0; c < 3; ++c) AddFloat(t, std::string(".Shadow.EnvironmentColor.") + lower[c], &m_EnvironmentShadowColor[c]);
  AddFloat(t, ".Diffuse.TextureTiling.x", &m_DiffuseTiling.x);
  AddFloat(t, ".Diffuse.TextureTiling.y", &m_DiffuseTiling.y);
  AddFloat(t, ".Diffuse.TextureSpeed.x", &m_DiffuseSpeed.x);
  AddFloat(t, ".Diffuse.TextureSpeed.y", &m_DiffuseSpeed.y);
  AddFloat(t, ".Diffuse.Alpha", &m_fDiffuseAlpha);
  AddFloat(t, ".FovFactor.x", &m_FovFactor.x);
  AddFloat(t, ".FovFactor.y", &m_FovFactor.y);
  m_TuningHandlers.AddChangeHandler(t, m_strPrefix + ".Fresnel", [this](float v) {
    if (v == float(m_nFresnel)) return;
    m_nFresnel = int(v);
    m_bRebuildEffect = true;
  });
  m_TuningHandlers.AddChangeHandler(t, m_strPrefix + ".WaterBackColor.R", m_strPrefix + ".WaterBackColor.g",
                                    m_strPrefix + ".WaterBackColor.b",
                                    [this](float r, float g, float b) { m_WaterBackColor = D3DXVECTOR4(r, g, b, 1); });
}

void CWaterfallPond::RegisterWaves(TuningControl& t) {
  const std::string wave = "." + m_strWaveGeometryBranch;
  auto located = [this, &t, &wave](const char* key, float* target) {
    m_TuningHandlers.AddChangeHandler(t, m_strPrefix + wave + key, [this, target](float v) {
      *target = v;
      ApplyLocation();
    });
  };
  // While the keys are registered a build would read the spectrum for a grid size not yet known (a
  // 32 x 32 spectrum file refused for the constructor's 64 x 64 grid, in the log): the geometry is built
  // once after them.
  m_bDeferGeometryBuilds = true;
  auto rebuilt = [this, &t, &wave](const char* key, float* target) {
    m_TuningHandlers.AddChangeHandler(t, m_strPrefix + wave + key, [this, target](float v) {
      *target = v;
      if (!m_bDeferGeometryBuilds) CreateFFTWater();
    });
  };
  located(".StabRadius.Min", &m_fStabRadiusMin);
  located(".StabRadius.Max", &m_fStabRadiusMax);
  located(".Height", &m_fHeight);
  rebuilt(".Amplitude", &m_fAmplitude);
  located(".CellLength", &m_fCellLength);
  rebuilt(".Frequency", &m_fFrequency);
  m_TuningHandlers.AddChangeHandler(t, m_strPrefix + wave + ".RotationAngle", [this](float v) {
    m_fRotationAngle = v;
    D3DXMATRIX rotation, translation;
    D3DXMatrixRotationZ(&rotation, v);
    D3DXMatrixTranslation(&translation, m_fLocationX, m_fLocationY, 0);
    m_World = rotation * translation;
    m_bLocationDirty = true;
  });
  located(".Speed", &m_fSpeed);
  located(".Chopping", &m_fChopping);
  m_TuningHandlers.AddChangeHandler(t, m_strPrefix + wave + ".Size", [this](float v) {
    // The integer part as an unsigned number, 0 taken as 1. A negative value would wrap round to a grid
    // of billions of cells, and an oversized one exhausts the memory: both keep the grid as it is.
    const double size = std::trunc(double(v));
    if (!(size >= 0 && size <= kLargestGrid)) {
      g_Log.Print("Water grid size %g refused: it must lie between 0 and %u\n", double(v), kLargestGrid);
      return;
    }
    m_nGridSize = size == 0 ? 1 : unsigned(size);
    if (!m_bDeferGeometryBuilds) CreateFFTWater();
  });
  rebuilt(".WindX", &m_Wind[0]);
  rebuilt(".WindY", &m_Wind[1]);
  m_bDeferGeometryBuilds = false;
  CreateFFTWater();
  m_TuningHandlers.AddChangeHandler(t, m_strPrefix + wave + ".Gravitation", [](float v) {
    // The dispersion takes its square root: a constant of 0 or below (or no number) makes every height NaN.
    if (!(v > 0 && std::isfinite(v))) {
      g_Log.Print("Water gravitation %g refused: it must be above 0\n", double(v));
      return;
    }
    g_fWaveGravitation = v;
  });
}
