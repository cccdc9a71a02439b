// The shell's settings as the product key holds them: the declared defaults, values of another kind,
// a key that is not there, the quality the user never chose, and what the frame is given. The machine
// key is this test's own: HKEY_LOCAL_MACHINE is mapped onto a key of the test for the process.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "Engine/DeviceStateCache.h"
#include "Engine/Log.h"
#include "Scene.pb.h"
#include "ShellDoubles.h"

#include "OwnMachineKey.h"

namespace {

// Writes registry values as an installation or the user would have left them, lets a TestShell
// read them, and checks the result through its getters and the text the log gained. Store puts
// values under the product key beneath m_Own.Machine(), in the form "kind: value", where 1 is a
// float, 2 an integer and 3 a string. Values for ReadSettings must be stored before it is called,
// whereas the language and the installation folder are looked up anew at each call. Two tests go
// further, to a scene pack on disk and to the device state cache.
class ShellSettings : public ::testing::Test {
 protected:
  // The key is created on first use, so a test that never calls Store runs without a product key.
  // The return type has to be void for ASSERT_EQ to be allowed here.
  void Store(const std::string& name, const std::string& text) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(m_Own.Machine(), "Software\\Kelvatry\\Quorvane 3D Screensaver", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), DWORD(text.size()));
    RegCloseKey(key);
  }
  // The log goes on growing across tests, so only the text added after the mark belongs to the
  // action.
  std::string Logged(const std::function<void()>& action) {
    const size_t before = g_Log.GetText().size();
    action();
    return g_Log.GetText().substr(before);
  }
  // The caller owns the shell; the tests put it in a unique_ptr at once. The product names are set
  // before anything is read.
  static TestShell* NewShell() {
    TestShell* shell = new TestShell();
    shell->SetProductNames("Quorvane", "quorvane", "1.2");
    return shell;
  }

  // The test framework builds a new fixture for each test, and this member with it. The
  // fresh-installation test relies on finding no product key in it.
  OwnMachineKey m_Own;
};

TEST_F(ShellSettings, AFreshInstallationHasExactlyTheDeclaredDefaults) {
  std::unique_ptr<TestShell> shell(NewShell());
  const std::string log = Logged([&] { shell->ReadSettings(); });
  EXPECT_NE(log.find("Reading m_Settings\n"), std::string::npos);
  EXPECT_NE(log.find("Warning: Can't load m_Settings!\n"), std::string::npos);
  const std::map<std::string, int> defaults = {
      {"EnableMultiMonitorMode", 1}, {"ShowBlackScreens", 1},        {"ShowFPS", 0},
      {"GammaControl", 50},          {"DisableOnMouseActivate", 1}, {"SoundsVolumePercentage", 100},
      {"MusicVolumePercentage", 100}, {"DisableSound", 0},           {"DisableMusic", 0},
      {"MonitorAspectRatio", 4},     {"WidescreenMode", 0},          {"HighQualityTextures", 1}};
  for (const auto& value : defaults) {
    // The kind is checked as well as the value, because GetIntSetting answers 0 for a value of
    // another kind, which would pass for a default of 0.
    EXPECT_TRUE(shell->m_Settings.Exists(value.first, Settings::kInteger)) << value.first;
    EXPECT_EQ(shell->GetIntSetting(value.first), value.second) << value.first;
  }
  // The count catches a default that is declared in the shell but has no row in the table above.
  EXPECT_EQ(shell->m_Settings.GetValues().size(), defaults.size());
}

TEST_F(ShellSettings, StoredValuesReplaceDefaultsButAnotherKindCountsAsAbsent) {
  Store("GammaControl", "2: 70");
  Store("ShowBlackScreens", "1: 0.000000");  // a float where an integer is declared
  Store("SoundsVolumePercentage", "3: 40");   // a string
  Store("MusicVolumePercentage", "garbage");   // not in the kind-and-value form at all
  std::unique_ptr<TestShell> shell(NewShell());
  const std::string log = Logged([&] { shell->ReadSettings(); });
  // The warning is for a key that cannot be read at all. Values of a wrong kind or form do not
  // bring it up.
  EXPECT_EQ(log.find("Warning: Can't load m_Settings!"), std::string::npos);
  EXPECT_EQ(shell->GetIntSetting("GammaControl"), 70);
  // The declared default is 1, so the 0 shows that the stored float took its place and then did
  // not count as an integer. The unreadable value further down is skipped instead, and its default
  // of 100 survives.
  EXPECT_EQ(shell->GetIntSetting("ShowBlackScreens"), 0) << "a float is no integer setting";
  EXPECT_EQ(shell->GetIntSetting("SoundsVolumePercentage"), 0) << "a string is no integer setting";
  EXPECT_EQ(shell->GetIntSetting("MusicVolumePercentage"), 100) << "an unreadable value keeps the default";
}

