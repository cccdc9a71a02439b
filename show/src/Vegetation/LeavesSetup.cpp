// Setting up the palm leaves from "Leaves.txt".
#include "Vegetation/LeavesSetup.h"

#include "Director/NamePattern.h"
#include "Engine/GeomObject.h"
#include "Engine/Log.h"
#include "Engine/Material.h"
#include "Engine/Scene.h"
#include "Engine/Storage.h"
#include "Engine/TextUtils.h"
#include "Engine/TuningControl.h"
#include "Vegetation/Leaves.h"

namespace {

// The list file's lines become groups of scene objects, each object is wrapped as a leaf, and its
// group's tuning keys are bound to it. Bad lines and objects that cannot be wrapped are logged and
// passed over, so one mistake does not stop the set-up. The handlers write through plain pointers
// into the leaves, so their registrations must end before the leaves are destroyed; the manager
// holds both.
void BindVector(TuningControl& tuning, TuningControl::CRegistrations& handlers, const std::string& key,
                D3DXVECTOR4* target) {
  handlers.AddChangeHandler(tuning, key + ".X", key + ".Y", key + ".Z", key + ".W",
                            [target](float x, float y, float z, float w) { *target = D3DXVECTOR4(x, y, z, w); });
}

}  // namespace

std::vector<std::string> ReadListFileLines(const std::string& fileName) {
  std::string text;
  std::vector<std::string> lines;
  // An empty file names no groups: it is as much a failure to read the list as a missing one.
  if (!Storage::ReadWholeFile(Storage::GetMainStorage(), fileName, &text) || text.empty()) {
    g_Log.Print("Error: Failed to open strings file name \"%s\".\n", fileName.c_str());
    return lines;
  }
  // A line ends at a line feed, a carriage return, or both together.
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\r' && c != '\n') {
      line += c;
      continue;
    }
    // Steps over the line feed of a pair, so "a\r\nb" gives two lines, while "a\n\nb" gives three
    // with an empty one between. Empty lines are kept here so that the line numbers in later
    // messages match the file.
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    lines.push_back(line);
    line.clear();
  }
  // The last line needs no line end; a file that does end with one gets no extra empty line.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::vector<LeavesGroup> ReadLeavesGroups(const std::vector<std::string>& lines, const std::string& fileName,
                                          Scene& scene) {
  std::vector<LeavesGroup> groups;
  LeavesGroup current;
  bool skipping = false;  // under a header that could not be read
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string line = TrimSpaces(lines[i]);
    // Counted from 1 over all lines, including the empty ones, for the messages.
    const unsigned number = unsigned(i + 1);
    if (line.empty()) continue;
    if (line[0] == '[') {
      if (line.size() <= 2) continue;
      if (line.back() != ']') {
        g_Log.Print("Error: \"%s\" line %u: the group header \"%s\" lacks its closing \"]\"; it and its patterns "
                    "are skipped\n",
                    fileName.c_str(), number, line.c_str());
        // The group before stays in current and is stored at the next good header or at the end.
        // Without this flag the patterns below the bad header would join that group and get its
        // wave keys.
        skipping = true;
        continue;
      }
      // A group is stored only when the next header arrives, which is why the last one is stored
      // after the loop.
      if (!current.m_Objects.empty()) groups.push_back(current);
      // Drops both brackets: "[Palm]" has six characters, so four are taken from index 1, giving
      // "Palm".
      current.m_strName = line.substr(1, line.size() - 2);
      current.m_Objects.clear();
      skipping = false;
      continue;
    }
    if (skipping) continue;
    NamePattern pattern(line);
    if (!pattern.IsValid()) {
      g_Log.Print("Error: \"%s\" line %u: the object pattern \"%s\" is skipped: %s\n", fileName.c_str(), number,
                  line.c_str(), pattern.GetError().c_str());
      continue;
    }
    ForEachObjectMatching(scene, pattern, [&current](Object* object) {
      // The cast is valid only after the type check, since a pattern can match other kinds of
      // objects too.
      if (object->GetType() == Object::kGeomObject) current.m_Objects.push_back(static_cast<GeomObject*>(object));
    });
  }
  if (!current.m_Objects.empty()) groups.push_back(current);
  return groups;
}

// The target addresses stay valid while more leaves are added, because the manager's list holds
// pointers to separately allocated leaves and only those pointers move when it grows.
void BindLeavesWave(TuningControl& tuning, TuningControl::CRegistrations& handlers, Leaves& leaves,
                    const std::string& group) {
  const std::string prefix = "Leaves." + group + ".";
  BindVector(tuning, handlers, prefix + "WaveDistortX", &leaves.m_WaveDistortX);
  BindVector(tuning, handlers, prefix + "WaveDistortY", &leaves.m_WaveDistortY);
  BindVector(tuning, handlers, prefix + "WaveDistortZ", &leaves.m_WaveDistortZ);
  BindVector(tuning, handlers, prefix + "WaveDirX", &leaves.m_WaveDirX);
  BindVector(tuning, handlers, prefix + "WaveDirY", &leaves.m_WaveDirY);
  BindVector(tuning, handlers, prefix + "WaveSpeed", &leaves.m_WaveSpeed);
  BindVector(tuning, handlers, prefix + "LightingWaveScale", &leaves.m_LightingWaveScale);
  BindVector(tuning, handlers, prefix + "LightingScaleBias", &leaves.m_LightingScaleBias);
  Leaves* target = &leaves;
  handlers.AddChangeHandler(tuning, prefix + "WaveFrequency", [target](float f) { target->m_fWaveFrequency = f; });
  // One handler takes all three wind values, so the strength range and its frequency are set
  // together.
  handlers.AddChangeHandler(tuning, prefix + "Wind.ChangeFrequency", prefix + "Wind.MaxScale",
                            prefix + "Wind.MinScale", [target](float change, float most, float least) {
                              target->m_fWindChangeFrequency = change;
                              target->m_fWindMaxScale = most;
                              target->m_fWindMinScale = least;
                            });
}

void ChooseLeavesEffects(GeomObject& object) {
  for (const RefPtr<Mesh>& part : object.m_Parts) {
    Material* material = part->GetMaterial();
    if (!material) continue;
    const nlohmann::json& metadata = material->m_Metadata;
    // Only the presence of the key counts, not its value.
    const bool mixed = metadata.is_object() && metadata.contains("diffuseMixMode");
    material->SetEffectNamePattern(mixed ? "Leaves_MatDiffMix" : "Leaves");
  }
}

std::unique_ptr<LeavesManager> SetUpLeaves(Scene& scene, TuningControl& tuning, const std::vector<std::string>& lines) {
  std::unique_ptr<LeavesManager> manager(new LeavesManager(&scene));
  manager->m_bLighting = true;
  manager->m_bUseMaterialEffect = true;
  // The groups are read before the first leaf is made, because AddLeaves removes each object from
  // the scene in which the patterns search.
  manager->m_Groups = ReadLeavesGroups(lines, "Leaves.txt", scene);
  for (const LeavesGroup& group : manager->m_Groups)
    for (GeomObject* object : group.m_Objects) {
      // Null means the object could not be wrapped; then no keys are bound to it.
      if (Leaves* leaves = manager->AddLeaves(object->GetName()))
        BindLeavesWave(tuning, manager->m_TuningHandlers, *leaves, group.m_strName);
      ChooseLeavesEffects(*object);
    }
  return manager;
}
