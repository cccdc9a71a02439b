// "Shark.SSS": a reef shark skinned to its twelve spine bones under "Shark_Dummy01", and the thirteen
// start dummies its crossings begin from.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "SceneAuthoring/Recipes.h"
#include "SeaLifeLayout.h"
#include "SeaLifeModels.h"

namespace SceneAuthoring {

namespace {

const float kHalfPi = 1.5707964f;
const float kLength = 120, kHeight = 22, kWidth = 19;
const int kBones = 12;
const float kBoneSpacing = 10;

std::string Numbered(const std::string& prefix, int i) { return prefix + (i < 10 ? "0" : "") + std::to_string(i); }

// The share of the shark's length at which its body is `t` long: a pointed snout, the widest girth a
// third back, a slim tail stock.
void SharkProfile(float t, float* hh, float* hw, float* lift) {
  const float s = t;
  float k;
  if (s < 0.3f) {
    const float d = (0.3f - s) / 0.31f;
    k = std::sqrt(std::max(0.0f, 1 - d * d));
  } else {
    k = 1 - 0.9f * std::pow((s - 0.3f) / 0.7f, 1.4f);
  }
  *hh = std::max(0.02f, k) * kHeight * 0.5f;
  *hw = std::max(0.02f, k) * kWidth * 0.5f * (s < 0.15f ? 0.9f : 1.0f);
  *lift = -0.08f * kHeight * std::exp(-s * 12);  // the snout's underside curves down a little
}

// The same mesh in another vertex format (the shapes are built plain and skinned afterwards).
MeshBuilder Reformat(const MeshBuilder& source, uint32_t fvf) {
  MeshBuilder out(fvf);
  for (const Vertex& v : source.Vertices()) out.AddVertex(v);
  const std::vector<uint16_t>& indices = source.Indices();
  for (size_t i = 0; i + 2 < indices.size(); i += 3) out.AddTriangle(indices[i], indices[i + 1], indices[i + 2]);
  return out;
}

// Each vertex follows the two spine bones nearest along the body.
void WeighToSpine(MeshBuilder& mesh) {
  for (Vertex& v : mesh.Vertices()) {
    const float b = std::max(0.0f, std::min(float(kBones - 1), -v.position.x / kBoneSpacing));
    const int k = std::min(int(b), kBones - 2);
    const float f = b - float(k);
    v.weights[0] = 1 - f;
    v.weights[1] = f;
    v.weights[2] = 0;
    v.bones[0] = uint8_t(k);
    v.bones[1] = uint8_t(k + 1);
    v.bones[2] = v.bones[3] = 255;
  }
}

MeshBuilder SharkBody() {
  MeshBuilder body = Reformat(
      SeaLifeModels::Loft(0, -0.9f * kLength, 28, 16, SharkProfile, 1.6f * kHeight, Fvf::kPositionNormalTex1),
      Fvf::kSkinnedTex1);
  const float H = kHeight, L = kLength;
  auto fin = [&](const std::vector<Vec3>& outline, const Vec3& normal) {
    MeshBuilder flat = SeaLifeModels::FlatFin(outline, normal, 1, 1);
    for (Vertex& v : flat.Vertices()) v.tex[0] = {-v.position.x / L, 0.5f - v.position.z / (1.6f * H)};
    body.Append(Reformat(flat, Fvf::kSkinnedTex1));
  };
  float hh, hw, lift;
  SharkProfile(0.35f, &hh, &hw, &lift);
  // The first dorsal fin, swept back.
  fin({{-0.3f * L, 0, hh * 0.9f}, {-0.36f * L, 0, hh + 0.62f * H}, {-0.44f * L, 0, hh + 0.58f * H},
       {-0.47f * L, 0, hh * 0.7f}},
      {0, 1, 0});
  // The pectoral fins, wide and angled down.
  for (float side : {1.0f, -1.0f})
    fin({{-0.22f * L, side * hw * 0.8f, -hh * 0.3f}, {-0.4f * L, side * (hw + 0.3f * L), -hh * 1.3f},
         {-0.42f * L, side * (hw + 0.25f * L), -hh * 1.35f}, {-0.34f * L, side * hw * 0.8f, -hh * 0.5f}},
        {0, 0, 1});
  // The second dorsal and the anal fin, small.
  SharkProfile(0.72f, &hh, &hw, &lift);
  fin({{-0.7f * L, 0, hh * 0.8f}, {-0.74f * L, 0, hh + 0.18f * H}, {-0.78f * L, 0, hh * 0.7f}}, {0, 1, 0});
  fin({{-0.68f * L, 0, -hh * 0.8f}, {-0.73f * L, 0, -hh - 0.15f * H}, {-0.77f * L, 0, -hh * 0.7f}}, {0, 1, 0});
  // The tail: a tall upper lobe and a shorter lower one.
  SharkProfile(0.88f, &hh, &hw, &lift);
  fin({{-0.86f * L, 0, -hh}, {-0.86f * L, 0, hh}, {-0.94f * L, 0, 0.5f * H}, {-1.02f * L, 0, 0.95f * H},
       {-0.98f * L, 0, 0.4f * H}, {-0.93f * L, 0, 0}},
      {0, 1, 0});
  fin({{-0.88f * L, 0, -hh}, {-0.96f * L, 0, -0.45f * H}, {-0.93f * L, 0, -hh * 0.2f}}, {0, 1, 0});
  // The eyes.
  for (float side : {1.0f, -1.0f}) {
    MeshBuilder eye = SeaLifeModels::Sphere(0.9f, 5, 8, side);
    eye.Transform(Matrix4::Translation(-0.075f * L, side * 3.6f, 1.6f));
    for (Vertex& v : eye.Vertices()) v.tex[0] = {0.02f, 0.02f};  // the dark snout-top texel
    body.Append(Reformat(eye, Fvf::kSkinnedTex1));
  }
  WeighToSpine(body);
  for (int b = 0; b < kBones; ++b) body.AddBone(Numbered("Shark_spine_bone", b + 1), b);
  return body;
}

}  // namespace

void BuildSharkScene(SceneBuilder& scene) {
  SeaLifeModels::AddSkinMaterial(scene, "SharkSkin", SeaLifeModels::SharkSkin());

  // The root the swimmer moves, and the spine hanging from it: each bone's own y axis points up, so
  // that a turn about it bends the spine to the side.
  scene.AddGeomObject("Shark_Dummy01");
  for (int b = 1; b <= kBones; ++b)
    scene.AddGeomObject(Numbered("Shark_spine_bone", b))
        .SetParent(b == 1 ? "Shark_Dummy01" : Numbered("Shark_spine_bone", b - 1))
        .SetMatrix(b == 1 ? Matrix4::RotationX(kHalfPi) : Matrix4::Translation(-kBoneSpacing, 0, 0));
  scene.AddGeomObject("under_Shark01").AddMesh(SharkBody().SetMaterial("SharkSkin"));

  // Start points round the aquarium's edge, a little inside it, at the crossing heights.
  for (int i = 0; i < 13; ++i) {
    const Vec3 p = SeaLifeLayout::EdgePoint(i, 13, 0, 45, SeaLifeLayout::kSharkDepths[i % 3]);
    scene.AddGeomObject(Numbered("Dummy_start_shark", i + 1)).SetMatrix(Matrix4::Translation(p.x, p.y, p.z));
  }
}

}  // namespace SceneAuthoring
