// Palm leaves: one leaf object taken out of the scene's own drawing and drawn blended after it, its
// material's leaves effect fed with travelling wind waves whose strength follows noise; and the manager
// of every leaf object with the fog they draw in.
#pragma once

#include <d3d9.h>
#include <d3dx9.h>

#include <memory>
#include <string>
#include <vector>

#include "Engine/DXUtil.h"
#include "Engine/RenderQueue.h"
#include "Engine/Timer.h"
#include "Engine/TuningControl.h"

class DeviceStateCache;
class GeomObject;
class LeavesManager;
class Scene;

// A group of the list file: its name (the tuning keys' "Leaves.<name>.") and its leaf objects.
struct LeavesGroup {
  std::string m_strName;
  std::vector<GeomObject*> m_Objects;  // not owned
};

class Leaves : public RenderQueueObject, public RenderQueueObjectPart {
 public:
  explicit Leaves(LeavesManager* manager);

  // RenderQueueObject: one part, this object itself.
  unsigned GetPartCount() override { return 1; }
  RenderQueueObjectPart* GetPart(unsigned) override { return this; }
  // RenderQueueObjectPart.
  void Render() override;
  // Minus the distance from the scene's current camera: sorted ascending, the farthest leaf comes first.
  void UpdateSortKey() override;

  // The wave variables of the leaf materials' effects, for the wind of this frame.
  void SetWaveVariables();
  // The wind's strength at clock time t: min + noise(c t, c t, c t) x (max - min).
  float WindScale(float t) const;

  // The render order (m_nRenderOrder) is the group of blended parts, 200000.
  LeavesManager* m_pManager;
  DeviceStateCache* m_pStateCache;
  IDirect3DDevice9* m_pDevice;
  bool m_bInitialised = false;
  // Custom-shader mode (not built: its program files are not among the resources) would set these.
  IDirect3DVertexDeclaration9* m_pVertexDeclaration = nullptr;
  IDirect3DVertexShader9* m_pVertexShader = nullptr;
  CLocalTimer m_Clock;
  Scene* m_pScene = nullptr;
  GeomObject* m_pObject = nullptr;
  D3DXVECTOR4 m_WaveDistortX{0, 0, 0, 0}, m_WaveDistortY{0, 0, 0, 0}, m_WaveDistortZ{0, 0, 0, 0};
  D3DXVECTOR4 m_WaveDirX{0, 0, 0, 0}, m_WaveDirY{0, 0, 0, 0};
  D3DXVECTOR4 m_WaveSpeed{0, 0, 0, 0};
  D3DXVECTOR4 m_LightingWaveScale{0, 0, 0, 0}, m_LightingScaleBias{0, 0, 0, 0};
  std::string m_strName;
  bool m_bPendingEnable = false;
  bool m_bEnabled = false;
  float m_fWaveFrequency = 1;
  float m_fWindMaxScale = 1, m_fWindMinScale = 1;
  float m_fWindChangeFrequency = 0;
  D3DXVECTOR4 m_CurrentDistortX{0, 0, 0, 0}, m_CurrentDistortY{0, 0, 0, 0}, m_CurrentDistortZ{0, 0, 0, 0};
  bool m_bLighting = true;
  bool m_bUseMaterialEffect = false;
};

// Destroy the manager before its scene: it hands the leaf objects back to the scene, which frees them.
class LeavesManager {
 public:
  explicit LeavesManager(Scene* scene) : m_pScene(scene) {}
  ~LeavesManager();
  LeavesManager(const LeavesManager&) = delete;
  LeavesManager& operator=(const LeavesManager&) = delete;

  // Wraps the scene's geometry object of that name in a new leaf set, which takes it out of the scene's
  // own drawing; null (logged) when there is no such object or it has no mesh parts.
  Leaves* AddLeaves(const std::string& objectName);
  // Remembers the fog and gives it to every leaf object.
  void SetFog(const DXUtil::FogState& fog);

  Scene* m_pScene;
  DXUtil::FogState m_Fog = {0, 0, 0, 0, 0, 0};
  std::vector<std::unique_ptr<Leaves>> m_Leaves;
  std::vector<LeavesGroup> m_Groups;
  bool m_bLighting = true;
  bool m_bUseMaterialEffect = true;
  // The leaves' tuning handlers: they go with the manager, before its leaves.
  TuningControl::CRegistrations m_TuningHandlers;
};
