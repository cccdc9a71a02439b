// The vertex and index buffer managers: pools, partial uploads, growth steps, rebuild after loss.
#include "Engine/BufferManager.h"

#include <d3dx9.h>
#include <malloc.h>

#include <cstring>

#include "Engine/DeviceStateCache.h"
#include "Engine/Log.h"
#include "Engine/ResultCode.h"

namespace {

// What differs between the two kinds of buffer.
template <class Buffer>
struct BufferKind;

template <>
struct BufferKind<IDirect3DIndexBuffer9*> {
  static constexpr const char* kUpdateName =
      "CBufferManager<struct IDirect3DIndexBuffer9 *,enum _D3DFORMAT,1000000,40000>::TBufferInfo::UpdateManagedBuffers";
  static UINT ElementSize(D3DFORMAT format) { return format == D3DFMT_INDEX16 ? 2 : 4; }
  static HRESULT Create(IDirect3DDevice9* device, UINT bytes, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                        IDirect3DIndexBuffer9** out) {
    return device->CreateIndexBuffer(bytes, usage, format, pool, out, nullptr);
  }
  static void Count(int bytes) { DeviceStateCache::Instance()->AddIndexBufferMemory(bytes); }
};

template <>
struct BufferKind<IDirect3DVertexBuffer9*> {
  static constexpr const char* kUpdateName =
      "CBufferManager<struct IDirect3DVertexBuffer9 *,unsigned long,4294967295,5000>::TBufferInfo::"
      "UpdateManagedBuffers";
  static UINT ElementSize(DWORD fvf) { return D3DXGetFVFVertexSize(fvf); }
  static HRESULT Create(IDirect3DDevice9* device, UINT bytes, DWORD usage, DWORD fvf, D3DPOOL pool,
                        IDirect3DVertexBuffer9** out) {
    return device->CreateVertexBuffer(bytes, usage, fvf, pool, out, nullptr);
  }
  static void Count(int bytes) { DeviceStateCache::Instance()->AddVertexBufferMemory(bytes); }
};

}  // namespace

#define QV_BUFFER_TEMPLATE template <class Buffer, class Format, unsigned long MaxPoolElements, unsigned long GrowElements>
#define QV_MANAGER CBufferManager<Buffer, Format, MaxPoolElements, GrowElements>
#define QV_MANAGED CManagedBuffer<Buffer, Format, MaxPoolElements, GrowElements>

// --- the manager ---

QV_BUFFER_TEMPLATE
QV_MANAGER* QV_MANAGER::s_pInstance = nullptr;

QV_BUFFER_TEMPLATE
QV_MANAGER* QV_MANAGER::Instance() {
  if (!s_pInstance) s_pInstance = new CBufferManager();
  return s_pInstance;
}

QV_BUFFER_TEMPLATE
void QV_MANAGER::DeleteInstance() {
  delete s_pInstance;
  s_pInstance = nullptr;
}

QV_BUFFER_TEMPLATE
QV_MANAGER::~CBufferManager() {
  for (auto& pool : m_Pools) pool->ReleaseBuffer();
  m_Pools.clear();
}

QV_BUFFER_TEMPLATE
typename QV_MANAGER::TManagedBufferPtr QV_MANAGER::CreateBuffer(UINT size, Format format, DWORD usage,
                                                                 D3DPOOL pool, bool separate, const char* name) {
  IDirect3DDevice9* device = DeviceStateCache::Instance()->m_pDevice;
  if (device) {
    D3DCAPS9 caps;
    // Without stream offsets a buffer cannot be drawn from the middle of a shared one.
    if (SUCCEEDED(device->GetDeviceCaps(&caps)) && !(caps.DevCaps2 & D3DDEVCAPS2_STREAMOFFSET)) separate = true;
  }
  TManagedBufferPtr member = std::make_shared<TManagedBuffer>(size, format, usage, pool, separate, name);
  AddToPool(member);
  return member;
}

