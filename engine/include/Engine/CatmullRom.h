// One uniform Catmull-Rom span between two control points, with a table that maps a fraction of its
// length to the curve parameter, so that it can be walked at an even speed.
#pragma once

#include <d3dx9.h>

#include <vector>

class CCatmullRomSegment {
 public:
  CCatmullRomSegment();

  // Takes the four control points (the span runs from p1 to p2) and builds the span.
  void Set(const D3DXVECTOR3& p0, const D3DXVECTOR3& p1, const D3DXVECTOR3& p2, const D3DXVECTOR3& p3);
  // Measures the length and fills the length table from the control points as they are.
  void Build();
  void Rebuild() { Build(); }
  float GetLength() const { return m_fLength; }
  // The point at a fraction (0..1) of the span's length; also keeps the unit direction there. A fraction
  // above 1 (or not a number) is logged and gives p2, the direction unchanged.
  D3DXVECTOR3 GetPoint(float fraction);
  const D3DXVECTOR3& GetDirection() const { return m_vDirection; }
  const std::vector<float>& GetLengthTable() const { return m_LengthTable; }

  // The length of the span through four control points, summed over chords of the curve.
  static float MeasureLength(const D3DXVECTOR3& p0, const D3DXVECTOR3& p1, const D3DXVECTOR3& p2,
                             const D3DXVECTOR3& p3);
  // The curve through four control points at parameter s (p1 at 0, p2 at 1; any s is allowed).
  static D3DXVECTOR3 Evaluate(const D3DXVECTOR3& p0, const D3DXVECTOR3& p1, const D3DXVECTOR3& p2,
                              const D3DXVECTOR3& p3, float s);

  int m_nSteps;
  D3DXVECTOR3 m_p0, m_p1, m_p2, m_p3;
  float m_fLength;
  std::vector<float> m_LengthTable;  // m_nSteps + 1 entries: the share of the length covered at i / m_nSteps
  D3DXVECTOR3 m_vDirection;
};

typedef CCatmullRomSegment CSpline;
