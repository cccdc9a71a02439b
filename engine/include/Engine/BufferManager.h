// Pooled vertex and index buffers: a caller holds a CManagedBuffer (a system-memory copy it fills
// freely) and the manager packs buffers of one format, usage and pool into a few Direct3D buffers,
// uploads what changed and rebuilds everything from the copies after device loss.
#pragma once

#include <d3d9.h>

#include <memory>
#include <string>
#include <vector>

#include "Engine/DeviceObject.h"

// An empty base marking a class as a process-wide single instance.
template <class T>
class singleton {};

template <class Buffer, class Format, unsigned long MaxPoolElements, unsigned long GrowElements>
class CManagedBuffer;

template <class Buffer, class Format, unsigned long MaxPoolElements, unsigned long GrowElements>
class CBufferManager : public singleton<CBufferManager<Buffer, Format, MaxPoolElements, GrowElements>>,
                       public CDeviceObject {
 public:
  typedef CManagedBuffer<Buffer, Format, MaxPoolElements, GrowElements> TManagedBuffer;
  typedef std::shared_ptr<TManagedBuffer> TManagedBufferPtr;

  // One pool: one Direct3D buffer holding the data of its members one after another.
  class TBufferInfo {
   public:
    ~TBufferInfo();
    // Brings the Direct3D buffer up to date: (re)creates it when too small, writes the changed span and
    // drops members nobody holds any more.
    void UpdateManagedBuffers();
    // Releases the Direct3D buffer (device loss, manager deletion); live members lose their copy.
    void ReleaseBuffer();

    // Uploads a dynamic pool's buffer holds one after another before it starts again from the front.
    static const UINT kRingUploads = 4;

    UINT m_nSize = 0;
    UINT m_nCapacity = 0;
    UINT m_nRingOffset = 0;  // where a dynamic pool's next upload goes
    DWORD m_nUsage = 0;
    D3DPOOL m_Pool = D3DPOOL_DEFAULT;
    Format m_Format = Format();
    Buffer m_pBuffer = nullptr;
    UINT m_nElementSize = 0;
    UINT m_nElementCount = 0;
    std::vector<std::weak_ptr<TManagedBuffer>> m_Members;
  };

  // The manager of this kind, created on first call; DeleteInstance deletes it (a later call makes a
  // new one).
  static CBufferManager* Instance();
  static void DeleteInstance();
  static bool HasInstance() { return s_pInstance != nullptr; }

  // A new buffer of `size` bytes, zero-filled. `separate` keeps it out of existing pools; `name` names
  // its owner.
  TManagedBufferPtr CreateBuffer(UINT size, Format format, DWORD usage, D3DPOOL pool, bool separate,
                                 const char* name);
  void AddToPool(const TManagedBufferPtr& member);
  void OnLostDevice() override;
  ~CBufferManager() override;

  const std::vector<std::shared_ptr<TBufferInfo>>& GetPools() const { return m_Pools; }

 private:
  CBufferManager() = default;
  std::vector<std::shared_ptr<TBufferInfo>> m_Pools;
  static CBufferManager* s_pInstance;
};

template <class Buffer, class Format, unsigned long MaxPoolElements, unsigned long GrowElements>
class CManagedBuffer {
 public:
  typedef CBufferManager<Buffer, Format, MaxPoolElements, GrowElements> TManager;
  typedef typename TManager::TBufferInfo TPool;

  CManagedBuffer(UINT size, Format format, DWORD usage, D3DPOOL pool, bool separate, const char* name);
  ~CManagedBuffer();
  CManagedBuffer(const CManagedBuffer&) = delete;
  CManagedBuffer& operator=(const CManagedBuffer&) = delete;

  // The system-memory copy (at most GetSize() bytes). With `modify` the next Prepare uploads it again.
  void* GetData(bool modify);
  // Makes the Direct3D copy current; call right before binding m_pBuffer (null when there is none).
  void Prepare();
  UINT GetSize() const { return m_nDataSize; }

  unsigned char* m_Data = nullptr;
  UINT m_nDataSize = 0;
  std::weak_ptr<TPool> m_pPool;
  Buffer m_pBuffer = nullptr;
  UINT m_nOffset = 0;
  bool m_bUploaded = false;
  bool m_bSeparate = false;
  Format m_Format;
  DWORD m_nUsage;
  D3DPOOL m_Pool;
  UINT m_nElementSize = 0;
  UINT m_nElementCount = 0;
  std::string m_Name;
};

typedef CBufferManager<IDirect3DIndexBuffer9*, D3DFORMAT, 1000000, 40000> CIndexBufferManager;
typedef CBufferManager<IDirect3DVertexBuffer9*, DWORD, 0xFFFFFFFFul, 5000> CVertexBufferManager;
typedef CIndexBufferManager::TManagedBuffer CManagedIndexBuffer;
typedef CVertexBufferManager::TManagedBuffer CManagedVertexBuffer;
typedef std::shared_ptr<CManagedIndexBuffer> ManagedIndexBufferPtr;
typedef std::shared_ptr<CManagedVertexBuffer> ManagedVertexBufferPtr;

// The two managers under their own names.
inline CIndexBufferManager* IndexBufferManager() { return CIndexBufferManager::Instance(); }
inline CVertexBufferManager* VertexBufferManager() { return CVertexBufferManager::Instance(); }

// A vertex buffer of `size` bytes in format `fvf`; an index buffer of `size` bytes (the index manager
// always uses the default pool).
inline ManagedVertexBufferPtr CreateVertexBuffer(UINT size, DWORD fvf, DWORD usage, D3DPOOL pool, bool separate,
                                                 const char* name) {
  return VertexBufferManager()->CreateBuffer(size, fvf, usage, pool, separate, name);
}
inline ManagedIndexBufferPtr CreateIndexBuffer(UINT size, D3DFORMAT format, DWORD usage, bool separate,
                                               const char* name) {
  return IndexBufferManager()->CreateBuffer(size, format, usage, D3DPOOL_DEFAULT, separate, name);
}
