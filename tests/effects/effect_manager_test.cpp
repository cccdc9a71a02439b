// The effect manager: the catalogue of effect file headers, lookups by name and by maps under the
// material set name, loading once, meta effects generated from their Lua blocks, instances and observers.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Engine/EffectManager.h"
#include "test_storage.h"

namespace {

// Writes the smallest effect file the tests need: the name on a line of its own, one Texture line
// per map, then the techniques text as given. Without maps the Condition block is still there, but
// empty. Nothing is escaped, so a name or map must not hold XML special characters.
std::string EffectText(const std::string& name, const std::vector<std::string>& maps,
                       const std::string& techniques = "<Technique><Name>T</Name><Pass/></Technique>") {
  std::string text = "<Effect>\n  <Name>" + name + "</Name>\n  <Condition>\n";
  for (const std::string& m : maps) text += "    <Texture>" + m + "</Texture>\n";
  return text + "  </Condition>\n" + techniques + "\n</Effect>\n";
}

// Fills a fresh storage before each test. Managers receive a pointer to it, so a manager must not
// be used after the fixture is gone; the tests that use the shared instance destroy it themselves.
class EffectManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    storage.Put("BASIC.EMPTY.XML", EffectText("BasicEmpty", {}));
    // The file name and the Name inside differ on purpose: lookups go by the Name, here with the
    // set name "QV" as its prefix.
    storage.Put("QV.BASIC.DD2L.XML", EffectText("QV.Basic.DD2L", {"Diffuse", "Diffuse2", "Light"}));
    storage.Put("BASIC.DL.XML", EffectText("BasicDiffuseLight", {"Diffuse", "Light"}));
    storage.Put("LEAVES.XML", EffectText("Leaves", {"Diffuse", "Light"}));
    // The same maps as BASIC.DL.XML in the other order, and a lower-case extension. It still has
    // to count among the six catalogued files; of the seven stored here only NOTES.TXT stays out.
    storage.Put("QV.BASIC.DL.xml", EffectText("QV.BasicDiffuseLight", {"Light", "Diffuse"}));
    storage.Put("CAUSTIC.XML", EffectText("Caustic", {"Diffuse"}));
    storage.Put("NOTES.TXT", EffectText("Notes", {}));
  }
  MemoryStorage storage;
};

// GetEffect wants the full name, while FindEffectByMaps takes a name pattern plus the exact
// collection of maps and prefers effects under the set name.
TEST_F(EffectManagerTest, LookupsByNameAndByMaps) {
  EffectManager manager(&storage);
  manager.SetMaterialSetName("QV");
  const Effect* caustic = manager.GetEffect("Caustic");
  ASSERT_NE(caustic, nullptr);
  EXPECT_EQ(caustic->GetName(), "Caustic");
  EXPECT_EQ(caustic->m_strFileName, "CAUSTIC.XML");
  EXPECT_EQ(manager.GetEffect("Caustic"), caustic) << "one template per file";
  EXPECT_EQ(manager.GetEffect("Notes"), nullptr) << "only .xml files are catalogued";
  // The set name is "QV", yet a prefixed name is not cut back to "Caustic": a lookup by name has
  // no fallback.
  EXPECT_EQ(manager.GetEffect("QV.Caustic"), nullptr);
  EXPECT_EQ(manager.GetCatalogue().size(), 6u);

  // Patterns are written without the set name. With "QV", "Basic.*" reaches "QV.Basic.DD2L";
  // without it the same maps find nothing. When no effect under the set name fits, the plain ones
  // are tried, so no maps at all gives "BasicEmpty".
  struct Case {
    // Order does not matter, but letter case and repeats do.
    std::vector<std::string> maps;
    const char* pattern;
    const char* setName;
    const char* expected;  // null: nothing fits
  } cases[] = {
      {{"Diffuse", "Diffuse2", "Light"}, "Basic.*", "QV", "QV.Basic.DD2L"},
      {{"Diffuse", "Diffuse2", "Light"}, "Basic.*", "", nullptr},
      {{}, "Basic.*", "QV", "BasicEmpty"},
      {{"Light", "Diffuse"}, "Basic.*", "QV", "QV.BasicDiffuseLight"},
      {{"Light", "Diffuse"}, "Basic.*", "", "BasicDiffuseLight"},
      {{"Diffuse", "Light"}, "Leav.*", "QV", "Leaves"},
      {{"Diffuse", "Diffuse"}, "Basic.*", "QV", nullptr},  // twice Diffuse is not Diffuse and Light
      {{"diffuse", "light"}, "Basic.*", "QV", nullptr},
      {{"Diffuse", "Light", "Light"}, "Basic.*", "QV", nullptr},
      {{"Diffuse"}, "Caus", "", nullptr},  // the whole name must match
  };
  // A manager of its own for each row keeps the set name of one row from reaching the next.
  for (const Case& c : cases) {
    EffectManager m(&storage);
    // An empty set name means the setter is not called at all, so the manager keeps its initial
    // state.
    if (*c.setName) m.SetMaterialSetName(c.setName);
    const Effect* found = m.FindEffectByMaps(c.maps, c.pattern);
    if (!c.expected) {
      EXPECT_EQ(found, nullptr) << c.pattern << " " << c.maps.size();
    } else {
      ASSERT_NE(found, nullptr) << c.expected;
      EXPECT_EQ(found->GetName(), c.expected);
    }
  }
  LogWatch log;
  // The bracket is never closed, so this is no valid regular expression. The search must report it
  // and return null instead of letting an exception out.
  EXPECT_EQ(manager.FindEffectByMaps({}, "Basic[.*"), nullptr);
  EXPECT_NE(log.Text().find("Error: bad effect name pattern"), std::string::npos);
}

