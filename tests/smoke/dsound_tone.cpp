// Plays a 1 kHz tone for one second through DirectSound, for the capture test to find in Wine's output.
// Usage: dsound_tone [frequency-Hz]
#include <windows.h>
#include <dsound.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

// Fills a one-second, 16-bit mono buffer with a sine, plays it once and waits for it to end. Apart
// from the cooperative level, whose failure is only printed, a failed step prints its HRESULT and
// ends the program with 1.
int main(int argc, char** argv) {
  const double frequency = argc > 1 ? std::atof(argv[1]) : 1000.0;
  const int rate = 44100;
  IDirectSound8* ds = nullptr;
  HRESULT hr = DirectSoundCreate8(nullptr, &ds, nullptr);
  if (FAILED(hr)) {
    std::printf("DirectSoundCreate8 FAILED: %lx\n", hr);
    return 1;
  }
  hr = ds->SetCooperativeLevel(GetDesktopWindow(), DSSCL_PRIORITY);
  if (FAILED(hr)) std::printf("SetCooperativeLevel FAILED: %lx\n", hr);

  WAVEFORMATEX format = {};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = 1;
  format.nSamplesPerSec = rate;
  format.wBitsPerSample = 16;
  format.nBlockAlign = 2;
  format.nAvgBytesPerSec = rate * 2;
  DSBUFFERDESC desc = {};
  desc.dwSize = sizeof desc;
  // Global focus keeps the buffer audible although the program has no window of its own in front.
  desc.dwFlags = DSBCAPS_GLOBALFOCUS | DSBCAPS_GETCURRENTPOSITION2;
  desc.dwBufferBytes = rate * 2;
  desc.lpwfxFormat = &format;
  IDirectSoundBuffer* buffer = nullptr;
  hr = ds->CreateSoundBuffer(&desc, &buffer, nullptr);
  if (FAILED(hr)) {
    std::printf("CreateSoundBuffer FAILED: %lx\n", hr);
    ds->Release();
    return 1;
  }
  void* p1 = nullptr;
  void* p2 = nullptr;
  DWORD n1 = 0, n2 = 0;
  // Locking all 88200 bytes from offset 0 cannot wrap, so the first part covers the whole buffer
  // and the second stays empty.
  hr = buffer->Lock(0, desc.dwBufferBytes, &p1, &n1, &p2, &n2, 0);
  if (FAILED(hr)) {
    std::printf("Lock FAILED: %lx\n", hr);
    return 1;
  }
  short* samples = static_cast<short*>(p1);
  for (DWORD i = 0; i < n1 / 2; ++i) samples[i] = short(12000 * std::sin(2 * M_PI * frequency * i / rate));
  buffer->Unlock(p1, n1, p2, n2);
  hr = buffer->Play(0, 0, 0);
  if (FAILED(hr)) {
    std::printf("Play FAILED: %lx\n", hr);
    return 1;
  }
  // Play returns at once; the wait covers the one second of sound plus 300 ms for output delay.
  Sleep(1300);
  buffer->Stop();
  buffer->Release();
  ds->Release();
  std::printf("played %.0f Hz\n", frequency);
  return 0;
}
