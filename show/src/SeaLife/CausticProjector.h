// The caustic projector: the animated caustic frames of "Caustic_sample01" projected from the caustic
// camera onto the sea floor and the other objects under water, added over them through the "Caustic"
// effect, faded with depth and the under-water fog.
#pragma once

#include <d3dx9.h>

#include <memory>
#include <vector>

#include "Engine/EffectControl.h"
#include "Engine/Timer.h"

class Camera;
class GeomObject;
class Map;
class Material;
class Scene;
class TuningControl;

class CCausticProjector : public std::enable_shared_from_this<CCausticProjector> {
 public:
  struct Receiver {
    GeomObject* object;
    unsigned part;
  };

  // Finds the effect, the frames and the camera and takes the parts of `receivers` the effect can draw.
  // False (and logged) when there is nothing to project or no effect to do it with; the projector then
  // draws nothing. Call it on a projector held by a shared_ptr (its tuning handlers watch it).
  bool Init(Scene* scene, TuningControl& tuning, const std::vector<GeomObject*>& receivers);
  // The under-water fog's density, every frame from the fog update.
  void SetFogDensity(float density);
  // Adds the caustic light over every visible receiver part, with the current frame and scroll.
  void Render(IDirect3DDevice9* device);
  // Lets go of the scene's objects (before the scene goes).
  void Release();

  // Whether a mesh of this vertex format can take the projection: a plain position, a normal after it
  // and a first texture-coordinate set after that (what the effect's declaration reads).
  static bool CanReceive(DWORD fvf);
  // The projection: world to caustic-frame coordinates along the camera's view, one frame `width` by
  // `height` units (a size of 0 or less counts as 1), transposed as the shader reads it.
  static D3DXMATRIX ProjectionMatrix(const D3DXMATRIX& view, float width, float height);
  // The scroll at `time` (each in 0..1) and the strength, as the effect reads "ProjectionParameters".
  D3DXVECTOR4 GetProjectionParameters(double time) const;
  // The depth fade as the effect reads it: start, end and 1 / (end - start) (0 when the two coincide,
  // which makes the fade a step at the start depth).
  static D3DXVECTOR4 DepthFadeParameters(float start, float end);

  const std::vector<Receiver>& GetReceivers() const { return m_Receivers; }
  CEffectControl& GetControl() { return m_Control; }
  bool IsReady() const { return m_bReady; }

 private:
  void SetSize(float width, float height);

  CEffectControl m_Control;
  std::vector<Receiver> m_Receivers;
  Camera* m_pCamera = nullptr;
  Material* m_pFrameMaterial = nullptr;
  Map* m_pFrames = nullptr;
  CLocalTimer m_Clock;
  float m_fSpeedU = 0, m_fSpeedV = 0, m_fStrength = 1;
  bool m_bReady = false;
};
