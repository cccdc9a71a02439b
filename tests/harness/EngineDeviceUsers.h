// A test's Direct3D device let go as the show lets go of its own: the engine's hold on it first, then the
// device, which must really go then and not while the process ends.
#pragma once

#include <d3d9.h>

#include "Engine/DeviceRelease.h"
#include "Engine/DeviceStateCache.h"

// Call it once nothing of the test uses the engine's overlay, buffers or effects any more.
inline void ReleaseEngineDeviceUsers() {
  ReleaseEngineDeviceObjects();
  DeviceStateCache::Instance()->m_pDevice = nullptr;
}

// Releases the caller's reference to a device; the references still held elsewhere (0: the device went).
inline ULONG ReleaseDeviceReference(IDirect3DDevice9*& device) {
  if (!device) return 0;
  const ULONG left = device->Release();
  device = nullptr;
  return left;
}
