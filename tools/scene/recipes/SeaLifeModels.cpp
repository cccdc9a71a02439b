// The sea life's shapes and pictures.
#include "SeaLifeModels.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "SceneAuthoring/Images.h"

namespace SeaLifeModels {

using SceneAuthoring::MakeTgaImage;
using SceneAuthoring::Normalize;
using SceneAuthoring::Vertex;

namespace {

const float kPi = 3.14159265f;

float Clamp01(float v) { return std::max(0.0f, std::min(1.0f, v)); }
// The edges may be given in falling order to turn the ramp round: Smooth(0.3, 0, v) is 1 at v = 0,
// 0.5 at 0.15 and 0 from 0.3 on. They must differ, as their difference is the divisor.
float Smooth(float a, float b, float v) {
  const float t = Clamp01((v - a) / (b - a));
  return t * t * (3 - 2 * t);
}

struct Rgb {
  float r, g, b;
};
Rgb Mix(const Rgb& a, const Rgb& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
// Packs alpha in the top byte, then red, green and blue. Each channel is rounded and held to
// 0..255 first, since a larger value would spill into its neighbour's bits: 0.5 becomes 128, and
// 1.2 stays at 255.
uint32_t Argb(const Rgb& c, float alpha = 1) {
  auto byte = [](float v) { return uint32_t(std::max(0.0f, std::min(255.0f, v * 255 + 0.5f))); };
  return (byte(alpha) << 24) | (byte(c.r) << 16) | (byte(c.g) << 8) | byte(c.b);
}
Rgb Bytes(int r, int g, int b) { return {float(r) / 255, float(g) / 255, float(b) / 255}; }

// A cheap repeatable texture noise in 0..1.
float Hash(int x, int y) {
  // Unsigned arithmetic wraps by definition, so the same x and y give the same value on each run
  // and the pictures come out alike.
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return float(h & 0xFFFF) / 65535.0f;
}

Vertex MakeVertex(const Vec3& p, const Vec3& n, float u, float v) {
  Vertex vertex;
  vertex.position = p;
  vertex.normal = n;
  vertex.tex[0] = {u, v};
  return vertex;
}

// A shaded body colour: darker back, lighter belly, as fish are counter-shaded.
Rgb Countershade(const Rgb& body, const Rgb& belly, float v) {
  // v is 0 along the back and 1 under the belly, matching the v that Loft gives its vertices.
  Rgb c = Mix(body, belly, Smooth(0.55f, 0.9f, v));
  return Mix(c, Mix(c, Bytes(0, 0, 0), 0.35f), Smooth(0.3f, 0.0f, v));
}

}  // namespace

// `t` is the share of the whole length from the nose. It is rescaled by tailStart, which must not
// be zero, and past tailStart the clamp holds the value at that of the body's narrow end.
float FishHalfHeight(const FishShape& shape, float t) {
  const float s = Clamp01(t / shape.tailStart);
  float k;
  if (s <= 0.35f) {
    // The front is part of an ellipse. Dividing by 0.37 rather than 0.35 leaves the nose blunt: at
    // s = 0, k is about 0.32, and it rises to 1 at s = 0.35.
    const float d = (0.35f - s) / 0.37f;
    k = sqrtf(std::max(0.0f, 1 - d * d));
  } else {
    // Meets the front curve at k = 1, then narrows to 0.14 at s = 1, so the body still has some
    // height where the tail fin joins.
    k = 1 - 0.86f * powf((s - 0.35f) / 0.65f, 1.6f);
  }
  return shape.height * 0.5f * k;
}

// Takes the height profile back to its 0..1 form and raises it to 1.2, so the ends thin faster
// sideways than in height: 0.14 becomes about 0.09.
float FishHalfWidth(const FishShape& shape, float t) {
  const float k = FishHalfHeight(shape, t) / (shape.height * 0.5f);
  return shape.width * 0.5f * powf(std::max(k, 0.0f), 1.2f);
}

// Sweeps an ellipse along x from x0 to x1. `profile` must set all three outputs (half height, half
// width, lift of the centre) for each t in 0..1. Indices are 16-bit, which bounds (rings + 1) *
// (segments + 1) + 2. The winding is fixed, so swapping x0 and x1 turns the faces round while the
// normals still point outward.
MeshBuilder Loft(float x0, float x1, int rings, int segments,
                 const std::function<void(float, float*, float*, float*)>& profile, float height, uint32_t fvf) {
  MeshBuilder mesh(fvf);
  // The last column repeats the first one's place, so the quads below need no wrap-around.
  const int stride = segments + 1;
  for (int i = 0; i <= rings; ++i) {
    const float t = float(i) / float(rings);
    const float x = x0 + (x1 - x0) * t;
    float hh, hw, lift;
    profile(t, &hh, &hw, &lift);
    for (int j = 0; j <= segments; ++j) {
      const float phi = 2 * kPi * float(j) / float(segments);
      const Vec3 p{x, hw * cosf(phi), lift + hh * sinf(phi)};
      // The ellipse's own normal, which divides by the half axes instead of multiplying; the taper
      // along x is left out. The lower limit avoids a division by zero where a ring shrinks to a
      // point.
      const Vec3 n = Normalize({0, cosf(phi) / std::max(hw, 1e-3f), sinf(phi) / std::max(hh, 1e-3f)});
      // u is the share of the loft's own length; v is 0 at z = height / 2 and 1 at z = -height /
      // 2, so the picture is projected from the side.
      mesh.AddVertex(MakeVertex(p, n, t, 0.5f - p.z / height));
    }
  }
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j < segments; ++j) {
      const uint16_t a = uint16_t(i * stride + j), b = uint16_t(a + 1), c = uint16_t(a + stride), d = uint16_t(c + 1);
      mesh.AddTriangle(a, b, c).AddTriangle(b, d, c);
    }
  // Close both ends with fans to a point on the axis.
  for (int end = 0; end < 2; ++end) {
    const float t = float(end);
    float hh, hw, lift;
    profile(t, &hh, &hw, &lift);
    const float x = end == 0 ? x0 : x1;
    // +1 at whichever end has the larger x. For a fish x0 is the nose and the larger, so the nose
    // cap faces +x and the tail cap -x.
    const float outward = (end == 0) == (x0 > x1) ? 1.0f : -1.0f;
    const uint16_t centre = mesh.AddVertex(MakeVertex({x, 0, lift}, {outward, 0, 0}, t, 0.5f - lift / height));
    const int ring = end == 0 ? 0 : rings;
    for (int j = 0; j < segments; ++j) {
      const uint16_t a = uint16_t(ring * stride + j), b = uint16_t(a + 1);
      // Seen from outside, the two ends run round in opposite senses, so one fan swaps its last
      // two corners.
      if (end == 0)
        mesh.AddTriangle(centre, b, a);
      else
        mesh.AddTriangle(centre, a, b);
    }
  }
  return mesh;
}

// The nose lies near x = 0 and the tail tip at x = -length, with y sideways and z up. `swing` only
// moves vertices and never changes their number or order, so bodies of one shape with different
// swings can serve as key shapes of one mesh.
MeshBuilder FishBody(const FishShape& shape, float swing, uint32_t fvf) {
  const float L = shape.length, H = shape.height;
  MeshBuilder body = Loft(0.02f * L, -shape.tailStart * L, 22, 16,
                          [&](float t, float* hh, float* hw, float* lift) {
                            const float share = t * shape.tailStart;
                            *hh = std::max(FishHalfHeight(shape, share), 0.02f * H);
                            *hw = std::max(FishHalfWidth(shape, share), 0.01f * H);
                            *lift = 0.04f * H * sinf(kPi * t);  // a slightly arched back
                          },
                          H, fvf);
  // The tail fin: a sheet from the narrow peduncle to the forked tip, both faces.
  const float t0 = shape.tailStart - 0.04f;
  // The fin begins at the height the body ends with, and 0.04 of the length before that end, so
  // the two overlap without a gap.
  const float peduncle = FishHalfHeight(shape, shape.tailStart);
  const int columns = 6;
  // Each face has its own 21 vertices, because the normals of the two sides are opposite.
  for (int face = 0; face < 2; ++face) {
    const float side = face == 0 ? 1.0f : -1.0f;
    const uint16_t first = uint16_t(body.Vertices().size());
    for (int k = 0; k <= columns; ++k) {
      const float t = t0 + (1 - t0) * float(k) / float(columns);
      const float grow = powf(float(k) / float(columns), 0.8f);
      // From the peduncle's half height at k = 0 to the full tail at k = 6: with tailHeight 0.85
      // and height 15 the tip reaches 6.375 either side.
      const float half = peduncle + (shape.tailHeight * H * 0.5f - peduncle) * grow;
      for (int row = -1; row <= 1; ++row) {
        float x = -t * L;
        // Pulls the middle of the rear edge forward by `fork` of the tail's length, which cuts the
        // notch; 0 leaves the edge straight. u is taken from the moved x, so the picture is not
        // stretched there.
        if (k == columns && row == 0) x += shape.fork * (1 - shape.tailStart) * L;
        const Vec3 p{x, 0, half * float(row)};
        body.AddVertex(MakeVertex(p, {0, side, 0}, -x / L, 0.5f - p.z / H));
      }
    }
    for (int k = 0; k < columns; ++k)
      for (int row = 0; row < 2; ++row) {
        const uint16_t a = uint16_t(first + k * 3 + row), b = uint16_t(a + 1), c = uint16_t(a + 3), d = uint16_t(c + 1);
        if (face == 0)
          body.AddTriangle(a, c, b).AddTriangle(b, c, d);
        else
          body.AddTriangle(a, b, c).AddTriangle(b, d, c);
      }
  }
  // The tail beat: the rear half swings sideways, growing toward the tip.
  for (Vertex& v : body.Vertices()) {
    // Runs over body and fin together, after both are in the mesh, so they bend by the same curve
    // and stay joined. Nothing ahead of 0.45 moves; at 0.725 the shift is a quarter of `swing`, at
    // the tip all of it. Normals are left as they were.
    const float t = -v.position.x / L;
    const float k = std::max(0.0f, (t - 0.45f) / 0.55f);
    v.position.y += swing * k * k;
  }
  return body;
}

// A fan from the first outline point, so each later point must be in plain view of that one. Fewer
// than three points give no triangles.
MeshBuilder FlatFin(const std::vector<Vec3>& outline, const Vec3& normal, float uScale, float vScale) {
  MeshBuilder fin;
  // A normal along y means the fin stands upright and its breadth is read from z; otherwise it
  // lies flat and breadth is read from y.
  const bool sideways = std::fabs(normal.y) > 0.5f;
  for (int face = 0; face < 2; ++face) {
    const float side = face == 0 ? 1.0f : -1.0f;
    const uint16_t first = uint16_t(fin.Vertices().size());
    for (const Vec3& p : outline) {
      const float across = sideways ? std::fabs(p.z) : std::fabs(p.y);
      // Absolute distances give mirrored fins the same picture. With uScale 1 / (0.46 L), a point
      // 0.46 L behind the hinge lands on u = 1.
      fin.AddVertex(MakeVertex(p, normal * side, Clamp01(std::fabs(p.x) * uScale), Clamp01(across * vScale)));
    }
    for (size_t i = 1; i + 1 < outline.size(); ++i) {
      const uint16_t a = first, b = uint16_t(first + i), c = uint16_t(first + i + 1);
      if (face == 0)
        fin.AddTriangle(a, b, c);
      else
        fin.AddTriangle(a, c, b);
    }
  }
  return fin;
}

// The picture is projected along y, not wrapped, so its middle falls on both the +y and the -y
// side. `facing` of -1 mirrors u, so an eye on the -y side reads the same way as one on the +y
// side.
MeshBuilder Sphere(float radius, int rings, int segments, float facing) {
  MeshBuilder sphere;
  for (int i = 0; i <= rings; ++i) {
    const float theta = kPi * float(i) / float(rings);
    for (int j = 0; j <= segments; ++j) {
      const float phi = 2 * kPi * float(j) / float(segments);
      const Vec3 n{sinf(theta) * cosf(phi), sinf(theta) * sinf(phi), cosf(theta)};
      const Vec3 p = n * radius;
      sphere.AddVertex(MakeVertex(p, n, 0.5f + p.x / (2 * radius) * facing, 0.5f - p.z / (2 * radius)));
    }
  }
  const int stride = segments + 1;
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j < segments; ++j) {
      const uint16_t a = uint16_t(i * stride + j), b = uint16_t(a + 1), c = uint16_t(a + stride), d = uint16_t(c + 1);
      sphere.AddTriangle(a, c, b).AddTriangle(b, c, d);
    }
  return sphere;
}

