// CDeviceObject: the base of everything holding Direct3D resources that must go before a device reset.
#pragma once

class CDeviceObject {
 public:
  // Registers with the device state cache, which tells every registered object of device loss.
  CDeviceObject();
  CDeviceObject(const CDeviceObject&);
  CDeviceObject& operator=(const CDeviceObject&) { return *this; }
  virtual ~CDeviceObject();

  // Releases every resource that must not survive a device reset; the object re-creates them on its
  // next use.
  virtual void OnLostDevice() = 0;
};
