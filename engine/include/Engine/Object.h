// The scene-graph node: name, parent and children, local and world matrices, the recorded matrix
// animation, per-frame modifiers, billboard modes and the metadata of its scene-file record.
#pragma once

#include <d3dx9.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Engine/Timer.h"

namespace ScenePack {
class ObjectProperties;
}

class Camera;
class Object;

// Something that changes an object every frame. Owners keep modifiers alive (in shared pointers) while
// any object lists them; an object's list holds plain pointers.
class ObjectModifier {
 public:
  virtual void Modify(Object* object) = 0;
  virtual std::string GetName() { return "Undefined"; }
  virtual ~ObjectModifier() = default;
};

class Object {
 public:
  // Object kinds as GetType answers; kAnyType matches every kind in typed look-ups.
  enum { kGeomObject = 0, kLight = 1, kCamera = 2, kPlainObject = 3, kAnyType = 3 };

  explicit Object(const std::string& name);
  // A clone of `source` under `name`: every field copied, no children, no modifiers, attached as a
  // sibling of the source (an unlinked source gives an unlinked clone).
  Object(const Object& source, const std::string& name);
  // An object from its scene-file record; malformed metadata JSON throws nlohmann::json::parse_error.
  explicit Object(const ScenePack::ObjectProperties& record);
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  virtual int GetType() { return kPlainObject; }
  virtual bool IsGeometry() { return false; }
  virtual bool IsTranslucent() { return false; }
  virtual void UpdateTransform(const D3DXMATRIX& parentWorld);
  virtual void UpdateAnimation() {}
  virtual ~Object();
  virtual bool IsVisible() { return true; }
  virtual const D3DXVECTOR3* GetPosition();
  virtual const D3DXVECTOR3* GetLocalPosition();
  // Unfreezes the object and its whole subtree.
  virtual void ClearStatic();
  virtual bool SetShowDebugInfo(bool show);
  virtual bool GetShowDebugInfo() { return m_bShowDebugInfo; }

  // The per-frame pass over the subtree: this object's modifiers, then each child's animation hook,
  // transform (from this object's world matrix) and its own pass.
  void Update();

  void AddModifier(ObjectModifier* modifier);
  // Takes out the first entry of the modifier; during this object's modifier pass it goes at the end of
  // the pass.
  void RemoveModifier(ObjectModifier* modifier);
  const std::vector<ObjectModifier*>& GetModifiers() const { return m_Modifiers; }

  void AddChild(Object* child);
  void RemoveChild(Object* child);
  // Stores the world matrix; a static object and its subtree are unfrozen.
  void SetWorldMatrix(const D3DXMATRIX& matrix);

  // Plays the recorded matrix animation from fromMs to toMs (toMs below fromMs: to the last frame minus
  // the difference), starting offsetMs into it; loops -1 plays endlessly.
  void StartAnimation(float offsetMs, uint32_t fromMs, uint32_t toMs, float speed, int32_t loops, bool recursive,
                      bool resetAtEnd);
  void SetAnimationSpeed(float speed);
  bool IsAnimationStarted(bool recursive);

  // Children first, then each child's subtree, in order. Throws std::bad_function_call for an empty function.
  void ForEachDescendant(const std::function<void(Object*)>& function);

  const std::string& GetName() const { return m_Name; }
  Object* GetParent() const { return m_pParent; }
  const std::string& GetParentName() const { return m_ParentName; }
  std::vector<Object*>& GetChildren() { return m_Children; }
  D3DXMATRIX& GetLocalMatrix() { return m_LocalMatrix; }
  D3DXMATRIX& GetWorldMatrix() { return m_WorldMatrix; }
  uint32_t GetAnimTimeStart() const { return m_AnimTimeStart; }
  uint32_t GetAnimTimeEnd() const { return m_AnimTimeEnd; }
  size_t GetMatrixFrameCount() const { return m_MatrixFrames ? m_MatrixFrames->size() : 0; }
  const std::vector<float>& GetFrameTimes() const { return *m_FrameTimes; }
  const std::vector<int32_t>& GetTickFrames() const { return m_TickFrames; }
  float GetTickInterval() const { return m_TickInterval; }
  const nlohmann::json& GetMetadata() const { return m_Metadata; }
  bool IsStatic() const { return m_bStatic; }
  void SetStatic(bool frozen) { m_bStatic = frozen; }
  // The same as ClearStatic, under the name the scene code uses.
  void ResetUpdated() { ClearStatic(); }

  // The camera billboards turn towards; null until the scene sets it.
  static Camera* s_pBillboardCamera;

  // Objects live on 16-byte boundaries.
  static void* operator new(size_t size);
  static void operator delete(void* pointer);

  struct Animation {
    bool m_bRunning = false;
    int32_t m_nLoops = -1;
    float m_fDuration = 0;
    float m_fStart = 0;
    bool m_bResetAtEnd = false;
    float m_fLastClockTime = 0;
    CLocalTimer m_Clock;
    bool m_bStartFromParent = true;
  };

  D3DXMATRIX m_LocalMatrix;
  D3DXMATRIX m_WorldMatrix;
  Animation m_Animation;
  std::vector<Object*> m_Children;
  bool m_bStatic = false;
  std::string m_Name;
  std::vector<ObjectModifier*> m_Modifiers;
  Object* m_pParent = nullptr;
  std::string m_ParentName;
  uint32_t m_AnimTimeStart = 0, m_AnimTimeEnd = 0;
  std::shared_ptr<std::vector<D3DXMATRIX>> m_MatrixFrames;
  std::shared_ptr<std::vector<float>> m_FrameTimes;
  float m_TickInterval = 0;
  std::vector<int32_t> m_TickFrames;
  bool m_bHasChildren = false;
  bool m_bBillboard = false;
  bool m_bBillboardAxial = false;
  bool m_bBillboardUp = false;
  bool m_bShowDebugInfo = false;
  nlohmann::json m_Metadata;

 protected:
  void LoadProperties(const ScenePack::ObjectProperties& record);
  // The tick table and frame times of a record with two or more matrix frames; an animation whose table
  // would be longer than its frames justify is refused (logged), leaving the object at its first frame.
  void BuildTickTable(const ScenePack::ObjectProperties& record);
  // Evaluates the matrix animation into the local matrix.
  void EvaluateAnimation();
  void TurnBillboard();
  // Axis lines, the name and the recorded trajectory on the debug overlay.
  void DrawDebugMarkers();

 private:
  std::vector<ObjectModifier*> m_PendingRemovals;
  bool m_bModifying = false;
};
