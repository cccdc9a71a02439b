// Building a whole scene file in code: objects with parents and matrix frames, geometry with its mesh
// frames, materials with texture maps, embedded images, lights, cameras, the environment and metadata,
// written as one ScenePack::Scene message (a ".SSS" file).
//
//   SceneAuthoring::SceneBuilder scene;
//   scene.AddMaterial("Stone").SetDiffuse({0.6f, 0.6f, 0.6f, 1}).AddTextureMap(
//       SceneAuthoring::TextureMapBuilder("Diffuse").AddTexture("Stone.tga"));
//   scene.AddGeomObject("Rock").SetMatrix(Matrix4::Translation(0, 0, 2))
//       .AddMesh(MeshBuilder::Box({-1, -1, -1}, {1, 1, 1}).SetMaterial("Stone"));
//   scene.AddCamera("Camera01").SetPerspective(1.0f, 4.0f / 3, 1, 1000);
//   scene.WriteFile("Rock.SSS");
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "SceneAuthoring/Math.h"
#include "SceneAuthoring/MeshBuilder.h"

namespace ScenePack {
class ObjectProperties;
class GeomObject;
class Material;
class TextureMap;
class Light;
class Camera;
class Scene;
}  // namespace ScenePack

namespace SceneAuthoring {

// The properties every object record carries (geometry, lights and cameras).
template <class Derived>
class ObjectRecordBuilder {
 public:
  explicit ObjectRecordBuilder(const std::string& name) : m_Name(name) {}

  // The parent's name; empty: the scene's root.
  Derived& SetParent(const std::string& parent) {
    m_Parent = parent;
    return Self();
  }
  // One frame at time 0: an object that does not move.
  Derived& SetMatrix(const Matrix4& matrix) {
    m_Frames.assign(1, {0, matrix});
    return Self();
  }
  // A key of the matrix animation; times are milliseconds, strictly increasing.
  Derived& AddMatrixFrame(int timeMs, const Matrix4& matrix) {
    m_Frames.push_back({timeMs, matrix});
    return Self();
  }
  Derived& SetAnimTime(int startMs, int endMs) {
    m_AnimStart = startMs;
    m_AnimEnd = endMs;
    return Self();
  }
  // JSON text the object keeps (it must be well-formed for the scene to load).
  Derived& SetMetadata(const std::string& json) {
    m_Metadata = json;
    m_bHasMetadata = true;
    return Self();
  }
  const std::string& GetName() const { return m_Name; }

 protected:
  void WriteProperties(ScenePack::ObjectProperties* record) const;

 private:
  Derived& Self() { return static_cast<Derived&>(*this); }

  struct Frame {
    int time;
    Matrix4 matrix;
  };
  std::string m_Name;
  std::string m_Parent;
  std::vector<Frame> m_Frames = std::vector<Frame>(1, Frame{0, Matrix4()});
  int m_AnimStart = 0;
  int m_AnimEnd = 0;
  std::string m_Metadata;
  bool m_bHasMetadata = false;
};

class GeomObjectBuilder : public ObjectRecordBuilder<GeomObjectBuilder> {
 public:
  using ObjectRecordBuilder::ObjectRecordBuilder;
  // Adds a mesh (a drawable part) to the first mesh frame, which sits at time 0.
  GeomObjectBuilder& AddMesh(const MeshBuilder& mesh);
  // A key shape of a vertex animation: the same meshes, in the same order, at another time.
  GeomObjectBuilder& AddMeshFrame(int timeMs, const std::vector<MeshBuilder>& meshes);
  void WriteTo(ScenePack::GeomObject* record) const;

 private:
  struct MeshFrame {
    int time;
    std::vector<MeshBuilder> meshes;
  };
  std::vector<MeshFrame> m_MeshFrames;
};

class TextureMapBuilder {
 public:
  // The slot: "Diffuse", "Diffuse2", "Diffuse3", "Bump", "Environment", "Alpha", "Light",
  // "DiffuseAlpha" or "EnvAlpha".
  explicit TextureMapBuilder(const std::string& typeName, int texCoordChannel = 0);
  TextureMapBuilder& AddTexture(const std::string& name);
  // Direct3D addressing modes (1 wrap, 2 mirror, 3 clamp, 4 border) for U and V.
  TextureMapBuilder& SetAddressing(int u, int v);
  // Bit 1: combine with a later "Alpha" map (on a "Diffuse" map); bit 0: black cut-off of a derived alpha.
  TextureMapBuilder& SetFlags(int flags);
  TextureMapBuilder& SetSize(int width, int height);
  TextureMapBuilder& SetMetadata(const std::string& json);
  void WriteTo(ScenePack::TextureMap* record) const;

