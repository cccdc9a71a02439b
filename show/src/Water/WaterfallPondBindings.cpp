// CWaterfallPond's variable bindings: each effect variable of the water and mixed-bump techniques with
// the member that computes its value, resolved by name once; and the water technique's textures.
#include <cmath>

#include "Engine/Camera.h"
#include "Water/WaterfallPond.h"

namespace {

// D3DX keeps a translation in the fourth row. The transpose moves it to the fourth column, so that
// a shader can form each output coordinate as one dot product of a matrix row with the position.
D3DXMATRIX Transposed(const D3DXMATRIX& m) {
  D3DXMATRIX t;
  D3DXMatrixTranspose(&t, &m);
  return t;
}

// The alpha byte of the texture factor: 255 from 1 up, 0 from 0 down, else rounded; in bits 24 to 31.
int32_t AlphaFactor(float alpha) {
  uint32_t a;
  if (alpha >= 1)
    a = 255;
  else if (alpha <= 0)
    a = 0;
  else
    a = uint32_t(alpha * 255.0f + 0.5f);
  // The shift is done unsigned because a byte of 128 or more reaches the sign bit. An alpha of 0.5
  // gives 127.5 + 0.5 = 128, hence 0x80000000, which is negative as an int32_t. The colour bytes
  // stay 0.
  return int32_t(a << 24);
}

// Indexed by TextureSlot, so the order must follow the enum exactly: two swapped names would send
// each texture to the other's variable. A name left out at the end would still compile and leave a
// null pointer.
const char* const kTextureNames[CWaterfallPond::kTextureSlots] = {
    "FrothTex", "SimpleFrothTex", "Diffuse",  "Projection", "ShadowTexture", "Environment", "PlanarReflectionTexture",
    "Bump",     "Specular",       "EnvironmentCubeMap", "Depth", "SpecularPlanarReflectionTexture"};

}  // namespace

// The technique must be filled before the first call, since a failed lookup is remembered too. A
// technique replaced later is not searched again by an old binding; the binding has to be made
// anew.
void CWaterfallPond::VariableBinding::Update() {
  if (!m_bResolved) {
    auto found = m_pTechnique->m_Variables.find(m_strName);
    if (found != m_pTechnique->m_Variables.end()) m_pVariable = found->second.m_pVariable;
    m_bResolved = true;
  }
  if (m_pVariable) m_Callback(m_pVariable);
}

// The clock of the scrolling textures. It is separate from the height field's, whose speed
// ApplyLocation sets, so that speed does not reach this one.
double CWaterfallPond::Time() { return m_Timer.GetTime(); }

void CWaterfallPond::AddBinding(std::vector<VariableBinding>& list, Technique* technique, const char* name,
                                std::function<void(EffectVariable&)> write) {
  // The dereference relies on VariableBinding::Update, which runs the callback only when the
  // variable was found.
  list.emplace_back(name, technique, [write](EffectVariablePtr& v) { write(*v); });
}

