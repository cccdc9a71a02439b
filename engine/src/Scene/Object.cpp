// The scene-graph node: loading from a file record with its tick table, the per-frame tree pass, the
// matrix animation, re-parenting, cloning and the three billboard modes.
#include "Engine/Object.h"

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "Engine/Camera.h"
#include "Engine/DebugInfo.h"
#include "Engine/Log.h"
#include "Engine/SceneDebugDraw.h"
#include "Engine/ScenePackFile.h"
#include "Scene.pb.h"

// While this is null, UpdateTransform leaves billboards with their plain world matrix.
Camera* Object::s_pBillboardCamera = nullptr;

namespace {

const D3DXMATRIX kIdentity(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);

// The tick step used for frames recorded at about 30 per second.
const float kThirtyHertzTick = 33.333332f;

// The most ticks an animation's table may have for each matrix frame of its record.
const int kMaxTicksPerFrame = 256;

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
long RoundHalfAway(float value) { return lroundf(value); }

}  // namespace

// Throws like the standard operator new instead of returning null. Memory from _aligned_malloc
// must go back through _aligned_free, so the two operators belong together.
void* Object::operator new(size_t size) {
  void* pointer = _aligned_malloc(size, 16);
  if (!pointer) throw std::bad_alloc();
  return pointer;
}

void Object::operator delete(void* pointer) { _aligned_free(pointer); }

// Both frame lists start empty. StartAnimation refuses fewer than two frame times, which keeps
// EvaluateAnimation from indexing an empty list.
Object::Object(const std::string& name)
    : m_LocalMatrix(kIdentity),
      m_WorldMatrix(kIdentity),
      m_Name(name),
      m_MatrixFrames(std::make_shared<std::vector<D3DXMATRIX>>()),
      m_FrameTimes(std::make_shared<std::vector<float>>()) {}

Object::Object(const ScenePack::ObjectProperties& record) : Object(std::string()) { LoadProperties(record); }

// A clone shares the recorded frames and times through their shared pointers but copies the tick
// table and the animation state. Children and modifiers are not taken over.
Object::Object(const Object& source, const std::string& name)
    : m_LocalMatrix(source.m_LocalMatrix),
      m_WorldMatrix(source.m_WorldMatrix),
      m_Animation(source.m_Animation),
      m_bStatic(source.m_bStatic),
      m_Name(name),
      m_pParent(nullptr),
      m_ParentName(source.m_ParentName),
      m_AnimTimeStart(source.m_AnimTimeStart),
      m_AnimTimeEnd(source.m_AnimTimeEnd),
      m_MatrixFrames(source.m_MatrixFrames),
      m_FrameTimes(source.m_FrameTimes),
      m_TickInterval(source.m_TickInterval),
      m_TickFrames(source.m_TickFrames),
      m_bBillboard(source.m_bBillboard),
      m_bBillboardAxial(source.m_bBillboardAxial),
      m_bBillboardUp(source.m_bBillboardUp),
      m_bShowDebugInfo(source.m_bShowDebugInfo),
      m_Metadata(source.m_Metadata) {
  // m_pParent starts as null so that AddChild only appends here and does not first try to detach
  // the clone from a parent.
  if (source.m_pParent) source.m_pParent->AddChild(this);
}

// Deleting an object neither deletes its children nor removes it from its parent's list; whoever
// owns the objects must see to both.
Object::~Object() = default;

