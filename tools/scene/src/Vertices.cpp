// Vertex layouts and the byte encoding of vertices and indices in scene-file mesh records.
#include "SceneAuthoring/Vertices.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace SceneAuthoring {

// Maps a vertex format word to byte offsets and uses them to pack vertices into strings and unpack
// them again. GetVertexLayout is the one place that defines the order of the parts, and it fills
// its output only on success. The encoder and decoder get the layout through RequireLayout, which
// turns a refused format into an exception. A negative offset marks a part that the format lacks.
bool GetVertexLayout(uint32_t fvf, VertexLayout* layout) {
  VertexLayout l;
  uint32_t offset = 0;
  const uint32_t position = fvf & Fvf::kPositionMask;
  if (position == Fvf::kXyz && !(fvf & Fvf::kLastBetaUByte4)) {
    offset = 12;
  } else if (position == Fvf::kXyzB4 && (fvf & Fvf::kLastBetaUByte4)) {
    // Three float weights take bytes 12 to 23 and four bone indices take 24 to 27, so the next
    // part starts at 28.
    l.weights = 12;
    l.boneIndices = 24;
    offset = 28;
  } else {
    return false;
  }
  const uint32_t known = Fvf::kPositionMask | Fvf::kNormal | Fvf::kDiffuse | Fvf::kSpecular | Fvf::kLastBetaUByte4 |
                         (0xFu << Fvf::kTexCountShift);
  // An unknown bit could stand for data that shifts the later offsets, so the format is refused as
  // a whole.
  if (fvf & ~known) return false;  // point size, other texture-set sizes, ...
  if (fvf & Fvf::kNormal) {
    l.normal = int(offset);
    offset += 12;
  }
  if (fvf & Fvf::kDiffuse) {
    l.diffuse = int(offset);
    offset += 4;
  }
  if (fvf & Fvf::kSpecular) {
    l.specular = int(offset);
    offset += 4;
  }
  l.texSets = int((fvf >> Fvf::kTexCountShift) & 0xF);
  if (l.texSets > 8) return false;
  if (l.texSets) l.texCoords = int(offset);
  // Each set is two floats. Position, normal, diffuse and one set give 12 + 12 + 4 + 8 = 36 bytes.
  offset += 8 * uint32_t(l.texSets);
  l.stride = offset;
  *layout = l;
  return true;
}

namespace {

// Copies raw memory, so floats and colours keep the byte order of the machine. The caller ensures
// that the range lies inside the string.
void Put(std::string& out, size_t at, const void* data, size_t size) { memcpy(&out[at], data, size); }
void Get(const std::string& in, size_t at, void* data, size_t size) { memcpy(data, &in[at], size); }

VertexLayout RequireLayout(uint32_t fvf) {
  VertexLayout layout;
  if (!GetVertexLayout(fvf, &layout)) {
    char text[80];
    snprintf(text, sizeof(text), "vertex format 0x%X is not one the scene library writes", unsigned(fvf));
    throw std::invalid_argument(text);
  }
  return layout;
}

}  // namespace

std::string EncodeVertices(uint32_t fvf, const std::vector<Vertex>& vertices) {
  const VertexLayout l = RequireLayout(fvf);
  std::string out(vertices.size() * l.stride, '\0');
  for (size_t i = 0; i < vertices.size(); ++i) {
    const Vertex& v = vertices[i];
    const size_t base = i * l.stride;
    Put(out, base, &v.position, 12);
    if (l.weights >= 0) Put(out, base + size_t(l.weights), v.weights, 12);
    if (l.boneIndices >= 0) Put(out, base + size_t(l.boneIndices), v.bones, 4);
    if (l.normal >= 0) Put(out, base + size_t(l.normal), &v.normal, 12);
    if (l.diffuse >= 0) Put(out, base + size_t(l.diffuse), &v.diffuse, 4);
    if (l.specular >= 0) Put(out, base + size_t(l.specular), &v.specular, 4);
    for (int t = 0; t < l.texSets; ++t) Put(out, base + size_t(l.texCoords + 8 * t), &v.tex[t], 8);
  }
  return out;
}

std::vector<Vertex> DecodeVertices(uint32_t fvf, const std::string& bytes) {
  const VertexLayout l = RequireLayout(fvf);
  // Only whole vertices are read: 100 bytes at a stride of 36 give 2, and the rest is ignored.
  std::vector<Vertex> vertices(bytes.size() / l.stride);
  for (size_t i = 0; i < vertices.size(); ++i) {
    Vertex& v = vertices[i];
    const size_t base = i * l.stride;
    Get(bytes, base, &v.position, 12);
    if (l.weights >= 0) Get(bytes, base + size_t(l.weights), v.weights, 12);
    if (l.boneIndices >= 0) Get(bytes, base + size_t(l.boneIndices), v.bones, 4);
    if (l.normal >= 0) Get(bytes, base + size_t(l.normal), &v.normal, 12);
    if (l.diffuse >= 0) Get(bytes, base + size_t(l.diffuse), &v.diffuse, 4);
    if (l.specular >= 0) Get(bytes, base + size_t(l.specular), &v.specular, 4);
    for (int t = 0; t < l.texSets; ++t) Get(bytes, base + size_t(l.texCoords + 8 * t), &v.tex[t], 8);
  }
  return vertices;
}

std::string EncodeIndices(const std::vector<uint16_t>& indices) {
  std::string out(indices.size() * 2, '\0');
  for (size_t i = 0; i < indices.size(); ++i) {
    // Low byte first on every machine: 0x1234 becomes 0x34, 0x12.
    out[2 * i] = char(indices[i] & 0xFF);
    out[2 * i + 1] = char(indices[i] >> 8);
  }
  return out;
}

std::vector<uint16_t> DecodeIndices(const std::string& bytes) {
  // An odd last byte is dropped. The casts to uint8_t below stop bytes from 0x80 up from being
  // sign-extended into the other half.
  std::vector<uint16_t> indices(bytes.size() / 2);
  for (size_t i = 0; i < indices.size(); ++i)
    indices[i] = uint16_t(uint8_t(bytes[2 * i]) | (uint8_t(bytes[2 * i + 1]) << 8));
  return indices;
}

}  // namespace SceneAuthoring