void AddSkinMaterial(SceneAuthoring::SceneBuilder& scene, const std::string& name, const std::string& tga) {
  using SceneAuthoring::TextureMapBuilder;
  // The texture map below asks for the image by this same name, so the two must change together.
  scene.AddTextureImage(name + ".tga", tga);
  scene.AddMaterial(name)
      .SetDiffuse({1, 1, 1, 1})
      .SetAmbient({0.8f, 0.85f, 0.9f, 1})
      .SetTwoSided(true)
      .AddTextureMap(TextureMapBuilder("Diffuse").AddTexture(name + ".tga").SetAddressing(3, 3));
}

// --- pictures ---

std::string FishSkin(const std::string& kind) {
  // Runs once per pixel, with later tests painting over earlier ones, so the order of the `if`s
  // decides which marking wins. A name that matches no kind gets the silver skin.
  return MakeTgaImage(256, 128, [kind](int x, int y) -> uint32_t {
    const float u = float(x) / 255, v = float(y) / 127;
    // Whole-number division gives blocks of 3 by 3 pixels one value, between -0.03 and 0.03.
    const float grain = 0.06f * (Hash(x / 3, y / 3) - 0.5f);
    const Rgb black = Bytes(18, 18, 22), white = Bytes(246, 246, 240);
    Rgb c;
    if (kind == "butterfly") {
      c = Countershade(Bytes(244, 198, 28), Bytes(255, 236, 150), v);
      // fine diagonal scale lines
      c = Mix(c, Bytes(200, 140, 20), 0.25f * Smooth(0.8f, 1.0f, sinf((u * 40 + v * 18) * kPi) * 0.5f + 0.5f));
      if (u > 0.085f && u < 0.15f && v > 0.08f && v < 0.78f) c = black;  // the band through the eye
      else if (u >= 0.15f && u < 0.19f && v > 0.1f && v < 0.8f) c = white;
      // The picture is twice as wide as high, so du is doubled to keep the spot round in pixels.
      const float du = (u - 0.66f) * 2, dv = v - 0.36f;
      const float spot = sqrtf(du * du + dv * dv);
      if (spot < 0.07f) c = black;
      else if (spot < 0.095f) c = white;
      if (u > 0.96f) c = black;
    } else if (kind == "clown") {
      c = Countershade(Bytes(255, 118, 24), Bytes(255, 170, 90), v);
      for (float band : {0.17f, 0.46f, 0.79f}) {
        // White to 0.035 either side of the band's middle, then a black edge to 0.05: the band at
        // 0.46 is white from 0.425 to 0.495.
        const float d = std::fabs(u - band);
        if (d < 0.035f) c = white;
        else if (d < 0.05f) c = black;
      }
      if (u > 0.95f || v < 0.04f || v > 0.96f) c = black;
    } else if (kind == "tang") {
      c = Countershade(Bytes(28, 78, 214), Bytes(90, 150, 240), v);
      // The stripe's middle dips from v = 0.28 at both ends to 0.5 at u = 0.46.
      const float swoosh = 0.28f + 0.22f * sinf(kPi * Clamp01((u - 0.15f) / 0.62f));
      if (u > 0.15f && u < 0.77f && std::fabs(v - swoosh) < 0.05f) c = black;
      if (u > 0.2f && u < 0.7f && v > 0.55f && v < 0.62f) c = Mix(c, black, 0.6f);
      if (u > 0.8f) c = Bytes(255, 214, 32);
      if (u > 0.97f) c = black;
    } else if (kind == "fusilier") {
      c = v < 0.36f ? Bytes(44, 96, 206) : (v < 0.46f ? Bytes(255, 214, 40) : Bytes(226, 232, 236));
      if (u > 0.85f) c = Mix(c, Bytes(255, 214, 40), 0.5f);
    } else {  // silver
      c = Countershade(Bytes(150, 164, 176), Bytes(238, 240, 244), v);
      if (std::fabs(v - 0.45f) < 0.05f && u > 0.1f) c = Bytes(40, 46, 60);
      if (u > 0.86f) c = Mix(c, Bytes(40, 46, 60), 0.6f);
    }
    // Positive grain lightens and negative darkens, by at most 3 percent, over the markings too.
    c = Mix(c, Bytes(255, 255, 255), grain > 0 ? grain : 0);
    c = Mix(c, Bytes(0, 0, 0), grain < 0 ? -grain : 0);
    return Argb(c);
  });
}

