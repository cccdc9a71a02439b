// CQuorvaneApp's palm bends: the bend of each palm trunk in the wind. Nothing yet.
#include "Director/QuorvaneApp.h"

void CQuorvaneApp::InitPalmBends() {}
