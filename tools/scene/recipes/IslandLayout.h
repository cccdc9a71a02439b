// Where things are on the island: the shared layout of every part builder of the island scene
// (tools/scene/recipes/Island*.cpp), the island's own and those of the water, sea-life and vegetation.
//
// Units and axes: 1 unit = 1 cm; z is up and the sea level is z = 0. The world's origin is the middle of
// the lagoon, where the sea's waves are centred and the birds circle; the camera stands 16 m west of it.
// The island is a crescent around the lagoon, open to the west (-x): its main body with the hill, the
// waterfall cliff and the pond basin lies east (+x), the north arm (+y) carries the bungalows on stilts,
// the south arm (-y) a long beach; a sand islet with palms and beach grass lies in the lagoon in front of
// the camera on its right. The low sun stands in the north-west, behind the camera's resting view, which
// looks east along +x.
#pragma once

#include <vector>

#include "SceneAuthoring/Math.h"

namespace Island {

using SceneAuthoring::Vec3;

constexpr float kUnitsPerMetre = 100;
constexpr float kSeaLevel = 0;

// The ground's height (island and sea floor alike) at (x, y), in units; below 0 is under water.
float TerrainHeight(float x, float y);
// The ground's upward normal at (x, y).
Vec3 TerrainNormal(float x, float y);

// The palms that do not bend: their trunks are one object, each crown its own "Palm_leaf_grove.." object.
struct GrovePalm {
  float heading, inland, height, lean;  // inland: units from the inner shore
};
const std::vector<GrovePalm>& GrovePalms();

// A rectangle of the ground plan.
struct Area {
  float x0, y0, x1, y1;
  float Width() const { return x1 - x0; }
  float Height() const { return y1 - y0; }
};

// The land: the rectangle the island's ground mesh and its colour map cover (the map's u runs along x,
// its v from 1 at y0 to 0 at y1).
constexpr Area kLandArea = {-4000, -11000, 12000, 11000};
// The sea floor ("under_" objects) reaches this far around the origin.
constexpr float kSeaFloorHalfSize = 30000;
// The water surface of the water share ("Water01", "Water02") covers the square of this half size around
// the origin at z = 0; the island's far sea starts at its edge and runs out to the horizon.
constexpr float kWaterHalfSize = 25000;
constexpr float kHorizonDistance = 450000;

// Towards the sun (unit vector): a late afternoon sun low in the north-west, behind the camera's resting
// view on its left, so that its warm light falls across the main body's slopes and the beaches.
Vec3 SunDirection();
// How far out the sky's things are drawn: the dome, the sun's glow in front of it, and the horizon's
// haze in front of that (inside the far plane; the fog turns the haze into the fog's own colour).
constexpr float kSkyRadius = 150000;
constexpr float kSunDistance = 145000;
constexpr float kSkyHazeRadius = 140000;
// The sky map's rows: its v at these elevations (degrees), linear between them, so that most of the map
// lies near the horizon, where the camera looks.
struct SkyRowKnot {
  float elevation, v;
};
constexpr SkyRowKnot kSkyRows[] = {{90, 0}, {40, 0.2f}, {-12, 1}};
float SkyMapV(float elevationDegrees);

// The camera rig: "Dummy_Camera01" stands here and turns the camera about it; "Camera01" looks east
// (+x) from it, level. Far enough back from the lagoon's middle that the birds' whole area lies in the
// resting view, a little above the horizon.
constexpr Vec3 kCameraPosition = {-1600, 0, 280};

// The islet: a low bar of sand in the lagoon, its long axis along x, close enough to the camera (15 to
// 25 m) that the wind shows in its palms and its grass. `IsletDistance` is 0 at its middle and about 0.78
// at its water line (its outline wobbles), 1.3 where its slopes meet the lagoon floor.
constexpr Vec3 kIsletCentre = {0, -1100, 0};
constexpr float kIsletHalfLength = 1150, kIsletHalfWidth = 500;
float IsletDistance(float x, float y);

// The lagoon's inner shore (the water line of the crescent's inner side) at the heading `degrees`
// (0 = +x, counter-clockwise), and the crescent's width there.
float InnerShoreRadius(float degrees);
float CrescentWidth(float degrees);
// The point on the island at heading `degrees` a fraction `across` (0 inner shore, 1 outer shore) over
// the crescent, on the ground.
Vec3 CrescentPoint(float degrees, float across);
// The same point `inland` units from the inner shore.
Vec3 ShorePoint(float degrees, float inland);
// The crescent runs from -kCrescentEnd to +kCrescentEnd degrees; the lagoon opens to the sea beyond.
constexpr float kCrescentEnd = 128;

// The waterfall: it leaves the cliff top here and falls into the pond basin below.
Vec3 WaterfallTop();
Vec3 WaterfallFoot();
// The pond basin at the foot of the cliff (a bowl open to the lagoon) and its radius.
Vec3 PondCentre();
constexpr float kPondRadius = 700;

// The palms: trunk names follow "Palm\d\d_\d\d" (the first two digits the kind: 01 tall, 02 short), the
// crown of fronds of each is "Palm_leaf" + the trunk's digits.
struct PalmSite {
  const char* trunk;
  const char* crown;
  float heading, across;  // where on the crescent (see CrescentPoint)
  float height;           // trunk length in the world, units
  float lean;             // radians off the vertical, towards the lagoon's middle
  bool onIslet = false;   // then it stands on the islet, at these units from its middle (not on the crescent)
  float isletX = 0, isletY = 0;
};
const std::vector<PalmSite>& PalmSites();
// Where a palm's trunk stands, on the ground.
Vec3 PalmBase(const PalmSite& palm);
// The trunk's length in its own mesh: the bend modifier's length is measured there.
float PalmTrunkModelLength(const PalmSite& palm);

// The bungalows on stilts over the lagoon left of the waterfall cliff: floor centre and heading of the
// door (towards the lagoon), and the pier that joins them to the beach.
struct HutSite {
  const char* name;
  Vec3 floor;
  float facing;  // radians, 0 = the door looks along +x
};
const std::vector<HutSite>& HutSites();
constexpr float kHutFloorHeight = 140;  // the floor above the sea level

// Places for the other shares' objects.
// A meadow for the grass share's "Grass_plane01": the beach grass on the islet's dry sand, 15 to 25 m in
// front of the camera, where the wind in it shows.
constexpr Area kMeadowArea = {-600, -1300, 500, -900};
// The coral bed "under_Coral3_09" stands here on the lagoon floor, in the camera's resting view.
Vec3 CoralSite();
// Under-water sun rays ("bb_Ray_*") and the plankton's anchor "bb_Ray_001" stand around here, near the
// camera, under the surface.
constexpr Vec3 kSunRayArea = {-300, 0, -120};
// The birds' flock area (the tuning's "Boids.AreaPosition"): over the lagoon.
constexpr Vec3 kBirdArea = {0, 0, 500};

}  // namespace Island
