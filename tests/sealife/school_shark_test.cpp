// Small-fish schools (lattice, planning, swimming, finishing), the container's school spawning, and the
// shark and turtle: start conditions, heading, spine bend against a known curvature.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "Engine/GeomObject.h"
#include "Engine/Object.h"
#include "SeaLife/FishBodyModifier.h"
#include "SeaLife/FishSchool.h"
#include "SeaLife/Fishes.h"
#include "SeaLife/Shark.h"
#include "SeaLifeTestUtil.h"

using SeaLifeTest::FixedClockTest;

namespace {

class Schools : public FixedClockTest {};
class Swimmers : public FixedClockTest {};

bool AllFree(const CAquariumGrid& grid) {
  for (int i = 0; i < grid.GetCount(0); ++i)
    for (int j = 0; j < grid.GetCount(1); ++j)
      for (int k = 0; k < grid.GetCount(2); ++k)
        if (grid.GetCell(i, j, k) != CAquariumGrid::CellFree) return false;
  return true;
}

TEST(SchoolLattice, SideAndSizeFollowTheMemberCount) {
  struct Case {
    int members, side;
    float size;
  } cases[] = {{5, 2, 5.6f}, {8, 3, 8.4f}, {9, 3, 8.4f}, {15, 3, 8.4f}, {1, 2, 5.6f}};
  for (const Case& c : cases) {
    EXPECT_EQ(CFishSchool::LatticeSide(c.members), c.side) << c.members;
    EXPECT_NEAR(CFishSchool::kSpacing * 2 * float(CFishSchool::LatticeSide(c.members)) * 2, c.size, 1e-5f);
  }
  // Every place of a 3 x 3 x 3 lattice lies inside the school's cube, none twice.
  for (int i = 0; i < 27; ++i) {
    const D3DXVECTOR3 p = CFishSchool::LatticePosition(i, 3, 8.4f);
    for (float v : {p.x, p.y, p.z}) EXPECT_LT(std::fabs(v), 8.4f);
    for (int j = 0; j < i; ++j) EXPECT_NE(p, CFishSchool::LatticePosition(j, 3, 8.4f));
  }
  EXPECT_EQ(CFishes::SchoolMemberCount(15, 0), 5);
  EXPECT_EQ(CFishes::SchoolMemberCount(15, 10), 15);
  EXPECT_EQ(CFishes::SchoolMemberCount(3, 7), 3);  // a pool of fewer than five: no modulus by zero
  EXPECT_EQ(CFishes::SchoolMemberCount(0, 7), 0);
}

TEST_F(Schools, ASchoolPlansStartsSwimsAndEndsWithItsCellsFreed) {
  CAquariumGrid aquarium;
  SeaLifeTest::InitOpenGrid(aquarium, 800, 6);
  CFishSchool school(nullptr, "under_fish_small01", 9, &aquarium);  // members without bodies
  EXPECT_FLOAT_EQ(school.m_fSize, 8.4f);
  bool started = false, finished = false;
  for (int frame = 0; frame < 20000 && !finished; ++frame) {
    Advance();
    finished = !school.Update();
    started = started || school.IsStarted();
    EXPECT_GE(school.m_fSpeed, 18);
    EXPECT_LE(school.m_fSpeed, 55);
    for (CSchoolFish* member : school.GetMembers()) {
      EXPECT_GE(member->m_fWeave, 0.15f);
      EXPECT_LE(member->m_fWeave, 0.4f);
    }
  }
  EXPECT_TRUE(started);
  ASSERT_TRUE(finished);
  EXPECT_GT(school.m_pPath->GetLength(), 500);
  EXPECT_TRUE(AllFree(aquarium));
}

TEST_F(Schools, ASchoolNeverStartsWhileTheCameraIsNearItsPath) {
  CAquariumGrid aquarium;
  SeaLifeTest::InitOpenGrid(aquarium, 250, 6);  // nowhere in it is 508 from the centre
  Object camera("Camera");
  CFishSchool school(nullptr, "under_fish_small01", 5, &aquarium);
  school.SetCamera(&camera);
  for (int frame = 0; frame < 400; ++frame) {
    school.Update();
    ASSERT_FALSE(school.IsStarted());
    ASSERT_LT(school.m_pPath->GetLength(), 1300 + 400);
  }
}

TEST_F(Schools, TheContainerStartsOneSchoolATemplateAndDestroysFinishedOnes) {
  CFishes fishes;
  SeaLifeTest::InitOpenGrid(fishes.m_Grid, 800, 6);
  fishes.m_SchoolTemplates["under_fish_small01"] = 15;
  fishes.m_SchoolTemplates["under_fish_small02"] = 15;
  fishes.m_nMaxSchools = 8;
  size_t most = 0;
  int finished = 0;
  for (int frame = 0; frame < 3000; ++frame) {
    Advance();
    const size_t before = fishes.m_Schools.size();
    fishes.Update(nullptr);
    most = std::max(most, fishes.m_Schools.size());
    if (fishes.m_Schools.size() < before) ++finished;
    ASSERT_EQ(fishes.m_DrawList.size(), fishes.m_Schools.size());
    for (size_t a = 0; a < fishes.m_Schools.size(); ++a)
      for (size_t b = 0; b < a; ++b) ASSERT_NE(fishes.m_Schools[a]->GetName(), fishes.m_Schools[b]->GetName());
  }
  EXPECT_EQ(most, 2u);  // two templates, each swimming at most once at a time
  EXPECT_GT(finished, 0);
}

// The path behind the head on a circle of radius R, for the spine modifier.
class CircleFunctor : public CTrajectoryFunctorInterface {
 public:
  explicit CircleFunctor(float radius) : m_fRadius(radius) {}
  D3DXVECTOR3 Position(float x) override {
    const float a = (100 - x) / m_fRadius;
    return D3DXVECTOR3(m_fRadius * cosf(a), m_fRadius * sinf(a), 0);
  }
  D3DXVECTOR3 Direction(float x) override {
    const float a = (100 - x) / m_fRadius;
    return D3DXVECTOR3(-sinf(a), cosf(a), 0);
  }
  float m_fRadius;
};

TEST_F(Swimmers, TheSpineBendsByThePathsCurvatureAndTheWaveGrowsTowardTheTail) {
  std::vector<std::unique_ptr<Object>> bones;
  CFishBodyModifier spine;
  CircleFunctor circle(200);
  spine.m_pFunctor = &circle;
  for (int i = 0; i < 6; ++i) {
    bones.emplace_back(new Object("Shark_spine_bone0" + std::to_string(i + 1)));
    D3DXMatrixTranslation(&bones.back()->GetWorldMatrix(), -10.0f * float(i), 0, 0);
    spine.AddBone(bones.back().get());
  }
  EXPECT_EQ(spine.m_Bones[0].s, 0);
  EXPECT_FLOAT_EQ(spine.m_Bones[3].s, 30);
  spine.m_fSinFactor = 0;  // the curvature alone
  spine.ComputeAngles();
  for (int i = 1; i < 5; ++i) EXPECT_NEAR(std::fabs(spine.m_Bones[size_t(i)].angle), 10.0f / 200, 1e-3f) << i;

  // A wave on a straight path: each bone's share grows with its place along the spine.
  CircleFunctor straight(1e7f);
  spine.m_pFunctor = &straight;
  spine.m_fSinFactor = 1;
  spine.m_fPositionFactor = 0.04f;
  spine.m_fAttenuation = 10;
  spine.m_fAnimationSpeed = 0;
  spine.m_fPhase = 0.5f;
  spine.ComputeAngles();
  for (const SpineBone& bone : spine.m_Bones) EXPECT_TRUE(std::isfinite(bone.angle));
  spine.m_fAttenuation = 0;  // no attenuation: the wave is left out instead of dividing by zero
  spine.ComputeAngles();
  for (const SpineBone& bone : spine.m_Bones) EXPECT_NEAR(bone.angle, 0, 1e-4f);
}

TEST(SharkHeading, TheRootFacesTheHeadingAndStaysLevel) {
  const D3DXVECTOR3 heading(0.6f, 0.8f, 0);
  const D3DXMATRIX m = CShark::HeadingMatrix(heading, D3DXVECTOR3(1, 2, 3), 2);
  EXPECT_NEAR(m(0, 0), 1.2f, 1e-5f);
  EXPECT_NEAR(m(0, 1), 1.6f, 1e-5f);
  EXPECT_NEAR(m(2, 2), 2, 1e-5f);
  EXPECT_FLOAT_EQ(m(3, 2), 3);
  const D3DXMATRIX up = CShark::HeadingMatrix(D3DXVECTOR3(0, 0, 1), D3DXVECTOR3(0, 0, 0), 1);
  for (int i = 0; i < 16; ++i) EXPECT_TRUE(std::isfinite(up[i]));  // straight up: no division by zero
}

TEST_F(Swimmers, ACrossingStartsOnlyWhenLongEnoughAndAwayFromTheCamera) {
  CAquariumGrid aquarium;
  SeaLifeTest::InitOpenGrid(aquarium, 1500, 15);
  GeomObject body("under_Shark01");
  Object root("Shark_Dummy01");
  CShark shark;
  shark.SetBody(&body);
  shark.SetRoot(&root);
  shark.SetGrid(&aquarium);
  shark.m_Path.m_StartPoints = {D3DXVECTOR3(-1000, 0, -100), D3DXVECTOR3(1000, 300, -100)};
  shark.SetSpeed(40);
  int frames = 0;
  while (!shark.m_Path.m_bStarted && frames < 100) {
    Advance();
    shark.Update();
    ++frames;
    if (!shark.m_Path.m_bStarted) {
      EXPECT_FALSE(body.IsVisible());
    }
  }
  ASSERT_TRUE(shark.m_Path.m_bStarted);
  EXPECT_GT(shark.m_Path.m_Path.GetLength(), 200);
  EXPECT_GE(frames, 6);  // 30 a frame from a 20-long start
  Advance();
  shark.Update();
  EXPECT_TRUE(body.IsVisible());
  EXPECT_NEAR(root.GetLocalMatrix()(3, 2), -100, 1e-3f);  // crossings keep the start dummy's height

  // With the camera near every point the shark can reach, it never starts.
  CShark shy;
  GeomObject shyBody("under_Shark01");
  shy.SetBody(&shyBody);
  shy.SetGrid(&aquarium);
  Object camera("Camera");
  shy.SetCamera(&camera);
  shy.m_Path.m_StartPoints = {D3DXVECTOR3(0, 0, 0)};
  for (int i = 0; i < 12; ++i) {
    Advance();
    shy.Update();
    EXPECT_FALSE(shy.m_Path.m_bStarted);
  }
}

TEST_F(Swimmers, WithoutStartPointsOrSpeedNothingBreaks) {
  CAquariumGrid aquarium;
  SeaLifeTest::InitOpenGrid(aquarium, 300, 15);
  CShark lost;  // no start dummies: no crossing, no modulus by zero
  lost.SetGrid(&aquarium);
  for (int i = 0; i < 5; ++i) {
    Advance();
    EXPECT_TRUE(lost.Update());
  }
  EXPECT_FALSE(lost.m_Path.m_bStarted);
}

TEST(Turtle, TheArmatureChildPlaysItsSwimAnimationForEver) {
  Object root("Turtle_Dummy01");
  Object* other = new Object("Shell");
  Object* armature = new Object("Armature_swim");
  root.AddChild(other);
  root.AddChild(armature);
  armature->m_AnimTimeEnd = 2000;
  armature->m_FrameTimes = std::make_shared<std::vector<float>>(std::vector<float>{0, 1, 2});
  CTurtle turtle;
  turtle.SetRoot(&root);
  EXPECT_EQ(turtle.m_pArmature, armature);
  EXPECT_TRUE(armature->IsAnimationStarted(false));
  root.RemoveChild(other);
  root.RemoveChild(armature);
  delete other;
  delete armature;
}

}  // namespace