void Object::LoadProperties(const ScenePack::ObjectProperties& record) {
  m_Name = record.name();
  m_ParentName = record.parentname();
  // The axial mode is the default and has no effect until m_bBillboard is set. Scene::AddObject
  // clears it for names starting with "bb2_".
  m_bBillboardAxial = true;
  if (m_Name.compare(0, 3, "bb3") == 0) {
    m_bBillboard = true;
    m_bBillboardUp = true;
  }
  m_AnimTimeStart = uint32_t(record.animtimestart());
  m_AnimTimeEnd = uint32_t(record.animtimeend());

  // A record without frames stands still at the identity.
  const int n = std::max(1, record.matrixframe_size());
  // New lists are made rather than the old ones rewritten, because clones may share the old ones.
  m_MatrixFrames = std::make_shared<std::vector<D3DXMATRIX>>(size_t(n), kIdentity);
  m_FrameTimes = std::make_shared<std::vector<float>>(size_t(n), 0.0f);
  std::vector<D3DXMATRIX>& frames = *m_MatrixFrames;
  if (record.matrixframe_size() > 0) MatrixFromScenePack(record.matrixframe(0).matrix(), &frames[0]);
  m_LocalMatrix = frames[0];

  // One tick and a zero interval describe an object that stands still; EvaluateAnimation reads an
  // interval of zero as "show the last frame".
  m_TickFrames.assign(1, 0);
  m_TickInterval = 0;
  if (n > 1) BuildTickTable(record);

  // Malformed metadata throws here and passes out through the constructor; Scene::LoadSceneFile
  // catches it and leaves the piece out.
  if (record.has_metadata()) m_Metadata = nlohmann::json::parse(record.metadata(), nullptr, true, false);
}

// Turns uneven frame times into a table with one entry per tick, each naming the frame at or
// before it, so playback finds its frame without a search. Frames at 0, 100 and 300 ms have gaps
// of 100 and 200; the smallest is the step, so the gaps take 1 and 2 ticks and the table becomes
// 0, 1, 1, 2.
void Object::BuildTickTable(const ScenePack::ObjectProperties& record) {
  const int n = record.matrixframe_size();
  // Frame-time differences in milliseconds; times that do not increase count as 1 ms apart.
  std::vector<int64_t> d(size_t(n), 0);
  int64_t smallest = std::numeric_limits<int64_t>::max();
  int repaired = 0;
  for (int j = 1; j < n; ++j) {
    const int64_t difference = int64_t(record.matrixframe(j).time()) - record.matrixframe(j - 1).time();
    if (difference < 1) ++repaired;
    d[size_t(j)] = std::max<int64_t>(1, difference);
    smallest = std::min(smallest, d[size_t(j)]);
  }
  if (repaired)
    g_Log.Print("ERROR: object %s: %d of its matrix frames do not come after the one before; each is taken 1 ms "
                "later\n", m_Name.c_str(), repaired);
  // Whole milliseconds cannot hold a thirtieth of a second, so a smallest gap of 32, 33 or 34 ms
  // is taken as 33.33.
  const float step = std::llabs(smallest - 33) <= 1 ? kThirtyHertzTick : float(smallest);

  // The table has an entry for every tick, so its length comes from the record's times: it is bounded by
  // the frames the record really holds, or a few corrupt times would ask for gigabytes.
  double needed = 1;
  // Summed in double, so that huge gaps cannot overflow an integer before the limit is tested.
  for (int j = 1; j < n; ++j) needed += std::max(1.0, std::round(double(d[size_t(j)]) / step));
  if (needed > double(kMaxTicksPerFrame) * n) {
    g_Log.Print("ERROR: object %s: its animation needs %.0f ticks for %d matrix frames, more than %d a frame; it "
                "stands at its first frame\n", m_Name.c_str(), needed, n, kMaxTicksPerFrame);
    // The tick table still has the single entry from LoadProperties, so cutting the lists to one
    // frame keeps all three consistent, and StartAnimation will refuse the object.
    m_MatrixFrames->resize(1);
    m_FrameTimes->resize(1);
    return;
  }

  std::vector<long> ticks(size_t(n), 0);
  long length = 1;
  for (int j = 1; j < n; ++j) {
    ticks[size_t(j)] = std::max(1L, RoundHalfAway(float(d[size_t(j)]) / step));
    length = long(float(length) + float(ticks[size_t(j)]));
  }
  m_TickFrames.assign(size_t(length), 0);
  // Only a gap of exactly 33 fixes the interval. Otherwise the record's end time is spread over
  // the ticks: 300 ms over a table of 4 entries gives 300 / 3 = 100 ms.
  if (smallest == 33)
    m_TickInterval = kThirtyHertzTick;
  else if (length > 1)
    m_TickInterval = float(m_AnimTimeEnd) / float(length - 1);

  // Entry 0 already names frame 0, so filling starts at entry 1. Each later frame first repeats
  // its predecessor for the ticks in between and then takes one entry of its own.
  size_t p = 1;
  float accumulated = m_TickInterval;
  std::vector<D3DXMATRIX>& frames = *m_MatrixFrames;
  std::vector<float>& times = *m_FrameTimes;
  for (int j = 1; j < n; ++j) {
    for (long k = 1; k < ticks[size_t(j)]; ++k) {
      m_TickFrames[p++] = j - 1;
      accumulated += m_TickInterval;
    }
    m_TickFrames[p] = j;
    MatrixFromScenePack(record.matrixframe(j).matrix(), &frames[size_t(j)]);
    // Times are taken from the tick grid, not from the record, so that the table look-up and the
    // blend in EvaluateAnimation agree. They are rounded to whole milliseconds: 33.33 becomes
    // 0.033 s.
    times[size_t(j)] = float(RoundHalfAway(accumulated)) * 0.001f;
    accumulated += m_TickInterval;
    ++p;
  }
}

