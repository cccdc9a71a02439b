// CQuorvaneApp's corals: the swaying coral's set-up and its per-frame wave. Nothing yet.
#include "Director/QuorvaneApp.h"

void CQuorvaneApp::InitCorals() {}

void CQuorvaneApp::UpdateCorals() {}
