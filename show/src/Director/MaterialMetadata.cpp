// Applying the content's material metadata: effects by name and scrolling diffuse maps.
#include "Director/MaterialMetadata.h"

#include <cctype>
#include <cmath>
#include <string>

#include "Engine/Log.h"
#include "Engine/Material.h"
#include "Engine/MaterialMapID.h"
#include "Engine/Scene.h"
#include "Engine/TextureMap.h"

namespace {

// The effect manager takes the name as a regular expression: only plain names are passed on, so a scene
// file can never hand it a pattern.
bool IsPlainEffectName(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name)
    if (!std::isalnum((unsigned char)c) && c != '_') return false;
  return true;
}

bool ReadScroll(const nlohmann::json& value, float* u, float* v) {
  // The size is tested before the elements are touched, and their types before get, which throws
  // on a value that is not a number.
  if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number()) return false;
  *u = value[0].get<float>();
  *v = value[1].get<float>();
  // Rates of 100 or more in either direction are refused. The outputs are already written by then,
  // so they count only when the result is true.
  return std::abs(*u) < 100 && std::abs(*v) < 100;
}

}  // namespace

// The two keys are handled independently, so one material can add to several counters: a valid
// effect name with a "textureScroll" of [0.1] gives one effect and one refusal.
MaterialMetadataResult ApplyMaterialMetadata(Scene& scene) {
  MaterialMetadataResult result;
  for (const auto& entry : scene.GetMaterials()) {
    Material* material = entry.second;
    // A material whose metadata is not an object is passed over without a log line or a count.
    if (!material || !material->m_Metadata.is_object()) continue;
    const nlohmann::json& metadata = material->m_Metadata;
    auto effect = metadata.find("effect");
    if (effect != metadata.end()) {
      const std::string name = effect->is_string() ? effect->get<std::string>() : std::string();
      if (IsPlainEffectName(name)) {
        material->SetEffectNamePattern(name.c_str());
        ++result.effects;
      } else {
        g_Log.Print("Error: material %s: metadata \"effect\" must be an effect's name, the material keeps its own\n",
                    entry.first.c_str());
        ++result.refused;
      }
    }
    auto scroll = metadata.find("textureScroll");
    if (scroll != metadata.end()) {
      float u = 0, v = 0;
      // A diffuse map combined with its alpha map scrolls as one.
      const bool combined = material->m_Effect.m_MapBindings[MaterialMapID_DiffuseAlpha].m_bPresent;
      Map* map = material->m_Effect.GetMap(combined ? MaterialMapID_DiffuseAlpha : MaterialMapID_Diffuse);
      // A missing map, a map without textures and malformed rates all end in the same refusal; the
      // null test has to come before m_Textures is read.
      if (ReadScroll(*scroll, &u, &v) && map && !map->m_Textures.empty()) {
        TextureTransformationParameters rates;
        rates.offsetU = u;
        rates.offsetV = v;
        map->SetTransformationAnimation(rates, 0);
        ++result.scrolls;
      } else {
        g_Log.Print("Error: material %s: metadata \"textureScroll\" must be [u, v] for a material with a diffuse "
                    "map; its map stays still\n",
                    entry.first.c_str());
        ++result.refused;
      }
    }
  }
  // Refusals are left out of this line; the caller finds them in the result.
  g_Log.Print("Material metadata: %u effects by name, %u scrolling maps\n", result.effects, result.scrolls);
  return result;
}
