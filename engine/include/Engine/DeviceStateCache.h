// The device state cache: the one way render, stage and sampler states, transforms and the user clip
// plane reach the device, with push/pop restore levels; also the device's shared bookkeeping (lights,
// video-memory counters, the device objects told of device loss) and the device reset.
#pragma once

#include <d3d9.h>
#include <d3dx9.h>

#include <cstdint>
#include <vector>

class CDeviceObject;
class LightList;  // the scene's light set (scene model); the cache only records which one applied last

class DeviceStateCache {
 public:
  static constexpr int kStages = 8;
  static constexpr int kStageTypes = 33;     // D3DTSS_COLOROP .. D3DTSS_CONSTANT
  static constexpr int kSamplers = 8;
  static constexpr int kSamplerTypes = 14;   // D3DSAMP_ADDRESSU .. D3DSAMP_DMAPOFFSET
  static constexpr int kRenderStates = 210;  // D3DRS_* values 0 .. 209
  static constexpr int kLevels = 11;         // level 0 plus ten nested pushes
  static constexpr int kTransformSlots = 15;
  static constexpr int kLights = 8;

  // One fixed-function light slot of the device as the code that switches lights last set it.
  struct LightEntry {
    int32_t m_bEnabled;
    D3DLIGHT9 m_Light;
  };

  // The program-wide cache, created on first use (possibly before any device exists).
  static DeviceStateCache* Instance();

  // Takes the device and fills every table with what the device holds right after creation or reset.
  void ResetToDefaults(IDirect3DDevice9* device);

  void SetRenderState(D3DRENDERSTATETYPE state, DWORD value);
  void SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value);
  void SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value);
  // The user's texture setting: without anisotropic filtering a filter asked as anisotropic (by an effect
  // or by code) is set as linear. Allowed from the start; a device reset keeps the choice.
  void SetAnisotropicFilteringAllowed(bool allowed) { m_bAnisotropicAllowed = allowed; }
  bool IsAnisotropicFilteringAllowed() const { return m_bAnisotropicAllowed; }
  DWORD GetRenderState(D3DRENDERSTATETYPE state) const;
  DWORD GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type) const;
  DWORD GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type) const;

  // Opens a restore level; PopStates sets back every state changed through the cache since then.
  void PushStates();
  void PopStates();
  int GetLevel() const { return m_nLevel; }

  D3DXMATRIX* GetTransformSlot(D3DTRANSFORMSTATETYPE type);
  void SetTransform(D3DTRANSFORMSTATETYPE type, const D3DXMATRIX& matrix);

  // The user clip plane (device clip plane 0): world space for fixed-function drawing, clip space while
  // a vertex shader is bound.
  void SetClipPlane(const D3DXPLANE& plane);
  bool UpdateClipSpacePlane();
  bool ApplyClipPlane();

  HRESULT CreateLogoTexture(D3DXIMAGE_INFO* info, IDirect3DTexture9** texture);
  HRESULT CreateTextureFromResource(int resourceId, D3DXIMAGE_INFO* info, IDirect3DTexture9** texture);

  static int BytesPerPixel(D3DFORMAT format);
  static int GetTextureMemorySize(IDirect3DTexture9* texture);
  static int GetCubeTextureMemorySize(IDirect3DCubeTexture9* texture);

  // Tells every device object of the loss, resets the device and, on success, the tables.
  bool ResetDevice(D3DPRESENT_PARAMETERS* parameters);

  // Device objects register for their whole life (CDeviceObject does this).
  void AddDeviceObject(CDeviceObject* object);
  void RemoveDeviceObject(CDeviceObject* object);
  // Calls OnLostDevice on every registered object, in registration order.
  void NotifyDeviceLost();

  // Each counter change also goes to the total.
  void AddVertexBufferMemory(int bytes);
  void AddIndexBufferMemory(int bytes);
  void AddLoadedTextureMemory(int bytes);
  void AddCreatedTextureMemory(int bytes);

  // Fields other parts read directly. The device comes first; it is not owned.
  IDirect3DDevice9* m_pDevice = nullptr;
  DWORD m_StageStates[kStages * kStageTypes];
  DWORD m_SamplerStates[kSamplers * kSamplerTypes];
  DWORD m_RenderStates[kRenderStates];
  D3DXMATRIX m_Transforms[kTransformSlots];

  int32_t m_nTotalMemory = 0;
  int32_t m_nVertexBufferMemory = 0;
  int32_t m_nIndexBufferMemory = 0;
  int32_t m_nLoadedTextureMemory = 0;
  int32_t m_nCreatedTextureMemory = 0;

  LightEntry m_Lights[kLights];
  int m_nEnabledLights = 0;
  LightList* m_pLightOwner = nullptr;

  std::vector<CDeviceObject*> m_DeviceObjects;

  D3DXPLANE m_ClipPlaneWorld;
  D3DXPLANE m_ClipPlaneClip;
  bool m_bClipPlaneDirty = true;
  bool m_bWorldPlaneOnDevice = true;

  DeviceStateCache();
  DeviceStateCache(const DeviceStateCache&) = delete;
  DeviceStateCache& operator=(const DeviceStateCache&) = delete;

 private:
  // One restore level of a table of N entries: a changed flag per entry and the old values to put back.
  template <int N, class Key>
  struct Level {
    bool changed[N];
    struct Undo {
      Key key;
      DWORD value;
    } undo[N + 1];
    int count;

    void Clear() {
      for (bool& flag : changed) flag = false;
      count = 0;
    }
    // Keeps the value an entry had before its first change at this level.
    void Remember(int index, const Key& key, DWORD oldValue) {
      if (changed[index]) return;
      changed[index] = true;
      undo[count++] = {key, oldValue};
    }
  };
  struct StageKey {
    uint8_t stage, type;
  };
  typedef uint8_t RenderKey;

  Level<kStages * kStageTypes, StageKey> m_StageLevels[kLevels];
  Level<kSamplers * kSamplerTypes, StageKey> m_SamplerLevels[kLevels];
  Level<kRenderStates, RenderKey> m_RenderLevels[kLevels];
  bool m_bAnisotropicAllowed = true;
  int m_nLevel = 0;
  int m_nOverflowPushes = 0;  // pushes beyond the deepest level, matched by pops that do nothing

  void FillDefaultTables();
  void ReadTablesFromDevice();
};
