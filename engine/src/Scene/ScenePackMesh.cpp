// Vertex formats and the checks of scene-file mesh records.
#include "Engine/ScenePackMesh.h"

#include <d3dx9.h>

#include <cstring>

#include "Engine/Log.h"

// Both index flags are in the mask, so a format that also carries D3DCOLOR indices fails the
// comparison, as does any other number of blend values.
bool IsSkinnedVertexFormat(uint32_t fvf) {
  const uint32_t kind = fvf & (D3DFVF_POSITION_MASK | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_LASTBETA_D3DCOLOR);
  return kind == (D3DFVF_XYZB4 | D3DFVF_LASTBETA_UBYTE4);
}

// Plain XYZ (0x002) has none of these bits, while XYZB1 (0x006) to XYZB5 (0x00E) each have at
// least one of 0x4 and 0x8.
bool IsWeightedVertexFormat(uint32_t fvf) { return (fvf & 0x100C) != 0; }

// The blend bits go before XYZ is set, so XYZB4 (0x00C) becomes 0x002. The normal, colour and
// texture bits stay as they were.
uint32_t UnskinnedVertexFormat(uint32_t fvf) {
  return (fvf & ~uint32_t(0x100C | D3DFVF_LASTBETA_D3DCOLOR)) | D3DFVF_XYZ;
}

// The byte count covers all that lies between x, y, z and the next vertex element, packed indices
// included. XYZB4 with UBYTE4 indices gives 16 bytes: three float weights and one value holding
// four indices. For XYZRHW the 4 bytes are the rhw value, and nothing blends.
BlendLayout GetBlendLayout(uint32_t fvf) {
  BlendLayout layout;
  int values = 0;
  switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZRHW: layout.bytes = 4; return layout;
    case D3DFVF_XYZB1: values = 1; break;
    case D3DFVF_XYZB2: values = 2; break;
    case D3DFVF_XYZB3: values = 3; break;
    case D3DFVF_XYZB4: values = 4; break;
    case D3DFVF_XYZB5: values = 5; break;
    default: return layout;
  }
  layout.blends = true;
  layout.bytes = uint32_t(values) * 4;
  layout.indices = (fvf & (D3DFVF_LASTBETA_UBYTE4 | D3DFVF_LASTBETA_D3DCOLOR)) != 0;
  // UBYTE4 wins if a format carries both index flags.
  layout.colourOrder = layout.indices && !(fvf & D3DFVF_LASTBETA_UBYTE4);
  layout.weights = layout.indices ? values - 1 : values;
  return layout;
}

uint32_t VertexFormatStride(uint32_t fvf) {
  if ((fvf & D3DFVF_POSITION_MASK) == 0) return 0;
  return D3DXGetFVFVertexSize(fvf);
}

// The checks run from format to counts to single indices, since each relies on the ones before it.
// The first that fails is logged and ends the check.
bool CheckMeshRecord(const ScenePack::Mesh& record, const std::string& owner, unsigned index) {
  const char* name = owner.c_str();
  const uint32_t fvf = uint32_t(record.vertexformat());
  const uint32_t stride = VertexFormatStride(fvf);
  // Three position floats take 12 bytes; the 0 from VertexFormatStride fails here too.
  if (stride < 12) {
    g_Log.Print("ERROR: mesh %u of object %s has the vertex format 0x%X without a position; mesh skipped\n", index,
                name, fvf);
    return false;
  }
  const int vertices = record.numvertices();
  if (vertices > 65535) {
    g_Log.Print("ERROR: Object %s contain more than 65535 vertices\n", name);
    g_Log.Print("ERROR: mesh %u of object %s skipped: 16-bit indices cannot reach %d vertices\n", index, name,
                vertices);
    return false;
  }
  // The sign is tested first, as a negative count would turn into a huge unsigned one. The product
  // is taken in 64 bits so that it cannot wrap: 3 vertices of 32 bytes need exactly 96.
  if (vertices < 0 || uint64_t(record.vertices().size()) != uint64_t(vertices) * stride) {
    g_Log.Print("ERROR: mesh %u of object %s skipped: %u vertex bytes do not hold %d vertices of %u bytes\n", index,
                name, unsigned(record.vertices().size()), vertices, stride);
    return false;
  }
  const int indices = record.numindices();
  if (indices < 0 || uint64_t(record.indices().size()) != uint64_t(indices) * 2) {
    g_Log.Print("ERROR: mesh %u of object %s skipped: %u index bytes do not hold %d 16-bit indices\n", index, name,
                unsigned(record.indices().size()), indices);
    return false;
  }
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(record.indices().data());
  for (int i = 0; i < indices; ++i) {
    // Indices are stored low byte first, so the bytes 0x34 0x12 give 0x1234. Joining single bytes
    // needs no alignment of the string's data.
    const unsigned value = bytes[2 * i] | (unsigned(bytes[2 * i + 1]) << 8);
    if (value >= unsigned(vertices)) {
      g_Log.Print("ERROR: mesh %u of object %s skipped: index %d is %u, not below the vertex count %d\n", index, name,
                  i, value, vertices);
      return false;
    }
  }
  return true;
}