// Expects this object's world matrix to be current, since the parent's loop has just computed it.
// Modifiers change that matrix before the children inherit it, so a modifier's effect carries down
// the tree.
void Object::Update() {
  if (m_bShowDebugInfo) DrawDebugMarkers();
  // Modifiers removed during the pass stay listed until it ends, so the walk never skips one.
  m_bModifying = true;
  // Walked by index because a modifier may add another one during the pass; the new one then runs
  // in the same pass.
  for (size_t i = 0; i < m_Modifiers.size(); ++i) m_Modifiers[i]->Modify(this);
  m_bModifying = false;
  // The flag must be down by now, or RemoveModifier would queue the removal again, into the very
  // list being walked.
  for (ObjectModifier* modifier : m_PendingRemovals) RemoveModifier(modifier);
  m_PendingRemovals.clear();

  if (!m_bHasChildren) return;
  // Also by index, with the size read anew: a clone made during the walk is appended to this list
  // and would invalidate iterators.
  for (size_t i = 0; i < m_Children.size(); ++i) {
    Object* child = m_Children[i];
    child->UpdateAnimation();
    child->UpdateTransform(m_WorldMatrix);
    child->Update();
  }
}

// A static object keeps its last world matrix and ignores its parent's movement, which is why
// ClearStatic reaches the whole subtree.
void Object::UpdateTransform(const D3DXMATRIX& parentWorld) {
  if (m_bStatic) return;
  EvaluateAnimation();
  D3DXMatrixMultiply(&m_WorldMatrix, &m_LocalMatrix, &parentWorld);
  if (m_bBillboard && s_pBillboardCamera) TurnBillboard();
}