// Stores closures, not values: each one reads the pond's members when its binding is updated, so
// tuning changes show without binding again. Run it after m_WaterTechnique is replaced, because
// clearing the list forces fresh lookups and the texture flags are taken from the technique on the
// spot.
void CWaterfallPond::BindWaterVariables() {
  m_WaterBindings.clear();
  Technique* t = &m_WaterTechnique;
  auto& b = m_WaterBindings;
  // This helper and the next hold the list by reference and are for use inside this function only.
  // The closures they store copy the value function instead, so they outlive the call.
  auto float4 = [this, &b, t](const char* name, std::function<D3DXVECTOR4()> value) {
    AddBinding(b, t, name, [value](EffectVariable& v) { v.SetFloat4(value()); });
  };
  auto matrix = [this, &b, t](const char* name, std::function<D3DXMATRIX()> value) {
    AddBinding(b, t, name, [value](EffectVariable& v) { v.SetMatrix(value()); });
  };
  // Turns a speed into an offset on the pond's clock: a speed of (0.25, 0) at time 8 gives (2, 0,
  // 0, 0). The product is taken in double and narrowed at the end, and it is not wrapped. The
  // bindings keep their own copy of this lambda.
  auto scrolled = [this](const D3DXVECTOR2& speed) {
    const double time = Time();
    return D3DXVECTOR4(float(double(speed.x) * time), float(double(speed.y) * time), 0, 0);
  };
  matrix("WorldViewProjectionMatrix", [this] { return Transposed(m_WorldViewProjection); });
  matrix("ViewProjectionMatrix", [this] { return Transposed(m_ViewProjection); });
  matrix("WorldMatrix", [this] { return Transposed(m_World); });
  matrix("WorldViewMatrix", [this] {
    const D3DXMATRIX view = m_pCamera ? m_pCamera->GetViewMatrix() : D3DXMATRIX(m_World);
    return Transposed(m_World * view);
  });
  // Uses the camera that is current at the moment of the update, not m_pCamera, and the origin
  // when there is none.
  float4("EyePosition", [] {
    Camera* current = Camera::GetCurrent();
    if (!current) return D3DXVECTOR4(0, 0, 0, 0);
    const D3DXVECTOR3* p = current->GetPosition();
    return D3DXVECTOR4(p->x, p->y, p->z, 0);
  });
  float4("ReflectPerVertexParams", [this] { return D3DXVECTOR4(0, 0, 0, m_fPlanarVertexIntensity); });
  // Passed without Transposed on purpose: the other matrices are sent as their transposes, so the
  // plain inverse arrives as the inverse transpose. D3DXMatrixInverse returns null for a singular
  // matrix, which a world from SetTransform is because of its zero z scale; the identity then
  // stands in.
  matrix("InverseTransposeWorldMatrix", [this] {
    D3DXMATRIX inverse;
    if (!D3DXMatrixInverse(&inverse, nullptr, &m_World)) D3DXMatrixIdentity(&inverse);
    return inverse;
  });
  float4("BumpRefractIntensityVectorXY",
         [this] { return D3DXVECTOR4(m_fBumpRefractIntensity, m_fBumpRefractIntensity, 0, 0); });
  float4("PixelBumpReflectIntensity",
         [this] { return D3DXVECTOR4(m_fPlanarBumpIntensity, m_fPlanarBumpIntensity, 0, 0); });
  float4("BumpReflectIntensity",
         [this] { return D3DXVECTOR4(m_fCubeMapBumpIntensity, m_fCubeMapBumpIntensity, 0, 0); });
  float4("RefractionFogColor", [this] {
    return D3DXVECTOR4(m_RefractionFogColor.x, m_RefractionFogColor.y, m_RefractionFogColor.z, m_fRefractionFogAlpha);
  });
  float4("RefractionFogColorDeep", [this] {
    return D3DXVECTOR4(m_RefractionFogColorDeep.x, m_RefractionFogColorDeep.y, m_RefractionFogColorDeep.z,
                       m_fRefractionFogAlpha);
  });
  float4("PlanarReflectionColor", [this] { return m_PlanarColor; });
  float4("PlanarReflectionColorDeep",
         [this] { return D3DXVECTOR4(m_PlanarColorDeep.x, m_PlanarColorDeep.y, m_PlanarColorDeep.z, 1); });
  float4("RefractionShadeColor", [this] {
    return D3DXVECTOR4(m_RefractionShadeColor.x, m_RefractionShadeColor.y, m_RefractionShadeColor.z, 0);
  });
  float4("ReflectionColor", [this] { return m_ReflectionColor; });
  matrix("DiffuseTransformMatrix", [this, scrolled] {
    const D3DXVECTOR4 shift = scrolled(m_DiffuseSpeed);
    D3DXMATRIX scaling, translation, m;
    D3DXMatrixScaling(&scaling, m_DiffuseTiling.x, m_DiffuseTiling.y, 0);
    D3DXMatrixTranslation(&translation, shift.x, shift.y, 0);
    m = scaling * translation;
    // Direct3D's texture transform extends a coordinate pair to (u, v, 1), so the shift has to sit
    // in the third row to take effect. With tiling 4 and shift 0.25, u = 0.5 becomes 0.5 * 4 +
    // 0.25 = 2.25.
    m._31 = m._41;
    m._32 = m._42;
    return m;
  });
  AddBinding(b, t, "TextureFactor", [this](EffectVariable& v) { v.SetInt(AlphaFactor(m_fDiffuseAlpha)); });
  float4("DepthFactor", [this] { return D3DXVECTOR4(0.01f, m_fDepthMin, m_fDepthTexCoordDispl, 0); });
  float4("BumpAttenuation", [this] { return D3DXVECTOR4(m_BumpAttenuation.x, m_BumpAttenuation.y, 0, 0); });
  float4("HeightColorAttenuation",
         [this] { return D3DXVECTOR4(m_HeightColorAttenuation.x, m_HeightColorAttenuation.y, 0, 0); });
  float4("DepthDispl", [this] { return D3DXVECTOR4(m_fDepthDispl, m_fDepthDispl, m_fDepthDispl, m_fDepthDispl); });
  // A fixed offset, passed as it stands, whereas the SimpleFrothTexCoordDispl entries below are
  // speeds multiplied by the time.
  float4("FrothTexCoordDispl", [this] { return D3DXVECTOR4(m_FrothDispl.x, m_FrothDispl.y, 0, 0); });
  float4("FrothTexCoordTile", [this] { return D3DXVECTOR4(m_FrothTile.x, m_FrothTile.y, 0, 0); });
  float4("FrothColor", [this] { return D3DXVECTOR4(m_FrothColor.x, m_FrothColor.y, m_FrothColor.z, 1); });
  float4("SimpleFrothTexCoordTile", [this] { return D3DXVECTOR4(m_fSimpleFrothTile, m_fSimpleFrothTile, 0, 0); });
  float4("SimpleFrothTexCoordDispl", [this, scrolled] { return scrolled(m_SimpleFrothDispl[0]); });
  float4("SimpleFrothTexCoordDispl2", [this, scrolled] { return scrolled(m_SimpleFrothDispl[1]); });
  float4("SimpleFrothTexCoordDispl3", [this, scrolled] { return scrolled(m_SimpleFrothDispl[2]); });
  float4("SimpleFrothAlpha", [this] { return D3DXVECTOR4(m_SimpleFrothAlpha.x, m_SimpleFrothAlpha.y, 0, 0); });
  float4("ShadowColor", [this] { return m_ShadowColor; });
  float4("ShadowAlpha", [this] { return D3DXVECTOR4(m_ShadowAlpha.x, m_ShadowAlpha.y, 0, 0); });
  float4("EnvironmentShadowColor", [this] {
    return D3DXVECTOR4(m_EnvironmentShadowColor.x, m_EnvironmentShadowColor.y, m_EnvironmentShadowColor.z, 0);
  });
  // Without a track camera (none in this system) the track variables keep their values.
  AddBinding(b, t, "TrackWorldViewProjectionMatrix", [this](EffectVariable& v) {
    if (!m_pTrackCamera) return;
    v.SetMatrix(Transposed(m_World * m_pTrackCamera->GetViewMatrix() * m_pTrackCamera->GetProjectionMatrix()));
  });
  AddBinding(b, t, "TrackFrothTile", [this](EffectVariable& v) {
    if (!m_pTrackCamera) return;
    // Only x is multiplied by the aspect: a tile of 2 with an aspect of 1.5 gives (3, 2, 2, 2).
    v.SetFloat4(D3DXVECTOR4(m_fTrackTile * m_pTrackCamera->GetAspect(), m_fTrackTile, m_fTrackTile, m_fTrackTile));
  });
  // Needs no camera, so it scrolls on even while the two bindings above are skipped.
  float4("TrackFrothShift", [this, scrolled] { return scrolled(m_TrackSpeed); });
  float4("DiffuseTextureTiling", [this] { return D3DXVECTOR4(m_DiffuseTiling.x, m_DiffuseTiling.y, 0, 0); });
  float4("DiffuseTextureShift", [this, scrolled] { return scrolled(m_DiffuseSpeed); });
  float4("FovFactor", [this] { return D3DXVECTOR4(m_FovFactor.x, m_FovFactor.y, 0, 0); });
  float4("EnvironmentPlanarRatio", [this] { return D3DXVECTOR4(m_fEnvironmentPlanarRatio, 0, 0, 0); });
  // The alpha is always 1 here, whatever m_WaterBackColor holds in w.
  float4("WaterBackColor",
         [this] { return D3DXVECTOR4(m_WaterBackColor.x, m_WaterBackColor.y, m_WaterBackColor.z, 1); });
  float4("FogDensity", [this] { return D3DXVECTOR4(m_fFogDensity, 0, 0, 0); });

  // Remembered so that the update passes over textures the technique does not name, and does not
  // make a render target for them in TextureFor.
  for (int slot = 0; slot < kTextureSlots; ++slot)
    m_TexturePresent[slot] = m_WaterTechnique.m_Variables.count(kTextureNames[slot]) != 0;
}