 private:
  std::string m_TypeName;
  int m_nChannel;
  int m_nAddressModes = 0;
  bool m_bHasAddressModes = false;
  int m_nWidth = 0, m_nHeight = 0;
  bool m_bHasSize = false;
  std::vector<std::string> m_Textures;
  std::string m_Metadata;
  bool m_bHasMetadata = false;
};

class MaterialBuilder {
 public:
  // White diffuse and ambient, black specular and emissive, power 0, one-sided.
  explicit MaterialBuilder(const std::string& name);
  MaterialBuilder& SetDiffuse(const Color& color);
  MaterialBuilder& SetAmbient(const Color& color);
  MaterialBuilder& SetSpecular(const Color& color);
  MaterialBuilder& SetEmissive(const Color& color);
  MaterialBuilder& SetPower(float power);
  MaterialBuilder& SetTwoSided(bool twoSided);
  MaterialBuilder& SetAlphaRef(int alphaRef);
  MaterialBuilder& AddTextureMap(const TextureMapBuilder& map);
  // A JSON object, e.g. {"diffuseMixMode": "MULTIPLY", "diffuseMixIndex": 0}.
  MaterialBuilder& SetMetadata(const std::string& json);
  const std::string& GetName() const { return m_Name; }
  void WriteTo(ScenePack::Material* record) const;

 private:
  std::string m_Name;
  Color m_Diffuse{1, 1, 1, 1}, m_Ambient{1, 1, 1, 1}, m_Specular{0, 0, 0, 1}, m_Emissive{0, 0, 0, 1};
  float m_fPower = 0;
  bool m_bTwoSided = false;
  int m_nAlphaRef = 0;
  bool m_bHasAlphaRef = false;
  std::vector<TextureMapBuilder> m_Maps;
  std::string m_Metadata;
  bool m_bHasMetadata = false;
};

enum class LightType { Point = 0, Spot = 1, Directional = 2 };

class LightBuilder : public ObjectRecordBuilder<LightBuilder> {
 public:
  // White diffuse, black specular and ambient, range 1000, attenuation (1, 0, 0).
  LightBuilder(const std::string& name, LightType type);
  LightBuilder& SetDiffuse(const Color& color);
  LightBuilder& SetSpecular(const Color& color);
  LightBuilder& SetAmbient(const Color& color);
  LightBuilder& SetRange(float range);
  LightBuilder& SetAttenuation(float constant, float linear, float quadratic);
  // A spot light's cone: inner and outer angles in radians and the falloff between them.
  LightBuilder& SetCone(float theta, float phi, float falloff);
  // A geometry object of the same file that this light does not light.
  LightBuilder& ExcludeObject(const std::string& name);
  void WriteTo(ScenePack::Light* record) const;

 private:
  LightType m_Type;
  Color m_Diffuse{1, 1, 1, 1}, m_Specular{0, 0, 0, 1}, m_Ambient{0, 0, 0, 1};
  float m_fRange = 1000, m_fFalloff = 0, m_fAtten[3] = {1, 0, 0}, m_fTheta = 0, m_fPhi = 0;
  std::vector<std::string> m_Excluded;
};

class CameraBuilder : public ObjectRecordBuilder<CameraBuilder> {
 public:
  // A perspective camera with a vertical field of view of pi / 2, aspect 4 / 3, planes 10 and 10000.
  explicit CameraBuilder(const std::string& name);
  CameraBuilder& SetPerspective(float fovY, float aspect, float zNear, float zFar);
  CameraBuilder& SetOrthographic(float width, float height, float zNear, float zFar);
  CameraBuilder& SetProjection(const Matrix4& projection);
  const Matrix4& GetProjection() const { return m_Projection; }
  void WriteTo(ScenePack::Camera* record) const;

 private:
  Matrix4 m_Projection;
};

class SceneBuilder {
 public:
  // The returned builders stay valid as long as the scene builder.
  MaterialBuilder& AddMaterial(const std::string& name);
  GeomObjectBuilder& AddGeomObject(const std::string& name);
  LightBuilder& AddLight(const std::string& name, LightType type);
  CameraBuilder& AddCamera(const std::string& name);
  // An image file (DDS, PNG, JPEG, TGA) embedded under the name texture maps use.
  SceneBuilder& AddTextureImage(const std::string& name, const std::string& fileBytes);
  // Reads an image file from disk; throws std::runtime_error when it cannot be read.
  SceneBuilder& AddTextureImageFromFile(const std::string& name, const std::string& path);
  SceneBuilder& SetAmbient(const Color& color);
  SceneBuilder& ExcludeFromAmbient(const std::string& objectName);
  // Free JSON text nothing reads; the library writes its own name when none is set.
  SceneBuilder& SetMetadata(const std::string& json);

  void WriteTo(ScenePack::Scene* scene) const;
  // The file's bytes; throws std::logic_error when a required field is missing.
  std::string Serialize() const;
  // Writes the file; false when it cannot be written.
  bool WriteFile(const std::string& path) const;

 private:
  std::deque<MaterialBuilder> m_Materials;
  std::deque<GeomObjectBuilder> m_Objects;
  std::deque<LightBuilder> m_Lights;
  std::deque<CameraBuilder> m_Cameras;
  std::vector<std::pair<std::string, std::string>> m_Images;
  bool m_bHasEnvironment = false;
  bool m_bHasAmbient = false;
  Color m_Ambient;
  std::vector<std::string> m_AmbientExcluded;
  std::string m_Metadata = "{\"generator\": \"Quorvane scene authoring library\"}";
};

// Writes a file's bytes; false when it cannot be written.
bool WriteBytesToFile(const std::string& path, const std::string& bytes);

}  // namespace SceneAuthoring
