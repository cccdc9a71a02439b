// The sound seam's installed system and the silent system that stands in without a sound device.
#include "Engine/SoundSystem.h"

#include "Engine/Log.h"

namespace {

CSilentSoundSystem g_SilentSoundSystem;
ISoundSystem* g_pSoundSystem = nullptr;

}  // namespace

ISoundSystem* SoundSystem() { return g_pSoundSystem ? g_pSoundSystem : &g_SilentSoundSystem; }

void SetSoundSystem(ISoundSystem* system) { g_pSoundSystem = system; }

void CSilentSoundSystem::ReleaseDevice() { g_Log.Print("Releasing DirectSound\n"); }
