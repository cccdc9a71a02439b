// Broken effect files never crash the program: every effect file of the program, cut short and with
// bytes changed at many places, goes through the manager's load and the meta-effect generation on a
// recording device; the loads either succeed or leave messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EffectFakeDevice.h"
#include "Engine/DeviceStateCache.h"
#include "Engine/EffectFileLoader.h"
#include "Engine/EffectManager.h"
#include "Engine/Log.h"
#include "Engine/Storage.h"
#include "test_storage.h"

namespace {

class EffectRobustnessTest : public ::testing::Test {
 protected:
  void SetUp() override { DeviceStateCache::Instance()->ResetToDefaults(&device); }
  void TearDown() override { DeviceStateCache::Instance()->ResetToDefaults(nullptr); }
  EffectFakeDevice device;
};

// Loads one text as the manager does and, for a meta effect, generates it with default values. True when
// the text gave an effect with a technique or left a message: the loader's, or a log line of the Lua
// run or of the generated text's load.
bool LoadAndGenerate(const std::string& text, LuaMetaState* lua) {
  const size_t logged = g_Log.GetText().size();
  Effect effect;
  effect.m_MetaText.m_pLuaState = lua;
  bool told = false;
  if (effect.ParseMetaEffect(text.data(), text.size())) {
    LuaVariableMap none;
    effect.m_MetaText.Update(&none);
    effect.UpdateMetaEffect();
  } else {
    EffectFileLoader loader;
    loader.Load(text.data(), text.size(), &effect);
    told = !loader.GetMessages().empty();
  }
  for (Technique& t : effect.m_Techniques)
    for (const EffectPass& p : t.m_Passes) p.Apply();
  told = told || g_Log.GetText().size() > logged;
  return !effect.m_Techniques.empty() || told;
}

TEST_F(EffectRobustnessTest, DamagedEffectFilesEitherLoadOrLeaveAMessage) {
  Storage::CResourceStorage resources;
  std::vector<std::string> names;
  ASSERT_TRUE(resources.FindFiles(".*\\.xml", &names));
  EffectManager manager(&resources);  // the Lua state whose require finds the scripts
  size_t loads = 0;
  for (const std::string& name : names) {
    std::string text;
    ASSERT_TRUE(Storage::ReadWholeFile(&resources, name, &text)) << name;
    const size_t step = text.size() / 97 + 1;
    const char replacements[] = {'<', '>', '"', '\0', 'x', '/', '&', '\n'};
    for (size_t at = 0, k = 0; at < text.size(); at += step, ++k) {
      EXPECT_TRUE(LoadAndGenerate(text.substr(0, at), manager.GetLuaState()))
          << name << " cut after " << at << " bytes gave no effect and no message";
      std::string changed = text;
      changed[at] = replacements[k % sizeof replacements];
      EXPECT_TRUE(LoadAndGenerate(changed, manager.GetLuaState()))
          << name << " with byte " << at << " changed to " << int(changed[at]) << " gave no effect and no message";
      loads += 2;
    }
  }
  EXPECT_GT(loads, 500u);  // the program's effect files are all there
}

}  // namespace