QV_BUFFER_TEMPLATE
void QV_MANAGER::AddToPool(const TManagedBufferPtr& member) {
  if (!member->m_bSeparate) {
    for (auto& pool : m_Pools) {
      if (pool->m_Format == member->m_Format && pool->m_nUsage == member->m_nUsage &&
          pool->m_Pool == member->m_Pool &&
          static_cast<unsigned long long>(pool->m_nElementCount) + member->m_nElementCount <= MaxPoolElements) {
        pool->m_nSize += member->m_nDataSize;
        pool->m_nElementCount += member->m_nElementCount;
        pool->m_Members.push_back(member);
        member->m_pPool = pool;
        return;
      }
    }
  }
  auto pool = std::make_shared<TBufferInfo>();
  pool->m_nSize = member->m_nDataSize;
  pool->m_nUsage = member->m_nUsage;
  pool->m_Pool = member->m_Pool;
  pool->m_Format = member->m_Format;
  pool->m_nElementSize = member->m_nElementSize;
  pool->m_nElementCount = member->m_nElementCount;
  pool->m_Members.push_back(member);
  member->m_pPool = pool;
  m_Pools.push_back(pool);
}

QV_BUFFER_TEMPLATE
void QV_MANAGER::OnLostDevice() {
  for (auto& pool : m_Pools) pool->ReleaseBuffer();
}

// --- a pool ---

QV_BUFFER_TEMPLATE
QV_MANAGER::TBufferInfo::~TBufferInfo() { ReleaseBuffer(); }

QV_BUFFER_TEMPLATE
void QV_MANAGER::TBufferInfo::ReleaseBuffer() {
  if (m_nCapacity) BufferKind<Buffer>::Count(-int(m_nCapacity));
  m_nCapacity = 0;
  m_nRingOffset = 0;
  if (m_pBuffer) m_pBuffer->Release();
  m_pBuffer = nullptr;
  for (auto& weak : m_Members) {
    if (auto member = weak.lock()) {
      member->m_bUploaded = false;
      member->m_pBuffer = nullptr;
    }
  }
}

QV_BUFFER_TEMPLATE
void QV_MANAGER::TBufferInfo::UpdateManagedBuffers() {
  if (m_Members.empty()) {
    ReleaseBuffer();
    m_nSize = 0;
    m_nElementCount = 0;
    return;
  }
  const bool dynamic = (m_nUsage & D3DUSAGE_DYNAMIC) != 0;
  // A dynamic pool is a ring of uploads: each writes the whole pool after the one before with
  // no-overwrite, so the device never has to wait for draws that still read an earlier upload, and only
  // the upload that comes round to the start again discards (the device renames the buffer then). Ring
  // positions are whole multiples of four elements, so that an offset is a whole vertex or index and
  // four-byte aligned.
  const UINT element = m_nElementSize ? m_nElementSize : 1;
  const UINT ringStep = (m_nSize + 4 * element - 1) / (4 * element) * (4 * element);
  const UINT needed = dynamic ? ringStep * kRingUploads : m_nSize;
  bool recreated = false;
  if (m_nCapacity < needed) {
    ReleaseBuffer();
    // A format without a known element size (a vertex format of 0 used with a declaration) grows in
    // bytes.
    const UINT step = element * UINT(GrowElements);
    const UINT capacity = (needed / step + 1) * step;
    IDirect3DDevice9* device = DeviceStateCache::Instance()->m_pDevice;
    HRESULT hr = device ? BufferKind<Buffer>::Create(device, capacity, m_nUsage, m_Format, m_Pool, &m_pBuffer)
                        : D3DERR_INVALIDCALL;
    if (SUCCEEDED(hr) && m_pBuffer) {
      m_nCapacity = capacity;
      BufferKind<Buffer>::Count(int(capacity));
    } else {
      g_Log.Print("FAILED to create buffer: %s (%s)\n", BufferKind<Buffer>::kUpdateName, GetResultCodeName(hr));
      m_pBuffer = nullptr;
      m_nCapacity = 0;
    }
    recreated = true;
  }
  if (!m_pBuffer) return;

  DWORD flags = 0;
  if (dynamic) {
    if (recreated || m_nRingOffset + ringStep > m_nCapacity) m_nRingOffset = 0;
    flags = m_nRingOffset == 0 ? D3DLOCK_DISCARD : D3DLOCK_NOOVERWRITE;
  }

  // The span to write: everything after a re-creation or for a dynamic pool; otherwise from the first
  // member that is not current to the last one (to the end once a member joined or died).
  size_t first = 0;
  UINT rangeStart = 0, rangeEnd = 0;
  bool toEnd = false;
  if (recreated || dynamic) {
    toEnd = true;
  } else {
    bool chosen = false;
    UINT r = 0;
    for (size_t i = 0; i < m_Members.size(); ++i) {
      auto member = m_Members[i].lock();
      if (!member) {
        if (!chosen) first = 0, rangeStart = 0, chosen = true;
        toEnd = true;
        break;
      }
      if (!member->m_pBuffer) {
        if (!chosen) first = i, rangeStart = r, chosen = true;
        toEnd = true;
        break;
      }
      if (!member->m_bUploaded) {
        if (!chosen) first = i, rangeStart = r, chosen = true;
        rangeEnd = r + member->m_nDataSize;
      }
      r += member->m_nDataSize;
    }
    if (!chosen) {
      // Nothing stale found: lock the whole buffer (size 0) and write every member again.
      first = 0;
      rangeStart = 0;
      rangeEnd = 0;
      toEnd = true;
    }
  }
  if (toEnd) rangeEnd = m_nSize;
  if (dynamic) rangeStart += m_nRingOffset, rangeEnd += m_nRingOffset;

  void* locked = nullptr;
  if (FAILED(m_pBuffer->Lock(rangeStart, rangeEnd - rangeStart, &locked, flags)) || !locked) return;

  bool unlinked = false;
  UINT w = 0;
  for (size_t i = first; i < m_Members.size();) {
    auto member = m_Members[i].lock();
    if (!member) {
      m_Members.erase(m_Members.begin() + long(i));
      unlinked = true;
      continue;
    }
    if (!toEnd && rangeStart + w >= rangeEnd) break;
    if (rangeStart + w + member->m_nDataSize > m_nCapacity) break;  // never write past the buffer
    member->m_pBuffer = m_pBuffer;
    member->m_nOffset = rangeStart + w;
    if (member->m_nDataSize) memcpy(static_cast<unsigned char*>(locked) + w, member->m_Data, member->m_nDataSize);
    member->m_bUploaded = true;
    w += member->m_nDataSize;
    ++i;
  }
  m_pBuffer->Unlock();
  if (dynamic) m_nRingOffset += ringStep;

  if (unlinked) {
    m_nSize = 0;
    m_nElementCount = 0;
    for (auto& weak : m_Members) {
      if (auto member = weak.lock()) {
        m_nSize += member->m_nDataSize;
        m_nElementCount += member->m_nElementCount;
      }
    }
  }
}

