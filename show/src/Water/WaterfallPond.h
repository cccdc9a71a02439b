// CWaterfallPond: the scene's water surface. It draws the FFT wave grid (CFFTWater) in place of the
// scene's water object with the effects "WaterMixedBump" (a screen-space bump map in a render target of
// its own) and "WaterfallWater" (a meta effect whose passes follow what the device and the textures
// allow); every number comes from the tuning tree.
#pragma once

#include <d3d9.h>
#include <d3dx9.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Effect.h"
#include "Engine/RenderToTexture.h"
#include "Engine/Timer.h"
#include "Engine/TuningControl.h"

class Camera;
class CFFTWater;
class DeviceStateCache;
class Mesh;
class Scene;

class CWaterfallPond {
 public:
  // A named effect variable of a technique, resolved on its first update, and the member that computes
  // its value.
  struct VariableBinding {
    typedef std::function<void(EffectVariablePtr&)> Callback;
    VariableBinding(const std::string& name, Technique* technique, Callback callback)
        : m_strName(name), m_pTechnique(technique), m_Callback(std::move(callback)) {}
    // Looks the variable up once (a missing name leaves the binding empty for good), then feeds it.
    void Update();

    std::string m_strName;
    Technique* m_pTechnique;
    bool m_bResolved = false;
    Callback m_Callback;
    EffectVariablePtr m_pVariable;
  };

  // The texture variables of the water technique, in the order they are set.
  enum TextureSlot {
    kFrothTex, kSimpleFrothTex, kDiffuse, kProjection, kShadowTexture, kEnvironment, kPlanarReflectionTexture,
    kBump, kSpecular, kEnvironmentCubeMap, kDepth, kSpecularPlanarReflectionTexture, kTextureSlots
  };

  CWaterfallPond();
  ~CWaterfallPond();
  CWaterfallPond(const CWaterfallPond&) = delete;
  CWaterfallPond& operator=(const CWaterfallPond&) = delete;

  // --- set-up by the scene director ---
  void SetSpectrumFileName(const std::string& name) { m_strSpectrumFileName = name; }
  // World = scaling (width, width, 0) then translation to the position.
  void SetTransform(float width, const D3DXVECTOR3* position);
  // Feature flags for the device; the water effect is "WaterfallWater".
  void SetEffectName(bool pixelShaders);
  // Registers (and runs at once) every tuning handler under the prefix ("Water" or "Water.Low").
  void RegisterTuning(const std::string& prefix, TuningControl* tuning);
  // The mixed-bump render target and effect; a negative result when the target cannot be made, 0
  // when the mixed bump is off.
  HRESULT InitMixedBumpEffect();

  // --- every frame ---
  void Render();

  // --- the steps ---
  void ApplyLocation();
  void CreateFFTWater();
  void CreateWaterEffect();
  void BindWaterVariables();
  void BindMixedBumpVariables();
  void UpdateWaterVariables();
  void RenderMixedBump();
  // Rebuilds counted, for the tuning's order of registration.
  int GetGeometryBuilds() const { return m_nGeometryBuilds; }

  // --- clock and device ---
  CLocalTimer m_Timer;
  DeviceStateCache* m_pCache;

  // --- wave geometry and its settings ---
  std::shared_ptr<CFFTWater> m_pWater;
  bool m_bLocationDirty = true;
  bool m_bGeometryDirty = true;
  float m_fStabRadiusMin = 0, m_fStabRadiusMax = 0;
  unsigned m_nGridSize = 64;
  float m_fAmplitude = 0, m_fFrequency = 0;
  float m_Wind[2] = {0, 0};
  float m_fHeight = 0, m_fCellLength = 0, m_fRotationAngle = 0, m_fChopping = 0, m_fSpeed = 1.0f;
  float m_fLocationX = 0, m_fLocationY = 0;
  std::string m_strSpectrumFileName;
  bool m_bGenerateSpectrum = true;
  D3DXMATRIX m_World;
  Mesh* m_pMesh = nullptr;
  Scene* m_pScene = nullptr;

  // --- effects ---
  std::string m_strWaterEffectName;
  Effect m_WaterEffect;
  Technique m_WaterTechnique;
  std::vector<bool> m_PassHiddenByNext;  // per pass of m_WaterTechnique: the next one draws over it completely
  Effect m_MixedBumpEffect;
  Technique m_MixedBumpTechnique;
  CRenderToTexture m_MixedBumpTarget;
  CRenderToTexture m_DepthTarget;
  unsigned m_nMixedBumpWidth = 0, m_nMixedBumpHeight = 0;
  std::vector<VariableBinding> m_WaterBindings, m_MixedBumpBindings;
  bool m_TexturePresent[kTextureSlots] = {};
  bool m_bRebuildEffect = false;
  bool m_bEffectTried = false;
  int m_nFresnel = 0;

