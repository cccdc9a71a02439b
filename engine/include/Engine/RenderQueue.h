// The render queue: drawable parts of scene objects, drawn sorted by render order and then sort key.
#pragma once

#include <vector>

// One drawable part (a mesh part of a geometry object, for example). Its owner keeps it alive while it is
// in a queue; the queue only points at it.
class RenderQueueObjectPart {
 public:
  // Parts with a smaller render order are drawn first; within one order, parts with a smaller key.
  int m_nRenderOrder = 0;
  float m_fSortKey = 0.0f;

  // Draws the part.
  virtual void Render() = 0;
  // Renews the render order and the sort key for this frame (called just before the queue sorts).
  virtual void UpdateSortKey() = 0;

  virtual ~RenderQueueObjectPart() = default;
};

// A drawable object made of parts; the object owns its parts and keeps each for its whole lifetime.
class RenderQueueObject {
 public:
  virtual unsigned GetPartCount() = 0;
  virtual RenderQueueObjectPart* GetPart(unsigned index) = 0;

  virtual ~RenderQueueObject() = default;
};

class RenderQueue {
 public:
  // Appends the object's parts 0 to count - 1. An object added twice has its parts twice in the queue.
  void AddObject(RenderQueueObject* object);
  // Removes, for each of the object's parts, its first entry in the queue; parts not queued are skipped.
  void RemoveObject(RenderQueueObject* object);
  // Renews every part's key, sorts the queue and draws every part in the sorted order.
  void Render();

  // The draw order: render order first (smaller first), then sort key (smaller first). A key that is not
  // a number comes after every number, so the order stays a strict weak order for any keys.
  static bool ComparePartsByOrder(const RenderQueueObjectPart* a, const RenderQueueObjectPart* b);

  const std::vector<RenderQueueObjectPart*>& GetParts() const { return m_Parts; }

 private:
  std::vector<RenderQueueObjectPart*> m_Parts;
};