TEST_F(EffectManagerTest, MaterialSetNameAndLoadMessages) {
  EffectManager manager(&storage);
  {
    LogWatch log;
    manager.SetMaterialSetName("QV");
    EXPECT_EQ(log.Text(), "");
    // A second name is accepted with a message, and the getter returns the new one. Only the first
    // call is silent.
    manager.SetMaterialSetName("XX");
    EXPECT_EQ(log.Text(),
              "EffectManager::SetMaterialSetName(): Material set name is already set. Loaded materials won't be "
              "changed.\n");
    EXPECT_EQ(manager.GetMaterialSetName(), "XX");
  }
  storage.Put("BAD.XML",
              EffectText("Bad", {}, "<Technique><Pass><RenderState State=\"Nonsense\" Value=\"1\"/></Pass></Technique>"));
  // Condition and Effect are never closed, so the file cannot be parsed and no effect of that name
  // may turn up.
  storage.Put("BROKEN.XML", "<Effect><Name>Broken</Name><Condition>");
  // The watch starts before the manager is built, so messages are caught whether they come from
  // reading the headers or from loading.
  LogWatch log;
  EffectManager fresh(&storage);
  const Effect* bad = fresh.GetEffect("Bad");
  ASSERT_NE(bad, nullptr);
  // An unknown render state is reported but does not discard the technique around it.
  EXPECT_EQ(bad->m_Techniques.size(), 1u);
  std::string text = log.Text();
  EXPECT_NE(text.find("FAILED to read effect file BROKEN.XML: not well-formed XML"), std::string::npos) << text;
  EXPECT_NE(text.find("Messages on load effect file BAD.XML:\nError: Find: Nonsense; expected: "), std::string::npos)
      << text;
  EXPECT_EQ(fresh.GetEffect("Broken"), nullptr);
}

// Lua blocks stand both between elements and inside an attribute value. SkipFirst 1 disables the
// first pass, the second pass gets Ref + 2 as its AlphaRef, and a negative Ref prints an unclosed
// tag that spoils the XML.
const char kMetaEffect[] =
    "<Effect>\n"
    "  <Name>MetaDiffuse</Name>\n"
    "  <Condition>\n    <Texture>Diffuse</Texture>\n  </Condition>\n"
    "  <Technique>\n    <Name>T</Name>\n"
    "    <Pass><lua>if Variable.SkipFirst == 1 then print('<Disabled/>') end</lua>\n"
    "      <RenderState State=\"AlphaRef\" Value=\"1\"/></Pass>\n"
    "    <Pass><RenderState State=\"AlphaRef\" Value=\"<lua>print(Variable.Ref + 2)</lua>\"/>\n"
    "      <lua>if Variable.Ref < 0 then print('<Broken') end</lua></Pass>\n"
    "  </Technique>\n"
    "</Effect>\n";

