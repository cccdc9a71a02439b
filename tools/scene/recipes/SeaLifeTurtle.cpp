// "Turtle.SSS": a sea turtle skinned to the bones of its armature "Armature_Turtle" under
// "Turtle_Dummy01" (the armature's looping clip strokes the flippers and nods the head), and the ten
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

const float kSpan = 80;  // the texture's top view covers -80..80 on x and y
enum Bone { kArmature = 0, kFrontLeft, kFrontRight, kBackLeft, kBackRight, kHead, kBoneCount };
const char* const kBoneNames[kBoneCount] = {"Armature_Turtle",   "Turtle_flipper_FL", "Turtle_flipper_FR",
                                            "Turtle_flipper_BL", "Turtle_flipper_BR", "Turtle_head"};

std::string Numbered(const std::string& prefix, int i) { return prefix + (i < 10 ? "0" : "") + std::to_string(i); }

MeshBuilder Skinned(const MeshBuilder& source, Bone bone) {
  MeshBuilder out(Fvf::kSkinnedTex1);
  for (Vertex v : source.Vertices()) {
    v.tex[0] = {0.5f + v.position.y / (2 * kSpan), 0.5f - v.position.x / (2 * kSpan)};  // the top view
    v.weights[0] = 1, v.weights[1] = v.weights[2] = 0;
    v.bones[0] = uint8_t(bone);
    v.bones[1] = v.bones[2] = v.bones[3] = 255;
    out.AddVertex(v);
  }
  const std::vector<uint16_t>& indices = source.Indices();
  for (size_t i = 0; i + 2 < indices.size(); i += 3) out.AddTriangle(indices[i], indices[i + 1], indices[i + 2]);
  return out;
}

MeshBuilder TurtleBody() {
  // The shell: a low dome over a flat plastron.
  MeshBuilder body = Skinned(SeaLifeModels::Loft(40, -38, 18, 20,
                                                 [](float t, float* hh, float* hw, float* lift) {
                                                   const float k = std::sqrt(std::max(0.0f, 1 - (2 * t - 1) * (2 * t - 1)));
                                                   *hh = 9 * k + 0.5f;
                                                   *hw = 30 * std::pow(k, 0.8f) + 0.5f;
                                                   *lift = 3 * k;
                                                 },
                                                 2 * kSpan, Fvf::kPositionNormalTex1),
                             kArmature);
  // The head on its neck.
  body.Append(Skinned(SeaLifeModels::Loft(60, 34, 8, 10,
                                          [](float t, float* hh, float* hw, float* lift) {
                                            const float k = std::sqrt(std::max(0.0f, 1 - (1 - t) * (1 - t) * 0.8f));
                                            *hh = 4.2f * k + 0.3f;
                                            *hw = 5 * k + 0.3f;
                                            *lift = 1.5f;
                                          },
                                          2 * kSpan, Fvf::kPositionNormalTex1),
                      kHead));
  // The flippers: long front paddles swept back, short rear ones; flat, seen from above.
  for (float side : {1.0f, -1.0f}) {
    const std::vector<Vec3> front = {{26, side * 22, 0}, {34, side * 40, 0}, {18, side * 72, -2},
                                     {2, side * 76, -3}, {12, side * 30, 0}};
    body.Append(Skinned(SeaLifeModels::FlatFin(front, {0, 0, 1}, 1, 1), side > 0 ? kFrontLeft : kFrontRight));
    const std::vector<Vec3> back = {{-26, side * 20, 0}, {-34, side * 36, -1}, {-48, side * 38, -1},
                                    {-44, side * 22, 0}};
    body.Append(Skinned(SeaLifeModels::FlatFin(back, {0, 0, 1}, 1, 1), side > 0 ? kBackLeft : kBackRight));
  }
  for (int b = 0; b < kBoneCount; ++b) body.AddBone(kBoneNames[b], b);
  return body;
}

// A bone's clip: a stroke every two seconds, rotating about `axis` by up to `angle` at its pivot.
void AddStroke(SceneBuilder& scene, Bone bone, const Vec3& pivot, int axis, float angle, float phase) {
  GeomObjectBuilder& object = scene.AddGeomObject(kBoneNames[bone]).SetParent(kBoneNames[kArmature]);
  const Matrix4 at = Matrix4::Translation(pivot.x, pivot.y, pivot.z);
  for (int t = 0; t <= 2000; t += 125) {
    const float a = angle * std::sin(6.2831853f * (float(t) / 2000 + phase));
    const Matrix4 turn = axis == 0 ? Matrix4::RotationX(a) : axis == 1 ? Matrix4::RotationY(a) : Matrix4::RotationZ(a);
    if (t == 0)
      object.SetMatrix(turn * at);
    else
      object.AddMatrixFrame(t, turn * at);
  }
  object.SetAnimTime(0, 2000);
}

}  // namespace

void BuildTurtleScene(SceneBuilder& scene) {
  SeaLifeModels::AddSkinMaterial(scene, "TurtleSkin", SeaLifeModels::TurtleSkin());

  scene.AddGeomObject("Turtle_Dummy01");
  // The armature rolls the body gently; its bones stroke the flippers and nod the head.
  GeomObjectBuilder& armature = scene.AddGeomObject(kBoneNames[kArmature]).SetParent("Turtle_Dummy01");
  for (int t = 0; t <= 2000; t += 250) {
    const float a = 0.04f * std::sin(6.2831853f * float(t) / 2000);
    const Matrix4 m = Matrix4::RotationX(a) * Matrix4::Translation(0, 0, 1.5f * std::sin(6.2831853f * float(t) / 2000));
    if (t == 0)
      armature.SetMatrix(m);
    else
      armature.AddMatrixFrame(t, m);
  }
  armature.SetAnimTime(0, 2000);
  AddStroke(scene, kFrontLeft, {24, 24, 0}, 0, 0.55f, 0);
  AddStroke(scene, kFrontRight, {24, -24, 0}, 0, -0.55f, 0);
  AddStroke(scene, kBackLeft, {-28, 20, 0}, 2, 0.3f, 0.25f);
  AddStroke(scene, kBackRight, {-28, -20, 0}, 2, -0.3f, 0.25f);
  AddStroke(scene, kHead, {36, 0, 1}, 1, 0.08f, 0.1f);
  scene.AddGeomObject("under_Turtle_01").AddMesh(TurtleBody().SetMaterial("TurtleSkin"));

  for (int i = 0; i < 10; ++i) {
    const Vec3 p = SeaLifeLayout::EdgePoint(i, 10, 0.5f, 50, SeaLifeLayout::kTurtleDepths[i % 3]);
    scene.AddGeomObject(Numbered("Dummy_start_turtle", i + 1)).SetMatrix(Matrix4::Translation(p.x, p.y, p.z));
  }
}

}  // namespace SceneAuthoring
