// The render queue: adding and removing objects' parts, sorting and drawing them.
#include "Engine/RenderQueue.h"

#include <algorithm>
#include <cmath>

void RenderQueue::AddObject(RenderQueueObject* object) {
  if (!object) return;
  unsigned count = object->GetPartCount();
  for (unsigned i = 0; i < count; ++i) m_Parts.push_back(object->GetPart(i));
}

void RenderQueue::RemoveObject(RenderQueueObject* object) {
  if (!object) return;
  unsigned count = object->GetPartCount();
  for (unsigned i = 0; i < count; ++i) {
    auto it = std::find(m_Parts.begin(), m_Parts.end(), object->GetPart(i));
    if (it != m_Parts.end()) m_Parts.erase(it);
  }
}

void RenderQueue::Render() {
  for (RenderQueueObjectPart* part : m_Parts) part->UpdateSortKey();
  std::sort(m_Parts.begin(), m_Parts.end(), ComparePartsByOrder);
  for (RenderQueueObjectPart* part : m_Parts) part->Render();
}

bool RenderQueue::ComparePartsByOrder(const RenderQueueObjectPart* a, const RenderQueueObjectPart* b) {
  if (a->m_nRenderOrder != b->m_nRenderOrder) return a->m_nRenderOrder < b->m_nRenderOrder;
  // A plain float comparison treats a NaN key as equal to every key, which is no strict weak order and
  // lets std::sort misbehave; NaN keys go last and are equal among themselves.
  bool aNaN = std::isnan(a->m_fSortKey);
  bool bNaN = std::isnan(b->m_fSortKey);
  if (aNaN || bNaN) return !aNaN;
  return a->m_fSortKey < b->m_fSortKey;
}
