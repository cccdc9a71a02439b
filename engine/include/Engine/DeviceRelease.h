// ReleaseEngineDeviceObjects: what the engine's program-wide managers hold of the Direct3D device, let go
// before the device is released, so that the device really goes then and not while the process ends.
#pragma once

// The debug overlay, the object-information font, the vertex and index buffer pools, the effects, the
// surfaces of every device object (as at a device loss) and the texture loader's format check. Call it
// once nothing uses them any more; each is made again on its next use.
void ReleaseEngineDeviceObjects();
