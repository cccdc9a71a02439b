// The shell's side of sound: starting the device and the music player as the settings allow, loading
// the scene's sounds, their volumes and 3D state, sounds and music in wallpaper mode, and the release.
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "Engine/Camera.h"
#include "Engine/Log.h"
#include "Engine/Product.h"
#include "Engine/Registry.h"
#include "Engine/ScreensaverApp.h"

namespace {

const char kSourceName[] = "src\\D3DApplication\\ScreensaverAppSound";

// A missing value, a failed read and a text that does not parse all count as off.
bool ReadUserFlag(const char* name) {
  std::string text;
  if (FAILED(ReadRegistryString(HKEY_CURRENT_USER, Product::GetMakerKey(), name, text))) return false;
  Settings::Value value;
  return Settings::ParseRegistryText(text, value) && value.GetInt() != 0;
}

void StoreUserFlag(const char* name, bool on) {
  char text[16];
  // Writes the form that ReadUserFlag parses back: "2: 1" for on, "2: 0" for off.
  snprintf(text, sizeof text, "2: %u", on ? 1u : 0u);
  WriteRegistryString(HKEY_CURRENT_USER, Product::GetMakerKey(), name, text);
}

}  // namespace

// Each wanted flag is cleared as soon as it is seen, so a further call does nothing until the flag
// is raised again. Sounds come first; music then reuses the device if they have started it.
void CScreensaverApp::InitSounds() {
  ISoundSystem* sound = SoundSystem();
  if (m_bSoundsWanted) {
    m_bSoundsWanted = false;
    const bool disabled = GetIntSetting("DisableSound") != 0;
    if (!disabled && SUCCEEDED(sound->StartDevice(m_hWnd))) {
      m_bSoundsReady = true;
      Object* first = m_pMainScene ? m_pMainScene->GetObject("Dummy_meter01") : nullptr;
      Object* second = m_pMainScene ? m_pMainScene->GetObject("Dummy_meter02") : nullptr;
      // The gap between the two marker objects sets the scale: markers 4 units apart give a factor
      // of 0.25. Without both markers the factor is left alone, and a gap of zero is logged
      // instead of divided by.
      if (first && second) {
        const D3DXVECTOR3 d = *first->GetPosition() - *second->GetPosition();
        const float distance = D3DXVec3Length(&d);
        if (distance > 0 && SUCCEEDED(sound->SetDistanceFactor(1.0f / distance)))
          g_Log.Print(" SetDistanceFactor: %f\n", 1.0f / distance);
        else
          g_Log.Print("Error in %s, line %u\n", kSourceName, unsigned(__LINE__));
      }
    } else if (!disabled) {
      // The user's choice is not overwritten by one failed start: the next run tries again.
      g_Log.Print("Warning: DirectSound init failed!\n");
    }
  }
  if (m_bMusicWanted) {
    m_bMusicWanted = false;
    m_pMusicPlayer = sound->CreateMusicPlayer();
    // The player exists even when music is disabled, but m_bMusicReady stays false. Code that
    // needs audible music must therefore test the flag as well as the pointer.
    if (GetIntSetting("DisableMusic") != 0) return;
    if (sound->IsDeviceRunning() || SUCCEEDED(sound->StartDevice(m_hWnd)))
      m_bMusicReady = true;
    else
      g_Log.Print("Warning: DirectSound init failed!\n");
  }
}

// Throws when the sound cannot be created, so the result is never null. The sound joins m_Sounds
// only after that check; ReleaseSounds destroys it later, so callers must not.
SoundObject* CScreensaverApp::LoadSound(int resourceId, const std::string& name, bool is3D) {
  g_Log.Print("Loading sound %s\n", name.c_str());
  const bool wave = name.size() >= 4 && (name.compare(name.size() - 4, 4, ".wav") == 0 ||
                                         name.compare(name.size() - 4, 4, ".WAV") == 0);
  SoundObject* sound = SoundSystem()->CreateSound(resourceId, name, wave ? 0 : 1, is3D);
  if (!sound) throw std::runtime_error("sound " + name + " could not be loaded");
  SoundSystem()->SetSoundVolume(sound, GetIntSetting("SoundsVolumePercentage"));
  m_Sounds.push_back(sound);
  return sound;
}

void CScreensaverApp::SetSoundsVolume(int percent) {
  // The percentage scales the user's setting in whole numbers: a setting of 80 at 50 percent gives
  // 40. A sound loaded afterwards starts at the plain setting again.
  const int volume = GetIntSetting("SoundsVolumePercentage") * percent / 100;
  for (SoundObject* sound : m_Sounds) SoundSystem()->SetSoundVolume(sound, volume);
}

void CScreensaverApp::UpdateSounds() {
  if (Camera* camera = m_pMainScene ? m_pMainScene->GetDefaultCamera() : nullptr) {
    D3DXVECTOR3 front, up;
    camera->GetViewDirection(&front);
    camera->GetUp(&up);
    // Each pointer stands for three floats in a row: _41 to _43 are the camera's position in its
    // world matrix, and front and up are passed the same way.
    SoundSystem()->SetListener(&camera->GetWorldMatrix()._41, &front.x, &up.x);
  }
  for (SoundObject* sound : m_Sounds) SoundSystem()->UpdateSound3D(sound);
}

// Must run before the sound device is released, as DeleteDeviceObjects does. Clearing the list and
// the player pointer keeps later volume and update calls from reaching destroyed objects.
void CScreensaverApp::ReleaseSounds() {
  for (SoundObject* sound : m_Sounds) SoundSystem()->DestroySound(sound);
  m_Sounds.clear();
  if (m_pMusicPlayer) SoundSystem()->DestroyMusicPlayer(m_pMusicPlayer);
  m_pMusicPlayer = nullptr;
  m_bSoundsReady = m_bMusicReady = false;
}

void CScreensaverApp::SetMusicVolume(WPARAM silence) {
  SoundSystem()->SetSilenced(silence != 0);
  // The volume is set again only when silence is lifted; while silenced, the player's volume is
  // not touched.
  if (!silence && m_pMusicPlayer) SoundSystem()->SetMusicVolume(m_pMusicPlayer, GetIntSetting("MusicVolumePercentage"));
}

// Read from the registry at each call, under the current user's key, so a change written by
// another process counts at the next call.
bool CScreensaverApp::AreSoundsInWallpaper() { return ReadUserFlag("SoundsInWallpaper"); }

bool CScreensaverApp::IsMusicInWallpaper() { return ReadUserFlag("MusicInWallpaper"); }

void CScreensaverApp::StoreSoundsInWallpaper(bool on) { StoreUserFlag("SoundsInWallpaper", on); }

void CScreensaverApp::StoreMusicInWallpaper(bool on) { StoreUserFlag("MusicInWallpaper", on); }
