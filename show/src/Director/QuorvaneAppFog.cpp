// CQuorvaneApp's fog: the default controller and the custom fog sections, the heading tables of the
// water's refraction fog and the ambient light, and the fog states of the frame.
#include <windows.h>

#include "Director/DirectorRules.h"
#include "Director/HeadingColorTable.h"
#include "Director/QuorvaneApp.h"
#include "Engine/DeviceStateCache.h"
#include "Engine/GeomObject.h"
#include "Engine/Log.h"
#include "Vegetation/LeavesSetup.h"

namespace {

const char kCustomFogFile[] = "custom_fog.txt";
const char kUnderwaterSection[] = "Underwater";

}  // namespace

void CQuorvaneApp::InitFogController() {
  m_strFogVariant = "Default";
  m_FogController.Init(m_Tuning, "Fog.Controller", m_strFogVariant);
  m_Tuning.AddChangeHandler("Fog.Mode_" + m_strFogVariant, [this](float mode) { m_nFogMode = int(mode); });

  // Lines end at CR LF as at a lone CR or LF (the shipped file is CR LF), so that the line numbers the
  // log gives are the file's own.
  const std::vector<std::string> lines = ReadListFileLines(kCustomFogFile);
  if (m_pMainScene) ReadCustomFogSections(lines, kCustomFogFile, *m_pMainScene, m_CustomFogSections);
  bool underwater = false;
  for (const CustomFogSection& section : m_CustomFogSections)
    if (section.name == kUnderwaterSection) underwater = true;
  if (!underwater) {
    // The frame's under-water fog comes from its section's tuning values: without the section in the file
    // it still has them (and fogs no objects of its own).
    g_Log.Print("Warning: \"%s\" has no \"[%s]\" section: the under-water fog keeps its shipped values\n",
                kCustomFogFile, kUnderwaterSection);
    m_CustomFogSections.emplace_back();
    m_CustomFogSections.back().name = kUnderwaterSection;
  }
  // The sections are all made before their handlers point into them.
  for (CustomFogSection& section : m_CustomFogSections) {
    section.fog.Init(m_Tuning, "Fog.Controller", section.name);
    CustomFogSection* target = &section;
    m_Tuning.AddChangeHandler("Fog.Mode_" + section.name, [target](float mode) { target->fogMode = int(mode); });
  }
  m_pUnderwaterSection = nullptr;
  for (CustomFogSection& section : m_CustomFogSections)
    if (section.name == kUnderwaterSection) {
      m_pUnderwaterSection = &section;
      break;
    }
}

void CQuorvaneApp::InitRefractionFog() {
  InitHeadingColorTable(m_Tuning, {"Water.Refract.Points.", ".FogColor.", "Water.Refract.FogColor.", {"R", "G", "B"}},
                        m_RefractionFogColors);
  InitHeadingColorTable(m_Tuning,
                        {"Water.Refract.Points.", ".FogColorDeep.", "Water.Refract.FogColorDeep.", {"R", "G", "B"}},
                        m_RefractionDeepFogColors);
  InitHeadingColorTable(m_Tuning, {"Ambient.Points.", ".Color.", "Ambient.", {"r", "g", "b"}}, m_AmbientColors);
}

void CQuorvaneApp::UpdateFogDensity() {
  Camera* camera = m_pMainScene ? m_pMainScene->GetDefaultCamera() : nullptr;
  m_FogController.SetCamera(camera);
  for (CustomFogSection& section : m_CustomFogSections) {
    section.fog.SetCamera(camera);
    D3DXCOLOR color;
    section.fog.GetFogColor(&color);
    const D3DCOLOR fogColor = ToD3DColor(color);
    const float density = section.fog.GetFogDensity();
    if (section.name == kUnderwaterSection) SetCausticFogDensity(density);
    for (GeomObject* object : section.objects) {
      object->m_FogColor.Set(fogColor);
      object->SetFogDensity(DirectorRules::FloatBits(density));
      object->m_FogVertexMode.Set(DWORD(section.fogMode));
    }
  }
}

void CQuorvaneApp::UpdateFog() {
  float heading = 0;
  m_FogController.GetViewAngles(&heading, nullptr);
  const float start = m_FogController.GetStartAngle();
  m_RefractionFogColor = BlendHeadingTable(m_RefractionFogColors, heading, start);
  m_RefractionDeepFogColor = BlendHeadingTable(m_RefractionDeepFogColors, heading, start);
  const D3DXCOLOR ambient = BlendHeadingTable(m_AmbientColors, heading, start);
  DeviceStateCache::Instance()->SetRenderState(D3DRS_AMBIENT, ToD3DColor(ambient));
}

void CQuorvaneApp::ApplyUnderwaterFog() {
  int mode = D3DFOG_EXP2;
  if (m_pUnderwaterSection) {
    D3DXCOLOR color;
    m_pUnderwaterSection->fog.GetFogColor(&color);
    m_UnderwaterFogColor = D3DXCOLOR(color.r, color.g, color.b, 1.0f);
    m_fUnderwaterFogDensity = m_pUnderwaterSection->fog.GetFogDensity();
    mode = m_pUnderwaterSection->fogMode;
  }
  const DXUtil::FogState fog = {ToD3DColor(m_UnderwaterFogColor), DWORD(mode), 0, m_fUnderwaterFogDensity, 0, 0};
  DXUtil::ApplyFog(fog);
  SetLeavesFog(fog);
  m_ClearColor = ToD3DColor(m_UnderwaterFogColor);
  SetWaterFog(m_UnderwaterFogColor, m_fUnderwaterFogDensity, m_RefractionFogColor, m_RefractionDeepFogColor);
}

void CQuorvaneApp::ApplyMainFog() {
  D3DXCOLOR color;
  m_FogController.GetFogColor(&color);
  const float density = m_FogController.GetFogDensity();
  const DXUtil::FogState fog = {ToD3DColor(color), DWORD(m_nFogMode), 0, density, 0, 0};
  DXUtil::ApplyFog(fog);
  SetLeavesFog(fog);
}
