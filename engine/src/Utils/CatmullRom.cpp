// Catmull-Rom spans: evaluation, length measurement, the length table and walking by length.
#include "Engine/CatmullRom.h"

#include "Engine/Log.h"

CCatmullRomSegment::CCatmullRomSegment()
    : m_nSteps(10), m_p0(0, 0, 0), m_p1(0, 0, 0), m_p2(0, 0, 0), m_p3(0, 0, 0), m_fLength(0), m_vDirection(1, 0, 0) {}

D3DXVECTOR3 CCatmullRomSegment::Evaluate(const D3DXVECTOR3& p0, const D3DXVECTOR3& p1, const D3DXVECTOR3& p2,
                                         const D3DXVECTOR3& p3, float s) {
  D3DXVECTOR3 out;
  D3DXVec3CatmullRom(&out, &p0, &p1, &p2, &p3, s);
  return out;
}

namespace {

float Distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  D3DXVECTOR3 d = b - a;
  return D3DXVec3Length(&d);
}

}  // namespace

float CCatmullRomSegment::MeasureLength(const D3DXVECTOR3& p0, const D3DXVECTOR3& p1, const D3DXVECTOR3& p2,
                                        const D3DXVECTOR3& p3) {
  // Chords at s = 0.1, 0.15, ... 1.0: the first one spans twice the step of the others.
  D3DXVECTOR3 previous = p1;
  float length = 0;
  float s = 0.1f;
  do {
    D3DXVECTOR3 point = Evaluate(p0, p1, p2, p3, s);
    length += Distance(previous, point);
    previous = point;
    s += 0.05f;
  } while (s < 1.000001f);
  return length;
}

void CCatmullRomSegment::Set(const D3DXVECTOR3& p0, const D3DXVECTOR3& p1, const D3DXVECTOR3& p2,
                             const D3DXVECTOR3& p3) {
  m_p0 = p0;
  m_p1 = p1;
  m_p2 = p2;
  m_p3 = p3;
  Build();
}

void CCatmullRomSegment::Build() {
  m_fLength = MeasureLength(m_p0, m_p1, m_p2, m_p3);
  m_LengthTable.clear();
  D3DXVECTOR3 previous = m_p1;
  float covered = 0;
  for (int i = 0; i <= m_nSteps; ++i) {
    float s = float(i) / float(m_nSteps);
    D3DXVECTOR3 point = Evaluate(m_p0, m_p1, m_p2, m_p3, s);
    covered += Distance(previous, point);
    previous = point;
    if (i == m_nSteps)
      m_LengthTable.push_back(1.0f);
    else if (m_fLength > 0)
      m_LengthTable.push_back(covered / m_fLength);
    else
      m_LengthTable.push_back(s);  // a span of no length: the fraction is the parameter
  }
}

D3DXVECTOR3 CCatmullRomSegment::GetPoint(float fraction) {
  if (m_nSteps < 1 || m_LengthTable.size() != size_t(m_nSteps) + 1) {
    g_Log.Print("ERROR: a curve span was walked before it was built\n");
    return m_p2;
  }
  int i = 1;
  while (i <= m_nSteps && !(m_LengthTable[size_t(i)] >= fraction)) ++i;
  if (i > m_nSteps) {
    g_Log.Print("Error! %f\n", double(fraction));
    return m_p2;
  }
  float low = m_LengthTable[size_t(i - 1)], high = m_LengthTable[size_t(i)];
  // Two equal entries (a step of no length) give no share to interpolate: the step's start is taken.
  float within = high > low ? (fraction - low) / (high - low) : 0.0f;
  float s = (within + float(i - 1)) / float(m_nSteps);
  D3DXVECTOR3 position = Evaluate(m_p0, m_p1, m_p2, m_p3, s);
  D3DXVECTOR3 back = Evaluate(m_p0, m_p1, m_p2, m_p3, s - 0.01f);
  D3DXVECTOR3 difference = position - back;
  D3DXVec3Normalize(&m_vDirection, &difference);
  return position;
}
