// Vector and matrix arithmetic of the scene authoring library, in single precision like Direct3D's.
#include "SceneAuthoring/Math.h"

#include <cmath>

namespace SceneAuthoring {

// Does the arithmetic that places points, normals and objects, with points as row vectors: a point
// stands to the left of its matrix and the translation sits in the fourth row. In a product the
// left matrix therefore acts first. The factories write only the entries that differ from the
// identity, so they need a new Matrix4 to start as one.
Vec3 operator+(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(const Vec3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vec3 Normalize(const Vec3& a) {
  const float length = std::sqrt(Dot(a, a));
  // A zero vector comes back unchanged, which avoids a division by zero.
  return length > 0 ? a * (1.0f / length) : a;
}

Matrix4 Matrix4::operator*(const Matrix4& other) const {
  Matrix4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += (*this)(i, k) * other(k, j);
      r(i, j) = sum;
    }
  return r;
}

Vec3 Matrix4::TransformPoint(const Vec3& p) const {
  const float x = p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12];
  const float y = p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13];
  const float z = p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14];
  const float w = p.x * m[3] + p.y * m[7] + p.z * m[11] + m[15];
  // Affine matrices give w = 1 and need no division; for w = 0 the undivided sums are returned.
  return w != 0 && w != 1 ? Vec3{x / w, y / w, z / w} : Vec3{x, y, z};
}

// Leaves out the fourth row, so a translation does not move a direction; a scale does change its
// length.
Vec3 Matrix4::TransformNormal(const Vec3& n) const {
  return {n.x * m[0] + n.y * m[4] + n.z * m[8], n.x * m[1] + n.y * m[5] + n.z * m[9],
          n.x * m[2] + n.y * m[6] + n.z * m[10]};
}

Matrix4 Matrix4::Translation(float x, float y, float z) {
  Matrix4 r;
  r(3, 0) = x;
  r(3, 1) = y;
  r(3, 2) = z;
  return r;
}

Matrix4 Matrix4::Scaling(float x, float y, float z) {
  Matrix4 r;
  r(0, 0) = x;
  r(1, 1) = y;
  r(2, 2) = z;
  return r;
}

// A positive quarter turn takes +y to +z; likewise RotationY takes +z to +x and RotationZ takes +x
// to +y.
Matrix4 Matrix4::RotationX(float radians) {
  Matrix4 r;
  const float c = std::cos(radians), s = std::sin(radians);
  r(1, 1) = c;
  r(1, 2) = s;
  r(2, 1) = -s;
  r(2, 2) = c;
  return r;
}

Matrix4 Matrix4::RotationY(float radians) {
  Matrix4 r;
  const float c = std::cos(radians), s = std::sin(radians);
  r(0, 0) = c;
  r(0, 2) = -s;
  r(2, 0) = s;
  r(2, 2) = c;
  return r;
}

Matrix4 Matrix4::RotationZ(float radians) {
  Matrix4 r;
  const float c = std::cos(radians), s = std::sin(radians);
  r(0, 0) = c;
  r(0, 1) = s;
  r(1, 0) = -s;
  r(1, 1) = c;
  return r;
}

Matrix4 Matrix4::PerspectiveFovLH(float fovY, float aspect, float zNear, float zFar) {
  Matrix4 r;
  const float yScale = 1.0f / std::tan(fovY / 2);
  r(0, 0) = yScale / aspect;
  r(1, 1) = yScale;
  r(2, 2) = zFar / (zFar - zNear);
  // Puts the view depth into w for the later division: with planes at 1 and 100, z = 1 ends at
  // depth 0 and z = 100 at 100 / 100 = 1.
  r(2, 3) = 1;
  r(3, 2) = -zNear * zFar / (zFar - zNear);
  r(3, 3) = 0;
  return r;
}

Matrix4 Matrix4::OrthoLH(float width, float height, float zNear, float zFar) {
  Matrix4 r;
  r(0, 0) = 2 / width;
  r(1, 1) = 2 / height;
  r(2, 2) = 1 / (zFar - zNear);
  r(3, 2) = zNear / (zNear - zFar);
  return r;
}

}  // namespace SceneAuthoring
