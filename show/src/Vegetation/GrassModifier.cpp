// The sway modifier of the corals.
#include "Vegetation/GrassModifier.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Engine/GeomObject.h"

namespace {

// The whole vertices of the mesh's vertex-buffer copy.
size_t WholeVertices(Mesh* mesh) {
  if (!mesh->m_pVertexBuffer || mesh->GetStride() < 12) return 0;
  return std::min<size_t>(mesh->GetVertexCount(), mesh->m_pVertexBuffer->GetSize() / mesh->GetStride());
}

}  // namespace

void GrassModifier::Modify(Object* object) {
  if (!object || object->GetType() != Object::kGeomObject) return;
  GeomObject* geom = static_cast<GeomObject*>(object);
  if (geom->m_Parts.empty()) return;
  Mesh* mesh = geom->m_Parts[0].get();
  const size_t stride = mesh->GetStride();
  if (!m_bRestPoseCopied) {
    // The mesh is rewritten every frame from now on: its buffer becomes a dynamic one.
    if (mesh->m_pVertexBuffer && !(mesh->m_pVertexBuffer->m_nUsage & D3DUSAGE_DYNAMIC))
      mesh->SetBufferUsage(mesh->m_pVertexBuffer->m_nUsage | D3DUSAGE_DYNAMIC);
    const size_t count = WholeVertices(mesh);
    const uint8_t* data = count ? static_cast<const uint8_t*>(mesh->m_pVertexBuffer->GetData(false)) : nullptr;
    m_RestPose.assign(data, data + count * stride);
    m_bRestPoseCopied = true;
  }
  if (m_fPhase >= -0.0001f && m_fPhase <= 0.0001f) return;
  const size_t count = std::min(WholeVertices(mesh), stride ? m_RestPose.size() / stride : 0);
  if (!count) return;
  uint8_t* out = static_cast<uint8_t*>(mesh->m_pVertexBuffer->GetData(true));
  if (!(std::fabs(m_fLength) >= kMinLength)) {
    // Without a length there is no sway to compute: the mesh stands at rest.
    for (size_t i = 0; i < count; ++i) memcpy(out + i * stride, m_RestPose.data() + i * stride, 12);
    return;
  }
  for (size_t i = 0; i < count; ++i) {
    float rest[3];
    memcpy(rest, m_RestPose.data() + i * stride, 12);
    const float a = rest[2] * m_fPhase / m_fLength + m_fPhase + (rest[0] + rest[1]) / m_fLength;
    const float lean = rest[2] / m_fLength;
    const float moved[2] = {rest[0] + lean * cosf(a), rest[1] + lean * sinf(a)};
    memcpy(out + i * stride, moved, 8);
  }
}
