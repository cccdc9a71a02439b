// The vertex data of scene-file mesh records: the skinned vertex format, the split of its skinning data,
// and the checks that keep a corrupt record from reaching the arrays and buffers built from it.
#pragma once

#include <d3d9.h>

#include <cstdint>
#include <string>

#include "Scene.pb.h"

// The one skinned format of scene files: a position, three blend weights and four bone-index bytes
// (D3DFVF_XYZB4 with D3DFVF_LASTBETA_UBYTE4). Other weighted-position codes are kept as they stand.
bool IsSkinnedVertexFormat(uint32_t fvf);

// The format a skinned vertex has once its 16 bytes of weights and bone indices are moved out.
uint32_t UnskinnedVertexFormat(uint32_t fvf);

// Bytes per vertex of a format (D3DXGetFVFVertexSize); 0 for a code without a position.
uint32_t VertexFormatStride(uint32_t fvf);

// The bytes a skinned vertex keeps apart: three float weights, then four bone indices (255: no bone).
constexpr uint32_t kSkinningBytes = 16;

// Whether a mesh record can be loaded: a format with a position, at most 65535 vertices, vertex bytes of
// exactly numVertices vertices, index bytes of exactly numIndices 16-bit indices, every index below the
// vertex count. A failed check is logged with the owner's name and the mesh number.
bool CheckMeshRecord(const ScenePack::Mesh& record, const std::string& owner, unsigned index);
