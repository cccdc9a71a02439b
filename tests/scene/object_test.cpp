// Scene nodes: loading records with their tick tables, the matrix animation, the per-frame tree pass,
// re-parenting, cloning, static objects, billboards and the rotation modifiers.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Camera.h"
#include "Engine/Log.h"
#include "Engine/NoiseRotation.h"
#include "Engine/Object.h"
#include "Engine/RotationModifier.h"
#include "SceneTestUtil.h"

namespace {

using namespace SceneTest;

// The table holds one entry per tick, the index of the last frame reached by then. In the second
// case ticks fall at 0, 50, 100 and 150 ms and frame 1 starts at 100, which gives 0, 0, 1, 2.
TEST(ObjectLoading, TickTablesFollowTheFrameSpacing) {
  struct Case {
    std::vector<int> times;
    // Milliseconds from the first frame, not from time zero: frames at 500, 534 and 568 end at 68,
    // and 68 ms over two ticks is the interval of 34.
    int animEnd;
    std::vector<int32_t> ticks;
    float interval;
    // Seconds from the first frame. With frames at 0, 33 and 66 ms the last is 0.067, since two
    // ticks of 33.333 ms come to 67 in whole milliseconds.
    std::vector<float> frameTimes;
  };
  const Case cases[] = {
      {{0}, 0, {0}, 0, {0}},
      {{0, 100, 150}, 150, {0, 0, 1, 2}, 50, {0, 0.1f, 0.15f}},
      // Frames every 33 ms run on ticks of a thirtieth of a second.
      {{0, 33, 66}, 66, {0, 1, 2}, 33.333332f, {0, 0.033f, 0.067f}},
      // 32 or 34 ms count ticks of a thirtieth but spread the end time over them.
      {{0, 32, 64}, 64, {0, 1, 2}, 32, {0, 0.032f, 0.064f}},
      {{500, 534, 568}, 68, {0, 1, 2}, 34, {0, 0.034f, 0.068f}},
  };
  for (const Case& c : cases) {
    ScenePack::ObjectProperties record = Record("Node", {});
    record.set_animtimeend(c.animEnd);
    for (size_t i = 0; i < c.times.size(); ++i) {
      ScenePack::MatrixFrame* f = record.add_matrixframe();
      f->set_time(c.times[i]);
      SetMatrix(f->mutable_matrix(), Translation(float(i), 0, 0));
    }
    std::unique_ptr<Object> o(new Object(record));
    EXPECT_EQ(o->GetTickFrames(), c.ticks) << c.times.size() << " frames, end " << c.animEnd;
    EXPECT_FLOAT_EQ(o->GetTickInterval(), c.interval);
    ASSERT_EQ(o->GetFrameTimes().size(), c.frameTimes.size());
    // The tolerance is a thousandth of a millisecond, so a time kept as 0.066 instead of 0.067
    // fails.
    for (size_t i = 0; i < c.frameTimes.size(); ++i) EXPECT_NEAR(o->GetFrameTimes()[i], c.frameTimes[i], 1e-6f);
    ExpectMatrixNear(o->m_LocalMatrix, Translation(0, 0, 0));
  }
}

// Held runs on ticks of a thirtieth of a second, so 5000 ms need 150 steps and 151 entries, well
// below the limit of 3 x 256 = 768. In Backwards the two steps that do not increase become 1 ms
// each and the last keeps its own 60 - 20 = 40 ms, so the frames lie at 0, 40, 41, 42 and 82 ms;
// with 1 ms ticks that makes 83 entries.
TEST(ObjectLoading, RecordsThatAskTooMuchOrGoBackInTimeAreLogged) {
  struct Case {
    const char* name;
    std::vector<int> times;
    size_t ticks, frames;  // the table's length and the frames kept
    const char* logged;    // null: nothing
  } cases[] = {
      // A long still pose between two frames is a plain record.
      {"Held", {0, 33, 5000}, 151, 3, nullptr},
      // Three frames cannot need fifty million ticks: the animation is refused, the object stands still.
      {"Greedy", {0, 1, 50000000}, 1, 1,
       "ERROR: object Greedy: its animation needs 50000001 ticks for 3 matrix frames, more than 256 a frame; it "
       "stands at its first frame\n"},
      // Times that do not increase count as 1 ms apart, and say so.
      {"Backwards", {0, 40, 40, 20, 60}, 83, 5,
       "ERROR: object Backwards: 2 of its matrix frames do not come after the one before; each is taken 1 ms later\n"},
  };
  for (const Case& c : cases) {
    ScenePack::ObjectProperties record = Record(c.name, {});
    record.set_animtimeend(c.times.back());
    for (size_t i = 0; i < c.times.size(); ++i) {
      ScenePack::MatrixFrame* f = record.add_matrixframe();
      f->set_time(c.times[i]);
      // x starts at 1, so that the first frame differs from the identity. The check of
      // m_LocalMatrix then tells a refused animation resting on its first frame from one that fell
      // back to a default matrix.
      SetMatrix(f->mutable_matrix(), Translation(float(i + 1), 0, 0));
    }
    // The log keeps growing from case to case; its length is noted so that earlier lines are not
    // searched.
    const size_t mark = g_Log.GetText().size();
    std::unique_ptr<Object> o(new Object(record));
    const std::string log = g_Log.GetText().substr(mark);
    EXPECT_EQ(o->GetTickFrames().size(), c.ticks) << c.name;
    EXPECT_EQ(o->GetMatrixFrameCount(), c.frames) << c.name;
    EXPECT_EQ(o->GetFrameTimes().size(), c.frames) << c.name;
    ExpectMatrixNear(o->m_LocalMatrix, Translation(1, 0, 0));
    if (c.logged) {
      EXPECT_NE(log.find(c.logged), std::string::npos) << c.name << "\n" << log;
    } else {
      EXPECT_EQ(log, "") << c.name;
    }
  }
}

// A name beginning with bb3 sets both flags in the constructor, one beginning with bb2 sets
// neither, so code that wants such an object to turn has to set m_bBillboard itself. The axial
// flag is on even for a plain object and has an effect only together with m_bBillboard.
TEST(ObjectLoading, NamesChooseBillboardsAndMetadataIsParsed) {
  struct Case {
    const char* name;
    bool billboard, up;
  };
  for (const Case& c : {Case{"bb3Leaf", true, true}, Case{"bb2Palm", false, false}, Case{"Rock", false, false}}) {
    std::unique_ptr<Object> o(new Object(Record(c.name, {{0, Identity()}})));
    EXPECT_EQ(o->m_bBillboard, c.billboard) << c.name;
    EXPECT_EQ(o->m_bBillboardUp, c.up) << c.name;
    EXPECT_TRUE(o->m_bBillboardAxial);
  }
  ScenePack::ObjectProperties record = Record("Meta", {{0, Translation(1, 2, 3)}});
  record.set_parentname("Parent");
  record.set_metadata("{\"kind\": \"palm\", \"height\": 4}");
  std::unique_ptr<Object> o(new Object(record));
  EXPECT_EQ(o->GetParentName(), "Parent");
  EXPECT_EQ(o->GetMetadata()["kind"], "palm");
  ExpectVectorNear(*o->GetLocalPosition(), D3DXVECTOR3(1, 2, 3));
  // Objects made with plain new lie on a 16-byte boundary; a change to how they are allocated has
  // to keep this.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(o.get()) % 16, 0u);

  record.set_metadata("{\"kind\": ");
  // The metadata is parsed inside the constructor, so broken text throws from there. The language
  // then frees the memory of the unfinished object, and the bare new leaves nothing behind.
  EXPECT_THROW(new Object(record), nlohmann::json::parse_error);
  // A record without frames stands at the identity.
  std::unique_ptr<Object> bare(new Object(Record("Bare", {})));
  ExpectMatrixNear(bare->m_LocalMatrix, Identity());
  // The identity pose is stored as a frame of its own, so the frame count is 1 and not 0.
  EXPECT_EQ(bare->GetMatrixFrameCount(), 1u);
}

// The clock moves only when a test calls Advance, 25 ms a step, so each pose can be worked out by
// hand.
class ObjectAnimation : public FixedClockTest {
 protected:
  // Frames at 0, 100 and 150 ms moving along x through 0, 10 and 20.
  std::unique_ptr<Object> MakeMover() {
    return std::unique_ptr<Object>(new Object(Record(
        "Mover", {{0, Translation(0, 0, 0)}, {100, Translation(10, 0, 0)}, {150, Translation(20, 0, 0)}}, 150)));
  }
  // Under an identity parent the world matrix equals the local one, so _41 is the animated x. The
  // call also runs the update that samples the animation at the current time; reading
  // m_WorldMatrix without it gives the pose of the last update.
  float X(Object& o) {
    o.UpdateTransform(Identity());
    return o.m_WorldMatrix._41;
  }
};

TEST_F(ObjectAnimation, InterpolatesBetweenTheFramesOfTheTickTable) {
  std::unique_ptr<Object> o = MakeMover();
  // The arguments used here are start and end in milliseconds, speed, number of passes, whether
  // descendants start too, and whether the object returns to its start pose at the end. A pass
  // count of -1 repeats without end.
  o->StartAnimation(0, 0, 150, 1, -1, false, false);
  EXPECT_NEAR(X(*o), 0, 1e-5f);
  Advance();  // 25 ms: a quarter of the way to frame 1
  EXPECT_NEAR(X(*o), 2.5f, 1e-3f);
  // Frame 1 lasts from 100 to 150 ms, so 125 ms gives 10 + 10 x 25 / 50 = 15. The blend follows
  // the frames' own times and not the tick.
  Advance(4);  // 125 ms: half way from frame 1 to frame 2
  EXPECT_NEAR(X(*o), 15, 1e-3f);
  Advance(2);  // 175 ms: the second pass, 25 ms in
  EXPECT_NEAR(X(*o), 2.5f, 1e-3f);
  EXPECT_TRUE(o->IsAnimationStarted(false));
}

// Two passes of 75 ms end at 150 ms, and seven steps reach 175 ms, safely past the end. The three
// further steps show that the resting pose does not move again.
TEST_F(ObjectAnimation, FiniteLoopsRestOnTheEndOrStartPose) {
  for (bool resetAtEnd : {false, true}) {
    std::unique_ptr<Object> o = MakeMover();
    o->StartAnimation(0, 0, 150, 2, 2, false, resetAtEnd);  // double speed: a pass takes 75 ms
    Advance(7);
    // Called for its update; the matrix is read two lines down.
    X(*o);
    EXPECT_FALSE(o->IsAnimationStarted(false));
    EXPECT_NEAR(o->m_WorldMatrix._41, resetAtEnd ? 0 : 20, 1e-4f) << resetAtEnd;
    Advance(3);
    EXPECT_NEAR(X(*o), resetAtEnd ? 0 : 20, 1e-4f);
  }
}

// When the end lies before the start, the length is the last frame's time less the difference of
// the two. For 200 to 0 that is 150 - 200 = -50 ms, and a length below zero refuses the start.
TEST_F(ObjectAnimation, ABackwardsRangeRunsToTheLastFrameLessTheDifference) {
  std::unique_ptr<Object> o = MakeMover();
  o->StartAnimation(0, 100, 50, 1, 1, false, false);  // from 100 ms, 150 - 50 = 100 ms long
  EXPECT_FLOAT_EQ(o->m_Animation.m_fDuration, 0.1f);
  EXPECT_FLOAT_EQ(o->m_Animation.m_fStart, 0.1f);
  Advance();  // 25 ms in: half way from frame 1 to frame 2
  EXPECT_NEAR(X(*o), 15, 1e-3f);
  // A backwards range longer than the recording does not start.
  std::unique_ptr<Object> other = MakeMover();
  other->StartAnimation(0, 200, 0, 1, -1, false, false);
  EXPECT_FALSE(other->IsAnimationStarted(false));
}

// One second is still inside the first pass of 5000 ms, so looping does not bring the tick back
// into range. At 33.333 ms a tick it is number 30, and the lookup has to stop at entry 2, the pose
// at x = 2.
TEST_F(ObjectAnimation, AnEndTimeBeyondTheTableReadsItsLastTick) {
  // 33 ms frames run on thirtieth-second ticks; a recorded end far past the frames must not read past
  // the table.
  std::unique_ptr<Object> o(new Object(
      Record("Long", {{0, Translation(0, 0, 0)}, {33, Translation(1, 0, 0)}, {66, Translation(2, 0, 0)}}, 5000)));
  o->StartAnimation(0, 0, 5000, 1, -1, false, false);
  Advance(40);  // 1 s: tick 30 of a 3-tick table
  EXPECT_NEAR(X(*o), 2, 1e-5f);
}

// The start is requested on Still, whose single frame cannot play, yet the call must go on to
// Mover below it. Both static flags are cleared on the way, since a frozen object would not show
// its animation.
TEST_F(ObjectAnimation, StartingRecursesAndUnfreezes) {
  std::unique_ptr<Object> root(new Object("Root"));
  std::unique_ptr<Object> still(new Object(Record("Still", {{0, Translation(1, 0, 0)}})));
  std::unique_ptr<Object> mover = MakeMover();
  root->AddChild(still.get());
  still->AddChild(mover.get());
  still->SetStatic(true);
  mover->SetStatic(true);
  still->StartAnimation(0, 0, 150, 1, -1, true, false);
  EXPECT_FALSE(still->IsAnimationStarted(false));  // one frame: nothing to play
  EXPECT_TRUE(still->IsAnimationStarted(true));
  EXPECT_FALSE(still->IsStatic());
  EXPECT_FALSE(mover->IsStatic());
  // The speed is passed down the tree as well, even through an object that plays nothing itself.
  still->SetAnimationSpeed(2);
  EXPECT_EQ(mover->m_Animation.m_Clock.GetSpeed(), 2);
}

// Records the order in which objects are modified.
class Recorder : public ObjectModifier {
 public:
  // The log is borrowed and may be null as long as Modify does not run; the clone test relies on
  // this.
  explicit Recorder(std::vector<std::string>* log) : m_Log(log) {}
  // Writes down x as it stands when the modifier runs, cut to a whole number, so the log shows
  // both the order of the calls and whether the world matrix was ready by then.
  void Modify(Object* object) override {
    m_Log->push_back(object->GetName() + " x=" + std::to_string(int(object->m_WorldMatrix._41)));
    // Changes the object's modifier list while Update is still walking through it.
    if (m_RemoveSelf) object->RemoveModifier(this);
  }
  std::vector<std::string>* m_Log;
  bool m_RemoveSelf = false;
};

// Update goes depth first: an object's world matrix, then its modifiers, then its children. B logs
// 101 because it adds 2 on y only to A's 100 + 1, and C logs 100 + 10.
TEST(ObjectTree, UpdateRunsModifiersBeforeChildrenAndChainsWorldMatrices) {
  std::unique_ptr<Object> root(new Object("Root"));
  std::unique_ptr<Object> a(new Object(Record("A", {{0, Translation(1, 0, 0)}})));
  std::unique_ptr<Object> b(new Object(Record("B", {{0, Translation(0, 2, 0)}})));
  std::unique_ptr<Object> c(new Object(Record("C", {{0, Translation(10, 0, 0)}})));
  root->m_WorldMatrix = Translation(100, 0, 0);
  root->AddChild(a.get());
  a->AddChild(b.get());
  root->AddChild(c.get());
  std::vector<std::string> log;
  Recorder recorder(&log);
  for (Object* o : {root.get(), a.get(), b.get(), c.get()}) o->AddModifier(&recorder);
  root->Update();
  EXPECT_EQ(log, (std::vector<std::string>{"Root x=100", "A x=101", "B x=101", "C x=110"}));
  ExpectMatrixNear(b->m_WorldMatrix, Translation(101, 2, 0));
  ExpectMatrixNear(root->m_WorldMatrix, Translation(100, 0, 0));  // the root keeps its matrices

  std::vector<std::string> visited;
  root->ForEachDescendant([&](Object* o) { visited.push_back(o->GetName()); });
  // This walk goes level by level and leaves out the starting object, so C comes before B, unlike
  // in Update.
  EXPECT_EQ(visited, (std::vector<std::string>{"A", "C", "B"}));
  EXPECT_THROW(root->ForEachDescendant(nullptr), std::bad_function_call);
}

TEST(ObjectTree, AModifierMayRemoveItselfDuringThePass) {
  std::unique_ptr<Object> o(new Object("O"));
  std::vector<std::string> log;
  Recorder first(&log), second(&log);
  first.m_RemoveSelf = true;
  o->AddModifier(&first);
  o->AddModifier(&second);
  o->Update();
  // Two entries mean that the second modifier was not skipped when the first left the list in
  // front of it.
  EXPECT_EQ(log.size(), 2u);
  ASSERT_EQ(o->GetModifiers().size(), 1u);
  EXPECT_EQ(o->GetModifiers()[0], &second);
}

// AddChild on a new parent takes the child out of the old one's list first, so a child is listed
// under one parent at a time. RemoveChild works on the parent's side alone.
TEST(ObjectTree, ReparentingAndRemoval) {
  std::unique_ptr<Object> p(new Object("P")), q(new Object("Q")), child(new Object("Child"));
  p->AddChild(child.get());
  EXPECT_TRUE(p->m_bHasChildren);
  q->AddChild(child.get());
  EXPECT_FALSE(p->m_bHasChildren);
  EXPECT_TRUE(p->GetChildren().empty());
  EXPECT_EQ(child->GetParent(), q.get());
  EXPECT_EQ(child->GetParentName(), "Q");
  p->RemoveChild(child.get());  // not a child of P: nothing changes
  EXPECT_EQ(q->GetChildren().size(), 1u);
  q->RemoveChild(child.get());
  EXPECT_FALSE(q->m_bHasChildren);
  EXPECT_EQ(child->GetParent(), q.get());  // the child keeps its parent pointer and name
}

// The copying constructor hangs the clone under the source's own parent, which is why Root ends
// with two children. The static flag is copied, while children and modifiers stay with the source.
TEST(ObjectTree, ClonesAreChildlessSiblingsAndUnlinkedSourcesGiveUnlinkedClones) {
  std::unique_ptr<Object> root(new Object("Root"));
  std::unique_ptr<Object> source(new Object(Record("Src", {{0, Translation(1, 0, 0)}, {100, Translation(2, 0, 0)}})));
  std::unique_ptr<Object> kid(new Object("Kid"));
  root->AddChild(source.get());
  source->AddChild(kid.get());
  Recorder recorder(nullptr);
  source->AddModifier(&recorder);
  source->SetStatic(true);
  std::unique_ptr<Object> clone(new Object(*source, "Src_copy"));
  EXPECT_EQ(clone->GetName(), "Src_copy");
  EXPECT_EQ(clone->GetParent(), root.get());
  EXPECT_EQ(root->GetChildren().size(), 2u);
  EXPECT_TRUE(clone->GetChildren().empty());
  EXPECT_FALSE(clone->m_bHasChildren);
  EXPECT_TRUE(clone->GetModifiers().empty());
  EXPECT_TRUE(clone->IsStatic());
  EXPECT_EQ(clone->m_MatrixFrames, source->m_MatrixFrames);  // frames are shared

  std::unique_ptr<Object> loner(new Object("Loner"));
  std::unique_ptr<Object> lonerClone(new Object(*loner, "Loner2"));
  EXPECT_EQ(lonerClone->GetParent(), nullptr);
}

// Root's update passes the frozen object by, so its world matrix stays at the identity despite the
// local x of 5. SetWorldMatrix unfreezes it and its child, and the next update replaces the 7 with
// the value computed from the parent.
TEST(ObjectTree, StaticObjectsKeepTheirWorldMatrixUntilUnfrozen) {
  std::unique_ptr<Object> root(new Object("Root")), o(new Object(Record("O", {{0, Translation(5, 0, 0)}})));
  std::unique_ptr<Object> kid(new Object("Kid"));
  root->AddChild(o.get());
  o->AddChild(kid.get());
  o->SetStatic(true);
  kid->SetStatic(true);
  root->Update();
  ExpectMatrixNear(o->m_WorldMatrix, Identity());
  o->SetWorldMatrix(Translation(7, 0, 0));
  EXPECT_FALSE(o->IsStatic());
  EXPECT_FALSE(kid->IsStatic());
  root->Update();
  ExpectMatrixNear(o->m_WorldMatrix, Translation(5, 0, 0));
}

TEST(ObjectBillboards, TurnTowardsTheBillboardCamera) {
  Camera camera("Viewer");
  camera.m_WorldMatrix = Translation(10, 0, 0);
  std::unique_ptr<Object> axial(new Object(Record("Flat", {{0, Translation(0, 0, 0)}})));
  axial->m_bBillboard = true;  // as the scene sets it for "bb_" names
  axial->UpdateTransform(Identity());
  ExpectMatrixNear(axial->m_WorldMatrix, Identity());  // no billboard camera yet
  // The camera is shared by all objects through a static pointer. It points at a local variable
  // here, so it has to be cleared before the test returns.
  Object::s_pBillboardCamera = &camera;
  axial->UpdateTransform(Identity());
  // Local y faces the camera, local z stays up.
  ExpectVectorNear(D3DXVECTOR3(axial->m_WorldMatrix._21, axial->m_WorldMatrix._22, axial->m_WorldMatrix._23),
                   D3DXVECTOR3(1, 0, 0));
  ExpectVectorNear(D3DXVECTOR3(axial->m_WorldMatrix._31, axial->m_WorldMatrix._32, axial->m_WorldMatrix._33),
                   D3DXVECTOR3(0, 0, 1));

  // A full billboard keeps its scale and position and faces the camera with local y.
  std::unique_ptr<Object> full(new Object(Record("bb2_Sun", {{0, Translation(0, 0, 0)}})));
  D3DXMATRIX scaled;
  D3DXMatrixScaling(&scaled, 2, 2, 2);
  scaled._41 = 0;
  scaled._42 = 5;
  full->m_LocalMatrix = scaled;
  full->m_bBillboard = true;
  full->m_bBillboardAxial = false;
  camera.m_WorldMatrix = Translation(0, 5, 10);  // straight above, looking down (-z)
  full->UpdateTransform(Identity());
  const D3DXMATRIX& w = full->m_WorldMatrix;
  // The camera is 10 above the object at (0, 5, 0), so the direction is (0, 0, 1), and the scale
  // of 2 makes the row (0, 0, 2).
  ExpectVectorNear(D3DXVECTOR3(w._21, w._22, w._23), D3DXVECTOR3(0, 0, 2));
  ExpectVectorNear(D3DXVECTOR3(w._41, w._42, w._43), D3DXVECTOR3(0, 5, 0));
  EXPECT_NEAR(D3DXVec3Length(reinterpret_cast<const D3DXVECTOR3*>(&w._11)), 2, 1e-5f);
  Object::s_pBillboardCamera = nullptr;
}

class RotationModifiers : public FixedClockTest {};

TEST_F(RotationModifiers, ConstantRotationByModeAngleAndSpeed) {
  const float halfPi = 1.5707964f;
  std::unique_ptr<Object> parent(new Object("Parent"));
  std::unique_ptr<Object> o(new Object("O"));
  parent->m_WorldMatrix = Translation(0, 0, 5);
  parent->AddChild(o.get());
  o->m_LocalMatrix = Translation(1, 0, 0);
  const D3DXMATRIX world = Translation(1, 0, 5);
  D3DXMATRIX r;
  D3DXMatrixRotationZ(&r, halfPi);
  struct Case {
    int mode;
    D3DXMATRIX expected;
  };
  // Matrices apply from left to right. Mode 0 turns the object about its own origin and leaves it
  // at (1, 0, 5); mode 1 turns it about the world's origin, to (0, 1, 5); mode 2 puts the turn
  // between the local matrix and the parent's world matrix.
  const Case cases[] = {{0, r * world}, {1, world * r}, {2, Translation(1, 0, 0) * r * Translation(0, 0, 5)}};
  for (const Case& c : cases) {
    CRotationModifier rotation;
    rotation.m_nMode = c.mode;
    rotation.SetSpeed(3);
    // The clock stands still in this loop, so the speed of 3 adds nothing and the angle is exactly
    // a quarter turn.
    rotation.SetAngle(halfPi);
    o->m_WorldMatrix = world;
    rotation.Modify(o.get());
    ExpectMatrixNear(o->m_WorldMatrix, c.expected);
  }
  // Mode 2 without a parent: L x R.
  std::unique_ptr<Object> loner(new Object("Loner"));
  loner->m_LocalMatrix = Translation(1, 0, 0);
  CRotationModifier rotation;
  rotation.m_nMode = 2;
  rotation.SetAngle(halfPi);
  rotation.Modify(loner.get());
  ExpectMatrixNear(loner->m_WorldMatrix, Translation(1, 0, 0) * r);

  // 1 rad/s before any speed is set; a negative speed turns back; a stopped one leaves the matrix.
  CRotationModifier turning;
  turning.m_nMode = 0;
  turning.SetAngle(0);
  Advance(4);  // 0.1 s
  o->m_WorldMatrix = Identity();
  turning.Modify(o.get());
  // With this matrix layout _12 holds the sine of the angle, here 0.1 s at 1 rad/s.
  EXPECT_NEAR(o->m_WorldMatrix._12, sinf(0.1f), 1e-5f);
  turning.SetSpeed(-1);
  turning.SetAngle(0);
  Advance(4);
  o->m_WorldMatrix = Identity();
  turning.Modify(o.get());
  EXPECT_NEAR(o->m_WorldMatrix._12, sinf(-0.1f), 1e-5f);
  turning.SetSpeed(0);
  o->m_WorldMatrix = world;
  turning.Modify(o.get());
  ExpectMatrixNear(o->m_WorldMatrix, world);
  EXPECT_EQ(turning.GetName(), "Undefined");
}

TEST_F(RotationModifiers, NoiseRotationTurnsAboutTheObjectsOwnAxesOnly) {
  std::unique_ptr<Object> o(new Object("Boat"));
  const D3DXMATRIX world = Translation(3, 4, 5);
  CNoiseRotation quiet;
  o->m_WorldMatrix = world;
  quiet.Modify(o.get());
  ExpectMatrixNear(o->m_WorldMatrix, world);
  EXPECT_EQ(quiet.GetName(), "NoiseRotation");

  CNoiseRotation noise;
  noise.SetFrequency(1, 1, 1);
  noise.SetPhase(0.3f);
  noise.SetAmplitude(0.2f, 0.2f, 0.2f);
  o->SetStatic(true);
  noise.Modify(o.get());
  // No time has passed, so the samples depend on the phase alone. It goes into a different
  // argument for each axis, which keeps the three angles from being the same sample.
  const D3DXVECTOR3 n(Noise3D(0, 0, 0.3f) * 0.2f, Noise3D(0, 0.3f, 0) * 0.2f, Noise3D(0.3f, 0, 0) * 0.2f);
  D3DXMATRIX rx, ry, rz;
  D3DXMatrixRotationX(&rx, n.x);
  D3DXMatrixRotationY(&ry, n.y);
  D3DXMatrixRotationZ(&rz, n.z);
  // The turns stand to the left of the world matrix, so the boat's position stays at (3, 4, 5).
  // The order y, x, z matters, as rotations do not commute.
  ExpectMatrixNear(o->m_WorldMatrix, ry * rx * rz * world);
  ExpectVectorNear(*o->GetPosition(), D3DXVECTOR3(3, 4, 5));
  EXPECT_FALSE(o->IsStatic());
}

}  // namespace
