// Custom fog sections: the file "custom_fog.txt" names groups of scene objects ("[Underwater]" followed by
// object patterns such as "under_.*"), and each group draws with a fog controller of its own.
#pragma once

#include <deque>
#include <set>
#include <string>
#include <vector>

#include "Director/FogController.h"

class GeomObject;
class Scene;

struct CustomFogSection {
  std::string name;
  FogController fog;
  std::set<GeomObject*> objects;
  int fogMode = 0;  // D3DFOGMODE
};

// Reads the file's lines into sections over the scene's geometry objects. Lines are trimmed; empty lines
// and "#" comments are skipped; "[name]" opens a section; every other line is a whole-name pattern whose
// matching geometry objects join the open section. A "[]" header, a pattern before the first header and
// a pattern that is malformed or outside what the name matcher takes are logged (with the file name and
// line number) and skipped. Sections are appended to `sections`, which never moves an element.
void ReadCustomFogSections(const std::vector<std::string>& lines, const std::string& fileName, Scene& scene,
                           std::deque<CustomFogSection>& sections);
