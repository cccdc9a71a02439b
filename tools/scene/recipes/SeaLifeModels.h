// Shapes and skins of the sea life, made in code: fish bodies lofted from a side profile with their tails,
// fins and eyes, the shark's and the turtle's skinned bodies, the bird with its wing beat, and the
// pictures they are painted with.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "SceneAuthoring/MeshBuilder.h"
#include "SceneAuthoring/SceneBuilder.h"

namespace SeaLifeModels {

using SceneAuthoring::MeshBuilder;
using SceneAuthoring::Vec3;

// A fish's proportions in fish space: x forward with the snout at 0 and the tail toward -x, y to the
// left, z up.
struct FishShape {
  float length = 20;   // snout to tail tip
  float height = 10;   // the deepest body
  float width = 4;     // the widest body
  float tailStart = 0.8f;  // where the body ends and the tail fin begins (share of the length)
  float tailHeight = 0.9f;  // the tail fin's height (share of the body's)
  float fork = 0.3f;   // how deep the tail fork is cut (share of the tail's length)
};

// The body with its tail fin, the tail swung sideways by `swing` at its tip; texture coordinates are a
// side view: u runs from the snout (0) to the tail tip (1), v from the top (0) to the bottom (1).
MeshBuilder FishBody(const FishShape& shape, float swing, uint32_t fvf);
// The body's half height and half width at a share t of the length.
float FishHalfHeight(const FishShape& shape, float t);
float FishHalfWidth(const FishShape& shape, float t);
// A flat fin through the given outline (a convex fan from the first point), both faces.
MeshBuilder FlatFin(const std::vector<Vec3>& outline, const Vec3& normal, float uScale, float vScale);
// A sphere of `radius` at the origin, texture coordinates a front view along +y (or -y) for eyes.
MeshBuilder Sphere(float radius, int rings, int segments, float facing);
// A closed loft around the x axis from the profile: for x from x0 to x1 the half height and half width
// given by `profile(t)` (t from 0 at x0 to 1 at x1) and the centre height by `lift(t)`; u = t and v a side
// view over `height` (the tallest section).
MeshBuilder Loft(float x0, float x1, int rings, int segments,
                 const std::function<void(float t, float* halfHeight, float* halfWidth, float* lift)>& profile,
                 float height, uint32_t fvf);

// A two-sided material `name` painted with the picture `tga` (embedded as "<name>.tga"), lit fully by the
// light and a little less by the ambient colour.
void AddSkinMaterial(SceneAuthoring::SceneBuilder& scene, const std::string& name, const std::string& tga);

// The pictures, as TGA files: a fish skin by kind ("butterfly", "clown", "tang", "fusilier", "silver"),
// a fin, an eye, the shark's and the turtle's skins, the bird's feathers, the sun ray's shaft and one
// frame of the caustic web (of `frames`).
std::string FishSkin(const std::string& kind);
std::string FinSkin(uint32_t argb);
std::string EyeSkin();
std::string SharkSkin();
std::string TurtleSkin();
std::string BirdSkin();
std::string SunRayImage();
std::string CausticFrame(int frame, int frames);

}  // namespace SeaLifeModels
