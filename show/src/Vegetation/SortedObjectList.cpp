// The distance-sorted object list.
#include "Vegetation/SortedObjectList.h"

#include <d3dx9.h>

#include <algorithm>

#include "Engine/DeviceStateCache.h"
#include "Engine/GeomObject.h"

void CSortedObjectList::Render(Object* viewer) {
  if (!m_pDevice) m_pDevice = DeviceStateCache::Instance()->m_pDevice;
  if (!viewer) return;
  const D3DXVECTOR3 eye = *viewer->GetPosition();
  for (Entry& entry : m_Entries) {
    const D3DXVECTOR3 offset = *entry.second->GetPosition() - eye;
    // A distance that is not a number sorts last, so the order stays a strict weak order.
    const float distance = D3DXVec3Length(&offset);
    entry.first = distance == distance ? distance : -1.0f;
  }
  // Entries at the same distance keep their order: many objects have their pivot at the scene's origin,
  // and a blended one that writes no depth (the waterfall) must stay after the opaque one at its place
  // (the cliff behind it), or that covers it.
  std::stable_sort(m_Entries.begin(), m_Entries.end(),
                   [](const Entry& a, const Entry& b) { return a.first > b.first; });
  for (Entry& entry : m_Entries)
    for (unsigned part = 0; part < entry.second->m_Parts.size(); ++part) entry.second->RenderMesh(m_pDevice, part);
}
