// What every grass patch of one build of the grass shares: the scene, the device's capabilities, the
// wind programs assembled from "Grass.vsh" and "GrassProjShadows.vsh", the vertex declaration and the
// fog block; and the patches themselves.
#pragma once

#include <d3d9.h>

#include <memory>
#include <string>
#include <vector>

#include "Vegetation/GrassGenerator.h"

class Scene;

class GrassRenderer {
 public:
  GrassRenderer(Scene* scene, const D3DCAPS9& caps);
  ~GrassRenderer();
  GrassRenderer(const GrassRenderer&) = delete;
  GrassRenderer& operator=(const GrassRenderer&) = delete;

  // Assembles both programs; a failure is logged once and leaves that program none.
  void LoadShaders();
  void ReleaseShaders();
  // The vertex shader assembled from a program file of the main storage, or none (logged, except on a
  // device below vertex shader 1.1).
  IDirect3DVertexShader9* AssembleVertexShader(const std::string& fileName);
  // Created on the first call and retried while it cannot be made (logged).
  IDirect3DVertexDeclaration9* GetVertexDeclaration();

  Scene* GetScene() const { return m_pScene; }
  const D3DCAPS9& GetCaps() const { return m_Caps; }
  IDirect3DVertexShader9* GetGrassProgram() const { return m_pGrassProgram; }
  IDirect3DVertexShader9* GetShadowProgram() const { return m_pShadowProgram; }
  const GrassFog& GetFog() const { return m_Fog; }

  // The patches that were created successfully, in creation order; the renderer owns them.
  std::vector<std::unique_ptr<GrassGenerator>>& GetGenerators() { return m_Generators; }
  // Takes a patch whose Create succeeded.
  void AddGenerator(std::unique_ptr<GrassGenerator> generator) { m_Generators.push_back(std::move(generator)); }

 private:
  Scene* m_pScene;
  D3DCAPS9 m_Caps;
  std::vector<std::unique_ptr<GrassGenerator>> m_Generators;
  IDirect3DVertexShader9* m_pGrassProgram = nullptr;
  IDirect3DVertexShader9* m_pShadowProgram = nullptr;
  IDirect3DVertexDeclaration9* m_pDeclaration = nullptr;
  GrassFog m_Fog;  // zero, and nothing changes it
};