TEST_F(EffectManagerTest, MetaEffectsAreGeneratedFromTheirBlocks) {
  storage.Put("META.XML", kMetaEffect);
  EffectManager manager(&storage);
  const Effect* meta = manager.GetEffect("MetaDiffuse");
  ASSERT_NE(meta, nullptr);
  EXPECT_TRUE(meta->IsMeta());
  // A template has no techniques until its blocks have been run with values.
  EXPECT_TRUE(meta->m_Techniques.empty());
  EXPECT_EQ(manager.FindEffectByMaps({"Diffuse"}, "Meta.*"), meta) << "the header is read around the blocks";

  struct Case {
    int skipFirst, ref;
    // With Ref 5 the second pass gets 5 + 2 = 7. SkipFirst 1 leaves only that pass, and Ref 0
    // turns its value into 2.
    std::vector<int> refs;  // the AlphaRef of each pass
  } cases[] = {{0, 5, {1, 7}}, {1, 5, {7}}, {1, 0, {2}}};
  for (const Case& c : cases) {
    // Generation fills in the techniques of the object it is called on, so it works on a copy and
    // leaves the manager's template alone.
    Effect copy = *meta;
    int skip = c.skipFirst, ref = c.ref;
    // The map holds the addresses of skip and ref, so both must still exist when Update runs.
    LuaVariableMap variables{{"SkipFirst", &skip}, {"Ref", &ref}};
    EXPECT_TRUE(copy.m_MetaText.Update(&variables).empty());
    LogWatch log;
    // Update has to come first: it supplies the values for the text from which this call builds
    // the techniques.
    copy.UpdateMetaEffect();
    EXPECT_EQ(log.Text(), "");
    ASSERT_EQ(copy.m_Techniques.size(), 1u);
    std::vector<int> refs;
    // A constant state value lives in a variable private to the state, so it is read through the
    // variable pointer.
    for (const EffectPass& p : copy.m_Techniques[0].m_Passes) refs.push_back(p.m_RenderStates.at(0).m_pVariable->m_nValue);
    EXPECT_EQ(refs, c.refs);
    EXPECT_EQ(copy.GetName(), "MetaDiffuse");
    EXPECT_EQ(copy.m_Condition.size(), 1u);
  }
  EXPECT_TRUE(meta->m_Techniques.empty()) << "the template stays as it was";

  // Generated text that is not an effect file is reported under the meta effect's name.
  Effect broken = *meta;
  // SkipFirst -1 is not 1, so the first pass stays; Ref -1 is below 0, so '<Broken' is printed and
  // the text no longer parses.
  int minus = -1;
  LuaVariableMap variables{{"SkipFirst", &minus}, {"Ref", &minus}};
  broken.m_MetaText.Update(&variables);
  LogWatch log;
  broken.UpdateMetaEffect();
  // Searching backwards from position 0 can match only at the start, so this checks how the log
  // begins.
  EXPECT_EQ(log.Text().rfind("Messages on load meta effect MetaDiffuse:\nError: the effect text is not well-formed", 0),
            0u)
      << log.Text();
  EXPECT_TRUE(broken.m_Techniques.empty());

  // Text without blocks is no meta effect and changes nothing.
  Effect plain;
  plain.m_strName = "Kept";
  const std::string text = EffectText("Other", {});
  EXPECT_FALSE(plain.ParseMetaEffect(text.data(), text.size()));
  EXPECT_EQ(plain.GetName(), "Kept");
  EXPECT_FALSE(plain.IsMeta());
}

// What ParseMetaEffect takes from the source by itself: a Name or Condition counts only when it
// opens and closes on one line. A second Condition is reported and the first is kept.
TEST(MetaEffectBlocks, NameAndConditionFromTheSource) {
  struct Case {
    const char* text;
    const char* name;
    size_t conditions;
    const char* log;
  } cases[] = {
      // The Name on one line is taken before any block has run; a Condition over several lines is not.
      {"<Effect><Name>One</Name>\n<Condition>\n<Texture>Diffuse</Texture>\n</Condition><lua>print('')</lua>",
       "One", 0, ""},
      {"<Effect>\n<Name>Two</Name><Condition><Texture>Diffuse</Texture><Texture>Light</Texture></Condition>\n"
       "<Technique><Name>T</Name></Technique><lua>print('')</lua>",
       "Two", 2, ""},
      {"<Effect><Name>Three</Name><Condition><Texture>A</Texture></Condition>\n"
       "<Condition><Texture>B</Texture></Condition><lua>print('')</lua>",
       "Three", 1, "Error: second Condition block in meta effect \n"},
      {"<Effect><Name>\nSplit</Name><lua>print('')</lua>", "", 0, ""},
  };
  for (const Case& c : cases) {
    Effect effect;
    LogWatch log;
    EXPECT_TRUE(effect.ParseMetaEffect(c.text, strlen(c.text))) << c.text;
    EXPECT_EQ(effect.GetName(), c.name) << c.text;
    EXPECT_EQ(effect.m_Condition.size(), c.conditions) << c.text;
    EXPECT_EQ(log.Text(), c.log) << c.text;
    EXPECT_TRUE(effect.IsMeta());
  }
  Effect effect;
  LogWatch log;
  // The block is looked for before its name is judged: an empty source gives no message, while a
  // Technique that is present is refused as unknown.
  effect.ParseMetaEffectBlock("Technique");
  EXPECT_EQ(log.Text(), "");  // no such block in an empty source
  const char text[] = "<Effect><Technique><Name>T</Name></Technique><lua>print('')</lua>";
  // The size leaves out the terminating zero of the array.
  effect.ParseMetaEffect(text, sizeof text - 1);
  effect.ParseMetaEffectBlock("Technique");
  EXPECT_EQ(log.Text(), "Error: unknown block name 'Technique' in meta effect \n");
}