void Object::EvaluateAnimation() {
  Animation& a = m_Animation;
  if (!a.m_bRunning) return;
  const float t = float(a.m_Clock.GetTime());
  // Skips the work while the clock stands still. The NaN that StartAnimation stores makes this
  // comparison false, so the first evaluation gets through.
  if (fabsf(a.m_fLastClockTime - t) <= 1e-5f) return;
  a.m_fLastClockTime = t;

  // fmodf keeps the sign of the time, so a clock running backwards needs the correction: at -0.5 s
  // in a 2 s range the position becomes 1.5 s.
  float r = fmodf(t, a.m_fDuration);
  if (r < 0) r += a.m_fDuration;
  // A loop count of -1 plays without end. With one loop of 2 s, the quotient reaches 1 at t = 2
  // and the animation stops, on the start or the end of its range. The final pose is still
  // computed below.
  if (a.m_nLoops != -1 && floorf(t / a.m_fDuration) >= float(a.m_nLoops)) {
    a.m_bRunning = false;
    r = a.m_bResetAtEnd ? 0 : a.m_fDuration;
  }
  const float s = r + a.m_fStart;
  const std::vector<D3DXMATRIX>& frames = *m_MatrixFrames;
  const std::vector<float>& times = *m_FrameTimes;
  const size_t last = frames.size() - 1;
  // The recorded end time is in milliseconds and s in seconds. From the end onwards the last frame
  // is held.
  if (s >= float(m_AnimTimeEnd) * 0.001f || m_TickInterval <= 0) {
    m_LocalMatrix = frames[last];
    return;
  }
  // A time past the table (an end time beyond the last frame) reads the table's last tick.
  const float tickPosition = s * 1000 / m_TickInterval;
  // A negative float must not be converted to an unsigned type, so it is set to 0 first.
  size_t tick = tickPosition > 0 ? size_t(tickPosition) : 0;
  if (tick >= m_TickFrames.size()) tick = m_TickFrames.size() - 1;
  const size_t f = size_t(m_TickFrames[tick]);
  if (f >= last) {
    m_LocalMatrix = frames[last];
    return;
  }
  // With frame times 0, 0.1 and 0.3 s and a 100 ms interval, s = 0.2 reads tick 2, which names
  // frame 1, and w = (0.2 - 0.1) / 0.2 = 0.5. Frames with equal times give w = 0 instead of a
  // division by zero.
  const float span = times[f + 1] - times[f];
  const float w = span > 0 ? (s - times[f]) / span : 0;
  // Matrices are blended element by element, so a large turn between two frames also shrinks the
  // object on the way.
  for (int i = 0; i < 16; ++i) m_LocalMatrix[i] = frames[f][i] * (1 - w) + frames[f + 1][i] * w;
}

void Object::DrawDebugMarkers() {
  SceneDebugDraw::DrawAxes(m_WorldMatrix, 10);
  SceneDebugDraw::DrawName(m_Name, *reinterpret_cast<const D3DXVECTOR3*>(&m_WorldMatrix._41), true, true);
  // The trajectory: every recorded frame under the parent's transform.
  const std::vector<D3DXMATRIX>& frames = *m_MatrixFrames;
  if (frames.size() < 2) return;
  static const float kTrail[4] = {1, 1, 1, 0.5f};
  D3DXMATRIX parent;
  D3DXMatrixIdentity(&parent);
  if (m_pParent) parent = m_pParent->m_WorldMatrix;
  // The trail starts at the object's present position, so its first line leads from there to the
  // first recorded frame.
  D3DXVECTOR3 from(m_WorldMatrix._41, m_WorldMatrix._42, m_WorldMatrix._43);
  for (const D3DXMATRIX& frame : frames) {
    const D3DXMATRIX world = frame * parent;
    const D3DXVECTOR3 to(world._41, world._42, world._43);
    CDebugInfo::Instance()->AddLine(from, to, kTrail);
    from = to;
  }
}

// Points at the live translation row of the world matrix: the value changes with the object, and
// the pointer must not outlive it.
const D3DXVECTOR3* Object::GetPosition() { return reinterpret_cast<const D3DXVECTOR3*>(&m_WorldMatrix._41); }

const D3DXVECTOR3* Object::GetLocalPosition() { return reinterpret_cast<const D3DXVECTOR3*>(&m_LocalMatrix._41); }

void Object::ClearStatic() {
  m_bStatic = false;
  for (Object* child : m_Children) child->ClearStatic();
}

bool Object::SetShowDebugInfo(bool show) {
  m_bShowDebugInfo = show;
  return true;
}

// Only the pointer is kept. A modifier added twice runs twice, and one RemoveModifier call takes
// out one of the two entries.
void Object::AddModifier(ObjectModifier* modifier) { m_Modifiers.push_back(modifier); }

// A removal asked for during the pass is only queued, and the modifier may still run in that pass,
// so it must stay alive until the pass ends.
void Object::RemoveModifier(ObjectModifier* modifier) {
  if (m_bModifying) {
    m_PendingRemovals.push_back(modifier);
    return;
  }
  for (auto it = m_Modifiers.begin(); it != m_Modifiers.end(); ++it) {
    if (*it == modifier) {
      m_Modifiers.erase(it);
      return;
    }
  }
}