// The same shell gives a new answer after each Store without ReadSettings in between. An
// unsupported "es" gives English again, not the Russian found before it.
TEST_F(ShellSettings, TheLanguageComesFromTheStoredText) {
  std::unique_ptr<TestShell> shell(NewShell());
  EXPECT_EQ(shell->GetLanguageCode(), "en");
  Store("Language", "3: ru");
  EXPECT_EQ(shell->GetLanguageCode(), "ru");
  Store("Language", "3: es");
  EXPECT_EQ(shell->GetLanguageCode(), "en");
}

// The sources are added from the weakest to the strongest and the weaker ones stay in place. Each
// new answer therefore proves precedence: AppPath before InstallLocation before the program's own
// folder.
TEST_F(ShellSettings, TheInstallationFolderFallsBackInOrder) {
  std::unique_ptr<TestShell> shell(NewShell());
  const std::string own = shell->ReadAppPath();
  EXPECT_FALSE(own.empty());
  // The program's own folder ends in a backslash, while the two registry values come back just as
  // they were stored, here without one. Code that appends a file name has to cope with both.
  EXPECT_EQ(own.back(), '\\') << "the program's own folder";
  HKEY uninstall;
  ASSERT_EQ(RegCreateKeyExA(m_Own.Machine(),
                            "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quorvane 3D Screensaver and "
                            "Animated Wallpaper_is1",
                            0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &uninstall, nullptr),
            ERROR_SUCCESS);
  const std::string location = "C:\\Games\\Quorvane";
  RegSetValueExA(uninstall, "InstallLocation", 0, REG_SZ, reinterpret_cast<const BYTE*>(location.c_str()),
                 DWORD(location.size()));
  RegCloseKey(uninstall);
  EXPECT_EQ(shell->ReadAppPath(), location);
  Store("AppPath", "C:\\Program Files\\Quorvane 3D Screensaver");
  EXPECT_EQ(shell->ReadAppPath(), "C:\\Program Files\\Quorvane 3D Screensaver");
}

TEST_F(ShellSettings, TheInstallationFoldersScenePackIsLoaded) {
  char current[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, current);
  // The process id in the name keeps test runs going on at the same time out of each other's
  // folder.
  const std::string folder = std::string(current) + "\\scene-pack-" + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(folder.c_str(), nullptr);
  const std::string file = folder + "\\Lagoon.sss";
  // Opening with "wb" empties the file first, so the second call replaces the whole pack with the
  // cut one.
  auto write = [&](const std::string& bytes) {
    FILE* out = std::fopen(file.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
  };
  ScenePack::Scene pack;
  pack.set_metadata("{\"pack\": \"lagoon\"}");
  ScenePack::Camera* camera = pack.add_camera();
  camera->mutable_object()->set_name("Camera01");
  // The indices divisible by 5 (0, 5, 10, 15) are the diagonal of a 4x4 matrix, so this is the
  // identity.
  for (int i = 0; i < 16; ++i) camera->mutable_projectionmatrix()->add_values(i % 5 == 0 ? 1.0f : 0.0f);
  // A message that lacks a required field would not parse back, and the load below would then fail
  // for the wrong reason.
  ASSERT_TRUE(pack.IsInitialized());
  write(pack.SerializeAsString());
  // Only the folder is stored, without a closing backslash. The shell has to add the separator and
  // the file name itself.
  Store("AppPath", folder);
  std::unique_ptr<TestShell> shell(NewShell());

  std::string log = Logged([&] { EXPECT_TRUE(shell->LoadExternalScenePack()); });
  EXPECT_EQ(shell->m_strExternalScenePack, file);
  ASSERT_NE(shell->m_pExternalScenePack, nullptr);
  EXPECT_EQ(shell->m_pExternalScenePack->metadata(), pack.metadata());
  ASSERT_EQ(shell->m_pExternalScenePack->camera_size(), 1);
  EXPECT_EQ(shell->m_pExternalScenePack->camera(0).object().name(), "Camera01");
  EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;

  // A file that does not parse: logged, and no relaunch (that is for a missing file).
  write(pack.SerializeAsString().substr(0, 5));
  log = Logged([&] { EXPECT_FALSE(shell->LoadExternalScenePack()); });
  EXPECT_NE(log.find("FAILED to parse scene file: " + file + "\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("Can't find external SSS file"), std::string::npos) << log;

  // The file has to go first, since RemoveDirectory removes only an empty folder.
  DeleteFileA(file.c_str());
  RemoveDirectoryA(folder.c_str());
}

// The setting says "disable" and the cache says "allowed", so the answer is the inverse of the
// stored number. ReadSettings has to come before ApplyTextureSettings, which passes the value on.
// The cache is reached through a shared instance that outlives each shell, and the last round
// leaves filtering allowed.
TEST_F(ShellSettings, DisableAnisotropicFilteringReachesTheDeviceLayer) {
  for (const char* stored : {"2: 1", "2: 0"}) {
    Store("DisableAnisotropicFiltering", stored);
    std::unique_ptr<TestShell> shell(NewShell());
    shell->ReadSettings();
    shell->ApplyTextureSettings();
    EXPECT_EQ(DeviceStateCache::Instance()->IsAnisotropicFilteringAllowed(), std::string(stored) == "2: 0") << stored;
  }
}

}  // namespace
