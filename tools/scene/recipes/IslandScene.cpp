// The island scene as a whole: its parts in order, the materials and placements they share, and the
// export of the layout for the texture generators.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "IslandParts.h"
#include "SceneAuthoring/Recipes.h"

namespace Island {

using namespace SceneAuthoring;

// The builder comes back by reference so that a caller can chain further settings, as the grass
// tuft does with SetTwoSided and SetAlphaRef.
MaterialBuilder& AddLitMaterial(SceneBuilder& scene, const std::string& name, const std::string& texture, float ambient) {
  return scene.AddMaterial(name)
      .SetDiffuse({1, 1, 1, 1})
      .SetAmbient({ambient, ambient, ambient, 1})
      .AddTextureMap(TextureMapBuilder("Diffuse").AddTexture(texture));
}

// Vectors multiply from the left, so the model is scaled and turned about its own origin before it
// is moved; `position` itself is neither scaled nor turned. With scale 6, a vertex 10 above the
// model's origin ends 60 above `position`. `heading` is in radians.
Matrix4 PlacedFacing(const Vec3& position, float heading, float scale) {
  return Matrix4::Scaling(scale, scale, scale) * Matrix4::RotationZ(heading) *
         Matrix4::Translation(position.x, position.y, position.z);
}

void BuildScene(SceneBuilder& scene) {
  AddRig(scene);
  AddSky(scene);
  AddGround(scene);
  AddFarSea(scene);
  AddRocks(scene);
  AddWaterfall(scene);
  AddSurf(scene);
  AddJungle(scene);
  AddPalms(scene);
  AddBungalows(scene);
  AddBoats(scene);
  AddWater(scene);
  AddVegetation(scene);
  AddSeaLife(scene);
}

namespace {

// JSON allows no comma after an object's last member, so a point written last needs a `tail`
// without one.
void WritePoint(FILE* out, const char* key, const Vec3& p, const char* tail = ",\n") {
  std::fprintf(out, "  \"%s\": [%.2f, %.2f, %.2f]%s", key, double(p.x), double(p.y), double(p.z), tail);
}

}  // namespace

// Writes the raster first, then the JSON, and throws if the raster can't be written or the JSON
// can't be opened; in the second case the new raster stays on disk.
void ExportLayout(const std::string& folder) {
  // The height raster: kHeightSamples x kHeightSamples floats over the land area, row 0 at y1 (north),
  // column 0 at x0, as the ground's colour map is laid out.
  const int kHeightSamples = 1024;
  std::string raster(size_t(kHeightSamples) * kHeightSamples * 4, '\0');
  for (int row = 0; row < kHeightSamples; ++row)
    for (int column = 0; column < kHeightSamples; ++column) {
      // Samples sit at cell centres: column 0 lies Width() / 2048 inside x0, and column 1023 as
      // far inside x1.
      const float x = kLandArea.x0 + kLandArea.Width() * (float(column) + 0.5f) / kHeightSamples;
      const float y = kLandArea.y1 - kLandArea.Height() * (float(row) + 0.5f) / kHeightSamples;
      const float z = TerrainHeight(x, y);
      // The floats go out in the machine's own byte order with no header. Row 1, column 2 starts
      // at byte (1024 + 2) * 4 = 4104.
      std::memcpy(&raster[(size_t(row) * kHeightSamples + size_t(column)) * 4], &z, 4);
    }
  if (!WriteBytesToFile(folder + "/IslandHeight.f32", raster))
    throw std::runtime_error("cannot write " + folder + "/IslandHeight.f32");

  const std::string path = folder + "/IslandLayout.json";
  FILE* out = std::fopen(path.c_str(), "w");
  if (!out) throw std::runtime_error("cannot write " + path);
  // The raster doesn't carry its own size, so a reader takes it from height_samples.
  std::fprintf(out, "{\n  \"units_per_metre\": %g,\n  \"height_samples\": %d,\n", double(kUnitsPerMetre), kHeightSamples);
  std::fprintf(out, "  \"land_area\": [%g, %g, %g, %g],\n", double(kLandArea.x0), double(kLandArea.y0),
               double(kLandArea.x1), double(kLandArea.y1));
  WritePoint(out, "sun", SunDirection());
  std::fprintf(out, "  \"sky_rows\": [");
  // The separator goes before each pair but the first. The sizeof count works only while kSkyRows
  // is a true array, not a pointer.
  for (size_t i = 0; i < sizeof(kSkyRows) / sizeof(kSkyRows[0]); ++i)
    std::fprintf(out, "%s[%g, %g]", i ? ", " : "", double(kSkyRows[i].elevation), double(kSkyRows[i].v));
  std::fprintf(out, "],\n");
  WritePoint(out, "pond", PondCentre());
  WritePoint(out, "waterfall_top", WaterfallTop());
  WritePoint(out, "waterfall_foot", WaterfallFoot());
  std::fprintf(out, "  \"palms\": [\n");
  const auto& palms = PalmSites();
  for (size_t i = 0; i < palms.size(); ++i) {
    const Vec3 base = PalmBase(palms[i]);
    std::fprintf(out, "    {\"name\": \"%s\", \"base\": [%.1f, %.1f, %.1f], \"height\": %g, \"lean\": %g}%s\n",
                 palms[i].trunk, double(base.x), double(base.y), double(base.z), double(palms[i].height),
                 double(palms[i].lean), i + 1 < palms.size() ? "," : "");
  }
  std::fprintf(out, "  ],\n  \"casters\": [\n");
  // Both kinds of caster are joined in one local list so that the comma test below sees the real
  // last entry.
  std::vector<ShadowCaster> casters = PalmShadowCasters();
  for (const ShadowCaster& c : JungleShadowCasters()) casters.push_back(c);
  for (size_t i = 0; i < casters.size(); ++i) {
    const ShadowCaster& c = casters[i];
    // The seven numbers have no keys, so their order is the format: foot, crown, radius, rounded
    // to whole units.
    std::fprintf(out, "    [%.0f, %.0f, %.0f, %.0f, %.0f, %.0f, %.0f]%s\n", double(c.foot.x), double(c.foot.y),
                 double(c.foot.z), double(c.crown.x), double(c.crown.y), double(c.crown.z), double(c.radius),
                 i + 1 < casters.size() ? "," : "");
  }
  std::fprintf(out, "  ],\n  \"huts\": [\n");
  const auto& huts = HutSites();
  // Names are written unescaped, so they must hold no quotes or backslashes.
  for (size_t i = 0; i < huts.size(); ++i)
    std::fprintf(out, "    {\"name\": \"%s\", \"floor\": [%.1f, %.1f, %.1f], \"facing\": %g}%s\n", huts[i].name,
                 double(huts[i].floor.x), double(huts[i].floor.y), double(huts[i].floor.z), double(huts[i].facing),
                 i + 1 < huts.size() ? "," : "");
  std::fprintf(out, "  ]\n}\n");
  std::fclose(out);
}

}  // namespace Island

namespace SceneAuthoring {

void BuildIslandScene(SceneBuilder& scene) { Island::BuildScene(scene); }
// Exceptions from ExportLayout pass through to the caller.
void ExportIslandLayout(const std::string& folder) { Island::ExportLayout(folder); }

}  // namespace SceneAuthoring