void CWaterfallPond::BindMixedBumpVariables() {
  if (!m_bMixedBumpEnabled) return;
  Technique* t = &m_MixedBumpTechnique;
  auto& b = m_MixedBumpBindings;
  AddBinding(b, t, "WorldViewProjectionMatrix", [this](EffectVariable& v) { v.SetMatrix(Transposed(m_WorldViewProjection)); });
  const char* const displacements[3] = {"BumpTexCoordDispl", "BumpTexCoordDispl2", "BumpTexCoordDispl3"};
  for (int i = 0; i < 3; ++i) {
    // The index is captured by value because the loop variable is gone when the callback runs; the
    // speed itself is read at that time.
    AddBinding(b, t, displacements[i], [this, i](EffectVariable& v) {
      const double time = Time();
      v.SetFloat4(D3DXVECTOR4(float(double(m_BumpDispl[i].x) * time), float(double(m_BumpDispl[i].y) * time), 0, 0));
    });
  }
  AddBinding(b, t, "BumpTexCoordTile", [this](EffectVariable& v) { v.SetFloat4(D3DXVECTOR4(m_fBumpTile, m_fBumpTile, 0, 0)); });
  // Set once here and not through a binding, so m_pBump must be assigned before this runs. The
  // water technique's variable of the same name gets the mixed-bump target's texture instead.
  if (m_MixedBumpTechnique.m_Variables.count("Bump")) m_MixedBumpTechnique.SetVariable("Bump", m_pBump);
}