// Moves the child from its old parent. Its local matrix is unchanged, so it takes up the same
// offset from the new parent at the next transform. Only an object hung under itself is refused
// here; callers must rule out longer rings, as Scene::LoadSceneFile does with HangsUnder.
void Object::AddChild(Object* child) {
  if (!child || child == this) return;
  if (child->m_pParent) child->m_pParent->RemoveChild(child);
  m_bHasChildren = true;
  child->m_pParent = this;
  if (&child->m_ParentName != &m_Name) child->m_ParentName = m_Name;
  m_Children.push_back(child);
}

// The child's own parent pointer is left alone; AddChild overwrites it right afterwards.
void Object::RemoveChild(Object* child) {
  for (auto it = m_Children.begin(); it != m_Children.end(); ++it) {
    if (*it == child) {
      m_Children.erase(it);
      m_bHasChildren = !m_Children.empty();
      return;
    }
  }
}

// The matrix holds only until UpdateTransform next rebuilds it from the local matrix. A static
// object becomes movable, along with its subtree.
void Object::SetWorldMatrix(const D3DXMATRIX& matrix) {
  m_WorldMatrix = matrix;
  if (m_bStatic) ClearStatic();
}

void Object::StartAnimation(float offsetMs, uint32_t fromMs, uint32_t toMs, float speed, int32_t loops,
                            bool recursive, bool resetAtEnd) {
  const std::vector<float>& times = *m_FrameTimes;
  if (times.size() > 1 && fromMs != toMs) {
    // From 1000 to 3000 plays 2 s. When the start is not below the end, the difference is taken
    // off the recording: from 1000 to 0 in a 5 s recording plays the 4 s from 1 s to its end.
    const float duration =
        toMs > fromMs ? float(toMs - fromMs) * 0.001f : times.back() - float(fromMs - toMs) * 0.001f;
    // A backwards range longer than the recording has no length to play.
    if (duration > 0) {
      Animation& a = m_Animation;
      a.m_nLoops = loops;
      a.m_fStart = float(fromMs) * 0.001f;
      a.m_fDuration = duration;
      a.m_Clock.SetSpeed(speed);
      a.m_bRunning = true;
      a.m_Clock.SetTime(offsetMs * 0.001f);
      a.m_bResetAtEnd = resetAtEnd;
      // The first evaluation after a start always runs, even at the clock time of the last one.
      a.m_fLastClockTime = std::numeric_limits<float>::quiet_NaN();
    }
  }
  // Children are started even when this object has nothing to play. A child without
  // m_bStartFromParent stops the descent for its whole subtree.
  if (recursive)
    for (Object* child : m_Children)
      if (child->m_Animation.m_bStartFromParent)
        child->StartAnimation(offsetMs, fromMs, toMs, speed, loops, recursive, resetAtEnd);
  // UpdateTransform returns early for static objects, so the animation would never be evaluated
  // without this.
  if (m_bStatic) ClearStatic();
}

void Object::SetAnimationSpeed(float speed) {
  m_Animation.m_Clock.SetSpeed(speed);
  for (Object* child : m_Children) child->SetAnimationSpeed(speed);
}

bool Object::IsAnimationStarted(bool recursive) {
  if (m_Animation.m_bRunning) return true;
  if (recursive)
    for (Object* child : m_Children)
      if (child->IsAnimationStarted(true)) return true;
  return false;
}

// Visits all direct children before any grandchild. The function must not add or remove children
// of the visited nodes, because these loops hold iterators into the lists.
void Object::ForEachDescendant(const std::function<void(Object*)>& function) {
  if (!function) throw std::bad_function_call();
  for (Object* child : m_Children) function(child);
  for (Object* child : m_Children) child->ForEachDescendant(function);
}

