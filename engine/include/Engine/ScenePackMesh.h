// The vertex data of scene-file mesh records: the skinned vertex format, the split of its skinning data,
// and the checks that keep a corrupt record from reaching the arrays and buffers built from it.
#pragma once

#include <d3d9.h>

#include <cstdint>
#include <string>

#include "Scene.pb.h"

// The skinned format of the product's scene files: a position, three blend weights and four bone-index
// bytes (D3DFVF_XYZB4 with D3DFVF_LASTBETA_UBYTE4).
bool IsSkinnedVertexFormat(uint32_t fvf);

// Whether a format has any of the bits 0x100C: the weighted positions D3DFVF_XYZB1 to D3DFVF_XYZB5 (and
// D3DFVF_XYZRHW, which shares their bits). Every such format is split at load: what follows the position
// leaves the vertex, and the format becomes UnskinnedVertexFormat.
bool IsWeightedVertexFormat(uint32_t fvf);

// The format a weighted vertex has once the values after its position are moved out: D3DFVF_XYZ in
// place of the weighted position, without the last-beta flags.
uint32_t UnskinnedVertexFormat(uint32_t fvf);

// What a weighted position carries after its 12 position bytes.
struct BlendLayout {
  uint32_t bytes = 0;         // 4 a blend value (4 for the rhw of a pre-transformed position)
  int weights = 0;            // float weights among them
  bool indices = false;       // the last value holds four bone indices
  bool colourOrder = false;   // ... packed as a D3DCOLOR (index 0 in its red byte) rather than UBYTE4
  bool blends = false;        // false for a pre-transformed position: no weights at all
};
BlendLayout GetBlendLayout(uint32_t fvf);

// Bytes per vertex of a format (D3DXGetFVFVertexSize); 0 for a code without a position.
uint32_t VertexFormatStride(uint32_t fvf);

// The bytes a skinned vertex keeps apart: three float weights, then four bone indices (255: no bone).
constexpr uint32_t kSkinningBytes = 16;

// Whether a mesh record can be loaded: a format with a position, at most 65535 vertices, vertex bytes of
// exactly numVertices vertices, index bytes of exactly numIndices 16-bit indices, every index below the
// vertex count. A failed check is logged with the owner's name and the mesh number.
bool CheckMeshRecord(const ScenePack::Mesh& record, const std::string& owner, unsigned index);
