// The shell's key table and input rules: which keys are bound in which mode, Ctrl held, input before
// the first frame, the keys that never close, the mouse's first position, and what the commands do.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "Engine/ControlledCamera.h"
#include "Engine/Scene.h"
#include "ShellDoubles.h"

namespace {

// Key and mouse messages are handed straight to the shell's handlers, without a message loop. A
// real but invisible window gives the shell something to post WM_CLOSE to, and ClosePosted() looks
// for that message in the queue. Tests set the shell's flags by hand to put it in a given state;
// m_bCloseOnInput stands for the first frame having been shown. The recording sound system belongs
// to the fixture, so it is in place before each shell is made and outlives it.
class ShellInput : public ::testing::Test {
 protected:
  void SetUp() override {
    // "STATIC" is a class that Windows itself registers, so the test needs no window class of its
    // own.
    m_hWnd = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 8, 8, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(m_hWnd, nullptr);
    SetCtrl(false);
  }
  void TearDown() override {
    // The key state belongs to the thread and would otherwise carry over into the next test.
    SetCtrl(false);
    DestroyWindow(m_hWnd);
  }

  // Whether a WM_CLOSE was posted to the window (and takes it off the queue).
  bool ClosePosted() {
    // Removing the messages means that a second call reports only closes posted since the first,
    // so one test can check several steps.
    MSG msg;
    bool posted = false;
    while (PeekMessageA(&msg, m_hWnd, WM_CLOSE, WM_CLOSE, PM_REMOVE)) posted = true;
    return posted;
  }
  static void SetCtrl(bool down) {
    BYTE keys[256];
    GetKeyboardState(keys);
    // Both entries are written because SetKeyboardState does not derive one from the other. The
    // high bit, 0x80, means down. Only this thread's key table changes, which GetKeyState reads
    // and GetAsyncKeyState does not.
    keys[VK_LCONTROL] = keys[VK_CONTROL] = down ? 0x80 : 0;
    SetKeyboardState(keys);
  }
  // True means the shell kept the key for itself or swallowed it. False means it was passed on,
  // which does not by itself mean a close: Print Screen also gives false.
  bool Key(TestShell& shell, WPARAM key) { return shell.OnKeyDown(m_hWnd, WM_KEYDOWN, key, 0); }
  bool Mouse(TestShell& shell, int x, int y) {
    // MAKELPARAM keeps the low 16 bits of each coordinate, so the handler has to restore the sign.
    return shell.OnMouseMove(m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
  }
  static std::vector<std::string> KeyNames(const TestShell& shell) {
    std::vector<std::string> names;
    for (const KeyBinding& binding : shell.m_KeyBindings) names.push_back(binding.keyName);
    return names;
  }

  HWND m_hWnd = nullptr;
  RecordingSoundSystem m_Sound;
};

TEST_F(ShellInput, TheKeyTableFollowsTheModeAndTheFrameRateKey) {
  // F is in the table only when the frame rate key is offered, and S is absent in wallpaper mode.
  // The lists are compared in order, so the order of registration counts too.
  struct Case {
    const char* commandLine;
    bool fpsKeyOffered;
    std::vector<std::string> keys;
  } cases[] = {
      {"", true, {"F1", "F", "M", "P", "S"}},
      {"", false, {"F1", "M", "P", "S"}},
      {"/w", false, {"F1", "M", "P"}},
  };
  for (const Case& c : cases) {
    TestShell shell(c.commandLine);
    shell.m_bFpsKeyDisabled = !c.fpsKeyOffered;
    shell.RegisterKeyBindings();
    EXPECT_EQ(KeyNames(shell), c.keys) << c.commandLine << c.fpsKeyOffered;
    for (const KeyBinding& binding : shell.m_KeyBindings) {
      EXPECT_EQ(binding.message, UINT(WM_KEYDOWN));
      EXPECT_EQ(binding.description.compare(0, 2, "- "), 0) << binding.description;
    }
  }
}

TEST_F(ShellInput, AKeyBeforeTheFirstFrameIsSwallowed) {
  TestShell shell;
  // m_bCloseOnInput is left unset: the shell is active but not yet armed to close.
  shell.m_bActive = TRUE;
  EXPECT_TRUE(Key(shell, VK_SPACE));
  EXPECT_TRUE(shell.m_bActive);
  EXPECT_FALSE(ClosePosted());
}

TEST_F(ShellInput, AnyKeyAfterTheFirstFrameClosesExceptPrintScreen) {
  struct Case {
    WPARAM key;
    bool closes;
  } cases[] = {{VK_SPACE, true}, {VK_ESCAPE, true}, {'A', true}, {VK_SNAPSHOT, false}};
  for (const Case& c : cases) {
    // A new shell for each key, since a closing key clears m_bActive.
    TestShell shell;
    shell.m_bActive = TRUE;
    shell.m_bCloseOnInput = true;
    EXPECT_FALSE(Key(shell, c.key));
    EXPECT_EQ(ClosePosted(), c.closes) << c.key;
    EXPECT_EQ(shell.m_bActive == FALSE, c.closes) << c.key;
  }
}

TEST_F(ShellInput, BoundKeysAreHandledUnlessCtrlIsHeld) {
  TestShell shell;
  shell.m_bFpsKeyDisabled = false;
  shell.RegisterKeyBindings();
  shell.m_bCloseOnInput = true;
  EXPECT_TRUE(Key(shell, 'F'));
  EXPECT_TRUE(shell.m_bShowFPS);
  EXPECT_TRUE(shell.m_bFpsToggled);
  EXPECT_TRUE(Key(shell, VK_F1));
  EXPECT_EQ(shell.m_nHelpState, 1);
  EXPECT_TRUE(Key(shell, 'M'));
  EXPECT_EQ(m_Sound.soundMuteToggles, 1);
  EXPECT_FALSE(ClosePosted());

  SetCtrl(true);
  EXPECT_FALSE(Key(shell, 'F'));
  // F switched the display on above, so running the command again would have switched it off.
  // Still being on shows that Ctrl kept the command from running.
  EXPECT_TRUE(shell.m_bShowFPS) << "F did its own work with Ctrl held";
  EXPECT_TRUE(ClosePosted()) << "the key did not close the screensaver with Ctrl held";
}

// The developers' free camera, while it is the scene's camera, takes its own keys; any other key still
// ends the screensaver.
TEST_F(ShellInput, TheFreeCameraTakesItsOwnKeysAndOthersStillClose) {
  // An input source where nothing happens: no key is down, the cursor and window cannot be read,
  // and the mouse totals stay at zero. The camera then reacts only to the keys passed through the
  // shell.
  struct NoInput : ICameraInput {
    SHORT GetKeyState(int) override { return 0; }
    bool GetCursorPos(POINT*) override { return false; }
    void SetCursorPos(int, int) override {}
    bool GetWindowRect(HWND, RECT*) override { return false; }
    const int32_t* ReadMouseTotals() override { return totals; }
    int32_t totals[3] = {0, 0, 0};
  } input;
  CControlledCamera camera(&input);
  const struct {
    WPARAM key;
    bool closes;
  } cases[] = {{VK_UP, false}, {VK_INSERT, false}, {'3', false}, {VK_SPACE, true}, {VK_ESCAPE, true}, {'A', true}};
  for (const auto& c : cases) {
    TestShell shell;
    Scene scene(nullptr);
    scene.SetDefaultCamera(&camera);
    shell.m_pMainScene = &scene;
    shell.m_bActive = TRUE;
    shell.m_bCloseOnInput = true;
    // For the keys in this table the result is the exact opposite of closing: the camera's keys
    // are handled, the others passed on.
    EXPECT_EQ(Key(shell, c.key), !c.closes) << c.key;
    EXPECT_EQ(ClosePosted(), c.closes) << c.key;
    // The scene is declared after the shell and so destroyed first; the shell must not be left
    // with a pointer to it.
    shell.m_pMainScene = nullptr;
  }
}

TEST_F(ShellInput, TheSettingsKeyClosesAndAsksForTheSettingsAfterwards) {
  TestShell shell;
  shell.RegisterKeyBindings();
  shell.m_bCloseOnInput = true;
  // Unlike the other bound keys, S is passed on as not handled, and the close follows along with
  // the request for the settings.
  EXPECT_FALSE(Key(shell, 'S'));
  EXPECT_TRUE(shell.m_bOpenSettingsOnExit);
  EXPECT_TRUE(shell.m_bResetOnCleanup);
  EXPECT_TRUE(ClosePosted());
}

TEST_F(ShellInput, TheFrameRateKeyDoesNothingWhenItIsNotOffered) {
  TestShell shell;
  shell.m_bFpsKeyDisabled = true;
  // Calls the command directly, past the key table, so the command itself must respect the flag.
  EXPECT_FALSE(shell.OnKeyCommand('F'));
  EXPECT_FALSE(shell.m_bShowFPS);
  EXPECT_FALSE(shell.m_bFpsToggled);
}

TEST_F(ShellInput, MuteAlsoMutesTheMusicWhenThereIsAPlayer) {
  TestShell shell;
  EXPECT_TRUE(shell.OnKeyCommand('M'));
  EXPECT_EQ(m_Sound.musicMuteToggles, 0);
  shell.m_pMusicPlayer = m_Sound.CreateMusicPlayer();
  EXPECT_TRUE(shell.OnKeyCommand('M'));
  EXPECT_EQ(m_Sound.soundMuteToggles, 2);
  EXPECT_EQ(m_Sound.musicMuteToggles, 1);
  shell.m_pMusicPlayer = nullptr;
}

TEST_F(ShellInput, TheAttachedWallpaperIsNotClosedByInput) {
  TestShell shell("/w");
  shell.m_bDesktopChild = true;
  shell.m_bWallpaperActive = true;
  // Armed like a running screensaver, so only the wallpaper flags keep the input from closing it.
  shell.m_bCloseOnInput = true;
  shell.m_bActive = TRUE;
  EXPECT_FALSE(Key(shell, VK_SPACE));
  EXPECT_FALSE(Mouse(shell, 10, 10));
  // A second, different position, since a first one alone would not close a screensaver either.
  EXPECT_FALSE(Mouse(shell, 20, 20));
  EXPECT_TRUE(shell.m_bActive);
  EXPECT_FALSE(ClosePosted());
}

TEST_F(ShellInput, TheFirstMouseMoveAfterTheFirstPositionCloses) {
  TestShell shell;
  shell.m_Settings["DisableOnMouseActivate"] = Settings::Value(0);
  EXPECT_TRUE(Mouse(shell, 100, 100)) << "not armed yet: the move is swallowed";
  // -1 means no position has been taken yet: the swallowed move must not become the starting
  // point.
  EXPECT_EQ(shell.m_InputStartX, -1);
  shell.m_bCloseOnInput = true;
  // The first move after arming only stores 100, 100 as the start; later moves are measured
  // against it.
  EXPECT_FALSE(Mouse(shell, 100, 100));
  EXPECT_FALSE(Mouse(shell, 100, 100));
  EXPECT_FALSE(ClosePosted()) << "the first position reported again closed";
  EXPECT_FALSE(Mouse(shell, 101, 100));
  EXPECT_TRUE(ClosePosted()) << "a one-pixel move did not close";
}

TEST_F(ShellInput, NegativeCoordinatesOfAnotherMonitorAreReadSigned) {
  TestShell shell;
  shell.m_Settings["DisableOnMouseActivate"] = Settings::Value(0);
  shell.m_bCloseOnInput = true;
  // In 16 bits -5 is 0xFFFB, which would come out as 65531 if read unsigned.
  Mouse(shell, -5, -7);
  EXPECT_EQ(shell.m_InputStartX, -5);
  EXPECT_EQ(shell.m_InputStartY, -7);
  EXPECT_FALSE(ClosePosted());
}

TEST_F(ShellInput, MouseMovesNeverCloseWhenTheUserSaidSo) {
  TestShell shell;  // "DisableOnMouseActivate" declared 1
  // Declaring the settings supplies the default of 1, which the two tests above replace with 0.
  shell.DeclareSettings();
  shell.m_bCloseOnInput = true;
  Mouse(shell, 10, 10);
  // Far from the first position, so this move would close the screensaver if the setting were 0.
  Mouse(shell, 300, 200);
  EXPECT_FALSE(ClosePosted());
}

}  // namespace
