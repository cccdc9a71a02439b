// Custom fog sections: the line rules of the custom fog file.
#include "Director/CustomFog.h"

#include "Director/NamePattern.h"
#include "Engine/GeomObject.h"
#include "Engine/Log.h"
#include "Engine/Scene.h"
#include "Engine/TextUtils.h"

// Turns the lines into sections in one pass: a header opens a section, and each later pattern is
// resolved against the scene at once, so only objects already in the scene can join.
void ReadCustomFogSections(const std::vector<std::string>& lines, const std::string& fileName, Scene& scene,
                           std::deque<CustomFogSection>& sections) {
  CustomFogSection* open = nullptr;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string line = TrimSpaces(lines[i]);
    const unsigned number = unsigned(i + 1);
    if (line.empty() || line[0] == '#') continue;
    if (line.front() == '[' && line.back() == ']') {
      // Two characters are just the brackets. The section opened before, if there is one, stays
      // open and takes the patterns that follow.
      if (line.size() < 3) {
        g_Log.Print("Warning: \"%s\" line %u: a section without a name is skipped\n", fileName.c_str(), number);
        continue;
      }
      sections.emplace_back();
      open = &sections.back();
      open->name = line.substr(1, line.size() - 2);
      continue;
    }
    if (!open) {
      g_Log.Print("Warning: \"%s\" line %u: \"%s\" comes before any section and is skipped\n", fileName.c_str(),
                  number, line.c_str());
      continue;
    }
    NamePattern pattern(line);
    if (!pattern.IsValid()) {
      g_Log.Print("Error: \"%s\" line %u: the object pattern \"%s\" is skipped: %s\n", fileName.c_str(), number,
                  line.c_str(), pattern.GetError().c_str());
      continue;
    }
    ForEachObjectMatching(scene, pattern, [open](Object* object) {
      // The type is tested before the cast. The set keeps an object matched by two patterns once,
      // though it may also join other sections.
      if (object->GetType() == Object::kGeomObject) open->objects.insert(static_cast<GeomObject*>(object));
    });
  }
}
