// Shared pieces of the screen-space rectangles drawn over the frame: the quad's indices and blend states.
#pragma once

#include "Engine/BufferManager.h"

class DeviceStateCache;

// An index buffer of one quad as two triangles over its corners in reading order (left-top, right-top,
// left-bottom, right-bottom).
ManagedIndexBufferPtr CreateQuadIndexBuffer(bool separate, const char* name);

// Stages 1 and 2 off, and the rectangle blended over the frame by its alpha: no alpha test, culling,
// depth test or write, nor fog.
void SetOverlayBlendStates(DeviceStateCache* cache);