// An instance is found by its file name together with the whole set of values. Their order is
// free, but a changed value, a missing one or another file name finds nothing.
TEST_F(EffectManagerTest, InstancesByFileNameAndValues) {
  EffectManager manager(&storage);
  Effect effect;
  effect.m_strName = "Generated";
  EXPECT_EQ(manager.FindEffectInstance("META.XML", {{"A", 1}}), nullptr);
  const Effect* stored = manager.InstantiateEffect("META.XML", {{"A", 1}, {"B", 0}}, effect);
  ASSERT_NE(stored, nullptr);
  // The manager keeps an object of its own, so the caller's effect may go away afterwards.
  EXPECT_NE(stored, &effect);
  EXPECT_EQ(manager.FindEffectInstance("META.XML", {{"B", 0}, {"A", 1}}), stored);
  EXPECT_EQ(manager.FindEffectInstance("META.XML", {{"A", 1}, {"B", 1}}), nullptr);
  EXPECT_EQ(manager.FindEffectInstance("OTHER.XML", {{"A", 1}, {"B", 0}}), nullptr);
  EXPECT_EQ(manager.FindEffectInstance("META.XML", {{"A", 1}}), nullptr);
}

// Counts notifications. It registers with the existing manager merely by being constructed, which
// is why b below is called without having been added.
class CountingObserver : public EffectUpdateObserver {
 public:
  void OnEffectsUpdated(std::weak_ptr<Effect>) override { ++calls; }
  int calls = 0;
};

TEST_F(EffectManagerTest, ObserversRegisterThemselves) {
  // An instance left from elsewhere would still hold its old storage, and GetInstance would hand
  // it out again.
  EffectManager::DestroyInstance();
  EffectManager* manager = EffectManager::GetInstance(&storage);
  EXPECT_EQ(EffectManager::GetInstance(nullptr), manager);
  {
    CountingObserver a, b;
    // The constructor has already registered a, so it is now in the list twice and one
    // notification reaches it twice.
    manager->AddObserver(&a);  // twice registered
    manager->NotifyObservers(std::weak_ptr<Effect>());
    EXPECT_EQ(a.calls, 2);
    EXPECT_EQ(b.calls, 1);
    // Removal takes out both entries: a stays at 2 while b goes on to 2.
    manager->RemoveObserver(&a);
    manager->NotifyObservers(std::weak_ptr<Effect>());
    EXPECT_EQ(a.calls, 2);
    EXPECT_EQ(b.calls, 2);
  }
  manager->NotifyObservers(std::weak_ptr<Effect>());  // the destroyed observers left the list
  EXPECT_NE(manager->GetEffect("Caustic"), nullptr);
  // The instance holds a pointer to this fixture's storage and must go before it does.
  EffectManager::DestroyInstance();
}

TEST_F(EffectManagerTest, AnObserverThatOutlivesTheManagerMakesNoNewOne) {
  EffectManager::DestroyInstance();
  EffectManager::GetInstance(&storage);
  auto observer = std::make_unique<CountingObserver>();
  EffectManager::DestroyInstance();  // at shutdown, while a material or scene still lives
  // The destructor unregisters the observer. Doing so must not create a manager, which would have
  // no proper storage.
  observer.reset();
  EXPECT_EQ(EffectManager::GetExistingInstance(), nullptr);
  // The next manager is made with the storage its first user gives.
  EXPECT_NE(EffectManager::GetInstance(&storage)->GetEffect("Caustic"), nullptr);
  EffectManager::DestroyInstance();
}

}  // namespace
