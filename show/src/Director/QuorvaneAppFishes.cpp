// CQuorvaneApp's fish, shark and turtle: their set-up, their update and draw each frame, the camera they
// are drawn with. Nothing yet: the scene runs without them.
#include "Director/QuorvaneApp.h"

void CQuorvaneApp::InitFishes() {}

void CQuorvaneApp::UpdateFishes() {}

void CQuorvaneApp::RenderFishes() {}

void CQuorvaneApp::SetFishesCamera(Camera*) {}

void CQuorvaneApp::OnFishesTuningChanged(const std::string&) {}

void CQuorvaneApp::ReleaseFishes() {}