IDirect3DBaseTexture9* CWaterfallPond::TextureFor(int slot) {
  switch (slot) {
    case kFrothTex: return m_pFroth;
    case kSimpleFrothTex: return m_pSimpleFroth;
    case kDiffuse: return m_pDiffuse;
    case kProjection: return m_pProjection;
    case kShadowTexture: return m_pShadow;
    case kEnvironment: return m_pEnvironment;
    case kPlanarReflectionTexture: return m_pPlanarReflection;
    case kBump:
      // The target's texture is made on first use. If it is still null afterwards, null is
      // returned and the next update tries again; kDepth works the same way.
      if (!m_MixedBumpTarget.m_pTexture) m_MixedBumpTarget.CreateTexture();
      return m_MixedBumpTarget.m_pTexture;
    case kSpecular: return m_pSpecular;
    case kEnvironmentCubeMap: return m_pEnvironmentCubeMap;
    case kDepth:
      if (!m_DepthTarget.m_pTexture) m_DepthTarget.CreateTexture();
      return m_DepthTarget.m_pTexture;
    // Serves kSpecularPlanarReflectionTexture, the one slot without a case of its own. A slot
    // added to the enum needs a case, or it would get this texture.
    default: return m_pSpecularPlanarReflection;
  }
}

// The frame's matrices must be computed before this call, as the bindings read them now. Textures
// are fetched again each time, so a pointer the director has changed, or a target made late, is
// picked up.
void CWaterfallPond::UpdateWaterVariables() {
  for (VariableBinding& binding : m_WaterBindings) binding.Update();
  for (int slot = 0; slot < kTextureSlots; ++slot)
    if (m_TexturePresent[slot]) m_WaterTechnique.SetVariable(kTextureNames[slot], TextureFor(slot));
}
