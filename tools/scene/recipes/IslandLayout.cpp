// The island's ground: a crescent of land around the lagoon, shaped from smooth profiles and noise.
#include "IslandLayout.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "SceneAuthoring/Noise.h"

namespace Island {

using SceneAuthoring::FractalNoise;
using SceneAuthoring::SmoothStep;

namespace {

const float kDegrees = 3.1415927f / 180;
// The waterfall cliff's heading and how far round it reaches either side.
const float kCliffHeading = 14, kCliffHalfWidth = 13;
// How far behind the inner shore the cliff rises, and how far the hill comes forward there.
const float kCliffFoot = 1050, kCliffShift = 1700;
const float kLagoonDepth = 235;

float Gauss(float x, float width) { return std::exp(-(x / width) * (x / width)); }

// The crest height of the crescent's hills at a heading: the main body's peaks east, lower arms.
float CrestHeight(float degrees) {
  return 420 + 1900 * Gauss(degrees + 6, 24) + 950 * Gauss(degrees - 27, 11) + 650 * Gauss(degrees - 82, 16) +
         450 * Gauss(degrees + 74, 18);
}

// Height above the sea at distance d from the inner shore of a crescent `width` wide, before noise.
float LandProfile(float degrees, float d, float width) {
  const float beach = 150 * SmoothStep(0, 1300, d);
  const float s = d / width, t = (s - 0.52f) / 0.52f;
  const float bell = t > -1 && t < 1 ? std::pow(1 - t * t, 1.3f) : 0;
  float land = beach + CrestHeight(degrees) * bell * SmoothStep(500, 2200, d);
  // The cliff: there the hill comes forward to the beach and ends in a wall.
  const float cliff = SmoothStep(kCliffHalfWidth, kCliffHalfWidth * 0.3f, std::fabs(degrees - kCliffHeading));
  if (cliff > 0) {
    const float tc = (std::min(d + kCliffShift, width) / width - 0.52f) / 0.52f;
    const float bellShifted = tc > -1 && tc < 1 ? std::pow(1 - tc * tc, 1.3f) : 0;
    const float wall = beach + CrestHeight(degrees) * bellShifted * SmoothStep(kCliffFoot, kCliffFoot + 280, d);
    land = land + (std::max(land, wall) - land) * cliff;
  }
  // The rocky outer shore drops quickly into the sea.
  return land * SmoothStep(width, width - 450, d);
}

// The lagoon mouth and the sea beyond the crescent's ends.
float OpenSeaFloor(float r) { return -kLagoonDepth - 1800 * SmoothStep(9000, 16000, r); }

}  // namespace

float InnerShoreRadius(float degrees) {
  return 4500 + 380 * std::sin(degrees * 3 * kDegrees + 0.2f) + 260 * std::sin(degrees * 7 * kDegrees + 2.1f);
}

float CrescentWidth(float degrees) { return 1800 + 5200 * Gauss(degrees - 4, 38); }

Vec3 CrescentPoint(float degrees, float across) {
  const float r = InnerShoreRadius(degrees) + across * CrescentWidth(degrees);
  const float x = r * std::cos(degrees * kDegrees), y = r * std::sin(degrees * kDegrees);
  return {x, y, TerrainHeight(x, y)};
}

Vec3 ShorePoint(float degrees, float inland) { return CrescentPoint(degrees, inland / CrescentWidth(degrees)); }

float TerrainHeight(float x, float y) {
  const float r = std::sqrt(x * x + y * y);
  const float degrees = std::atan2(y, x) / kDegrees;
  const float inner = InnerShoreRadius(degrees), width = CrescentWidth(degrees);
  const float s = (r - inner) / width;
  float z;
  if (s < 0) {
    z = -kLagoonDepth * (1 - std::exp((r - inner) / 1100));
  } else if (s > 1) {
    z = -2200 * (1 - std::exp(-(r - inner - width) / 2600));
  } else {
    const float d = r - inner;
    const float relief = SmoothStep(300, 1800, d) * SmoothStep(width, width - 600, d);
    z = LandProfile(degrees, d, width) +
        relief * (240 * FractalNoise(x / 2600, y / 2600, 5, 3) + 90 * FractalNoise(x / 800, y / 800, 7, 4) +
                  25 * FractalNoise(x / 220, y / 220, 11, 3));
    // The stream's notch where the waterfall leaves the cliff.
    z -= 90 * Gauss(degrees - kCliffHeading, 1.3f) * SmoothStep(kCliffFoot + 200, kCliffFoot + 600, d);
  }
  // Ripples of the sand under water, dunes of the beach.
  z += 12 * FractalNoise(x / 520, y / 520, 23, 3);
  // The crescent's ends sink into the lagoon mouth.
  const float ends = SmoothStep(kCrescentEnd, kCrescentEnd - 22, std::fabs(degrees));
  z = ends * z + (1 - ends) * std::min(z, OpenSeaFloor(r));
  // The islet's sand rises out of the lagoon.
  const float islet = IsletDistance(x, y);
  if (islet < 1.3f) z = std::max(z, 75 - 330 * SmoothStep(0.55f, 1.3f, islet));
  // The pond basin at the cliff's foot.
  const Vec3 pond = PondCentre();
  const float d = std::sqrt((x - pond.x) * (x - pond.x) + (y - pond.y) * (y - pond.y)) / kPondRadius;
  if (d < 1) z = std::min(z, -190 * (1 - d * d) + 150 * SmoothStep(0.7f, 1.0f, d));
  return z;
}

float IsletDistance(float x, float y) {
  const float u = (x - kIsletCentre.x) / kIsletHalfLength, v = (y - kIsletCentre.y) / kIsletHalfWidth;
  return std::sqrt(u * u + v * v) * (1 + 0.09f * FractalNoise(x / 450, y / 450, 31, 3));
}

Vec3 TerrainNormal(float x, float y) {
  const float step = 20;
  const float dx = TerrainHeight(x + step, y) - TerrainHeight(x - step, y);
  const float dy = TerrainHeight(x, y + step) - TerrainHeight(x, y - step);
  return SceneAuthoring::Normalize({-dx, -dy, 2 * step});
}

Vec3 SunDirection() {
  const float elevation = 11 * kDegrees, azimuth = 132 * kDegrees;
  return {std::cos(elevation) * std::cos(azimuth), std::cos(elevation) * std::sin(azimuth), std::sin(elevation)};
}

float SkyMapV(float elevationDegrees) {
  const size_t n = sizeof(kSkyRows) / sizeof(kSkyRows[0]);
  if (elevationDegrees >= kSkyRows[0].elevation) return kSkyRows[0].v;
  for (size_t i = 1; i < n; ++i)
    if (elevationDegrees >= kSkyRows[i].elevation) {
      const SkyRowKnot &a = kSkyRows[i - 1], &b = kSkyRows[i];
      return a.v + (b.v - a.v) * (elevationDegrees - a.elevation) / (b.elevation - a.elevation);
    }
  return kSkyRows[n - 1].v;
}

Vec3 PondCentre() {
  const float r = InnerShoreRadius(kCliffHeading) + kCliffFoot - 450;
  return {r * std::cos(kCliffHeading * kDegrees), r * std::sin(kCliffHeading * kDegrees), -190};
}

Vec3 WaterfallTop() {
  const float r = InnerShoreRadius(kCliffHeading) + kCliffFoot + 330;
  const float x = r * std::cos(kCliffHeading * kDegrees), y = r * std::sin(kCliffHeading * kDegrees);
  return {x, y, TerrainHeight(x, y)};
}

Vec3 WaterfallFoot() {
  const float r = InnerShoreRadius(kCliffHeading) + kCliffFoot - 150;
  return {r * std::cos(kCliffHeading * kDegrees), r * std::sin(kCliffHeading * kDegrees), 0};
}

const std::vector<PalmSite>& PalmSites() {
  static const std::vector<PalmSite> palms = {
      {"Palm01_01", "Palm_leaf01_01", -9, 0.07f, 1150, 0.30f},  {"Palm01_02", "Palm_leaf01_02", -15, 0.10f, 1250, 0.20f},
      {"Palm01_03", "Palm_leaf01_03", 33, 0.09f, 1050, 0.34f},
      {"Palm01_11", "Palm_leaf01_11", 44, 0.12f, 1100, 0.12f},  {"Palm02_01", "Palm_leaf02_01", -4, 0.06f, 600, 0.45f},
      {"Palm02_02", "Palm_leaf02_02", 27, 0.07f, 560, 0.38f},
      // On the islet near the camera, leaning out over the water into the picture.
      {"Palm01_04", "Palm_leaf01_04", 0, 0, 780, 0.5f, true, -650, 150},
      {"Palm02_12", "Palm_leaf02_12", 0, 0, 640, 0.30f, true, 350, -180},
  };
  return palms;
}

Vec3 PalmBase(const PalmSite& palm) {
  if (!palm.onIslet) return CrescentPoint(palm.heading, palm.across);
  const float x = kIsletCentre.x + palm.isletX, y = kIsletCentre.y + palm.isletY;
  return {x, y, TerrainHeight(x, y)};
}

float PalmTrunkModelLength(const PalmSite& palm) {
  // The tall kind bends over about two metres of its model, the short kind over one.
  const bool tall = palm.trunk[5] == '1';
  static const struct {
    const char* name;
    float length;
  } lengths[] = {{"Palm01_01", 206}, {"Palm01_02", 220}, {"Palm01_03", 190}, {"Palm01_04", 190}};
  for (const auto& entry : lengths)
    if (std::string(entry.name) == palm.trunk) return entry.length;
  return tall ? 210 : 100;
}

const std::vector<GrovePalm>& GrovePalms() {
  static const std::vector<GrovePalm> palms = {
      {-48, 600, 1000, 0.25f}, {-55, 800, 880, 0.15f}, {-63, 560, 1100, 0.35f}, {-72, 760, 950, 0.2f},
      {-84, 580, 1050, 0.3f},  {-96, 780, 900, 0.22f}, {-108, 600, 980, 0.3f},  {52, 620, 1020, 0.3f},
      {60, 820, 900, 0.18f},   {69, 580, 1080, 0.33f}, {80, 760, 940, 0.25f},  {92, 600, 1000, 0.3f},
      {104, 780, 880, 0.2f},   {-19, 950, 760, 0.12f}, {2, 560, 820, 0.28f},   {40, 900, 900, 0.2f},
  };
  return palms;
}

const std::vector<HutSite>& HutSites() {
  static const std::vector<HutSite> huts = [] {
    std::vector<HutSite> list;
    const char* names[] = {"Bungalow01", "Bungalow02", "Bungalow03"};
    const float headings[] = {21, 29.5f, 38};
    for (int i = 0; i < 3; ++i) {
      const float r = InnerShoreRadius(headings[i]) - 1050;
      const float x = r * std::cos(headings[i] * kDegrees), y = r * std::sin(headings[i] * kDegrees);
      list.push_back({names[i], {x, y, kHutFloorHeight}, std::atan2(-y, -x)});
    }
    return list;
  }();
  return huts;
}

Vec3 CoralSite() { return {2700, -700, TerrainHeight(2700, -700)}; }

}  // namespace Island
