// Binding, animating and drawing a fish model.
#include "SeaLife/FishBody.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Engine/DeviceStateCache.h"
#include "Engine/GeomObject.h"
#include "Engine/Log.h"
#include "Engine/Noise.h"
#include "Engine/Scene.h"

namespace {

bool Contains(const std::string& name, const char* marker) { return name.find(marker) != std::string::npos; }

// Measures a column, not a row, because Update puts the scale after the rotation: with row vectors
// that leaves the x, y and z scales as the lengths of columns 0, 1 and 2, whatever the rotation.
float ColumnLength(const D3DXMATRIX& m, int column) {
  return sqrtf(m(0, column) * m(0, column) + m(1, column) * m(1, column) + m(2, column) * m(2, column));
}

void RemoveModifierFrom(Object* object, ObjectModifier* modifier) {
  if (object && modifier) object->RemoveModifier(modifier);
}

}  // namespace

// A random seed shifts each fin's place in the noise, so the two fins don't speed up and slow down
// together.
FinAnimation::FinAnimation() : seed(float(rand())) {}

CFishBody::CFishBody() = default;

// Release writes to the bound root, so the scene's objects must outlive this body unless Release
// has already run.
CFishBody::~CFishBody() { Release(); }

// The two branches meet at speed 3 (0.05 * 3 = 0.15), so the tail beat never jumps; slower fish
// keep the 0.15 floor, and speed 20 gives 1.
float CFishBody::SwimAnimationRate(float speed) { return speed < 3 ? 0.15f : 0.05f * speed; }

// Flat at 0.5 up to speed 100, where the slope takes over without a step (0.005 * 100 = 0.5);
// speed 200 gives 1.
float CFishBody::FinSpeedFactor(float speed) { return speed < 100 ? 0.5f : 0.005f * speed; }

void CFishBody::FinClip(int lastClip, int coin, float* from, float* to) {
  // Four starts followed by the four matching ends. After clip 0, which ends at 10, the coin picks
  // 0 to 10 or 10 to 28; after clip 1, which ends at 28, it picks 28 back to 10 or 15 to 28.
  static const float table[8] = {0, 10, 28, 15, 10, 28, 10, 28};
  // The masks keep k in 0..3, so k + 4 stays inside the table whatever is passed in.
  const int k = (coin & 1) + 2 * (lastClip & 1);
  *from = table[k];
  *to = table[k + 4];
}

// Bind calls this for the root's descendants. A part takes the first role whose marker its name
// contains; if several parts match the same role, the last one visited keeps it.
void CFishBody::Classify(Object* part) {
  if (part->GetType() != Object::kGeomObject) return;
  GeomObject* geom = static_cast<GeomObject*>(part);
  geom->ExcludeFromAmbient(true);
  const std::string& name = part->GetName();
  if (Contains(name, "_body")) {
    m_pBody = geom;
    return;
  }
  static const char* const fins[4] = {"_plav01", "_plav02", "_plav03", "_plav04"};
  for (int f = 0; f < 4; ++f) {
    // The closing underscore keeps the fin itself apart from its dummies: "_plav01_" does not
    // occur in "_plav01Dummy01_".
    const std::string fin = std::string(fins[f]) + "_";
    const std::string first = std::string(fins[f]) + "Dummy01_";
    const std::string second = std::string(fins[f]) + "Dummy02_";
    if (Contains(name, fin.c_str())) {
      m_pFins[f] = geom;
      geom->SetVisible(false, true);
      return;
    }
    if (Contains(name, first.c_str())) {
      m_pFinDummies1[f] = part;
      // Just the first two fins play random clips; the other two have no entry in m_FinAnimations.
      if (f < 2) {
        // One thirtieth of the dummy's animation, taken from the first dummy that has a length and
        // then shared by both fins. An end time of 3000 gives a unit of 100, so the clip 10 to 28
        // runs from 1000 to 2800.
        if (m_fFinClipUnit < 1.19e-7f) m_fFinClipUnit = float(part->GetAnimTimeEnd()) / 30;
        m_FinAnimations[f].dummy = part;
      }
      return;
    }
    if (Contains(name, second.c_str())) {
      m_pFinDummies2[f] = part;
      return;
    }
  }
  if (Contains(name, "_eye01"))
    m_pEyes[0] = geom;
  else if (Contains(name, "_eye02"))
    m_pEyes[1] = geom;
}