// Only the colour of `argb` is used; its top byte is ignored and the fin always gets an alpha of
// 0.92.
std::string FinSkin(uint32_t argb) {
  const Rgb base = {float((argb >> 16) & 0xFF) / 255, float((argb >> 8) & 0xFF) / 255, float(argb & 0xFF) / 255};
  return MakeTgaImage(64, 64, [base](int x, int y) -> uint32_t {
    const float u = float(x) / 63, v = float(y) / 63;
    // The rays fan out from the corner u = v = 0, where FlatFin puts the hinge; the small shift
    // sets their origin just outside the picture.
    const float angle = atan2f(v, u + 0.05f);
    const float ray = 0.5f + 0.5f * cosf(angle * 28);
    Rgb c = Mix(base, Mix(base, Bytes(255, 255, 255), 0.5f), 0.35f * ray);
    // Darkening starts 0.9 from the hinge corner and is complete at 1.2.
    c = Mix(c, Bytes(20, 20, 24), Smooth(0.75f, 1.0f, sqrtf(u * u + v * v) / 1.2f));
    return Argb(c, 0.92f);
  });
}

std::string EyeSkin() {
  return MakeTgaImage(32, 32, [](int x, int y) -> uint32_t {
    // 15.5 is the middle of 32 pixels, so the rings are centred on the part of the picture that
    // Sphere turns sideways.
    const float dx = (float(x) - 15.5f) / 16, dy = (float(y) - 15.5f) / 16;
    const float r = sqrtf(dx * dx + dy * dy);
    Rgb c = r < 0.32f ? Bytes(8, 8, 10) : (r < 0.5f ? Bytes(236, 196, 60) : Bytes(228, 228, 214));
    const float hx = dx + 0.12f, hy = dy + 0.14f;
    if (hx * hx + hy * hy < 0.012f) c = Bytes(255, 255, 255);
    return Argb(c);
  });
}

