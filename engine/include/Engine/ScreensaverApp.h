// CScreensaverApp: the show program's shell over the application frame. It settles the command line,
// one instance per mode, the log and the settings, binds the keys, ends the screensaver on user input,
// runs as a wallpaper behind the desktop icons, and releases everything in order at the end. The scene
// application derives from it and fills the scene hooks.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Engine/CachedText.h"
#include "Engine/D3DApplication.h"
#include "Engine/Font.h"
#include "Engine/Scene.h"
#include "Engine/Settings.h"
#include "Engine/SoundSystem.h"
#include "Engine/TextureMap.h"
#include "Engine/Timer.h"
#include "Engine/TrayMenu.h"
#include "Engine/TuningControl.h"

class CRenderToTexture;
class DeviceStateCache;
class RenderToDesktop;

// One key of the key table: the key and message that trigger it, the command called, and the texts of
// the help overlay.
struct KeyBinding {
  int key = 0;
  UINT message = WM_KEYDOWN;
  std::function<bool(void*)> command;
  std::string keyName;
  std::string description;
  void* argument = nullptr;
};

class CScreensaverApp : public CD3DApplication,
                        public TuningControl::CChangeHandler,
                        public Scene::CLoadingProgressHandler,
                        public ISoundLoadingProgress,
                        public Map::CTextureSizeModifier {
 public:
  explicit CScreensaverApp(const std::string& commandLine);
  ~CScreensaverApp() override;

  // --- the frame's operations ---
  // Re-reads the settings, logs the graphics quality, chooses full screen or a window and the
  // display modes of the current monitor.
  HRESULT OneTimeSceneInit() override;
  // The one-time initialisation once the device exists: tuning handlers, gamma, quality, keys, the
  // frame-rate limit, the wallpaper's tray icon and watch, the scene, the sounds.
  HRESULT InitDeviceObjects() override;
  // Resets a lost device; resumes the clock and restores the shell's objects when that worked.
  HRESULT RestoreDeviceObjects() override;
  HRESULT FrameMove() override = 0;
  // Clears, draws the scene and the overlays, keeps the frame statistics.
  HRESULT Render() override;
  // Logs the statistics, stores a changed frame-rate choice and releases everything in order.
  HRESULT DeleteDeviceObjects() override;
  // The run loop's idle pass: the quit event, and in wallpaper mode the screensaver's pause.
  void OnIdle() override;
  // While nothing is rendered the loop waits for the quit event, the wallpaper's pause event and the
  // next poll of the pause protocol or of the lost desktop.
  DWORD GetIdleWaitHandles(HANDLE* handles, DWORD capacity) override;
  DWORD GetIdleWaitTimeout() override;
  void OnIdleHandleSignalled(HANDLE handle) override;
  // Sounds and music are held while nothing is rendered (a wallpaper's whose monitor is off excepted).
  void OnRenderingHeld(bool held) override;
  // The display mode of a monitor from the settings, and the formats it offers.
  void SelectAdapterMode(UINT adapter) override;
  HRESULT Create(HINSTANCE instance) override;
  int Run() override;
  LRESULT MsgProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
  // The text in the interface language (the localisation table's "Screensaver" block).
  std::string Translate(std::string text) override;
  // The translation as UTF-16, for the tray's menu, tip and balloon.
  std::wstring TranslateToWide(const std::string& text);
  std::string GetAppName() override { return m_strName; }
  std::string GetShortAppName() override { return m_strShortName; }
  std::string GetVersionString() override { return m_strVersion; }
  // "de", "fr" or "ru" as the installer stored the language, else "en".
  std::string GetLanguageCode() override;
  std::string GetBuildHash() override { return m_strBuildHash; }
  // Finds the desktop window behind the icons that hosts the wallpaper window.
  void FindWallpaperParent(bool useProgramManager) override;
  // The overlay form of the wallpaper: its targets and the DirectDraw overlay.
  HRESULT InitDesktopRenderer() override;
  HRESULT PresentWallpaper() override;
  void OnAnalyticsKeepAlive(bool screenView) override;

  // --- the shell's operations ---
  virtual void UpdateAmbientSounds() {}
  // Adds `progress` steps to the loading counter (100000: loading is over) and draws the loading screen.
  virtual void DrawLoadingScreen(int progress);
  // The frame-rate counter and the other status texts of the overlay.
  virtual void DrawStatusText();
  virtual void DrawOverlayExtras();
  // Shows or hides the help overlay that lists the key bindings.
  virtual void ShowHelp();
  // The installation folder: "AppPath", the uninstall entry's "InstallLocation", else the program's folder.
  virtual std::string ReadAppPath();
  // Loads the scene pack file of the installation folder into m_pExternalScenePack; false when it does
  // not parse (logged, what was read is kept), and false with a relaunch that tells the user when there
  // is none.
  virtual bool LoadExternalScenePack();
  // Key and button input in screensaver mode; true when consumed (the program goes on).
  virtual bool OnKeyDown(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
  virtual bool OnMouseMove(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
  // Non-zero silences sounds and music (the monitor went off); zero restores them.
  virtual void SetMusicVolume(WPARAM silence);
  virtual bool OnDebugKey(int key);
  virtual void LoadTuningValues() {}
  // The scene's set-up, called once by the one-time initialisation.
  virtual void InitScene() = 0;
  // Starts the sound device and the music player as the settings allow.
  virtual void InitSounds();
  // Reads the settings tree from the product key (after DeclareSettings gave every value its default).
  virtual void ReadSettings();
  virtual void DeclareSettings();
  // Every loaded sound at `percent` of "SoundsVolumePercentage".
  virtual void SetSoundsVolume(int percent = 100);
  virtual void ReleaseSounds();
  virtual void ReleaseScene() = 0;
  // The 3D step of every loaded sound and the listener at the scene's camera.
  virtual void UpdateSounds();
  // The scene's update and draw of one frame, between the shell's clear and its overlays.
  virtual void RenderScene() = 0;
  // "DisableAnisotropicFiltering" and "MipMapNumber" for the texture loading.
  virtual void ApplyTextureSettings();
  // The command of every key binding; true when the key was handled.
  virtual bool OnKeyCommand(int key);
  virtual void AddKeyBinding(int key, int reserved, UINT message, const std::string& keyName,
                             const std::string& description, std::function<bool(void*)> command, void* argument);
  // The key table of the mode: F1, F (when the frame-rate key is offered), M, P, S (screensaver only),
  // F9 (when video recording is enabled).
  void RegisterKeyBindings();

  // --- services of the shell ---
  // Loads one sound (".wav"/".WAV" wave data, else Ogg Vorbis) at "SoundsVolumePercentage"; the shell
  // keeps and releases it. Throws std::runtime_error when it cannot be made.
  SoundObject* LoadSound(int resourceId, const std::string& name, bool is3D);
  // Scene loading progress: one more step on the loading screen, then the window messages.
  void OnProgress(int index, int total) override;
  // Redraws the loading screen one step further and dispatches pending messages; a close request (or
  // the instance's quit event) ends the process at once, after giving back what the program changed.
  void PumpMessages();
  // Sounds and music in wallpaper mode (the per-user values "SoundsInWallpaper", "MusicInWallpaper").
  bool AreSoundsInWallpaper();
  bool IsMusicInWallpaper();
  void StoreSoundsInWallpaper(bool on);
  void StoreMusicInWallpaper(bool on);
  // The aspect ratio of the "MonitorAspectRatio" choice.
  float GetMonitorAspectRatio();
  // Halves texture sizes unless high-quality textures are on.
  void ModifySize(const std::string& entryName, int& width, int& height) override;
  void OnTuningChanged(const std::string& name, float value) override;
  // The settings integer of `name`, 0 when it is absent or of another kind.
  int GetIntSetting(const std::string& name);
  // Gives the user back what the program changed for them (the gamma ramp, the wallpaper); used by every
  // exit path, the crash filter included.
  void RestoreUserState();
  // The product's names: the word ("Quorvane"), the lower-case word and the version text; the titles
  // follow from the word.
  void SetProductNames(const std::string& name, const std::string& shortName, const std::string& version);
  // "Software\Kelvatry\" and the title: the machine-wide key of the settings.
  std::string GetProductKey() const;
  // The log file's name without ".log": the name, and " Wallpaper" after it in wallpaper mode.
  std::string GetLogName() const;
  // Sleeps with the multimedia timer at the frame's resolution.
  void SleepPrecise(unsigned milliseconds);
  // The tray menu's items as it shows them now: the autostart state read again (the settings dialog may
  // have changed it) and the labels in the user's language.
  std::vector<TrayMenuItem> CurrentTrayMenu();
  // A screenshot into the user's pictures folder: the next finished frame, the one the user sees.
  void TakeScreenshot();
  std::string GetScreenshotPath();
  // Saves the screenshot asked for, from the frame about to be presented.
  void OnFrameFinished() override;
  // The settings module in the system folder, and starting it with `arguments` ("/c" or none); the
  // process handle, or null (logged) when it could not be started.
  std::string FindSettingsModule();
  HANDLE StartSettingsModule(const std::string& arguments);

  // --- wallpaper mode ---
  // The quit event (both modes) and the screensaver's pause of the wallpaper.
  void CheckQuitAndPause();
  // Whether a screensaver instance of the program runs: it holds its mode's mutex. A mutex left by an
  // instance that was ended without letting it go (abandoned) or held by none means no instance.
  static bool IsScreensaverInstanceAlive();
  // The system's "screensaver running" flag that a screensaver instance sets and clears when it ends: one
  // that was killed left it set, and the wallpaper would never draw again. With no instance alive the
  // flag is stale and is cleared (logged); true when it was.
  bool ClearStaleScreensaverFlag();
  // The wallpaper is set up (behind the icons, or in the overlay): tray and wallpaper rules apply.
  bool IsWallpaperAttached() const;
  // Ends the program: a close message to the window, or, when the window is already gone (it went
  // with the desktop that held it), the clean-up and the end of the loop at once.
  void CloseApplication();
  // Tray "Stop" and the wallpaper watch: no more frames, the desktop's own wallpaper back, sounds muted.
  void StopWallpaper();
  // Tray "Start": goes on where it stopped, or restarts the program when the display changed.
  void StartWallpaper();
  // A new wallpaper instance of the program's own path with "/w", and this one ends.
  void RestartWallpaper();
  void ToggleSoundsInWallpaper();
  void ToggleMusicInWallpaper();
  // Wallpaper messages: 0 when handled, -1 otherwise.
  int OnTrayMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
  // True when the user's desktop wallpaper value changed since it was last read.
  bool WatchDesktopWallpaperKey();
  void ShowTrayBalloon(const std::string& text, float seconds);
  // The autostart Run value: read into m_bAutostart; written (or deleted) when m_bAutostartChanged.
  void ReadAutostartState();
  void WriteAutostartValue();

  // --- names ---
  std::string m_strName = "Simple";
  std::string m_strTitle = "Simple 3D Screensaver";
  std::string m_strWallpaperTitle;
  std::string m_strShortName = "simple";
  std::string m_strVersion;
  std::string m_strBuildHash;
  // The window title, held here for the frame's title pointer.
  std::string m_strWindowTitleText;

  // --- single instance, pause ---
  HANDLE m_hInstanceMutex = nullptr;
  bool m_bPaused = false;
  HANDLE m_hQuitEvent = nullptr;
  HANDLE m_hPauseEvent = nullptr;
  // The quit and pause events' signals taken by the run loop's wait, for the next poll.
  bool m_bQuitSignalled = false;
  bool m_bPauseSignalled = false;
  // Multimedia time of the last poll of the pause protocol; 0 before the first.
  DWORD m_nLastPausePoll = 0;

  // --- overlay texts ---
  Font m_Font;
  CachedText m_Text;
  float m_fTextScale = 1.0f;

  Scene* m_pMainScene = nullptr;
  bool m_bMakeScreenTarget = true;
  CRenderToTexture* m_pScreenTarget = nullptr;

  // --- sound ---
  CMusicPlayer* m_pMusicPlayer = nullptr;
  std::vector<SoundObject*> m_Sounds;
  bool m_bMusicWanted = true, m_bMusicReady = false, m_bSoundsWanted = true, m_bSoundsReady = false;
  bool m_bSoundsMutedByPause = false, m_bMusicMutedByPause = false;
  bool m_bSoundsItem = true, m_bMusicItem = true;
  // The start-up fade of sounds and music (0 to 1), written by the scene's frame step.
  float m_fStartupFade = 0;

  Settings m_Settings;
  float m_fGamma = 1.0f;
  bool m_bShowFPS = false;
  bool m_bFpsToggled = false;
  DeviceStateCache* m_pStateCache = nullptr;
  // The shell's clock: the start-up fade, the screenshot pause and the frame statistics.
  CLocalTimer m_Clock;
  bool m_bFpsKeyDisabled = true;
  bool m_bMuteKeyDisabled = false;
  int m_LoadedObjects = 0;
  int m_ExpectedObjects = 0;
  float m_fMonitorAspectRatio = 4.0f / 3.0f;
  D3DVIEWPORT9 m_Viewport = {};
  int m_nHelpState = 0;
  float m_TextSizeFactors[4] = {1.5f, 1.35f, 1.2f, 1.1f};
  D3DCOLOR m_ClearColor = 0xFF000000;
  bool m_bKeepClockForScreenshot = false;
  std::string m_strPendingScreenshot;  // the picture's path until the next frame is saved into it
  bool m_bCloseOnInput = false;
  bool m_bHighQualityTextures = true;
  bool m_bOpenSettingsOnExit = false;
  bool m_bShowLogo = true;
  // The scene's field of view in degrees.
  float m_fFieldOfView = 90.0f;
  // The scene sets it when the graphics quality is 2 or more.
  bool m_bHighQuality = false;
  TuningControl m_Tuning;
  int m_InputStartX = -1, m_InputStartY = -1;
  std::vector<KeyBinding> m_KeyBindings;

  // --- frame statistics ---
  int m_nStatFrames = 0;
  float m_fLowestFPS = 0, m_fHighestFPS = 0, m_fStatStart = 0;
  bool m_bStatStarted = false;

  // --- tray and autostart (wallpaper mode) ---
  HWND m_hTrayCommandWindow = nullptr;
  NOTIFYICONDATAW m_TrayIcon = {};
  UINT m_uTaskbarCreatedMessage = 0;
  bool m_bAutostart = false, m_bAutostartChanged = false;

  bool m_bTrayIconAdded = false;

  // --- the desktop behind the icons, the overlay form ---
  bool m_bDesktopLost = false;
  HWND m_hAttachedProgramManager = nullptr;
  DWORD m_nLastDesktopCheck = 0;
  // Composition was on before the overlay form switched it off (only then is it switched on again).
  bool m_bCompositionWasOn = false;
  RenderToDesktop* m_pRenderToDesktop = nullptr;  // the frame's desktop renderer, owned by the frame
  IDirect3DTexture9* m_pConversionTarget = nullptr;
  IDirect3DPixelShader9* m_pOverlayShader = nullptr;
  unsigned m_nWallpaperFrames = 0;

  // --- the desktop wallpaper watch ---
  std::string m_DesktopWallpaper;
  HANDLE m_hWallpaperWatchEvent = nullptr;
  HKEY m_hWallpaperWatchKey = nullptr;

  // --- command line ---
  std::string m_strCommandLine;
  bool m_bAutostartSwitch = false;
  // The developer's "/WINDOW=" switch: the show in a window, also as the screensaver.
  bool m_bForcedWindow = false;
  // The developer's "/CRASHTEST": an access violation after the first frame, to try the crash report.
  bool m_bCrashTest = false;
  std::string m_strExternalScenePack;
  std::shared_ptr<ScenePack::Scene> m_pExternalScenePack;  // what LoadExternalScenePack read
  bool m_bDisableAnisotropicFiltering = false;

 protected:
  // Called after a device reset succeeded.
  virtual void OnDeviceRestored() {}

 private:
  HRESULT SettleSingleInstance();
  void OpenLogWithHeader();
  void CopySettingsToFrame();
  void RegisterDebugTuning();
  void ApplyGamma();
  void ReadCustomFrameRateLimit();
  void LoadOverlayFont();
  void LogFrameStatistics();
  void CountFrame();
  void OpenSettingsAfterRun();
  void CloseHandles();
  void DrawTuningEditor();
  // The on-screen tuning editor sees every key while "EnableControl" is on; Escape saves its edits.
  void PassKeyToTuningEditor(HWND hWnd, WPARAM key);
  // Wallpaper services: the tray, the watch and the desktop.
  void StartWallpaperServices();
  void PollDesktopWallpaper();
  bool HandleWallpaperMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
  void ShutDownWallpaper();
  void RestoreUserWallpaperState();
  void CheckDesktopWindows();
  void MuteForWallpaperPause();
  void UnmuteAfterWallpaperPause();
  void AddTrayIcon();
  void RemoveTrayIcon();
  void ShowTrayMenu();
  void LogWallpaperError(const char* text);

  DWORD m_nLastLoadingDraw = 0;
  // Hung instances the start ended, logged once the log is open.
  std::vector<unsigned> m_EndedInstances;

  bool m_bTranslateReady = false;
  bool m_bEditorDrawChecked = false;
  bool m_bEditorDraw = false;
};

// Whether the desktop shell (explorer.exe) started this process, as at log-on from the Run value.
bool IsStartedByExplorer();
// Ends a hung instance of this very program in the same mode (the same image, "/w" or not); never any
// other program. The process ids of the instances it ended.
std::vector<unsigned> KillOtherInstances(bool wallpaper);