// Call Release before binding again: the modifiers are replaced here, and the old ones must be off
// their objects before they are destroyed.
void CFishBody::Bind(float scaleFactor, Scene* scene, const std::string& name, bool plain) {
  Object* root = scene ? scene->GetObject(name) : nullptr;
  if (!root) {
    g_Log.Print("FAILED to find fish object: %s\n", name.c_str());
    return;
  }
  m_pRoot = root;
  // A geometry root serves as the body until Classify finds a part marked "_body", so this must
  // come before the walk over the descendants.
  m_pBody = root->GetType() == Object::kGeomObject ? static_cast<GeomObject*>(root) : nullptr;
  root->ForEachDescendant([this](Object* part) { Classify(part); });
  if (!m_pBody) {
    g_Log.Print("FAILED to find fish body in object: %s\n", name.c_str());
    return;
  }
  if (root->GetType() == Object::kGeomObject) static_cast<GeomObject*>(root)->ExcludeFromAmbient(false);
  m_bBendMode = !plain;
  if (m_bBendMode) {
    // The body draws itself, bent: the scene's own lists must not draw it (nor the eyes) as well.
    m_pBody->SetVisible(false, false);
    for (GeomObject* eye : m_pEyes)
      if (eye) eye->SetVisible(false, true);
  }
  // Without two mesh frames, or when Init fails, the bend gets no buffers or shader here, and
  // Render takes the unbent path whenever the bend isn't ready.
  if (m_bBendMode && m_pBody->m_MeshFrames.size() >= 2) {
    m_Bend.m_SceneAmbient = scene->GetAmbient();
    if (m_Bend.Init(m_pBody)) {
      m_Bend.CreateBuffers();
      m_Bend.CreateShader(DeviceStateCache::Instance()->m_pDevice);
    }
  }
  // Read before Update first overwrites the root's local matrix, which would otherwise lose the
  // model's own scale.
  const D3DXMATRIX& rootWorld = root->GetWorldMatrix();
  m_vRootScale = D3DXVECTOR3(ColumnLength(rootWorld, 0), ColumnLength(rootWorld, 1), ColumnLength(rootWorld, 2));
  m_fScaleFactor = scaleFactor;
  m_vPosition = D3DXVECTOR3(0, 0, 0);
  m_vDirection = D3DXVECTOR3(1, 0, 0);
  m_fYaw = m_fPitch = 0;
  const D3DXMATRIX& bodyWorld = m_pBody->GetWorldMatrix();
  // Taken before the fish's scale factor reaches the root; GetHalfExtents multiplies that factor
  // in itself, so a later reading would count it twice.
  m_vBodyScale = D3DXVECTOR3(ColumnLength(bodyWorld, 0), ColumnLength(bodyWorld, 1), ColumnLength(bodyWorld, 2));
  m_fAnimationMultiplier = 1;
  root->ClearStatic();  // the root moves every frame from now on

  for (int e = 0; e < 2; ++e) {
    if (!m_pEyes[e]) continue;
    m_EyeModifiers[e].reset(new CRandomRotationModifier(0.2618f, 0, 0.2618f, 0.3f, 3.0f));
    // The object gets a raw pointer while this body keeps ownership, so Release has to take the
    // modifier off before it is destroyed.
    m_pEyes[e]->AddModifier(m_EyeModifiers[e].get());
  }
  for (int f = 0; f < 4; ++f) {
    if (!m_pFinDummies2[f]) continue;
    m_FinWobbles[f].reset(new CNoiseRotation());
    m_FinWobbles[f]->SetFrequency(1, 1, 1);
    m_FinWobbles[f]->SetPhase(10);
    m_FinWobbles[f]->SetAmplitude(0.2f, 0.2f, 0.2f);
    m_pFinDummies2[f]->AddModifier(m_FinWobbles[f].get());
  }

  const float start = float(m_pBody->GetMeshAnimationStartTime()) / 1000;
  const float end = float(m_pBody->GetMeshAnimationEndTime()) / 1000;
  if (m_bBendMode) {
    const float f = scaleFactor != 0 ? scaleFactor : 1;
    // GetHalfExtents needs the body and both scales set above. Dividing by the factor cancels it
    // again, giving a length in unscaled model size: a box 44 long at factor 0.5 has a half length
    // of 11, and 11 / 2.2 / 0.5 = 10, the same as at factor 1.
    m_Bend.m_fBendLength = GetHalfExtents().x / 2.2f / f;
    m_Bend.m_Player.StartSeconds(start, end, 0, 1, -1, false);
  } else {
    // The body's own mesh animation, which also makes its vertex buffers dynamic: the frame's blended
    // key shapes are then uploaded with no-overwrite instead of waiting on a static pool's draws.
    m_pBody->StartMeshAnimation(uint32_t(std::max(0, m_pBody->GetMeshAnimationStartTime())),
                                uint32_t(std::max(0, m_pBody->GetMeshAnimationEndTime())), 0, 1, -1, false);
  }
}

