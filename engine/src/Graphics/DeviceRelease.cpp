// ReleaseEngineDeviceObjects: the engine's program-wide holders of device resources, let go in one step.
#include "Engine/DeviceRelease.h"

#include "Engine/BufferManager.h"
#include "Engine/DebugInfo.h"
#include "Engine/DeviceStateCache.h"
#include "Engine/EffectManager.h"
#include "Engine/ObjectInformation.h"
#include "Engine/TextureLoading.h"

// A device that outlives the program's end is torn down by the process's exit: under Wine its
// command-stream thread is killed then, and Mesa's own teardown on the Unix side can crash ("double free
// or corruption", a GL dispatch assertion) after the program has done its work.
void ReleaseEngineDeviceObjects() {
  CDebugInfo::DestroyInstance();
  ObjectInformationManager::Instance()->ReleaseFont();
  CVertexBufferManager::DeleteInstance();
  CIndexBufferManager::DeleteInstance();
  EffectManager::DestroyInstance();
  DeviceStateCache::Instance()->NotifyDeviceLost();
  ResetTextureFormatCheck();
}
