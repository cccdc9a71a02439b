// Vertices of scene-file meshes: the Direct3D flexible vertex format codes the scenes use, the byte
// layout a code gives, and the encoding of vertices into (and out of) a mesh record's bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "SceneAuthoring/Math.h"

namespace SceneAuthoring {

// Flexible vertex format codes (Direct3D's D3DFVF bits).
namespace Fvf {
constexpr uint32_t kXyz = 0x002;
constexpr uint32_t kXyzB4 = 0x00C;
constexpr uint32_t kPositionMask = 0x400E;
constexpr uint32_t kNormal = 0x010;
constexpr uint32_t kDiffuse = 0x040;
constexpr uint32_t kSpecular = 0x080;
constexpr uint32_t kLastBetaUByte4 = 0x1000;
constexpr uint32_t kTexCountShift = 8;
constexpr uint32_t Tex(uint32_t sets) { return sets << kTexCountShift; }

// The formats of the scenes.
constexpr uint32_t kPositionNormal = kXyz | kNormal;                                  // 0x012, 24 bytes
constexpr uint32_t kPositionNormalTex1 = kXyz | kNormal | Tex(1);                     // 0x112, 32 bytes
constexpr uint32_t kPositionNormalTex2 = kXyz | kNormal | Tex(2);                     // 0x212, 40 bytes
constexpr uint32_t kPositionNormalDiffuseTex3 = kXyz | kNormal | kDiffuse | Tex(3);  // 0x352, 52 bytes
constexpr uint32_t kSkinnedTex1 = kXyzB4 | kNormal | Tex(1) | kLastBetaUByte4;       // 0x111C, 48 bytes
}  // namespace Fvf

// Byte offsets of a format's components; -1 for a component it lacks.
struct VertexLayout {
  uint32_t stride = 0;
  int weights = -1;      // three floats
  int boneIndices = -1;  // four bytes
  int normal = -1;
  int diffuse = -1;
  int specular = -1;
  int texCoords = -1;  // the first set; sets are two floats each
  int texSets = 0;
};

// The layout of a code with a plain or skinned position, optional normal, colours and up to eight
// two-float texture sets; false for codes the library does not write (pre-transformed positions,
// point sizes, other weight counts, other texture-set sizes).
bool GetVertexLayout(uint32_t fvf, VertexLayout* layout);

struct Vertex {
  Vec3 position;
  Vec3 normal;
  uint32_t diffuse = 0xFFFFFFFF;  // ARGB
  uint32_t specular = 0;
  Vec2 tex[8];
  float weights[3] = {1, 0, 0};
  uint8_t bones[4] = {255, 255, 255, 255};  // 255: no bone
};

// The vertices in the format's layout, back to back, little-endian. Throws std::invalid_argument for a
// format GetVertexLayout refuses.
std::string EncodeVertices(uint32_t fvf, const std::vector<Vertex>& vertices);
// The inverse; components the format lacks keep their defaults. Bytes past the last whole vertex are
// ignored.
std::vector<Vertex> DecodeVertices(uint32_t fvf, const std::string& bytes);

std::string EncodeIndices(const std::vector<uint16_t>& indices);
std::vector<uint16_t> DecodeIndices(const std::string& bytes);

}  // namespace SceneAuthoring
