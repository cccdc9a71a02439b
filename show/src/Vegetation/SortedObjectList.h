// A fixed set of scene objects drawn from the farthest to the nearest as seen from a viewer, so that
// blended objects cover each other in the right order.
#pragma once

#include <d3d9.h>

#include <utility>
#include <vector>

class GeomObject;
class Object;

class CSortedObjectList {
 public:
  typedef std::pair<float, GeomObject*> Entry;  // distance, object (not owned)

  // Draws every mesh part of every entry, farthest entry first; entries at the same distance keep the
  // order they were added in.
  void Render(Object* viewer);
  void Add(GeomObject* object) { m_Entries.push_back(Entry(0.0f, object)); }

  IDirect3DDevice9* m_pDevice = nullptr;  // taken from the device layer at the first draw
  std::vector<Entry> m_Entries;
};
