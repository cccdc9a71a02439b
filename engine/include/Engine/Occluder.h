// Occluders: convex volumes (five planes each) that hide the meshes lying wholly behind all their planes.
#pragma once

#include <d3dx9.h>

#include <vector>

struct Occluder {
  // A point is behind a plane when a x + b y + c z + d <= 0.
  D3DXPLANE m_Planes[5];
};

// The scene's occluders in order; meshes keep a pointer to it.
typedef std::vector<Occluder> OccluderSet;
