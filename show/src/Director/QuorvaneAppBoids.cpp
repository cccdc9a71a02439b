// CQuorvaneApp's birds: the flock's set-up, its step and its draw. Nothing yet: no birds fly.
#include "Director/QuorvaneApp.h"

void CQuorvaneApp::InitBoids() { m_bBoidsEnabled = false; }

void CQuorvaneApp::UpdateBoids() {}

void CQuorvaneApp::RenderBoids() {}
