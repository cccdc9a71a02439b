// CFFTWater: the waterfall pond's wave geometry. It takes the scene's water mesh, gives every vertex a
// grid coordinate and moves the vertices every frame by the samples of its height field, an FFT-animated
// wave spectrum; normals, tangents, texture coordinates and froth follow.
#pragma once

#include <d3d9.h>
#include <d3dx9.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Engine/BufferManager.h"
#include "Engine/Timer.h"
#include "Water/FFT.h"

class DeviceStateCache;
class Mesh;

// One vertex of the wave grid: position, normal, texture set 0 (u, v, froth, depth), set 1 and set 2
// (the tangents along the grid's a and b axes).
struct FFTWaterVertex {
  D3DXVECTOR3 m_Position;
  D3DXVECTOR3 m_Normal;
  float m_fU;
  float m_fV;
  float m_fFroth;
  float m_fDepth;
  D3DXVECTOR3 m_TangentA;
  D3DXVECTOR3 m_TangentB;
};
static_assert(sizeof(FFTWaterVertex) == 64, "the wave grid's vertices are 64 bytes");

class CFFTWater {
 public:
  // XYZ | NORMAL | three texture sets of 4, 3 and 3 floats.
  static const DWORD kVertexFormat = 0x160312;

  // The animated part of the surface: an N x N wave spectrum and the N x N samples it gives.
  class CHeightField {
   public:
    struct Sample {
      float m_fDx;
      float m_fDy;
      float m_fHeight;
    };
    typedef bool (*Transform2D)(ComplexDouble* data, int n);

    explicit CHeightField(int n);
    CHeightField(const CHeightField&) = delete;
    CHeightField& operator=(const CHeightField&) = delete;

    // Sizes the spectra and fills the initial one from the named spectrum file, or (generate) draws it
    // from the Phillips spectrum and writes that file. A file whose size is not the grid's is refused.
    void InitSpectrum(float amplitude, const float* wind, const std::string& fileName, bool generate);
    // The samples at the clock's time.
    void Update();

    const Sample& GetSample(int i, int j) const { return m_Samples[size_t(i) * size_t(m_nSize) + size_t(j)]; }

    int m_nSize;
    std::vector<Sample> m_Samples;
    float m_fPatchLength = 0;
    CLocalTimer m_Timer;
    float m_fChoppiness = 0;
    std::vector<ComplexDouble> m_Spectrum, m_InitialSpectrum, m_Buffer;
    // The two-dimensional transform the update runs; the benchmark measures the update with another.
    Transform2D m_pTransform = FFT2D;
    // How many transforms the last update ran.
    int m_nLastTransforms = 0;

   private:
    void ReadSpectrum(const std::string& fileName);
    void PrepareCellTables();

    // Per cell: |k|, the unit wave vector, and the angular frequency for m_fOmegaGravitation.
    std::vector<float> m_WaveNumbers;
    std::vector<D3DXVECTOR2> m_Directions;
    std::vector<float> m_Omegas;
    float m_fOmegaGravitation = 0;
  };

  // Each vertex's integer grid coordinate (a, b), in vertex order.
  typedef std::vector<std::pair<int32_t, int32_t>> CGridCorrespond;

  CFFTWater(DeviceStateCache* cache, int gridSize);
  ~CFFTWater();
  CFFTWater(const CFFTWater&) = delete;
  CFFTWater& operator=(const CFFTWater&) = delete;

  // Buffers, vertices, triangles, cell length and grid coordinates from the water mesh; always 0.
  int CreateFromMesh(Mesh* mesh);
  // A new height field of patch length `frequency`; the froth field sized to the grid.
  void CreateHeightField(float amplitude, float frequency, const float* wind, const std::string& fileName,
                         bool generate);
  // The per-frame update: height field, froth, vertices (into the vertex buffer's copy).
  void Update();
  // Sets the buffers and draws the grid (the argument asks for a second index list, which this system
  // never supplies).
  void Draw(bool secondIndexList);

  static double PhillipsSpectrum(const float* k, const float* wind, double amplitude);
  static std::pair<float, float> GaussianRandomPair();

  // 1 within the minimum stab radius, 0 from the maximum on, linear between.
  float WaveWeight(int32_t a, int32_t b) const;
  // The height field's sample of a grid coordinate (it repeats every N cells).
  const CHeightField::Sample& SampleAt(int32_t a, int32_t b) const;
  float FrothAt(int32_t a, int32_t b) const;

  // The update's steps.
  void UpdateFroth();
  void UpdateVertices();
  void ComputeNormals();
  void ComputeTexCoords();
  void ComputeTangents();

  DeviceStateCache* m_pCache;
  IDirect3DDevice9* m_pDevice;
  int m_nGridSize;
  CGridCorrespond m_GridCorrespond;
  int m_nVertexCount = 0;
  int m_nIndexCount = 0;
  std::vector<FFTWaterVertex> m_Vertices;
  DWORD m_nFVF = kVertexFormat;
  ManagedVertexBufferPtr m_pVertexBuffer;
  ManagedIndexBufferPtr m_pIndexBuffer;
  CHeightField* m_pHeightField = nullptr;
  float m_fHeightScale = 1;
  float m_fCellLength = 1;
  float m_fStabRadiusMin = 3.4028235e38f;
  float m_fStabRadiusMax = 3.4028235e38f;
  std::vector<int32_t> m_Triangles;
  std::vector<float> m_Froth;
  D3DXMATRIX m_World;

 private:
  float Height(int p, int q) const;
};
