// Plain value types for authoring scenes: vectors, colours and 4x4 row-vector matrices laid out as the
// scene files store them (row by row, translation in elements 12 to 14).
#pragma once

namespace SceneAuthoring {

struct Vec2 {
  float x = 0, y = 0;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
};

Vec3 operator+(const Vec3& a, const Vec3& b);
Vec3 operator-(const Vec3& a, const Vec3& b);
Vec3 operator*(const Vec3& a, float s);
float Dot(const Vec3& a, const Vec3& b);
Vec3 Cross(const Vec3& a, const Vec3& b);
Vec3 Normalize(const Vec3& a);  // a zero vector stays zero

struct Color {
  float r = 0, g = 0, b = 0, a = 1;
};

// A Direct3D matrix for row vectors: a point p becomes p x M, so A then B is A * B.
struct Matrix4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  float& operator()(int row, int column) { return m[row * 4 + column]; }
  float operator()(int row, int column) const { return m[row * 4 + column]; }
  Matrix4 operator*(const Matrix4& other) const;

  Vec3 TransformPoint(const Vec3& p) const;   // with w = 1, divided by the resulting w
  Vec3 TransformNormal(const Vec3& n) const;  // the upper 3x3 only

  static Matrix4 Identity() { return Matrix4(); }
  static Matrix4 Translation(float x, float y, float z);
  static Matrix4 Scaling(float x, float y, float z);
  static Matrix4 RotationX(float radians);
  static Matrix4 RotationY(float radians);
  static Matrix4 RotationZ(float radians);
  // Left-handed projections as Direct3D builds them (D3DXMatrixPerspectiveFovLH, D3DXMatrixOrthoLH).
  static Matrix4 PerspectiveFovLH(float fovY, float aspect, float zNear, float zFar);
  static Matrix4 OrthoLH(float width, float height, float zNear, float zFar);
};

}  // namespace SceneAuthoring