// --- a member ---

QV_BUFFER_TEMPLATE
QV_MANAGED::CManagedBuffer(UINT size, Format format, DWORD usage, D3DPOOL pool, bool separate, const char* name)
    : m_nDataSize(size),
      m_bSeparate(separate),
      m_Format(format),
      m_nUsage(usage),
      m_Pool(std::is_same<Buffer, IDirect3DIndexBuffer9*>::value ? D3DPOOL_DEFAULT : pool),
      m_Name(name ? name : "") {
  m_Data = static_cast<unsigned char*>(_aligned_malloc(size ? size : 1, 16));
  if (m_Data) memset(m_Data, 0, size ? size : 1);
  m_nElementSize = BufferKind<Buffer>::ElementSize(format);
  m_nElementCount = m_nElementSize ? size / m_nElementSize : size;
}

QV_BUFFER_TEMPLATE
QV_MANAGED::~CManagedBuffer() { _aligned_free(m_Data); }

QV_BUFFER_TEMPLATE
void* QV_MANAGED::GetData(bool modify) {
  if (modify) m_bUploaded = false;
  return m_Data;
}

QV_BUFFER_TEMPLATE
void QV_MANAGED::Prepare() {
  if (m_bUploaded) return;
  auto pool = m_pPool.lock();
  if (!pool) {
    // The manager is gone (shutdown): nothing to upload into.
    m_pBuffer = nullptr;
    return;
  }
  pool->UpdateManagedBuffers();
}

template class CBufferManager<IDirect3DIndexBuffer9*, D3DFORMAT, 1000000, 40000>;
template class CBufferManager<IDirect3DVertexBuffer9*, DWORD, 0xFFFFFFFFul, 5000>;
template class CManagedBuffer<IDirect3DIndexBuffer9*, D3DFORMAT, 1000000, 40000>;
template class CManagedBuffer<IDirect3DVertexBuffer9*, DWORD, 0xFFFFFFFFul, 5000>;
