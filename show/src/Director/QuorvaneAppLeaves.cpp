// CQuorvaneApp's palm leaves: the groups of "Leaves.txt", their wave in the wind, their sorted draw and the
// fog their shaders follow. Nothing yet: the fronds are drawn as the scene's other objects.
#include "Director/QuorvaneApp.h"

void CQuorvaneApp::InitLeaves() {}

bool CQuorvaneApp::HasLeaves() const { return false; }

void CQuorvaneApp::SetLeavesFog(const DXUtil::FogState&) {}

void CQuorvaneApp::RenderLeaves() {}
