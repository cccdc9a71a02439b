// The tests' sound fixtures.
#include "SoundFixtures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

namespace SoundFixtures {

// Builds test sounds in memory, from raw samples up to whole WAVE and Ogg Vorbis files, and can
// then cut, join or alter the bytes. Tone and Noise supply samples; Bytes and PcmFormat turn
// samples and a format into the parts WaveFile joins, while OggFile encodes samples directly.
// OggPages finds the page starts that WithLastGranule needs. The results depend only on the
// arguments, and WriteFile is the one function that touches the disk.
std::vector<int16_t> Tone(double frequency, double seconds, int rate, int channels, double amplitude) {
  const size_t frames = size_t(seconds * rate);
  std::vector<int16_t> samples(frames * channels);
  for (size_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      samples[i * channels + c] = int16_t(32767.0 * amplitude * std::sin(2 * M_PI * frequency * double(i) / rate));
  return samples;
}

std::vector<int16_t> Noise(double seconds, int rate, int channels, double amplitude) {
  std::vector<int16_t> samples(size_t(seconds * rate) * channels);
  // The fixed seed makes the noise repeat exactly; the unsigned arithmetic wraps at 32 bits by
  // design.
  uint32_t state = 12345;
  for (int16_t& sample : samples) {
    state = state * 1664525u + 1013904223u;
    // Uses the upper 16 bits, as the low bits of such a generator repeat quickly. At amplitude 0.3
    // the samples stay within about 9830 either side of zero.
    sample = int16_t(amplitude * double(int32_t(state) >> 16));
  }
  return samples;
}

namespace {

// Lowest byte first, as RIFF wants: 258 becomes 2, 1, 0, 0.
void Put32(std::vector<BYTE>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(BYTE(v >> (8 * i)));
}

void PutTag(std::vector<BYTE>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

}  // namespace

std::vector<BYTE> WaveFile(const std::vector<BYTE>& format, const std::vector<BYTE>& data, int64_t declaredDataSize) {
  std::vector<BYTE> out;
  PutTag(out, "RIFF");
  Put32(out, uint32_t(4 + 8 + format.size() + 8 + data.size()));
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, uint32_t(format.size()));
  out.insert(out.end(), format.begin(), format.end());
  // RIFF chunks start at even offsets. The pad byte is not part of the size written in the chunk's
  // header.
  if (format.size() % 2) out.push_back(0);
  PutTag(out, "data");
  // A declared size of 0 counts as a claim too; only a negative value means the real size.
  Put32(out, uint32_t(declaredDataSize >= 0 ? declaredDataSize : int64_t(data.size())));
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// Stereo 16-bit at 44100 Hz gives a block of 4 bytes and 176400 bytes a second. A size of 16
// leaves off the trailing cbSize field, and 18 includes it as 0.
std::vector<BYTE> PcmFormat(int channels, int rate, int bits, size_t bytes) {
  WAVEFORMATEX f = {};
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = WORD(channels);
  f.nSamplesPerSec = DWORD(rate);
  f.wBitsPerSample = WORD(bits);
  f.nBlockAlign = WORD(channels * bits / 8);
  f.nAvgBytesPerSec = f.nBlockAlign * f.nSamplesPerSec;
  std::vector<BYTE> out(bytes, 0);
  memcpy(out.data(), &f, std::min(bytes, sizeof f));
  return out;
}

std::vector<BYTE> Bytes(const std::vector<int16_t>& samples) {
  const BYTE* p = reinterpret_cast<const BYTE*>(samples.data());
  return std::vector<BYTE>(p, p + samples.size() * 2);
}

std::vector<BYTE> OggFile(const std::vector<int16_t>& samples, int rate, int channels, int serial) {
  std::vector<BYTE> out;
  vorbis_info vi;
  vorbis_info_init(&vi);
  vorbis_encode_init_vbr(&vi, channels, rate, 0.3f);
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, serial);
  ogg_page page;
  ogg_packet packet;
  auto flush = [&](bool all) {
    while (all ? ogg_stream_flush(&os, &page) : ogg_stream_pageout(&os, &page)) {
      out.insert(out.end(), page.header, page.header + page.header_len);
      out.insert(out.end(), page.body, page.body + page.body_len);
    }
  };
  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  flush(true);
  // Samples are interleaved, so a frame is one sample for each channel; an incomplete last frame
  // is dropped.
  const size_t frames = samples.size() / channels;
  const size_t chunk = 1024;
  for (size_t at = 0;; at += chunk) {
    // The comparison comes first because frames - at is unsigned and would wrap to a huge count
    // past the end.
    const size_t n = at < frames ? std::min(chunk, frames - at) : 0;
    if (n) {
      float** buffer = vorbis_analysis_buffer(&vd, int(n));
      for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c) buffer[c][i] = samples[(at + i) * channels + c] / 32768.0f;
    }
    // Writing 0 frames marks the end of the stream and lets the encoder release its last blocks,
    // so the loop leaves only after draining them.
    vorbis_analysis_wrote(&vd, int(n));
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      while (vorbis_bitrate_flushpacket(&vd, &packet)) {
        ogg_stream_packetin(&os, &packet);
        flush(false);
      }
    }
    if (!n) break;
  }
  flush(true);
  // The block and the analysis state build on vi, so vi is cleared last.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

std::string WriteFile(const std::string& name, const std::vector<BYTE>& bytes) {
  // Binary mode keeps Windows from turning each byte 10 into two bytes.
  FILE* f = fopen(name.c_str(), "wb");
  if (f) {
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
  }
  return name;
}

std::vector<BYTE> Concatenate(const std::vector<BYTE>& a, const std::vector<BYTE>& b) {
  std::vector<BYTE> out(a);
  out.insert(out.end(), b.begin(), b.end());
  return out;
}

std::vector<BYTE> Cut(const std::vector<BYTE>& bytes, size_t size) {
  return std::vector<BYTE>(bytes.begin(), bytes.begin() + std::min(size, bytes.size()));
}

// A page is a 27-byte header, whose last byte counts the segments, then one length byte per
// segment, then the body. Segments of 255 and 10 make a page of 27 + 2 + 265 = 294 bytes. The walk
// ends where no full header with the OggS mark follows; a page cut short after its header is still
// listed.
std::vector<size_t> OggPages(const std::vector<BYTE>& ogg) {
  std::vector<size_t> pages;
  size_t at = 0;
  while (at + 27 <= ogg.size() && memcmp(ogg.data() + at, "OggS", 4) == 0) {
    pages.push_back(at);
    const size_t segments = ogg[at + 26];
    size_t body = 0;
    for (size_t i = 0; i < segments && at + 27 + i < ogg.size(); ++i) body += ogg[at + 27 + i];
    at += 27 + segments + body;
  }
  return pages;
}

std::vector<BYTE> WithLastGranule(const std::vector<BYTE>& ogg, int64_t granule) {
  std::vector<BYTE> out(ogg);
  // The stream must hold at least one page, since back() on an empty list is undefined.
  const size_t last = OggPages(out).back();
  // The granule position is 8 bytes at offset 6 of the page header, lowest byte first.
  for (int i = 0; i < 8; ++i) out[last + 6 + i] = BYTE(uint64_t(granule) >> (8 * i));
  ogg_page page;
  page.header = out.data() + last;
  page.header_len = 27 + out[last + 26];
  page.body = page.header + page.header_len;
  page.body_len = long(out.size() - last) - page.header_len;
  // The checksum covers header and body and is written through page.header, which points into out.
  ogg_page_checksum_set(&page);
  return out;
}

}  // namespace SoundFixtures
