// CQuorvaneApp's sun rays and caustics: the rays' billboards, the caustic projection on what lies under
// water, and the fog density the caustics fade with. Nothing yet.
#include "Director/QuorvaneApp.h"

void CQuorvaneApp::InitSunRays() {}

void CQuorvaneApp::InitCaustic() {}

void CQuorvaneApp::UpdateCausticProjection() {}

void CQuorvaneApp::UpdateSunRaysProjection() {}

void CQuorvaneApp::SetCausticFogDensity(float) {}