  // --- textures and inputs the director sets (not owned) ---
  IDirect3DTexture9* m_pDiffuse = nullptr;
  IDirect3DTexture9* m_pBump = nullptr;
  IDirect3DCubeTexture9* m_pSpecular = nullptr;
  IDirect3DCubeTexture9* m_pEnvironment = nullptr;
  IDirect3DCubeTexture9* m_pEnvironmentCubeMap = nullptr;
  IDirect3DTexture9* m_pPlanarReflection = nullptr;
  IDirect3DTexture9* m_pSpecularPlanarReflection = nullptr;
  IDirect3DTexture9* m_pProjection = nullptr;
  IDirect3DTexture9* m_pFroth = nullptr;
  IDirect3DTexture9* m_pSimpleFroth = nullptr;
  IDirect3DTexture9* m_pShadow = nullptr;
  Camera* m_pCamera = nullptr;
  D3DXVECTOR4 m_WaterBackColor{0, 0, 0, 1};
  float m_fFogDensity = 0;
  D3DXVECTOR3 m_RefractionFogColor{0, 0, 0}, m_RefractionFogColorDeep{0, 0, 0};

  // --- feature flags ---
  bool m_bRefractionEnabled = true;
  bool m_bPlanarReflectionRendered = true;
  bool m_bWavesAnimated = true;
  bool m_bMixedBumpEnabled = true;
  bool m_bPixelShadersEnabled = true;

  // --- tuning ---
  std::string m_strPrefix;
  TuningControl* m_pTuning = nullptr;
  std::string m_strWaveGeometryBranch = "WaveGeometry";
  std::string m_strRefractBranch = "Refract";
  D3DXVECTOR2 m_BumpDispl[3] = {{0, 0}, {0, 0}, {0, 0}};
  float m_fBumpTile = 0;
  float m_FrothSize[2] = {0, 0}, m_FrothCameraShift[2] = {0, 0};
  D3DXVECTOR2 m_FrothDispl{0, 0}, m_FrothTile{0, 0};
  float m_fTrackTile = 0;
  D3DXVECTOR2 m_TrackSpeed{0, 0};
  float m_fCubeMapBumpIntensity = 0, m_fPlanarBumpIntensity = 0, m_fPlanarVertexIntensity = 0;
  D3DXVECTOR4 m_PlanarColor{0, 0, 0, 0}, m_ReflectionColor{0, 0, 0, 0};
  D3DXVECTOR3 m_PlanarColorDeep{0, 0, 0};
  float m_fEnvironmentPlanarRatio = 0;
  float m_fRefractionFogAlpha = 0;
  D3DXVECTOR3 m_RefractionShadeColor{0, 0, 0}, m_FrothColor{0, 0, 0};
  float m_fDepthTexCoordDispl = 0, m_fLightDepthFactor = 0, m_fDepthMin = 0, m_fDepthLightMin = 0;
  D3DXVECTOR2 m_BumpAttenuation{0, 0};
  float m_fBumpDepthPassBiasFactor = 0;
  D3DXVECTOR2 m_HeightColorAttenuation{0, 0};
  float m_fDepthDispl = 0, m_fDepthPassBias = 0;
  D3DXVECTOR2 m_SimpleFrothAlpha{0, 0};  // (deep, up)
  float m_fSimpleFrothTile = 0;
  D3DXVECTOR2 m_SimpleFrothDispl[3] = {{0, 0}, {0, 0}, {0, 0}};
  D3DXVECTOR4 m_ShadowColor{0, 0, 0, 0};
  D3DXVECTOR2 m_ShadowAlpha{0, 0};
  D3DXVECTOR3 m_EnvironmentShadowColor{0, 0, 0};
  D3DXVECTOR2 m_DiffuseTiling{0, 0}, m_DiffuseSpeed{0, 0};
  float m_fDiffuseAlpha = 0;
  D3DXVECTOR2 m_FovFactor{0, 0};
  float m_fBumpRefractIntensity = 0;

  // --- the render's matrices ---
  D3DXMATRIX m_ViewProjection, m_WorldViewProjection;
  D3DXMATRIX m_TextureViewProjection;
  D3DXVECTOR3 m_CustomLightDirection{0, 0, 0};
  D3DXVECTOR3 m_DepthFactorShadow{0, 0, 0};
  Camera* m_pTrackCamera = nullptr;

 private:
  void RegisterLooks(TuningControl& t);
  void RegisterWaves(TuningControl& t);
  void AddFloat(TuningControl& t, const std::string& key, float* target);
  void AddBinding(std::vector<VariableBinding>& list, Technique* technique, const char* name,
                  std::function<void(EffectVariable&)> write);
  IDirect3DBaseTexture9* TextureFor(int slot);
  double Time();

  int m_nGeometryBuilds = 0;
  bool m_bDeferGeometryBuilds = false;  // while the wave keys are registered
  // The tuning handlers reach into the pond: they go with it.
  TuningControl::CRegistrations m_TuningHandlers;
};
