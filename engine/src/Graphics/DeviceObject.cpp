// Device objects register with the state cache for their whole life.
#include "Engine/DeviceObject.h"

#include "Engine/DeviceStateCache.h"

CDeviceObject::CDeviceObject() { DeviceStateCache::Instance()->AddDeviceObject(this); }

CDeviceObject::CDeviceObject(const CDeviceObject&) { DeviceStateCache::Instance()->AddDeviceObject(this); }

CDeviceObject::~CDeviceObject() { DeviceStateCache::Instance()->RemoveDeviceObject(this); }
