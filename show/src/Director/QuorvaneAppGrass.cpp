// CQuorvaneApp's grass: the generated grass area by the graphics quality and its draw. Nothing yet.
#include "Director/QuorvaneApp.h"

void CQuorvaneApp::InitGrass() {}

void CQuorvaneApp::RenderGrass() {}

void CQuorvaneApp::OnGrassTuningChanged(const std::string&) {}

void CQuorvaneApp::ReleaseGrass() {}
