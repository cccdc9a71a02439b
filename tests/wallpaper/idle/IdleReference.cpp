// The idle benchmark's references: a program that only waits for messages, and one that also holds a
// DirectSound device as the show does (priority level, a 44.1 kHz stereo primary buffer and one looping
// secondary buffer that has played and is stopped), so that the show's paused cost can be told from what
// Wine itself spends on a process and on an open sound device.
//
//   qv_idle_reference.exe /wait          a hidden window and a message loop, nothing else
//   qv_idle_reference.exe /sound         the same with the stopped DirectSound device
//
// It prints "ready" once it waits, and ends when its window gets WM_CLOSE or the process is killed.
#include <windows.h>
#include <mmreg.h>
#include <dsound.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

HWND MakeWindow() {
  WNDCLASSA type = {};
  type.lpfnWndProc = WindowProc;
  type.hInstance = GetModuleHandleA(nullptr);
  type.lpszClassName = "QvIdleReference";
  RegisterClassA(&type);
  return CreateWindowA(type.lpszClassName, "Idle reference", WS_OVERLAPPEDWINDOW, 0, 0, 64, 64, nullptr, nullptr,
                       type.hInstance, nullptr);
}

// The device, its primary buffer and a secondary buffer that played for a moment and was stopped.
bool OpenStoppedSound(HWND window, IDirectSound8** device, IDirectSoundBuffer** primary,
                      IDirectSoundBuffer** secondary) {
  if (FAILED(DirectSoundCreate8(nullptr, device, nullptr))) return false;
  if (FAILED((*device)->SetCooperativeLevel(window, DSSCL_PRIORITY))) return false;
  DSBUFFERDESC desc = {};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D | DSBCAPS_CTRLVOLUME;
  if (FAILED((*device)->CreateSoundBuffer(&desc, primary, nullptr))) return false;
  // The show's format: 44.1 kHz, 16-bit stereo (tag, channels, rate, bytes a second, block, bits).
  WAVEFORMATEX format = {WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
  if (FAILED((*primary)->SetFormat(&format))) return false;
  desc = {};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_GETCURRENTPOSITION2;
  desc.dwBufferBytes = format.nAvgBytesPerSec;
  desc.lpwfxFormat = &format;
  if (FAILED((*device)->CreateSoundBuffer(&desc, secondary, nullptr))) return false;
  void* bytes = nullptr;
  DWORD size = 0;
  if (SUCCEEDED((*secondary)->Lock(0, 0, &bytes, &size, nullptr, nullptr, DSBLOCK_ENTIREBUFFER))) {
    std::memset(bytes, 0, size);
    (*secondary)->Unlock(bytes, size, nullptr, 0);
  }
  (*secondary)->Play(0, 0, DSBPLAY_LOOPING);
  Sleep(200);
  return SUCCEEDED((*secondary)->Stop());
}

}  // namespace

int main(int argc, char** argv) {
  const bool sound = argc > 1 && std::strcmp(argv[1], "/sound") == 0;
  if (argc < 2 || (!sound && std::strcmp(argv[1], "/wait") != 0)) {
    std::fprintf(stderr, "usage: qv_idle_reference /wait | /sound\n");
    return 2;
  }
  HWND window = MakeWindow();
  IDirectSound8* device = nullptr;
  IDirectSoundBuffer *primary = nullptr, *secondary = nullptr;
  if (sound && !OpenStoppedSound(window, &device, &primary, &secondary)) {
    std::fprintf(stderr, "qv_idle_reference: the sound device could not be opened\n");
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
  if (secondary) secondary->Release();
  if (primary) primary->Release();
  if (device) device->Release();
  return 0;
}