std::string SharkSkin() {
  return MakeTgaImage(256, 128, [](int x, int y) -> uint32_t {
    const float u = float(x) / 255, v = float(y) / 127;
    const Rgb back = Bytes(92, 112, 132), belly = Bytes(236, 238, 240);
    Rgb c = Mix(back, belly, Smooth(0.47f, 0.6f, v));
    c = Mix(c, Bytes(60, 74, 90), 0.5f * Smooth(0.25f, 0.0f, v));  // darker along the ridge and fin tips
    c = Mix(c, Bytes(255, 255, 255), 0.05f * Hash(x / 2, y / 2));
    if (u < 0.06f && v > 0.5f) c = Mix(c, Bytes(200, 200, 204), 0.5f);  // the snout's underside
    return Argb(c);
  });
}

std::string TurtleSkin() {
  // A top view of the whole turtle: the shell ellipse with its scutes in the middle, scaled skin round it.
  struct Seed {
    float u, v;
  };
  // Static, so the lambda below can read the seeds without capturing them.
  static const Seed seeds[] = {{0.5f, 0.22f}, {0.5f, 0.38f}, {0.5f, 0.54f}, {0.5f, 0.7f}, {0.36f, 0.3f},
                               {0.64f, 0.3f}, {0.34f, 0.47f}, {0.66f, 0.47f}, {0.36f, 0.63f}, {0.64f, 0.63f},
                               {0.5f, 0.84f}};
  return MakeTgaImage(256, 256, [](int x, int y) -> uint32_t {
    const float u = float(x) / 255, v = float(y) / 255;
    // The shell's half axes are 0.3 across and 0.38 along; `shell` is 0 in the middle and reaches
    // 1 on the rim.
    const float eu = (u - 0.5f) / 0.3f, ev = (v - 0.5f) / 0.38f;
    const float shell = eu * eu + ev * ev;
    if (shell < 1) {
      // Larger than any distance within the picture, so the first seed always replaces it.
      float nearest = 9, second = 9;
      int which = 0;
      for (int i = 0; i < int(sizeof(seeds) / sizeof(seeds[0])); ++i) {
        const float du = u - seeds[i].u, dv = v - seeds[i].v;
        const float d = sqrtf(du * du + dv * dv);
        // The old nearest must move to `second` before it is overwritten, or the border width
        // below would be lost.
        if (d < nearest) second = nearest, nearest = d, which = i;
        else if (d < second) second = d;
      }
      // On the border between two scutes both distances are equal and this is 0, which draws the
      // dark seam; from a difference of 0.03 on, the scute's own colour shows.
      const float edge = Smooth(0.0f, 0.03f, second - nearest);
      Rgb c = Mix(Bytes(112, 80, 38), Bytes(132, 118, 54), Hash(which, 7));
      c = Mix(c, Bytes(70, 48, 24), Smooth(0.0f, 0.12f, nearest) * 0.6f);  // rings toward the scute's edge
      c = Mix(Bytes(48, 34, 18), c, edge);
      c = Mix(c, Bytes(60, 44, 22), Smooth(0.8f, 1.0f, shell));  // the rim
      return Argb(c);
    }
    // Rounded scales in offset rows, each a little lighter in its middle.
    const int row = y / 6, column = (x + (row % 2) * 3) / 6;
    // Undoes the odd rows' shift to find the scale's centre. Pixel (4, 7) is in row 1, column 1,
    // with its centre at (6, 9), so d is about 0.81.
    const float cx = float(column * 6 - (row % 2) * 3) + 3, cy = float(row * 6) + 3;
    const float d = std::hypot(float(x) - cx, float(y) - cy) / 3.5f;
    Rgb c = Mix(Bytes(150, 138, 84), Bytes(186, 170, 106), Hash(column, row));
    c = Mix(c, Bytes(96, 84, 46), 0.5f * Smooth(0.6f, 1.1f, d));
    return Argb(c);
  });
}