D3DXVECTOR3 CFishBody::GetHalfExtents() const {
  if (!m_pBody) return D3DXVECTOR3(0, 0, 0);
  const D3DXVECTOR3 lo = m_pBody->GetBoundingBoxMin(false), hi = m_pBody->GetBoundingBoxMax(false);
  const float f = m_fScaleFactor;
  const float hx = (hi.x - lo.x) * f * 0.5f * m_vBodyScale.x;
  const float hy = (hi.y - lo.y) * f * 0.5f * m_vBodyScale.y;
  const float hz = (hi.z - lo.z) * f * 0.5f * m_vBodyScale.z;
  // Sorting x and y lets the model lie along either axis; the longer horizontal half comes first,
  // and Bind derives the bend length from it. A 10 by 40 by 12 box at factor 0.5 and body scale 1
  // gives (10, 2.5, 3).
  return D3DXVECTOR3(std::max(hx, hy), std::min(hx, hy), hz);
}

void CFishBody::StepFin(FinAnimation& fin) {
  if (!fin.dummy) return;
  const float t = float(m_Clock.GetTime());
  // The noise drifts slowly with time; values from -1 to 1 would give 0.05 to 0.35 before the
  // speed factor.
  const float rate = (Noise3D(fin.seed + t * 0.01f, 0, 0) * 0.15f + 0.2f) * FinSpeedFactor(m_fSpeed);
  // A new clip is drawn once the last one has ended. The coin is then remembered as lastClip, so
  // the next choice can start from or near the pose this one ends in.
  if (!fin.dummy->IsAnimationStarted(true)) {
    const int coin = rand() & 1;
    float from, to;
    FinClip(fin.lastClip, coin, &from, &to);
    fin.dummy->StartAnimation(0, uint32_t(from * m_fFinClipUnit), uint32_t(to * m_fFinClipUnit), 1, 1, true, false);
    fin.lastClip = coin;
  }
  fin.dummy->SetAnimationSpeed(rate * fin.speedMultiplier);
}

