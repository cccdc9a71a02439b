// Small sound fixtures made by the tests themselves: tones as 16-bit PCM, RIFF/WAVE files with chosen
// (also broken) headers, Ogg Vorbis streams encoded with libvorbisenc, and files in the work folder.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace SoundFixtures {

// `seconds` of a sine at `frequency` Hz, interleaved 16-bit samples for `channels` channels.
std::vector<int16_t> Tone(double frequency, double seconds, int rate, int channels, double amplitude = 0.5);
// `seconds` of white noise, the same each time: it fills many Ogg pages where a tone fills few.
std::vector<int16_t> Noise(double seconds, int rate, int channels, double amplitude = 0.3);

// The bytes of a RIFF/WAVE file: the "fmt " chunk holds `format` (its size is format.size()), the "data"
// chunk `data`; `declaredDataSize` (when not -1) is what the data chunk's header claims.
std::vector<BYTE> WaveFile(const std::vector<BYTE>& format, const std::vector<BYTE>& data,
                           int64_t declaredDataSize = -1);
// A PCM format record of `bytes` bytes (16 or 18).
std::vector<BYTE> PcmFormat(int channels, int rate, int bits, size_t bytes = 16);
std::vector<BYTE> Bytes(const std::vector<int16_t>& samples);

// An Ogg Vorbis stream of the samples, with stream serial number `serial`.
std::vector<BYTE> OggFile(const std::vector<int16_t>& samples, int rate, int channels, int serial = 1);

// Writes `bytes` to `name` in the working folder; returns the name.
std::string WriteFile(const std::string& name, const std::vector<BYTE>& bytes);
std::vector<BYTE> Concatenate(const std::vector<BYTE>& a, const std::vector<BYTE>& b);
// The first `size` bytes of `bytes`.
std::vector<BYTE> Cut(const std::vector<BYTE>& bytes, size_t size);

// The Ogg stream with its last page's granule position (the length a reader is told) set to `granule`,
// its checksum made right again, so that the decoder believes it.
std::vector<BYTE> WithLastGranule(const std::vector<BYTE>& ogg, int64_t granule);
// The offsets of the Ogg stream's pages.
std::vector<size_t> OggPages(const std::vector<BYTE>& ogg);

}  // namespace SoundFixtures
