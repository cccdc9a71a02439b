// Effects: techniques and condition, and meta effects taken from and rebuilt from their Lua meta text.
#include "Engine/Effect.h"

#include <tinyxml.h>

#include "Engine/DeviceStateCache.h"
#include "Engine/EffectFileLoader.h"
#include "Engine/Log.h"

namespace {

// The first "<B>...</B>" at or after `from` whose content holds no line break (as the expression
// "(<B>)(.*?)(</B>)" finds it, without a regular expression); npos when there is none.
size_t FindOneLineBlock(const std::string& text, const std::string& name, size_t from, size_t& end) {
  const std::string open = "<" + name + ">";
  const std::string close = "</" + name + ">";
  // Tries each opening tag in turn. In "<Name>a", a line break, "b</Name><Name>c</Name>", the
  // first block has its break before the closing tag and is passed over, and the second is
  // returned.
  for (size_t start = text.find(open, from); start != std::string::npos; start = text.find(open, start + 1)) {
    size_t lineEnd = text.find_first_of("\r\n", start + open.size());
    size_t closing = text.find(close, start + open.size());
    // With no closing tag after this opening one, later opening tags cannot have one either, so
    // the search ends.
    if (closing == std::string::npos) return std::string::npos;
    if (lineEnd != std::string::npos && lineEnd < closing) continue;
    // Set only on success, to the position just after the closing tag.
    end = closing + close.size();
    return start;
  }
  return std::string::npos;
}

}  // namespace

void Effect::AddTechnique(const Technique& technique) {
  m_Techniques.push_back(technique);
  // The name is put on the stored copy, so the caller's technique is not changed.
  m_Techniques.back().SetEffectName(m_strName);
}

void Effect::AddConditionTexture(const std::string& name, const char* type) {
  // A null type is stored as an empty string.
  m_Condition.push_back({name, type ? type : ""});
}

// Takes the meta text and reads only name and condition from it; the techniques come later through
// UpdateMetaEffect. When no blocks are found it returns false with the old name, techniques and
// condition kept, though m_MetaText already holds the new text.
bool Effect::ParseMetaEffect(const char* text, size_t length) {
  m_MetaText.m_strText.assign(text, length);
  m_MetaText.m_bUpdated = false;
  m_MetaText.Parse();
  if (m_MetaText.GetBlockCount() == 0) return false;
  m_strName.clear();
  m_Techniques.clear();
  m_Condition.clear();
  m_bIsMeta = true;
  ParseMetaEffectBlock("Name");
  ParseMetaEffectBlock("Condition");
  return true;
}

void Effect::ParseMetaEffectBlock(const std::string& blockName) {
  const std::string& source = m_MetaText.m_strText;
  size_t end = 0;
  size_t start = FindOneLineBlock(source, blockName, 0, end);
  if (start == std::string::npos) return;
  TiXmlDocument document;
  // The cut-out piece includes its own tags, so it parses as a small document with the block as
  // root element.
  document.Parse(source.substr(start, end - start).c_str());
  const TiXmlElement* element = document.FirstChildElement();
  if (blockName == "Name") {
    m_strName = EffectFileLoader::GetElementText(element);
  } else if (blockName == "Condition") {
    EffectFileLoader loader;
    // ReadCondition writes through the loader's effect pointer, so this must come first.
    loader.SetEffect(this);
    if (element) loader.ReadCondition(element);
  } else {
    g_Log.Print("Error: unknown block name '%s' in meta effect \n", blockName.c_str());
    return;
  }
  size_t secondEnd = 0;
  // The search resumes behind the first block. A second Condition is reported but not read.
  if (blockName == "Condition" && FindOneLineBlock(source, blockName, end, secondEnd) != std::string::npos)
    g_Log.Print("Error: second %s block in meta effect \n", blockName.c_str());
}

// Rebuilds condition and techniques from m_strResult, so the meta text must have been updated
// before. The name is not cleared: it stays as it was if the generated text has none.
void Effect::UpdateMetaEffect() {
  EffectFileLoader loader;
  m_Condition.clear();
  m_Techniques.clear();
  const std::string& text = m_MetaText.m_strResult;
  loader.Load(text.data(), text.size(), this);
  if (!loader.GetMessages().empty()) {
    g_Log.Print("Messages on load meta effect %s:\n", m_strName.c_str());
    for (const std::string& message : loader.GetMessages()) g_Log.Print("%s\n", message.c_str());
  }
  m_bMetaGenerated = true;
}

// Returns the first technique whose passes the device accepts one by one; a technique without
// passes counts as accepted. The reference points into m_Techniques and is lost when that vector
// changes.
Technique& Effect::FindValidTechnique() {
  DeviceStateCache* cache = DeviceStateCache::Instance();
  for (Technique& technique : m_Techniques) {
    bool valid = true;
    for (const EffectPass& pass : technique.m_Passes) {
      // The pass is applied only for the test; the states are put back before the result is looked
      // at, so a refusal leaves nothing behind.
      cache->PushStates();
      pass.Apply();
      DWORD passes = 0;
      // Without a device each pass counts as refused.
      HRESULT hr = cache->m_pDevice ? cache->m_pDevice->ValidateDevice(&passes) : E_FAIL;
      cache->PopStates();
      if (FAILED(hr)) {
        valid = false;
        break;
      }
    }
    if (valid) return technique;
  }
  g_Log.Print("Error: Can't find valid technique in effect %s\n", m_strName.c_str());
  return Technique::GetEmptyTechnique();
}

template <class T>
void Effect::WriteVariable(const std::string& name, const T& value) {
  // The value goes to every technique that has the variable, and the error is logged only if none
  // has it.
  bool found = false;
  for (Technique& technique : m_Techniques) {
    auto it = technique.m_Variables.find(name);
    if (it == technique.m_Variables.end() || !it->second.m_pVariable) continue;
    found = true;
    technique.SetVariable(name, value);
  }
  if (!found) g_Log.Print("Error: Can't find variable \"%s\" in effect \"%s\"\n", name.c_str(), m_strName.c_str());
}

void Effect::SetVariable(const std::string& name, const D3DXVECTOR4& value) { WriteVariable(name, value); }

void Effect::SetVariable(const std::string& name, IDirect3DBaseTexture9* texture) { WriteVariable(name, texture); }