// Run it after the owner has set speed, position and angles for the frame; the values are applied
// here, not when they are set.
void CFishBody::Update() {
  if (m_pBody) {
    const float rate = SwimAnimationRate(m_fSpeed) * m_fAnimationMultiplier;
    if (m_bBendMode)
      m_Bend.m_Player.SetSpeed(rate);
    else
      m_pBody->SetMeshAnimationSpeed(rate);
  }
  if (m_pRoot) {
    D3DXMATRIX pitch, yaw, t;
    D3DXMatrixRotationY(&pitch, m_fPitch);
    D3DXMatrixRotationZ(&yaw, m_fYaw);
    D3DXMatrixScaling(&t, m_fScaleFactor * m_vRootScale.x, m_fScaleFactor * m_vRootScale.y,
                      m_fScaleFactor * m_vRootScale.z);
    t(3, 0) = m_vPosition.x, t(3, 1) = m_vPosition.y, t(3, 2) = m_vPosition.z;
    // Row vectors apply this left to right: pitch about Y, yaw about Z, then scale and move. The
    // position sits in t's last row, so the scale doesn't touch it. The whole local matrix is
    // replaced each time.
    m_pRoot->GetLocalMatrix() = pitch * yaw * t;
  }
  for (FinAnimation& fin : m_FinAnimations) StepFin(fin);
}

void CFishBody::SetVisible(bool visible) {
  if (m_pBody) m_pBody->SetVisible(visible, true);
}

void CFishBody::Render(Camera* camera, Light* light) {
  if (!m_pBody) return;  // a body whose binding failed draws nothing
  if (!m_pBody->SetWorldTransformOnly()) return;
  IDirect3DDevice9* device = DeviceStateCache::Instance()->m_pDevice;
  if (m_bBendMode && m_Bend.IsReady()) {
    // The owner changes the angle on this class, so it is handed over right before the draw.
    m_Bend.m_fBendAngle = m_fBendAngle;
    m_Bend.Render(camera, light);
  } else {
    // Unbent, through the body's material; a bend-mode body is hidden from the lists, so it is shown
    // for its own draw.
    const bool visible = m_pBody->IsVisible();
    m_pBody->SetVisible(true, false);
    for (unsigned part = 0; part < m_pBody->m_Parts.size(); ++part) m_pBody->RenderMesh(device, part);
    m_pBody->SetVisible(visible, false);
  }
  GeomObject* const extras[6] = {m_pFins[2], m_pFins[3], m_pFins[0], m_pFins[1], m_pEyes[0], m_pEyes[1]};
  // These parts stay hidden between draws so that the scene doesn't draw them too; each is shown
  // just for its own draw and hidden again even when its transform can't be set.
  for (GeomObject* extra : extras) {
    if (!extra) continue;
    extra->SetVisible(true, true);
    if (extra->SetWorldTransformOnly())
      for (unsigned part = 0; part < extra->m_Parts.size(); ++part) extra->RenderMesh(device, part);
    extra->SetVisible(false, true);
  }
}

void CFishBody::Release() {
  if (m_pRoot) {
    D3DXMATRIX m;
    // The fish's scale factor is left out on purpose: Bind would read it back as part of the
    // root's scale, and a 0.7 fish bound twice would shrink to 0.49.
    D3DXMatrixScaling(&m, m_vRootScale.x, m_vRootScale.y, m_vRootScale.z);
    m(3, 0) = m_vPosition.x, m(3, 1) = m_vPosition.y, m(3, 2) = m_vPosition.z;
    m_pRoot->GetLocalMatrix() = m;
  }
  for (int e = 0; e < 2; ++e) {
    RemoveModifierFrom(m_pEyes[e], m_EyeModifiers[e].get());
  }
  for (int f = 0; f < 4; ++f) RemoveModifierFrom(m_pFinDummies2[f], m_FinWobbles[f].get());
  m_Bend.Release();
  // Cleared last, since the steps above still use the pointers. A second Release then finds no
  // root or parts to touch.
  m_pRoot = nullptr;
  m_pBody = nullptr;
  for (int f = 0; f < 4; ++f) m_pFins[f] = nullptr, m_pFinDummies1[f] = m_pFinDummies2[f] = nullptr;
  m_pEyes[0] = m_pEyes[1] = nullptr;
  m_FinAnimations[0].dummy = m_FinAnimations[1].dummy = nullptr;
}
