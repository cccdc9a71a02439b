// The object-information display's view of drawable objects: each registers itself while it lives, and
// the display can select one (the free camera orbits the selected object).
#pragma once

#include <d3dx9.h>

#include <string>
#include <vector>

class Object;

class CObjectInformation {
 public:
  CObjectInformation();
  virtual ~CObjectInformation();
  virtual std::string GetName() = 0;
  virtual unsigned GetVertexCount() = 0;
  virtual unsigned GetTriangleCount() = 0;
  virtual const D3DXVECTOR3* GetInformationPosition() = 0;
  // Whether the pixel's ray hits the object; `distance` gets the signed distance of the hit.
  virtual bool Pick(unsigned x, unsigned y, float* distance) = 0;
  virtual bool IsInformationVisible() = 0;

  bool m_bRegistered = false;
};

class ObjectInformationManager {
 public:
  static ObjectInformationManager* Instance();

  void Register(CObjectInformation* object);
  void Unregister(CObjectInformation* object);
  const std::vector<CObjectInformation*>& GetObjects() const { return m_Objects; }

  // The selected scene object, or null.
  Object* m_pSelectedObject = nullptr;

 private:
  std::vector<CObjectInformation*> m_Objects;
};
