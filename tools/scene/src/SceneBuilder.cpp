// Scene records of the scene authoring library and the writing of a whole scene file.
#include "SceneAuthoring/SceneBuilder.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "Scene.pb.h"

namespace SceneAuthoring {

namespace {

// Collects the parts of a scene in builders and turns them into protobuf records. Chained setters
// only store values; nothing reaches a record until WriteTo, which clears its target and then
// fills it, so the same builder can be written more than once. SceneBuilder owns the lists of
// builders, hands each one a new child record in turn, and then checks and serializes the whole
// message. Several optional values carry a flag, so that a value which was never set stays absent
// from the record instead of appearing as a default.
void WriteColor(const Color& color, ScenePack::Color* record) {
  record->set_r(color.r);
  record->set_g(color.g);
  record->set_b(color.b);
  record->set_a(color.a);
}

void WriteMatrix(const Matrix4& matrix, ScenePack::Matrix* record) {
  // add_values appends, so a record that already held a matrix would otherwise end up with both
  // sets of values.
  record->clear_values();
  for (float v : matrix.m) record->add_values(v);
}

}  // namespace

// Writes the part that geometry, lights and cameras have in common. Each of their WriteTo methods
// passes in its own object sub-record, which is cleared here before anything is set.
template <class Derived>
void ObjectRecordBuilder<Derived>::WriteProperties(ScenePack::ObjectProperties* record) const {
  record->Clear();
  record->set_name(m_Name);
  if (!m_Parent.empty()) record->set_parentname(m_Parent);
  int end = m_AnimEnd;
  // An end time of 0 counts as not given and is derived from the first and last frames in the
  // list: frames at 200 and 1200 ms give 1000, a duration and not the last time stamp. A single
  // frame has no span and leaves the end at 0.
  if (end == 0 && m_Frames.size() > 1) end = m_Frames.back().time - m_Frames.front().time;
  // Both times are written together or not at all, so a still object carries no animation range.
  if (m_AnimStart != 0 || end != 0) {
    record->set_animtimestart(m_AnimStart);
    record->set_animtimeend(end);
  }
  for (const Frame& frame : m_Frames) {
    ScenePack::MatrixFrame* f = record->add_matrixframe();
    f->set_time(frame.time);
    WriteMatrix(frame.matrix, f->mutable_matrix());
  }
  if (m_bHasMetadata) record->set_metadata(m_Metadata);
}

// The body of WriteProperties is in this source file, so other source files cannot instantiate it
// themselves. A further class derived from this template needs its own line here.
template class ObjectRecordBuilder<GeomObjectBuilder>;
template class ObjectRecordBuilder<LightBuilder>;
template class ObjectRecordBuilder<CameraBuilder>;

GeomObjectBuilder& GeomObjectBuilder::AddMesh(const MeshBuilder& mesh) {
  // Meshes added singly go into the first frame, which is created at time 0 if there is none.
  // After AddMeshFrame(500, ...) as the first call, AddMesh therefore adds to the frame at 500 ms.
  if (m_MeshFrames.empty()) m_MeshFrames.push_back({0, {}});
  m_MeshFrames.front().meshes.push_back(mesh);
  return *this;
}

GeomObjectBuilder& GeomObjectBuilder::AddMeshFrame(int timeMs, const std::vector<MeshBuilder>& meshes) {
  // Frames keep the order of the calls; they are neither sorted nor merged when times are equal.
  m_MeshFrames.push_back({timeMs, meshes});
  return *this;
}

void GeomObjectBuilder::WriteTo(ScenePack::GeomObject* record) const {
  record->Clear();
  WriteProperties(record->mutable_object());
  for (const MeshFrame& frame : m_MeshFrames) {
    ScenePack::MeshFrame* f = record->add_meshframe();
    f->set_time(frame.time);
    for (const MeshBuilder& mesh : frame.meshes) mesh.WriteTo(f->add_mesh());
  }
}

TextureMapBuilder::TextureMapBuilder(const std::string& typeName, int texCoordChannel)
    : m_TypeName(typeName), m_nChannel(texCoordChannel) {}

TextureMapBuilder& TextureMapBuilder::AddTexture(const std::string& name) {
  m_Textures.push_back(name);
  return *this;
}

TextureMapBuilder& TextureMapBuilder::SetAddressing(int u, int v) {
  if (u < 1 || u > 4 || v < 1 || v > 4) throw std::invalid_argument("TextureMapBuilder: addressing modes are 1 to 4");
  // Packs three fields into one number: flags in bits 0 and 1, u - 1 in bits 2 and 3, v - 1 in
  // bits 4 and 5. With flags 1, u 3 and v 2 this is 1 + 8 + 16 = 25. The range check above keeps
  // each mode within its two bits, and the mask with 3 keeps flags set earlier.
  m_nAddressModes = (m_nAddressModes & 3) | ((u - 1) << 2) | ((v - 1) << 4);
  m_bHasAddressModes = true;
  return *this;
}

TextureMapBuilder& TextureMapBuilder::SetFlags(int flags) {
  // Replaces only the two low bits, so SetFlags and SetAddressing can be called in either order.
  // Higher bits of the argument are dropped: flags 6 turns 25 into 26.
  m_nAddressModes = (m_nAddressModes & ~3) | (flags & 3);
  m_bHasAddressModes = true;
  return *this;
}

TextureMapBuilder& TextureMapBuilder::SetSize(int width, int height) {
  m_nWidth = width;
  m_nHeight = height;
  m_bHasSize = true;
  return *this;
}

TextureMapBuilder& TextureMapBuilder::SetMetadata(const std::string& json) {
  m_Metadata = json;
  // The flag decides whether metadata is written, not the text, so an empty string set here is
  // still recorded.
  m_bHasMetadata = true;
  return *this;
}

void TextureMapBuilder::WriteTo(ScenePack::TextureMap* record) const {
  record->Clear();
  // The trailing underscore comes from protobuf, which adds it because typename is a C++ keyword.
  record->set_typename_(m_TypeName);
  if (m_bHasAddressModes) record->set_addressmodes(m_nAddressModes);
  record->set_texcoordchannel(m_nChannel);
  if (m_bHasSize) {
    record->set_width(m_nWidth);
    record->set_height(m_nHeight);
  }
  for (const std::string& t : m_Textures) record->add_texture(t);
  if (m_bHasMetadata) record->set_metadata(m_Metadata);
}

MaterialBuilder::MaterialBuilder(const std::string& name) : m_Name(name) {}
MaterialBuilder& MaterialBuilder::SetDiffuse(const Color& color) {
  m_Diffuse = color;
  return *this;
}
MaterialBuilder& MaterialBuilder::SetAmbient(const Color& color) {
  m_Ambient = color;
  return *this;
}
MaterialBuilder& MaterialBuilder::SetSpecular(const Color& color) {
  m_Specular = color;
  return *this;
}
MaterialBuilder& MaterialBuilder::SetEmissive(const Color& color) {
  m_Emissive = color;
  return *this;
}
MaterialBuilder& MaterialBuilder::SetPower(float power) {
  m_fPower = power;
  return *this;
}
MaterialBuilder& MaterialBuilder::SetTwoSided(bool twoSided) {
  m_bTwoSided = twoSided;
  return *this;
}
MaterialBuilder& MaterialBuilder::SetAlphaRef(int alphaRef) {
  m_nAlphaRef = alphaRef;
  // Lets a reference value of 0 be written explicitly, as distinct from a material that never set
  // one.
  m_bHasAlphaRef = true;
  return *this;
}
MaterialBuilder& MaterialBuilder::AddTextureMap(const TextureMapBuilder& map) {
  // The map is copied in, so it has to be complete by now; later changes to the caller's builder
  // do not reach the material.
  m_Maps.push_back(map);
  return *this;
}
MaterialBuilder& MaterialBuilder::SetMetadata(const std::string& json) {
  m_Metadata = json;
  m_bHasMetadata = true;
  return *this;
}

void MaterialBuilder::WriteTo(ScenePack::Material* record) const {
  record->Clear();
  record->set_name(m_Name);
  WriteColor(m_Diffuse, record->mutable_diffuse());
  WriteColor(m_Ambient, record->mutable_ambient());
  WriteColor(m_Specular, record->mutable_specular());
  WriteColor(m_Emissive, record->mutable_emissive());
  record->set_power(m_fPower);
  record->set_twosided(m_bTwoSided);
  if (m_bHasAlphaRef) record->set_alpharef(m_nAlphaRef);
  for (const TextureMapBuilder& map : m_Maps) map.WriteTo(record->add_texturemap());
  if (m_bHasMetadata) record->set_metadata(m_Metadata);
}

LightBuilder::LightBuilder(const std::string& name, LightType type) : ObjectRecordBuilder(name), m_Type(type) {}
LightBuilder& LightBuilder::SetDiffuse(const Color& color) {
  m_Diffuse = color;
  return *this;
}
LightBuilder& LightBuilder::SetSpecular(const Color& color) {
  m_Specular = color;
  return *this;
}
LightBuilder& LightBuilder::SetAmbient(const Color& color) {
  m_Ambient = color;
  return *this;
}
LightBuilder& LightBuilder::SetRange(float range) {
  m_fRange = range;
  return *this;
}
LightBuilder& LightBuilder::SetAttenuation(float constant, float linear, float quadratic) {
  m_fAtten[0] = constant;
  m_fAtten[1] = linear;
  m_fAtten[2] = quadratic;
  return *this;
}
LightBuilder& LightBuilder::SetCone(float theta, float phi, float falloff) {
  m_fTheta = theta;
  m_fPhi = phi;
  m_fFalloff = falloff;
  return *this;
}
LightBuilder& LightBuilder::ExcludeObject(const std::string& name) {
  m_Excluded.push_back(name);
  return *this;
}

void LightBuilder::WriteTo(ScenePack::Light* record) const {
  record->Clear();
  WriteProperties(record->mutable_object());
  // The type is converted by number, so LightType and the protobuf enum must keep the same numeric
  // values. Reordering one of them alone would silently write the wrong kind of light.
  record->set_type(ScenePack::Light::Type(int(m_Type)));
  WriteColor(m_Diffuse, record->mutable_diffuse());
  WriteColor(m_Specular, record->mutable_specular());
  WriteColor(m_Ambient, record->mutable_ambient());
  record->set_range(m_fRange);
  record->set_falloff(m_fFalloff);
  record->set_attenconst(m_fAtten[0]);
  record->set_attenlinear(m_fAtten[1]);
  record->set_attenquad(m_fAtten[2]);
  record->set_theta(m_fTheta);
  record->set_phi(m_fPhi);
  for (const std::string& name : m_Excluded) record->add_excludedobject(name);
}

// Starts with a usable projection, a 90 degree field of view at 4:3 with depths from 10 to 10000,
// so a camera needs no further call before it is written.
CameraBuilder::CameraBuilder(const std::string& name)
    : ObjectRecordBuilder(name), m_Projection(Matrix4::PerspectiveFovLH(1.5707964f, 4.0f / 3.0f, 10, 10000)) {}

CameraBuilder& CameraBuilder::SetPerspective(float fovY, float aspect, float zNear, float zFar) {
  // Each projection setter replaces the whole matrix, so the last call wins.
  m_Projection = Matrix4::PerspectiveFovLH(fovY, aspect, zNear, zFar);
  return *this;
}
CameraBuilder& CameraBuilder::SetOrthographic(float width, float height, float zNear, float zFar) {
  m_Projection = Matrix4::OrthoLH(width, height, zNear, zFar);
  return *this;
}
CameraBuilder& CameraBuilder::SetProjection(const Matrix4& projection) {
  m_Projection = projection;
  return *this;
}

void CameraBuilder::WriteTo(ScenePack::Camera* record) const {
  record->Clear();
  WriteProperties(record->mutable_object());
  WriteMatrix(m_Projection, record->mutable_projectionmatrix());
}

// Builds the material inside the scene's own list and returns a reference to that element, so
// settings chained onto the result need no second add. Names are not compared: adding the same
// name twice gives two records. The other Add methods for objects, lights and cameras work the
// same way.
MaterialBuilder& SceneBuilder::AddMaterial(const std::string& name) {
  m_Materials.emplace_back(name);
  return m_Materials.back();
}
GeomObjectBuilder& SceneBuilder::AddGeomObject(const std::string& name) {
  m_Objects.emplace_back(name);
  return m_Objects.back();
}
LightBuilder& SceneBuilder::AddLight(const std::string& name, LightType type) {
  m_Lights.emplace_back(name, type);
  return m_Lights.back();
}
CameraBuilder& SceneBuilder::AddCamera(const std::string& name) {
  m_Cameras.emplace_back(name);
  return m_Cameras.back();
}

SceneBuilder& SceneBuilder::AddTextureImage(const std::string& name, const std::string& fileBytes) {
  m_Images.emplace_back(name, fileBytes);
  return *this;
}

SceneBuilder& SceneBuilder::AddTextureImageFromFile(const std::string& name, const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read the image file " + path);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return AddTextureImage(name, bytes);
}

SceneBuilder& SceneBuilder::SetAmbient(const Color& color) {
  m_bHasEnvironment = true;
  m_bHasAmbient = true;
  m_Ambient = color;
  return *this;
}

SceneBuilder& SceneBuilder::ExcludeFromAmbient(const std::string& objectName) {
  // An exclusion alone is enough to create the environment record; the ambient colour is still
  // left out until SetAmbient is called.
  m_bHasEnvironment = true;
  m_AmbientExcluded.push_back(objectName);
  return *this;
}

SceneBuilder& SceneBuilder::SetMetadata(const std::string& json) {
  m_Metadata = json;
  return *this;
}

void SceneBuilder::WriteTo(ScenePack::Scene* scene) const {
  scene->Clear();
  for (const auto& image : m_Images) {
    ScenePack::TextureImage* record = scene->add_textureimage();
    record->set_name(image.first);
    record->set_data(image.second);
  }
  for (const MaterialBuilder& m : m_Materials) m.WriteTo(scene->add_material());
  for (const GeomObjectBuilder& o : m_Objects) o.WriteTo(scene->add_geomobject());
  for (const LightBuilder& l : m_Lights) l.WriteTo(scene->add_light());
  for (const CameraBuilder& c : m_Cameras) c.WriteTo(scene->add_camera());
  if (m_bHasEnvironment) {
    ScenePack::Environment* environment = scene->mutable_environment();
    if (m_bHasAmbient) WriteColor(m_Ambient, environment->mutable_ambient());
    for (const std::string& name : m_AmbientExcluded) environment->add_ambientexcludedobject(name);
  }
  // There is no flag at scene level, so empty metadata means none, unlike in materials and texture
  // maps.
  if (!m_Metadata.empty()) scene->set_metadata(m_Metadata);
}

std::string SceneBuilder::Serialize() const {
  ScenePack::Scene scene;
  WriteTo(&scene);
  // Checked before serializing so that the caller gets an exception naming the missing fields.
  if (!scene.IsInitialized())
    throw std::logic_error("the scene misses required fields: " + scene.InitializationErrorString());
  return scene.SerializeAsString();
}

bool WriteBytesToFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(bytes.data(), std::streamsize(bytes.size()));
  // Flushing before the test brings errors from buffered data into the result, such as a disk that
  // fills up.
  return bool(out.flush());
}

// Serialize runs before the file is opened, so a scene with missing fields throws and leaves an
// existing file as it was. A false result means that the file could not be opened or written.
bool SceneBuilder::WriteFile(const std::string& path) const { return WriteBytesToFile(path, Serialize()); }

}  // namespace SceneAuthoring