std::string BirdSkin() {
  return MakeTgaImage(128, 128, [](int x, int y) -> uint32_t {
    const float u = float(x) / 127, v = float(y) / 127;
    const float span = std::fabs(u - 0.5f) * 2;  // 0 on the body, 1 at the wing tips
    Rgb c = span < 0.16f ? Bytes(246, 246, 244) : Bytes(176, 184, 192);
    if (span > 0.78f) c = Mix(c, Bytes(24, 24, 28), Smooth(0.78f, 0.86f, span));
    if (span < 0.1f && v < 0.1f) c = Bytes(236, 180, 40);  // the beak
    if (span >= 0.16f && v > 0.62f) c = Mix(c, Bytes(255, 255, 255), 0.5f);  // the wing's light trailing edge
    return Argb(c);
  });
}

std::string SunRayImage() {
  return MakeTgaImage(64, 256, [](int x, int y) -> uint32_t {
    const float u = (float(x) - 31.5f) / 32, v = float(y) / 255;
    // The beam's shape is held in alpha alone; the colour is the same everywhere. This factor
    // falls below 0.01 at the side edges.
    const float across = expf(-u * u * 5.0f) * (0.8f + 0.2f * cosf(u * 9.0f));
    // Zero at both ends: a quick rise over the first 8 percent, then a long fade.
    const float along = Smooth(0.0f, 0.08f, v) * powf(1 - v, 1.4f);
    return Argb(Bytes(214, 240, 255), Clamp01(across * along));
  });
}

