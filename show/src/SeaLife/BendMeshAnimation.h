// The fish bodies' renderer: a body's two neighbouring key meshes blended and bent along the body's
// length in the vertex program "bend.vsh", lit by one point light, fogged and given caustic light.
#pragma once

#include <d3d9.h>
#include <d3dx9.h>

#include <memory>
#include <vector>

#include "Engine/BufferManager.h"
#include "Engine/GeomObject.h"
#include "Engine/Timer.h"

class Camera;
class Light;

class BendMeshAnimation {
 public:
  // One vertex of a key mesh as the bend program reads it.
  struct TVertex {
    D3DXVECTOR3 position;
    D3DXVECTOR3 normal;
    float u, v;
  };
  static constexpr UINT kStride = sizeof(TVertex);
  static constexpr int kConstantCount = 33;

  // One drawn mesh of the body: its part and one buffer per key mesh.
  struct TMeshData {
    Mesh* mesh = nullptr;
    std::vector<ManagedVertexBufferPtr> frames;
  };

  // What the constant block is made of for one draw.
  struct TConstantInputs {
    D3DXMATRIX world, view, projection;
    D3DXVECTOR3 eye{0, 0, 0};
    const D3DLIGHT9* light = nullptr;         // none: a white light at the eye
    const D3DMATERIAL9* material = nullptr;   // none: white
    D3DCOLOR ambient = 0;
    float tween = 1;
    float fogDensity = 0;
    float bendLength = 0, bendAngle = 0;
    D3DXMATRIX causticView;
    D3DXVECTOR3 causticPosition{0, 0, 0};
    float causticWidth = 70, causticHeight = 70, causticU = 0, causticV = 0, causticTime = 0;
  };

  BendMeshAnimation() = default;
  BendMeshAnimation(const BendMeshAnimation&) = delete;
  BendMeshAnimation& operator=(const BendMeshAnimation&) = delete;
  ~BendMeshAnimation() { Release(); }

  // Records the body's meshes and its key-mesh times; false without at least two key meshes.
  bool Init(GeomObject* body);
  // Fills one vertex buffer per key mesh and part: position and normal from the key mesh, texture
  // coordinates from the part's own vertices at the offsets its vertex format gives.
  bool CreateBuffers();
  // Assembles "bend.vsh" and "bend.psh" and makes the declaration (once per device).
  bool CreateShader(IDirect3DDevice9* device);
  // Draws the body bent by the bend angle over the bend length.
  void Render(Camera* camera, Light* light);
  void Release();
  // Drops the programs made for the device (call when the device goes).
  static void ReleaseShaders();
  bool IsReady() const { return !m_Meshes.empty(); }

  // The constant registers c0..c32 for one draw (rows of four floats).
  static void BuildConstants(const TConstantInputs& in, float out[kConstantCount][4]);
  // The bend program's displacement of one tweened position, on the processor.
  static D3DXVECTOR3 BendPosition(const D3DXVECTOR3& p, float bendLength, float bendAngle);
  // The key-mesh vertices of one part in the program's layout.
  static std::vector<TVertex> MakeVertices(const SoftwareMesh& frame, const Mesh& mesh);

  GeomObject* m_pBody = nullptr;
  std::vector<TMeshData> m_Meshes;
  GeomObject::MeshAnimation m_Player;
  float m_fBendLength = 0;
  float m_fBendAngle = 0;
  float m_fCausticWidth = 70, m_fCausticHeight = 70, m_fCausticSpeedU = 0, m_fCausticSpeedV = 0;
  Camera* m_pCausticCamera = nullptr;
  // The global ambient used instead of the scene's when set.
  bool m_bAmbientOverride = false;
  D3DCOLOR m_AmbientOverride = 0;
  D3DCOLOR m_SceneAmbient = 0;
  CLocalTimer m_Clock;
};
