// The bend and noise bend modifiers.
#include "Engine/BendModifier.h"

#include <cmath>
#include <cstring>

#include "Engine/GeomObject.h"
#include "Engine/Noise.h"

namespace {

// Bends mesh vertices around a circle by rewriting positions in their vertex buffers. Modify picks
// the path: objects with mesh animation are bent from the positions now in the buffer, others from
// a captured copy, so repeated changes do not add up. Both paths use Bend for the geometry and
// VertexCount for the bounds. The noise variant computes an amount from the clock and hands it to
// an inner bend modifier.
void MakeDynamic(Mesh* mesh) {
  if (mesh->m_pVertexBuffer && !(mesh->m_pVertexBuffer->m_nUsage & D3DUSAGE_DYNAMIC))
    mesh->SetBufferUsage(mesh->m_pVertexBuffer->m_nUsage | D3DUSAGE_DYNAMIC);
}

// The vertices of the mesh's vertex-buffer copy that are whole.
size_t VertexCount(Mesh* mesh) {
  // A position takes 12 bytes, so a smaller stride holds none; this also keeps a zero stride out
  // of the division below.
  if (!mesh->m_pVertexBuffer || mesh->GetStride() < 12) return 0;
  // The smaller count wins: 100 vertices of stride 32 in a 3000-byte buffer give 93.
  return std::min(size_t(mesh->GetVertexCount()), size_t(mesh->m_pVertexBuffer->GetSize() / mesh->GetStride()));
}

}  // namespace

D3DXVECTOR3 BendModifier::Bend(const D3DXVECTOR3& position) const {
  float p[3] = {position.x, position.y, position.z};
  // Axes wrap at three, so 4 means y. With both axes equal the two results would land in one
  // component, hence the early return.
  const int a = m_nBendAxis % 3, b = m_nDisplacedAxis % 3;
  if (!OnBendingSide(p[a]) || a == b) return position;
  const float radius = m_fLength / m_fAmount;
  // Without a length (or amount) there is no circle to bend onto.
  if (!std::isfinite(radius) || radius == 0) return position;
  // With length 10 and amount 1 the radius is 10. A point at 15.708 along the bend axis and 0 on
  // the displaced axis has turned a quarter circle and lands at 10 on both. At 0 along the bend
  // axis the point stays where it is, so the bent side joins the straight one.
  const float theta = 3.1415927f - p[a] / radius;
  const float c = cosf(theta), s = sinf(theta);
  // Both formulas need the old displaced value, and the next line overwrites it.
  const float oldB = p[b];
  p[b] = (c + 1) * radius - oldB * c;
  p[a] = s * radius - oldB * s;
  return D3DXVECTOR3(p[0], p[1], p[2]);
}

void BendModifier::Modify(Object* object) {
  if (!object || object->GetType() != Object::kGeomObject) return;
  GeomObject* geom = static_cast<GeomObject*>(object);
  const bool animated = geom->GetMeshAnimationEndTime() != 0;
  // m_fAppliedAmount moves only when this threshold is passed, so tiny steps add up until they
  // count. The negated test also treats a NaN amount as no change.
  if (!(fabsf(m_fAppliedAmount - m_fAmount) > 1e-4f)) {
    if (animated) BendInPlace(geom);
    return;
  }
  if (animated)
    BendInPlace(geom);
  else
    BendFromCaptured(geom);
  m_fAppliedAmount = m_fAmount;
}

// Reads and writes the same positions, so calling it twice on the same buffer contents bends them
// twice.
void BendModifier::BendInPlace(GeomObject* object) {
  if (!(fabsf(m_fAmount) > 1e-4f)) return;
  for (const RefPtr<Mesh>& part : object->m_Parts) {
    Mesh* mesh = part.get();
    MakeDynamic(mesh);
    // Tested after MakeDynamic, so the buffer used is the one the mesh holds after the usage
    // change.
    if (!mesh->m_pVertexBuffer) continue;
    uint8_t* vertices = static_cast<uint8_t*>(mesh->m_pVertexBuffer->GetData(true));
    const size_t count = VertexCount(mesh);
    for (size_t i = 0; i < count; ++i) {
      uint8_t* v = vertices + i * mesh->GetStride();
      D3DXVECTOR3 p;
      memcpy(&p, v, sizeof p);
      p = Bend(p);
      memcpy(v, &p, sizeof p);
    }
  }
}

void BendModifier::Capture(GeomObject* object) {
  m_CapturedPositions.clear();
  for (const RefPtr<Mesh>& part : object->m_Parts) {
    Mesh* mesh = part.get();
    MakeDynamic(mesh);
    std::vector<D3DXVECTOR3> positions;
    if (mesh->m_pVertexBuffer) {
      const uint8_t* vertices = static_cast<const uint8_t*>(mesh->m_pVertexBuffer->GetData(false));
      const size_t count = VertexCount(mesh);
      positions.resize(count);
      for (size_t i = 0; i < count; ++i) memcpy(&positions[i], vertices + i * mesh->GetStride(), 12);
    }
    // A part without a buffer still gets an empty entry, which keeps the indices in step with
    // m_Parts.
    m_CapturedPositions.push_back(std::move(positions));
  }
}

void BendModifier::BendFromCaptured(GeomObject* object) {
  std::vector<RefPtr<Mesh>>& parts = object->m_Parts;
  if (m_CapturedPositions.size() < parts.size()) Capture(object);
  const bool bend = fabsf(m_fAmount) > 1e-4f;
  const int a = m_nBendAxis % 3, b = m_nDisplacedAxis % 3;
  for (size_t m = 0; m < parts.size(); ++m) {
    Mesh* mesh = parts[m].get();
    const std::vector<D3DXVECTOR3>& captured = m_CapturedPositions[m];
    const size_t count = VertexCount(mesh);
    if (bend && captured.size() < count) {
      // The mesh changed since the capture: capture anew and bend next time.
      Capture(object);
      return;
    }
    if (!mesh->m_pVertexBuffer) continue;
    uint8_t* vertices = static_cast<uint8_t*>(mesh->m_pVertexBuffer->GetData(true));
    for (size_t i = 0; i < count && i < captured.size(); ++i) {
      float* v = reinterpret_cast<float*>(vertices + i * mesh->GetStride());
      if (bend) {
        const float c[3] = {captured[i].x, captured[i].y, captured[i].z};
        if (!OnBendingSide(c[a])) continue;
        const D3DXVECTOR3 bent = Bend(captured[i]);
        const float out[3] = {bent.x, bent.y, bent.z};
        // Only the two bent components are written; the third keeps its value in the buffer.
        memcpy(v + a, &out[a], 4);
        memcpy(v + b, &out[b], 4);
      } else {
        // An amount near zero puts the whole captured position back, which undoes an earlier bend.
        memcpy(v, &captured[i], 12);
      }
    }
  }
}

void NoiseBendModifier::Modify(Object* object) {
  if (!object || object->GetType() != Object::kGeomObject) return;
  // Time runs along the first noise coordinate and the phase selects a place on the second, so
  // modifiers with different phases can sway differently.
  m_Bend.m_fAmount = Noise3D(m_fFrequency * float(m_Clock.GetTime()), m_fNoisePhase, 0) * m_fAmplitude;
  m_Bend.Modify(object);
}
