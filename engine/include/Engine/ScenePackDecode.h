// Scene files decoded ahead of their turn, on a thread of their own, while the program starts Direct3D.
#pragma once

#include <string>
#include <vector>

#include "Scene.pb.h"

// Starts decoding `paths` from the program's own resources (where the main storage finds them first) on
// a thread of its own; once per program run (later calls do nothing). Nothing is logged there.
void StartScenePackDecode(const std::vector<std::string>& paths);

// The scene `path` as it was decoded ahead, moved into `scene` (after the decoding thread ended); each
// is taken once. False when it was not decoded ahead, or was not there or not whole: it is then read at
// its turn as always, and logged there.
bool TakeDecodedScenePack(const std::string& path, ScenePack::Scene* scene);
