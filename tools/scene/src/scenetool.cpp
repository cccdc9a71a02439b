// qv_scenetool: writes the project's scene files from their recipes and describes scene files.
//
//   qv_scenetool list                   the recipes
//   qv_scenetool write RECIPE OUT.SSS   builds a recipe's scene and writes it
//   qv_scenetool dump FILE.SSS          prints what a scene file holds (exit 1 when it does not parse)
//   qv_scenetool export NAME FOLDER     writes a recipe's data for its content generators into a folder
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>

#include "Scene.pb.h"
#include "SceneAuthoring/Recipes.h"
#include "SceneAuthoring/Vertices.h"

namespace {

// Runs one command per call, chosen by the first argument together with the exact argument count.
// Listing, writing and exporting look up entries in the recipe tables, while dumping parses an
// existing file and prints its records in a fixed order by kind. The exit code is 0 for success, 1
// for a command that failed and 2 for wrong usage. Errors go to stderr, so the listing and the
// dump on stdout stay separate.
int Usage() {
  fprintf(stderr,
          "usage: qv_scenetool list\n"
          "       qv_scenetool write RECIPE OUT.SSS\n"
          "       qv_scenetool dump FILE.SSS\n"
          "       qv_scenetool export NAME FOLDER\n");
  return 2;
}

// Prints the line shared by geometry, lights and cameras; kind is the word that starts it. Without
// metadata the last format argument is an empty text, so the argument count stays the same.
void DumpObject(const char* kind, const ScenePack::ObjectProperties& o) {
  printf("%s \"%s\" parent \"%s\", %d matrix frames, animation %d..%d ms%s", kind, o.name().c_str(),
         o.parentname().c_str(), o.matrixframe_size(), o.animtimestart(), o.animtimeend(),
         o.has_metadata() ? ", metadata" : "");
  // Where the first frame puts the object in its parent.
  if (o.matrixframe_size() > 0 && o.matrixframe(0).matrix().values_size() == 16) {
    const ScenePack::Matrix& m = o.matrixframe(0).matrix();
    // Elements 12 to 14 are the last row of the matrix, its translation. The check for exactly 16
    // values comes first because these indices must exist in a file of unknown content.
    printf(", at (%g, %g, %g)", double(m.values(12)), double(m.values(13)), double(m.values(14)));
  }
  printf("\n");
}

int Dump(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    fprintf(stderr, "qv_scenetool: cannot read %s\n", path.c_str());
    return 1;
  }
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ScenePack::Scene scene;
  // A failed parse does not end the dump. The message keeps the fields read up to that point,
  // which helps to find where a damaged file breaks off, and the result is remembered for the exit
  // code.
  const bool ok = scene.ParseFromString(bytes);
  printf("%s: %zu bytes%s\n", path.c_str(), bytes.size(), ok ? "" : " (FAILED to parse; showing what was read)");
  for (const ScenePack::TextureImage& image : scene.textureimage())
    printf("image \"%s\", %zu bytes\n", image.name().c_str(), image.data().size());
  for (const ScenePack::Material& m : scene.material()) {
    printf("material \"%s\", %d texture maps\n", m.name().c_str(), m.texturemap_size());
    for (const ScenePack::TextureMap& t : m.texturemap()) {
      printf("  map %s channel %d:", t.typename_().c_str(), t.texcoordchannel());
      for (const std::string& name : t.texture()) printf(" \"%s\"", name.c_str());
      printf("\n");
    }
  }
  for (const ScenePack::GeomObject& g : scene.geomobject()) {
    DumpObject("geometry", g.object());
    for (const ScenePack::MeshFrame& frame : g.meshframe()) {
      printf("  mesh frame at %d ms:\n", frame.time());
      for (const ScenePack::Mesh& mesh : frame.mesh())
        printf("    mesh \"%s\" format 0x%X, %d vertices (%zu bytes), %d indices, %d bones\n",
               mesh.materialname().c_str(), unsigned(mesh.vertexformat()), mesh.numvertices(),
               mesh.vertices().size(), mesh.numindices(), mesh.bone_size());
    }
  }
  // A light starts its line with the name of its enum value instead of one fixed word.
  for (const ScenePack::Light& l : scene.light()) DumpObject(ScenePack::Light::Type_Name(l.type()).c_str(), l.object());
  for (const ScenePack::Camera& c : scene.camera()) DumpObject("camera", c.object());
  if (scene.has_environment())
    printf("environment: ambient (%g, %g, %g), %d excluded objects\n", scene.environment().ambient().r(),
           scene.environment().ambient().g(), scene.environment().ambient().b(),
           scene.environment().ambientexcludedobject_size());
  // Reports the parse result after everything has been printed, so a script can rely on the exit
  // code alone.
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Covers every command, so exceptions from builders, such as an unreadable image file or missing
  // required fields, end as one line on stderr and exit code 1.
  try {
    const std::string command = argc > 1 ? argv[1] : "";
    // The count is part of each test: a known command with too few or too many arguments matches
    // nothing and falls through to the usage text.
    if (command == "list" && argc == 2) {
      for (const SceneAuthoring::SceneRecipe& recipe : SceneAuthoring::GetSceneRecipes())
        printf("%-20s %s\n", recipe.name, recipe.description);
      return 0;
    }
    if (command == "write" && argc == 4) {
      const SceneAuthoring::SceneRecipe* recipe = SceneAuthoring::FindSceneRecipe(argv[2]);
      if (!recipe) {
        fprintf(stderr, "qv_scenetool: no recipe named %s (see qv_scenetool list)\n", argv[2]);
        return 1;
      }
      SceneAuthoring::SceneBuilder scene;
      // The recipe fills an empty scene in memory, and the output file is touched only by
      // WriteFile afterwards. A recipe that throws therefore leaves an older output file in place.
      recipe->build(scene);
      if (!scene.WriteFile(argv[3])) {
        fprintf(stderr, "qv_scenetool: cannot write %s\n", argv[3]);
        return 1;
      }
      return 0;
    }
    if (command == "dump" && argc == 3) return Dump(argv[2]);
    if (command == "export" && argc == 4) {
      const SceneAuthoring::SceneDataExport* entry = SceneAuthoring::FindSceneDataExport(argv[2]);
      if (!entry) {
        fprintf(stderr, "qv_scenetool: no data export named %s\n", argv[2]);
        return 1;
      }
      // A normal return counts as success; an exception thrown here is reported by the handler
      // below.
      entry->write(argv[3]);
      return 0;
    }
    return Usage();
  } catch (const std::exception& e) {
    fprintf(stderr, "qv_scenetool: %s\n", e.what());
    return 1;
  }
}