// The frames divide one full cycle, so frame `frames` would equal frame 0 and the sequence loops
// without a repeated picture. `frames` must not be zero.
std::string CausticFrame(int frame, int frames) {
  const float phase = 2 * kPi * float(frame) / float(frames);
  return MakeTgaImage(128, 128, [phase](int x, int y) -> uint32_t {
    // Waves with whole periods over the tile, so the picture repeats seamlessly in space and in time.
    struct Wave {
      float kx, ky, speed;
    };
    // All three numbers must stay whole, or the tile's edges or the last and first frames would no
    // longer meet.
    static const Wave waves[] = {{3, 1, 1}, {-1, 3, 2}, {-2, -2, 1}, {4, -3, -1}, {1, -4, 2}};
    // Divided by 128, not 127: column 128 would equal column 0, so neighbouring tiles join without
    // a doubled column.
    const float fx = float(x) / 128 * 2 * kPi, fy = float(y) / 128 * 2 * kPi;
    float a = 0, b = 0;
    for (int i = 0; i < 3; ++i) a += cosf(waves[i].kx * fx + waves[i].ky * fy + waves[i].speed * phase);
    for (int i = 2; i < 5; ++i) b += cosf(waves[i].kx * fx + waves[i].ky * fy + waves[i].speed * phase + 1.3f);
    // Bright where a sum of waves passes through zero, which gives thin lines: 0.75 at a = 0 but
    // only about 0.15 at a = 1. Where both webs cross, the sum of 1.25 is clamped.
    const float web = expf(-a * a * 1.6f) * 0.75f + expf(-b * b * 2.4f) * 0.5f;
    const Rgb c = Mix(Bytes(0, 0, 0), Bytes(200, 236, 255), Clamp01(web));
    return Argb(c);
  });
}

}  // namespace SeaLifeModels