namespace {

// Returns false and leaves the vector as it was when it is too short to have a direction, or is
// NaN.
bool NormalizeInPlace(D3DXVECTOR3& v) {
  const float length = D3DXVec3Length(&v);
  if (!(length > 1e-20f)) return false;
  v /= length;
  return true;
}

// With row vectors, the object's own x, y and z axes are carried onto the three given directions.
D3DXMATRIX RotationFromRows(const D3DXVECTOR3& x, const D3DXVECTOR3& y, const D3DXVECTOR3& z) {
  return D3DXMATRIX(x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, 0, 0, 0, 1);
}

}  // namespace

// Degenerate directions (the camera on the object's z axis, or looking along its up vector) leave the
// plain world matrix.
void Object::TurnBillboard() {
  Camera* camera = s_pBillboardCamera;
  D3DXMATRIX& w = m_WorldMatrix;
  const D3DXVECTOR3 zAxis(0, 0, 1);
  // Both of these modes work in the object's own space and turn it only about its z axis, so
  // scale, position and tilt from the world matrix survive.
  if (m_bBillboardUp || m_bBillboardAxial) {
    D3DXMATRIX inverse;
    if (!D3DXMatrixInverse(&inverse, nullptr, &w)) return;
    D3DXVECTOR3 x, y;
    if (m_bBillboardUp) {
      const D3DXMATRIX& view = camera->m_View;
      // The second column of the view matrix is the camera's up direction in world space.
      const D3DXVECTOR3 up(view._12, view._22, view._32);
      D3DXVECTOR3 u;
      D3DXVec3TransformNormal(&u, &up, &inverse);
      if (!NormalizeInPlace(u)) return;
      D3DXVec3Cross(&x, &zAxis, &u);
      if (!NormalizeInPlace(x)) return;
      // For u = (0, 1, 0), x is (-1, 0, 0) and y is (0, -1, 0): y points against the camera's up
      // direction.
      D3DXVec3Cross(&y, &zAxis, &x);
    } else {
      const D3DXVECTOR3 eye(camera->m_WorldMatrix._41, camera->m_WorldMatrix._42, camera->m_WorldMatrix._43);
      D3DXVECTOR3 c;
      D3DXVec3TransformCoord(&c, &eye, &inverse);
      // Dropping z leaves the camera's bearing around the z axis. A camera at (3, 4, 10) gives y =
      // (0.6, 0.8, 0) and x = (0.8, -0.6, 0).
      y = D3DXVECTOR3(c.x, c.y, 0);
      if (!NormalizeInPlace(y)) return;
      x = D3DXVECTOR3(y.y, -y.x, 0);
      NormalizeInPlace(x);
    }
    const D3DXMATRIX b = RotationFromRows(x, y, zAxis);
    D3DXMatrixMultiply(&w, &b, &w);
    return;
  }
  // The full mode replaces the object's rotation: its y axis points straight at the camera, and
  // the position is put back at the end.
  D3DXVECTOR3 up;
  camera->GetUp(&up);
  const D3DXVECTOR3 eye(camera->m_WorldMatrix._41, camera->m_WorldMatrix._42, camera->m_WorldMatrix._43);
  const D3DXVECTOR3 origin(w._41, w._42, w._43);
  D3DXVECTOR3 d = eye - origin, x, z;
  if (!NormalizeInPlace(d)) return;
  D3DXVec3Cross(&x, &d, &up);
  if (!NormalizeInPlace(x)) return;
  D3DXVec3Cross(&z, &x, &d);
  NormalizeInPlace(z);
  const D3DXMATRIX b = RotationFromRows(x, d, z);
  D3DXMATRIX s;
  D3DXMatrixScaling(&s, sqrtf(w._11 * w._11 + w._21 * w._21 + w._31 * w._31),
                    sqrtf(w._12 * w._12 + w._22 * w._22 + w._32 * w._32),
                    sqrtf(w._13 * w._13 + w._23 * w._23 + w._33 * w._33));
  D3DXMATRIX t;
  D3DXMatrixTranslation(&t, origin.x, origin.y, origin.z);
  w = b * s * t;
}
