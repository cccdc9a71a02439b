// The show program's DirectSound device: the device object, its primary buffer and 3D listener, the
// listener in step with the camera, the list of live sounds and what mutes or silences them all.
#pragma once

#include <windows.h>
#include <mmreg.h>
#include <dsound.h>

#include <string>
#include <vector>

#include <d3dx9math.h>

class SoundObject;
class ISoundLoadingProgress;

extern IDirectSound8* g_pDS;
extern IDirectSoundBuffer* g_pDSBPrimary;
extern IDirectSound3DListener8* g_pDSListener;

// The listener's position and velocity in scene coordinates, written by the owner before each
// SetListenerPosition (the velocity stays zero).
extern D3DXVECTOR3 g_ListenerPosition;
extern D3DXVECTOR3 g_ListenerVelocity;

// Creates the device for the window, logs what it offers, and makes the primary buffer and the
// listener. A failure keeps what was made (ReleaseDirectSound releases it).
HRESULT InitDirectSound(HWND window);
// True once InitDirectSound has succeeded, until ReleaseDirectSound.
bool IsDirectSoundRunning();
// Metres per scene unit.
HRESULT SetDistanceFactor(float factor);
// The listener at g_ListenerPosition, facing `front` with `top` up (scene coordinates).
HRESULT SetListenerPosition(const D3DXVECTOR3& front, const D3DXVECTOR3& top, float dopplerFactor);
// Mutes every unmuted sound and unmutes every muted one.
void ToggleMuteAllSounds();
// Releases the listener, the primary buffer and the device (logging each) and ends COM for the thread.
void ReleaseDirectSound();
// The speaker configuration in words; "unknown speaker config" without a device.
std::string DescribeSpeakerConfig();

// Silences every sound and every music track of the program at once (true) or gives them back their
// volumes (false). Muting stays as it was.
void SetSoundsSilenced(bool silenced);

// Scene (x, y, z) as DirectSound's (x, z, y).
D3DVECTOR ToDirectSoundVector(const D3DXVECTOR3& v);

// The live sounds in creation order (not owned).
std::vector<SoundObject*>& GetSoundList();
// Told after every chunk a sound reads (null: none).
void SetSoundLoadingProgressHandler(ISoundLoadingProgress* handler);
ISoundLoadingProgress* GetSoundLoadingProgressHandler();
