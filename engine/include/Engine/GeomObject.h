// Drawable scene objects: one mesh per part, a morph animation over recorded key shapes, render-state
// overrides, per-object light culling, octree culling of static objects, bounds, ray picking, cloning,
// and the render-queue parts that draw each mesh.
#pragma once

#include <d3d9.h>
#include <d3dx9.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Mesh.h"
#include "Engine/Object.h"
#include "Engine/ObjectInformation.h"
#include "Engine/RefCounter.h"
#include "Engine/RenderQueue.h"
#include "Engine/Timer.h"

namespace ScenePack {
class GeomObject;
}

class GeomObject;
class Light;
class OctreeNode;
class Scene;

class GeomObjectPart : public RenderQueueObjectPart {
 public:
  GeomObjectPart(GeomObject* owner, int index);
  void Render() override;
  void UpdateSortKey() override;

  // The render order is the sort key of the part (100000 + its vertex buffer's ordinal when opaque,
  // 200000 when translucent) and the queue's sort key its distance from the camera.
  float m_fDistance = 0;
  GeomObject* m_pOwner;
  int32_t m_nIndex;
  bool m_bKeyComputed = false;
  bool m_bTranslucent;
};

class GeomObject : public Object, public CObjectInformation, public RenderQueueObject {
 public:
  // Debug drawing bits of m_nDebugDrawFlags.
  enum { kDebugAxes = 0x01, kDebugBox = 0x02, kDebugName = 0x08, kDebugNameAtEdge = 0x10, kDebugVectors = 0x20 };

  template <class T>
  struct Override {
    bool m_bEnabled = false;
    T m_Value = T();
    void Set(T value) {
      m_bEnabled = true;
      m_Value = value;
    }
  };

  struct MeshFrame {
    float m_fTime;
    std::vector<RefPtr<SoftwareMesh>> m_Meshes;
  };

  struct MeshAnimation {
    float m_fDuration = 0;
    float m_fStart = 0;
    int32_t m_nLoops = -1;
    bool m_bRunning = false;
    bool m_bResetAtEnd = false;
    CLocalTimer m_Clock;
    std::vector<float> m_FrameTimes;

    void StartSeconds(float start, float end, float offset, float speed, int32_t loops, bool resetAtEnd);
    void SetSpeed(float speed) { m_Clock.SetSpeed(speed); }
    // The frame pair and blend of the current time; index 0 and blend 0 when not running.
    void GetFrame(int* index, float* blend, float* time);
  };

  explicit GeomObject(const std::string& name);
  GeomObject(const ScenePack::GeomObject& record, Scene* scene);
  GeomObject(const GeomObject& source, const std::string& name, bool copyMeshes);
  ~GeomObject() override;

  int GetType() override { return kGeomObject; }
  bool IsGeometry() override { return true; }
  bool IsTranslucent() override;
  void UpdateAnimation() override { UpdateMeshAnimation(); }
  bool IsVisible() override { return m_bVisible; }
  void ClearStatic() override;

  // CObjectInformation
  std::string GetName() override { return m_Name; }
  unsigned GetVertexCount() override;
  unsigned GetTriangleCount() override;
  const D3DXVECTOR3* GetInformationPosition() override { return GetPosition(); }
  bool Pick(unsigned x, unsigned y, float* distance) override;
  bool IsInformationVisible() override { return m_bVisible; }

  // RenderQueueObject
  unsigned GetPartCount() override { return unsigned(m_Parts.size()); }
  RenderQueueObjectPart* GetPart(unsigned index) override;

  void UpdateMeshAnimation();
  void RenderMesh(IDirect3DDevice9* device, unsigned part, int unused = 0);
  bool SetWorldTransformOnly();
  void SetVisible(bool visible, bool recursive);
  void ExcludeFromAmbient(bool recursive);
  void SetFogDensity(DWORD value) { m_FogDensity.Set(value); }
  D3DXVECTOR3 GetBoundingBoxMin(bool includeChildren);
  D3DXVECTOR3 GetBoundingBoxMax(bool includeChildren);
  D3DXVECTOR3 GetLocalBoundingBoxMin();
  D3DXVECTOR3 GetLocalBoundingBoxMax();
  bool GetRayIntersections(D3DXVECTOR3* point, const D3DXVECTOR3& origin, const D3DXVECTOR3& direction);
  void StartMeshAnimation(uint32_t fromMs, uint32_t toMs, uint32_t offsetMs, float speed, int32_t loops,
                          bool resetAtEnd);
  void StartMeshAnimationSeconds(float start, float end, float offset, float speed, int32_t loops, bool resetAtEnd);
  void SetMeshAnimationSpeed(float speed) { m_MeshAnimation.SetSpeed(speed); }
  int GetMeshAnimationStartTime() const;
  int GetMeshAnimationEndTime() const;
  // A clone named name + suffix (see the class comment of the file).
  GeomObject* Clone(const std::string& suffix, Scene* scene, Object* newParent, bool cloneMaterials, bool copyMeshes,
                    bool attach, bool recursive);

  std::vector<RefPtr<Mesh>>& GetParts() { return m_Parts; }
  std::map<D3DRENDERSTATETYPE, DWORD>& GetExtraRenderStates() { return m_ExtraRenderStates; }

  // The object whose part is being drawn.
  static GeomObject* s_pObjectBeingDrawn;

  std::vector<RefPtr<Mesh>> m_Parts;
  std::vector<Light*> m_ExcludedLights;
  bool m_bHasExcludedLights = false;
  MeshAnimation m_MeshAnimation;
  std::vector<MeshFrame> m_MeshFrames;
  bool m_bVisible = true;
  D3DCOLOR m_AmbientColor = 0;
  bool m_bSceneAmbient = false;
  DWORD m_bZWrite = 1;
  Override<DWORD> m_SrcBlend, m_DestBlend, m_FogColor, m_AlphaTest, m_FogEnable, m_DepthBias, m_AlphaBlend,
      m_FogDensity, m_FogVertexMode;
  int32_t m_nDebugDrawFlags = 0;
  bool m_bOcclusionTested = true;
  OctreeNode* m_pOctreeNode = nullptr;
  bool m_bOctreeCullable = true;
  bool m_bOctreeCulled = false;
  D3DXVECTOR3 m_vLocalMin, m_vLocalMax;
  std::vector<std::shared_ptr<GeomObjectPart>> m_PartCache;
  bool m_bLightCulling = true;
  std::map<D3DRENDERSTATETYPE, DWORD> m_ExtraRenderStates;

 private:
  void ComputeLocalBounds();
  void ReportMismatchedMeshFrames() const;
  void CullLights(std::vector<Light*>& switchedOff);
  void RestoreLights(const std::vector<Light*>& switchedOff);
  void ApplyRenderStateOverrides();
  void DrawDebugMarkers(unsigned part);
};
