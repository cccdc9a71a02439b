// The object-information display's view of drawable objects: each registers itself while it lives, and
// the display can select one (the free camera orbits the selected object).
#pragma once

#include <d3dx9.h>

#include <string>
#include <vector>

#include "Engine/CachedText.h"
#include "Engine/Font.h"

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

  // The display's font, from the file "NewFont.fnt" (the working folder's) or else the program's own
  // resource of that name, once the device exists; false when neither loads.
  bool LoadFont();
  // Releases the font's texture and the text's buffers before the device goes.
  void ReleaseFont();
  Font m_Font;
  CachedText m_Text;

  // The selected scene object, or null.
  Object* m_pSelectedObject = nullptr;

 private:
  std::vector<CObjectInformation*> m_Objects;
};
