// Intrusive reference counting for objects shared between scene nodes (meshes, their key shapes).
#pragma once

#include <cstdint>
#include <utility>

class RefCounter {
 public:
  virtual ~RefCounter() = default;
  void AddRef() { ++m_nRefCount; }
  // The holder that brings the count to zero deletes the object.
  void Release() {
    if (--m_nRefCount == 0) delete this;
  }
  int32_t m_nRefCount = 0;
};

// A counted pointer: holds one count on its target while it points at it.
template <class T>
class RefPtr {
 public:
  RefPtr() = default;
  RefPtr(T* target) : m_p(target) {  // NOLINT: counted pointers convert from plain ones
    if (m_p) m_p->AddRef();
  }
  RefPtr(const RefPtr& other) : RefPtr(other.m_p) {}
  RefPtr(RefPtr&& other) noexcept : m_p(other.m_p) { other.m_p = nullptr; }
  ~RefPtr() {
    if (m_p) m_p->Release();
  }
  RefPtr& operator=(RefPtr other) {
    std::swap(m_p, other.m_p);
    return *this;
  }
  T* get() const { return m_p; }
  T* operator->() const { return m_p; }
  T& operator*() const { return *m_p; }
  explicit operator bool() const { return m_p != nullptr; }

 private:
  T* m_p = nullptr;
};
