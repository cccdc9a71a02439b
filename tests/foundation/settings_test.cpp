// The settings tree: paths, kinds, and its registry text form read and written under Wine's registry.
#include <gtest/gtest.h>

#include <string>

#include "Engine/Log.h"
#include "Engine/Settings.h"
#include "RegistryTestKey.h"

namespace {

TEST(Settings, PathsCreateSubtreesAndUnsetValues) {
  Settings tree;
  // Indexing creates what is absent: this one read makes the subtree Monitor and, in it, Width
  // with no kind, which reads as 0 and "".
  Settings::Value& v = tree["Monitor/Width"];
  EXPECT_EQ(v.GetKind(), Settings::kNone);
  EXPECT_EQ(v.GetInt(), 0);
  EXPECT_EQ(v.GetString(), "");
  EXPECT_TRUE(tree.Exists("Monitor/Width", Settings::kNone));
  EXPECT_TRUE(tree.Exists("Monitor", Settings::kSubtree));
  EXPECT_FALSE(tree.Exists("Monitor/Height", Settings::kNone));
  EXPECT_FALSE(tree.Exists("Other", Settings::kNone));

  tree["ShowFPS"] = 1;
  // ShowFPS holds an integer, so no path can go through it: indexing throws rather than turning it
  // into a subtree, while Exists just answers false.
  EXPECT_THROW(tree["ShowFPS/Inner"], Settings::Node::KeyNotFound);
  EXPECT_FALSE(tree.Exists("ShowFPS/Inner", Settings::kNone));

  // A trailing "/" names the value itself; names differing in case are two entries.
  EXPECT_EQ(&tree["ShowFPS/"], &tree["ShowFPS"]);
  tree["showfps"] = 2;
  EXPECT_EQ(tree["ShowFPS"].GetInt(), 1);
  EXPECT_EQ(tree["showfps"].GetInt(), 2);

  // Kinds and reads.
  tree["F"] = 0.5f;
  tree["S"] = "de";
  EXPECT_EQ(tree["F"].GetKind(), Settings::kFloat);
  EXPECT_EQ(tree["F"].GetInt(), 0);
  EXPECT_FLOAT_EQ(tree["F"].GetFloat(), 0.5f);
  EXPECT_EQ(tree["S"].GetString(), "de");
  EXPECT_EQ(tree["S"].GetInt(), 0);

  // Get falls back only when the first value was never given one.
  tree["Fallback"] = 7;
  // Get creates the missing first entry as a side effect, which the Exists check below confirms.
  EXPECT_EQ(tree.Get("Unset", "Fallback").GetInt(), 7);
  EXPECT_EQ(tree.Get("ShowFPS", "Fallback").GetInt(), 1);
  EXPECT_TRUE(tree.Exists("Unset", Settings::kNone));

  // Overwriting a subtree with a plain value is allowed and the old subtree is freed with the tree.
  tree["Monitor"] = 3;
  EXPECT_EQ(tree["Monitor"].GetInt(), 3);
  tree.Clear();
  EXPECT_TRUE(tree.GetValues().empty());
}

// The digit is 1 for a float, 2 for an integer and 3 for a string. A float is written with six
// decimals, so 0.5 becomes "1: 0.500000"; an unset value gives no text at all.
TEST(Settings, TextFormIsTheKindDigitAColonABlankAndTheValue) {
  struct Case {
    Settings::Value value;
    const char* text;
  } cases[] = {
      {Settings::Value(0.5f), "1: 0.500000"},
      {Settings::Value(1), "2: 1"},
      {Settings::Value(-12), "2: -12"},
      {Settings::Value("de"), "3: de"},
      {Settings::Value(), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Settings::FormatRegistryText(c.value), c.text);
}

TEST(Settings, LoadsTheTextFormAndSkipsEverythingElse) {
  RegistryTestKey key;
  // The limit counts the prefix: 3 + 2045 = 2048 bytes still load, while 3 + 2046 = 2049 are
  // skipped and the declared value stays.
  const std::string exactly2048 = "3: " + std::string(2045, 'x');
  const std::string over2048 = "3: " + std::string(2046, 'y');
  struct Stored {
    const char* name;
    DWORD type;
    std::string data;
  } stored[] = {
      {"MusicVolumePercentage", REG_SZ, "2: 75"},
      {"SoundsVolumePercentage", REG_SZ, "1: 75"},
      {"Language", REG_SZ, std::string("3: de\0", 6)},
      {"Tabbed", REG_SZ, "3: before\tafter"},
      {"Blanks", REG_SZ, "3:  in blanks \t"},
      {"TabFirst", REG_SZ, "3: \tafter"},
      {"Hex", REG_SZ, "2: 0x10"},
      {"Octal", REG_SZ, "2: 010"},
      {"Negative", REG_SZ, "2: -5"},
      {"LowBits", REG_SZ, "2: 0xFF808080"},
      {"EmptyText", REG_SZ, "3: "},
      {"Kind4", REG_SZ, "4: 1"},
      {"NoBlank", REG_SZ, "2:75"},
      {"NoNumber", REG_SZ, "2: many"},
      {"NoFloat", REG_SZ, "1: ."},
      {"Plain", REG_SZ, "hello"},
      {"AppPath", REG_SZ, "C:\\Program Files\\Quorvane"},
      // Data of any type in the text form count; these carry no terminator and are read by their length.
      {"Binary", REG_BINARY, "2: 42"},
      {"BinaryText", REG_BINARY, "3: ab"},
      {"Exactly2048", REG_SZ, exactly2048},
      {"Over2048", REG_SZ, over2048},
      {"Nested/Path", REG_SZ, "2: 3"},
      {"Declared/Inner", REG_SZ, "2: 4"},
  };
  for (const Stored& s : stored) key.SetRaw(s.name, s.type, s.data);
  // Monitor1 and Mode are registry subkeys and load as subtrees. "Nested/Path" above gets a
  // subtree from a single value name, since the tree splits the name at the slash.
  key.SetRaw("Width", REG_SZ, "2: 1920", "Monitor1");
  key.SetRaw("Deep", REG_SZ, "3: down", "Monitor1\\Mode");

  Settings tree;
  // Declared defaults: skipped values keep them; loaded ones replace them, kind included.
  const char* declared[] = {"Kind4", "NoBlank", "NoNumber", "NoFloat", "Plain", "Over2048", "Declared"};
  // No stored text yields 11, so reading 11 afterwards proves the entry was left alone.
  for (const char* name : declared) tree[name] = 11;
  tree["MusicVolumePercentage"] = "text";
  // The log is shared by the whole program, so remembering its length keeps the search below to
  // what is written from here on.
  size_t mark = g_Log.GetText().size();
  ASSERT_TRUE(tree.LoadFromRegistry(HKEY_CURRENT_USER, key.path));

  EXPECT_EQ(tree["MusicVolumePercentage"].GetKind(), Settings::kInteger);
  EXPECT_EQ(tree["MusicVolumePercentage"].GetInt(), 75);
  EXPECT_EQ(tree["SoundsVolumePercentage"].GetKind(), Settings::kFloat);
  EXPECT_FLOAT_EQ(tree["SoundsVolumePercentage"].GetFloat(), 75.0f);
  // Reads do not convert between kinds: 75.0 would fit an int exactly, yet GetInt gives 0 for a
  // float.
  EXPECT_EQ(tree["SoundsVolumePercentage"].GetInt(), 0);
  EXPECT_EQ(tree["Language"].GetString(), "de");
  EXPECT_EQ(tree["Tabbed"].GetString(), "before\tafter");
  // Just one blank after the colon belongs to the form. Here two are stored, so the second starts
  // the text, and the blank and tab at the end stay too.
  EXPECT_EQ(tree["Blanks"].GetString(), " in blanks \t");
  EXPECT_EQ(tree["TabFirst"].GetString(), "\tafter");
  // The number's prefix chooses its base: 0x10 is 16 and 010 is 8, so a leading zero changes the
  // value.
  EXPECT_EQ(tree["Hex"].GetInt(), 16);
  EXPECT_EQ(tree["Octal"].GetInt(), 8);
  EXPECT_EQ(tree["Negative"].GetInt(), -5);
  // 0xFF808080 is above the largest int, 2147483647; its 32 bits are kept as they are and read as
  // -8355712.
  EXPECT_EQ(tree["LowBits"].GetInt(), int(0xFF808080u));
  EXPECT_TRUE(tree.Exists("EmptyText", Settings::kString));
  EXPECT_EQ(tree["EmptyText"].GetString(), "");
  for (const char* name : declared) EXPECT_EQ(tree[name].GetInt(), 11) << name;
  EXPECT_FALSE(tree.Exists("AppPath", Settings::kString));
  EXPECT_EQ(tree["Binary"].GetInt(), 42);
  EXPECT_EQ(tree["BinaryText"].GetString(), "ab");
  EXPECT_EQ(tree["Exactly2048"].GetString(), exactly2048.substr(3));
  EXPECT_EQ(tree["Nested/Path"].GetInt(), 3);
  EXPECT_EQ(tree["Monitor1/Width"].GetInt(), 1920);
  EXPECT_EQ(tree["Monitor1/Mode/Deep"].GetString(), "down");
  // "Declared/Inner" runs through an integer: logged and left out, the rest loads.
  EXPECT_NE(g_Log.GetText().find("\"Declared/Inner\"", mark), std::string::npos);

  Settings missing;
  EXPECT_FALSE(missing.LoadFromRegistry(HKEY_CURRENT_USER, key.path + "\\NoSuchKey"));
}

TEST(Settings, SavedTreeReadsBackTheSame) {
  RegistryTestKey key;
  Settings tree;
  tree["GammaControl"] = 50;
  tree["Volume"] = 0.5f;
  tree["Language"] = "de";
  tree["EmptyText"] = "";
  // Indexing alone makes the entry without giving it a value, so the save meets an unset one.
  tree["Unset"];
  tree["Monitor0/ModeWidth"] = 1024;
  tree["Monitor0/Name"] = "Primary display";
  tree["Tabbed"] = "C:\\a.mp3\tC:\\b.mp3";
  ASSERT_TRUE(tree.SaveToRegistry(HKEY_CURRENT_USER, key.path));

  EXPECT_EQ(key.GetText("GammaControl"), "2: 50");
  EXPECT_EQ(key.GetText("Volume"), "1: 0.500000");
  EXPECT_EQ(key.GetText("Language"), "3: de");
  // An empty string is not written, so it does not survive a save and a load: the tree read back
  // below has no such entry, though a "3: " stored by hand does load.
  EXPECT_EQ(key.GetText("EmptyText"), "<none>");
  EXPECT_EQ(key.GetText("Unset"), "<none>");
  EXPECT_EQ(key.GetText("ModeWidth", "Monitor0"), "2: 1024");

  // Nothing is deleted: a value the tree no longer has stays in the registry.
  key.SetRaw("PlayList", REG_SZ, "C:\\a.mp3\n");
  ASSERT_TRUE(tree.SaveToRegistry(HKEY_CURRENT_USER, key.path));
  EXPECT_EQ(key.GetText("PlayList"), "C:\\a.mp3\n");

  Settings back;
  ASSERT_TRUE(back.LoadFromRegistry(HKEY_CURRENT_USER, key.path));
  EXPECT_EQ(back["GammaControl"].GetInt(), 50);
  EXPECT_FLOAT_EQ(back["Volume"].GetFloat(), 0.5f);
  EXPECT_EQ(back["Language"].GetString(), "de");
  EXPECT_EQ(back["Monitor0/ModeWidth"].GetInt(), 1024);
  EXPECT_EQ(back["Monitor0/Name"].GetString(), "Primary display");
  EXPECT_EQ(back["Tabbed"].GetString(), "C:\\a.mp3\tC:\\b.mp3");  // whole, so the next save writes it whole
  ASSERT_TRUE(back.SaveToRegistry(HKEY_CURRENT_USER, key.path));
  EXPECT_EQ(key.GetText("Tabbed"), "3: C:\\a.mp3\tC:\\b.mp3");
  EXPECT_FALSE(back.Exists("EmptyText", Settings::kString));
  // The raw playlist text has no kind digit in front, so the load passes over it and the tree gets
  // no entry for it.
  EXPECT_FALSE(back.Exists("PlayList", Settings::kString));
}

}  // namespace
