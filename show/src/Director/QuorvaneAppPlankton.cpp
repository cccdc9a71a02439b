// CQuorvaneApp's plankton: the emitter round the camera and its particles' draw. Nothing yet.
#include "Director/QuorvaneApp.h"

void CQuorvaneApp::InitPlankton() {}

void CQuorvaneApp::RenderPlankton(Camera*) {}
