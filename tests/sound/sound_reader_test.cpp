// The sound readers on generated WAV and Ogg data, from the program's resources and from files: headers
// that lie or are broken, sizes that shrink as data is read and come back after a reset, short reads at
// the end, chained Ogg streams, the memory source's callbacks.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "SoundFixtures.h"
#include "SoundTestSupport.h"
#include "Sound/OggSoundRead.h"
#include "Sound/WaveSoundRead.h"

using namespace SoundFixtures;
using SoundTest::Contains;
using SoundTest::Logged;

namespace {

// Reads everything a reader gives, `chunk` bytes at a time.
std::vector<BYTE> ReadAll(CSoundRead& reader, UINT chunk = 7000) {
  std::vector<BYTE> out;
  std::vector<BYTE> buffer(chunk);
  for (;;) {
    // The count starts at 0 in each round, so a failed read that leaves it untouched ends the loop
    // instead of adding stale bytes. A failure is recorded without stopping the test, and the loop
    // itself ends only on a count of 0. A short count is still copied, and only its n bytes are
    // taken.
    UINT n = 0;
    if (FAILED(reader.Read(chunk, buffer.data(), &n))) ADD_FAILURE() << "a read failed";
    if (n == 0) break;
    out.insert(out.end(), buffer.begin(), buffer.begin() + n);
  }
  return out;
}

// A quarter of a second of 16-bit mono is about 11000 bytes, so ReadAll at its default of 7000
// sees one full read, one short read and one empty read.
const std::vector<int16_t> kTone = Tone(440, 0.25, 22050, 1);

// One file that Open must refuse, with the text it must log. The text is searched for inside the
// log, so entries ending in "returned" stop before the result code and match whatever code
// follows.
struct BrokenHeader {
  const char* what;
  std::vector<BYTE> file;
  const char* logLine;
};

// Builds every case from a well-formed file by changing one thing, so that each reaches a
// different check in Open. The offsets assume the plain layout: 12 bytes of RIFF header, 8 of
// chunk header, a 16-byte format record, then the data chunk's header at 36.
std::vector<BrokenHeader> BrokenHeaders() {
  std::vector<BrokenHeader> cases;
  std::vector<BYTE> notWave = WaveFile(PcmFormat(1, 22050, 16), Bytes(kTone));
  // Bytes 0 to 3 hold "RIFF" and 4 to 7 the size; the form type at 8 is what is replaced, so the
  // RIFF part itself still parses.
  memcpy(notWave.data() + 8, "AVI ", 4);
  cases.push_back({"a RIFF file that is no WAVE", notWave, "  ReadMMIO error: not RIFF/WAVE format\n"});
  cases.push_back({"a format record of 14 bytes", WaveFile(PcmFormat(1, 22050, 16, 14), Bytes(kTone)),
                   "  ReadMMIO error: ckIn.cksize < size of PCMWAVEFORMAT\n"});
  // A compressed format whose extra-size field claims 200 bytes in an 18-byte record.
  std::vector<BYTE> greedy = PcmFormat(1, 22050, 16, 18);
  greedy[0] = 2;  // not PCM
  // Byte 16 is the low byte of cbSize, the last field of the 18-byte WAVEFORMATEX. The record ends
  // right after that field, so no extra bytes are really there to be read.
  greedy[16] = 200;
  cases.push_back({"extra bytes beyond the fmt chunk", WaveFile(greedy, Bytes(kTone)),
                   "  ReadMMIO error: cbExtraBytes (200) runs past the fmt chunk (18 bytes)\n"});
  std::vector<BYTE> noChannels = PcmFormat(0, 22050, 16);
  cases.push_back({"no channels", WaveFile(noChannels, Bytes(kTone)),
                   "  ReadMMIO error: the format record gives no channels, rate or block size\n"});
  std::vector<BYTE> noData = WaveFile(PcmFormat(1, 22050, 16), Bytes(kTone));
  // Offset 36 = 12 + 8 + 16 is the data chunk's id. Its size field stays valid, so the search
  // steps over the renamed chunk and runs out of file.
  memcpy(noData.data() + 36, "junk", 4);
  cases.push_back({"no data chunk", noData, "  WaveStartDataRead error: mmioDescend returned"});
  // Files that end early: in the RIFF header, inside the format record, inside its extra bytes.
  const std::vector<BYTE> whole = WaveFile(PcmFormat(1, 22050, 16), Bytes(kTone));
  cases.push_back({"an empty file", {}, "  ReadMMIO error: mmioDescend returned"});
  cases.push_back({"a file cut in its RIFF header", Cut(whole, 6), "  ReadMMIO error: mmioDescend returned"});
  // 30 bytes hold the whole fmt chunk header but only 10 of the 16 format bytes. The header still
  // announces 16, so the size check passes and it is the read that comes up short.
  cases.push_back({"a file cut inside its format record", Cut(whole, 12 + 8 + 10),
                   "  ReadMMIO error: mmioRead returned != size of PCMWAVEFORMAT\n"});
  std::vector<BYTE> extensible = PcmFormat(2, 44100, 16, 40);
  // The tag 0xFFFE, little-endian, marks an extensible format, and cbSize is 22 = 40 - 18. The cut
  // leaves 30 bytes of the record: the first 18 whole, then 12 of the 22 extra ones, so the
  // failure comes in the second read.
  extensible[0] = 0xFE;
  extensible[1] = 0xFF;
  extensible[16] = 22;
  cases.push_back({"a file cut inside its extra format bytes",
                   Cut(WaveFile(extensible, Bytes(Tone(300, 0.1, 44100, 2))), 12 + 8 + 30),
                   "  ReadMMIO error: mmioRead returned != size of cbExtraBytes\n"});
  return cases;
}

}  // namespace

TEST(WaveSoundRead, BrokenHeadersAreRefusedWithTheirLogLine) {
  for (const BrokenHeader& c : BrokenHeaders()) {
    // The same file name is written again in each round. The reader lives inside the loop body, so
    // it is gone before the next case replaces the file.
    const std::string path = WriteFile("broken.wav", c.file);
    CWaveSoundRead reader;
    HRESULT hr = S_OK;
    const std::string log = Logged([&] { hr = reader.Open(0, path); });
    EXPECT_EQ(hr, E_FAIL) << c.what;
    EXPECT_TRUE(Contains(log, c.logLine)) << c.what << ": the log holds\n" << log;
  }
}

TEST(WaveSoundRead, AFileWithoutAWholeDataChunkIsLoggedOnce) {
  const std::vector<BYTE> whole = WaveFile(PcmFormat(1, 22050, 16), Bytes(kTone));
  std::vector<BYTE> noData = whole;
  memcpy(noData.data() + 36, "junk", 4);
  struct Case {
    const char* what;
    std::vector<BYTE> file;
  } cases[] = {
      {"no data chunk", noData},
      {"a data chunk header cut short", Cut(whole, 12 + 8 + 16 + 4)},
  };
  for (const Case& c : cases) {
    CWaveSoundRead reader;
    const std::string path = WriteFile("nodata.wav", c.file);
    const std::string log = Logged([&] { EXPECT_EQ(reader.Open(0, path), E_FAIL) << c.what; });
    const std::string line = "  WaveStartDataRead error: mmioDescend returned";
    size_t count = 0;
    // Counts every occurrence, going on one character after each hit. Contains alone would not
    // notice the same failure being logged twice on its way out of Open.
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++count;
    EXPECT_EQ(count, 1u) << c.what << ": the log holds\n" << log;
  }
}

TEST(WaveSoundRead, AMissingFileIsLogged) {
  CWaveSoundRead reader;
  const std::string log = Logged([&] { EXPECT_EQ(reader.Open(0, "no such sound.wav"), E_FAIL); });
  EXPECT_TRUE(Contains(log, "  WaveOpenFile error: mmioOpen returned NULL\n")) << log;
}

TEST(WaveSoundRead, APcmRecordOf18BytesHasNoExtraBytes) {
  CWaveSoundRead reader;
  ASSERT_EQ(reader.Open(0, WriteFile("pcm18.wav", WaveFile(PcmFormat(2, 44100, 16, 18), Bytes(Tone(300, 0.1, 44100, 2))))),
            S_OK);
  EXPECT_EQ(reader.GetFormat().cbSize, 0);
  EXPECT_EQ(reader.GetFormat().nChannels, 2);
  // GetFormatRecord gives the record at its full length, which here is just the 18 bytes of the
  // structure with nothing behind them.
  EXPECT_EQ(reader.GetFormatRecord().size(), sizeof(WAVEFORMATEX));
}

TEST(WaveSoundRead, ExtraFormatBytesGoWithTheWholeRecordButNeverWithTheShortCopy) {
  // A 40-byte extensible record: 22 extra bytes after the 18.
  std::vector<BYTE> format = PcmFormat(2, 44100, 16, 40);
  format[0] = 0xFE;
  format[1] = 0xFF;
  format[16] = 22;
  CWaveSoundRead reader;
  ASSERT_EQ(reader.Open(0, WriteFile("extensible.wav", WaveFile(format, Bytes(Tone(300, 0.1, 44100, 2))))), S_OK);
  const std::vector<BYTE> record = reader.GetFormatRecord();
  ASSERT_EQ(record.size(), 40u);
  EXPECT_EQ(reinterpret_cast<const WAVEFORMATEX*>(record.data())->cbSize, 22);
  // GetFormat returns a bare WAVEFORMATEX with no room for the 22 bytes. If its cbSize still said
  // 22, code that trusts the field would read past the end of the structure.
  EXPECT_EQ(reader.GetFormat().cbSize, 0) << "the 18-byte copy claims bytes it does not hold";
}

TEST(WaveSoundRead, TheSizeShrinksAsDataIsReadAndComesBackAfterAReset) {
  const std::vector<BYTE> data = Bytes(kTone);
  CWaveSoundRead reader;
  ASSERT_EQ(reader.Open(0, WriteFile("tone.wav", WaveFile(PcmFormat(1, 22050, 16), data))), S_OK);
  // For a WAV, GetSize is what is left to read, not the length of the sound: it falls by 1000
  // after the first read, to 0 at the end, and only Reset brings the full figure back. Code that
  // needs the total must ask before reading or after a reset.
  EXPECT_EQ(reader.GetSize(), data.size());
  std::vector<BYTE> part(1000);
  UINT n = 0;
  ASSERT_EQ(reader.Read(1000, part.data(), &n), S_OK);
  EXPECT_EQ(n, 1000u);
  EXPECT_EQ(reader.GetSize(), data.size() - 1000);
  EXPECT_EQ(ReadAll(reader).size(), data.size() - 1000);
  EXPECT_EQ(reader.GetSize(), 0u);
  ASSERT_EQ(reader.Reset(), S_OK);
  EXPECT_EQ(reader.GetSize(), data.size());
  EXPECT_EQ(ReadAll(reader), data);
  EXPECT_EQ(reader.GetRemaining(), 0);
}

TEST(WaveSoundRead, ADataChunkThatClaimsMoreThanTheFileHoldsIsCutToTheFile) {
  const std::vector<BYTE> data = Bytes(kTone);
  CWaveSoundRead reader;
  // The last argument is the size written into the data chunk's header in place of the true one. A
  // reader that believed it would announce 50 million bytes for a sound of about 11000.
  ASSERT_EQ(reader.Open(0, WriteFile("claims.wav", WaveFile(PcmFormat(1, 22050, 16), data, 50000000))), S_OK);
  EXPECT_EQ(reader.GetSize(), data.size());
  EXPECT_EQ(ReadAll(reader), data);
}

TEST(WaveSoundRead, AFileCutInsideItsDataGivesWhatItHolds) {
  // Stereo 16-bit, cut three bytes into a frame: the reader gives the bytes there are, the header's
  // count notwithstanding; whole frames are the sound object's business.
  const std::vector<BYTE> data = Bytes(Tone(300, 0.1, 44100, 2));
  const std::vector<BYTE> file = WaveFile(PcmFormat(2, 44100, 16), data);
  // With 4410 frames of 4 bytes, data is 17640 bytes and the file 17684. The cut falls at 17684 -
  // 8820 + 3 = 8867, so 8867 - 44 = 8823 bytes of sound are held: 2205 whole frames and 3 bytes
  // over.
  const size_t cut = file.size() - data.size() / 2 + 3;
  CWaveSoundRead reader;
  ASSERT_EQ(reader.Open(0, WriteFile("cut.wav", Cut(file, cut))), S_OK);
  const size_t held = cut - (file.size() - data.size());
  EXPECT_EQ(reader.GetSize(), held);
  const std::vector<BYTE> all = ReadAll(reader, 1000);
  EXPECT_EQ(all.size(), held);
  EXPECT_TRUE(std::equal(all.begin(), all.end(), data.begin()));
}

TEST(WaveSoundRead, AResourceIsReadInPlaceAndCanBeReadAgain) {
  // TONE_FIXTURE.WAV: 0.5 s of 440 Hz, mono, 22050 Hz, 16-bit, embedded by name.
  CWaveSoundRead reader;
  // The name is given in lower case although the resource is embedded in capitals: Windows ignores
  // case when it looks up resource names. With id 0, the name alone has to find it.
  ASSERT_EQ(reader.Open(0, "tone_fixture.wav"), S_OK);
  EXPECT_EQ(reader.GetFormat().nSamplesPerSec, 22050u);
  const UINT size = reader.GetSize();
  // Half a second at 22050 Hz is 11025 samples of two bytes each.
  EXPECT_EQ(size, 11025u * 2);
  const std::vector<BYTE> first = ReadAll(reader);
  EXPECT_EQ(first.size(), size);
  ASSERT_EQ(reader.Reset(), S_OK);
  EXPECT_EQ(ReadAll(reader), first);
}

// --- Ogg Vorbis ---

TEST(OggSoundRead, TheOceanLoopOfTheResourcesIsStereo44kAndItsSizeIsWhatItHolds) {
  COggSoundRead reader;
  ASSERT_EQ(reader.Open(201, "ocean_loop_stereo01.ogg"), S_OK);
  const WAVEFORMATEX format = reader.GetFormat();
  EXPECT_EQ(format.nChannels, 2);
  EXPECT_EQ(format.nSamplesPerSec, 44100u);
  EXPECT_EQ(format.wBitsPerSample, 16);
  EXPECT_EQ(format.nBlockAlign, 4);
  // Here GetRemaining counts frames, each of 4 bytes in 16-bit stereo, whereas GetSize counts
  // bytes.
  const int frames = reader.GetRemaining();
  EXPECT_EQ(reader.GetSize(), UINT(frames) * 4);
  const std::vector<BYTE> all = ReadAll(reader, 100000);
  // Unlike the WAV reader, this one still announces the full size once everything has been read;
  // only GetRemaining drops to 0. Code that works with both readers cannot use GetSize to learn
  // how much is left.
  EXPECT_EQ(all.size(), reader.GetSize());
  EXPECT_EQ(reader.GetRemaining(), 0);
  ASSERT_EQ(reader.Reset(), S_OK);
  EXPECT_EQ(reader.GetRemaining(), frames);
  std::vector<BYTE> again(4096);
  UINT n = 0;
  ASSERT_EQ(reader.Read(4096, again.data(), &n), S_OK);
  EXPECT_TRUE(std::equal(again.begin(), again.begin() + n, all.begin())) << "the reset did not go back to the start";
}

// The decoder hands out sound in small pieces, so Read has to go on until the caller's buffer is
// full. About 13230 bytes should come as 10000, then 3230, then 0. A short read before the end
// would break the check of the total against GetSize.
TEST(OggSoundRead, ReadsComeWholeUntilTheEndThenShortThenEmpty) {
  const std::vector<int16_t> tone = Tone(500, 0.3, 22050, 1);
  COggSoundRead reader;
  ASSERT_EQ(reader.Open(0, WriteFile("tone.ogg", OggFile(tone, 22050, 1))), S_OK);
  EXPECT_EQ(reader.GetSize(), tone.size() * 2);
  std::vector<BYTE> buffer(10000);
  UINT total = 0;
  for (;;) {
    UINT n = 0;
    ASSERT_EQ(reader.Read(10000, buffer.data(), &n), S_OK);
    total += n;
    if (n < 10000) {
      EXPECT_EQ(total, reader.GetSize());
      // Set to 1 so that the 0 expected below can only come from Read writing it.
      n = 1;
      ASSERT_EQ(reader.Read(10000, buffer.data(), &n), S_OK);
      EXPECT_EQ(n, 0u) << "a read at the end gives nothing";
      break;
    }
  }
}

TEST(OggSoundRead, AChainedStreamOfOneFormatPlaysAllItsLinks) {
  const std::vector<int16_t> a = Tone(400, 0.2, 22050, 2), b = Tone(800, 0.3, 22050, 2);
  COggSoundRead reader;
  ASSERT_EQ(reader.Open(0, WriteFile("chained.ogg", Concatenate(OggFile(a, 22050, 2, 11), OggFile(b, 22050, 2, 12)))),
            S_OK);
  // The tones' vectors hold interleaved samples, both channels counted, so two bytes per sample
  // gives the size. The announced size must cover both links, not just the first.
  EXPECT_EQ(reader.GetSize(), (a.size() + b.size()) * 2);
  EXPECT_EQ(ReadAll(reader).size(), (a.size() + b.size()) * 2);
}

// Read delivers plain bytes and GetFormat one format for the whole stream, so a link at another
// rate or channel count would be played wrongly. Open therefore has to look at every link in
// advance. Links count from 0, which makes the second one "link 1".
TEST(OggSoundRead, AChainedStreamWhoseLinksChangeFormatIsRefused) {
  struct Case {
    const char* what;
    std::vector<BYTE> file;
  } cases[] = {
      {"another rate", Concatenate(OggFile(Tone(400, 0.2, 22050, 2), 22050, 2, 11),
                                   OggFile(Tone(400, 0.2, 44100, 2), 44100, 2, 12))},
      {"other channels", Concatenate(OggFile(Tone(400, 0.2, 22050, 2), 22050, 2, 11),
                                     OggFile(Tone(400, 0.2, 22050, 1), 22050, 1, 12))},
  };
  for (const Case& c : cases) {
    COggSoundRead reader;
    HRESULT hr = S_OK;
    const std::string log = Logged([&] { hr = reader.Open(0, WriteFile("changing.ogg", c.file)); });
    EXPECT_EQ(hr, E_FAIL) << c.what;
    EXPECT_TRUE(Contains(log, "  CCOggSoundRead::Open error: link 1 of the chained stream has another format")) << log;
  }
}

TEST(OggSoundRead, AStreamCutShortGivesTheWholePagesItHolds) {
  // Noise compresses badly, so two seconds of it fill enough pages for a cut at 60 percent to
  // leave some whole and lose others.
  const std::vector<int16_t> tone = Noise(2.0, 22050, 1);
  const std::vector<BYTE> whole = OggFile(tone, 22050, 1);
  ASSERT_GT(OggPages(whole).size(), 4u) << "the fixture has too few pages to be cut";
  COggSoundRead reader;
  ASSERT_EQ(reader.Open(0, WriteFile("cut.ogg", Cut(whole, whole.size() * 6 / 10))), S_OK);
  const UINT size = reader.GetSize();
  // The uncut sound is 44100 samples or 88200 bytes, so the size must lie between 22050 and 70560.
  // The bounds are wide because the page the cut runs through is lost entirely; what matters is
  // that reading gives exactly the size announced.
  EXPECT_GT(size, tone.size() * 2 / 4);
  EXPECT_LT(size, tone.size() * 2 * 8 / 10);
  EXPECT_EQ(ReadAll(reader).size(), size) << "the announced size is not what the cut stream gives";
  EXPECT_EQ(reader.GetRemaining(), 0);
}

TEST(OggSoundRead, AStreamCutInItsHeadersIsRefused) {
  const std::vector<BYTE> whole = OggFile(Tone(500, 0.3, 22050, 1), 22050, 1);
  // The first page of a Vorbis stream holds only the 30-byte identification packet and takes 58
  // bytes. So 20 ends inside its page header, 100 inside the second page, and the last cut 10
  // bytes into the second page's header: in no case are all three header packets there.
  for (size_t cut : {size_t(0), size_t(20), size_t(100), OggPages(whole).at(1) + 10}) {
    COggSoundRead reader;
    HRESULT hr = S_OK;
    const std::string log = Logged([&] { hr = reader.Open(0, WriteFile("headers.ogg", Cut(whole, cut))); });
    EXPECT_EQ(hr, E_FAIL) << cut;
    EXPECT_TRUE(Contains(log, "  CCOggSoundRead::Open error: ov_open returned -")) << cut << ": " << log;
    EXPECT_EQ(reader.GetSize(), 0u);
    UINT n = 1;
    // A reader whose Open failed must still answer: size 0, and a Read that fails and sets the
    // count to 0 rather than leaving the caller's 1.
    EXPECT_EQ(reader.Read(100, std::vector<BYTE>(100).data(), &n), E_FAIL);
    EXPECT_EQ(n, 0u);
  }
}

TEST(OggSoundRead, ADamagedPageIsAFailedReadAfterWhichTheRestIsRead) {
  const std::vector<int16_t> tone = Noise(2.0, 22050, 1);
  std::vector<BYTE> file = OggFile(tone, 22050, 1);
  const std::vector<size_t> pages = OggPages(file);
  ASSERT_GT(pages.size(), 4u);
  // Scribbled over in the body of a page in the middle: its checksum no longer holds.
  const size_t page = pages[pages.size() / 2];
  // XOR with a value other than 0 changes each of the 40 bytes, whatever they were.
  for (size_t i = 0; i < 40; ++i) file[page + 60 + i] ^= 0x5A;
  COggSoundRead reader;
  ASSERT_EQ(reader.Open(0, WriteFile("damaged.ogg", file)), S_OK);
  std::vector<BYTE> buffer(7000);
  UINT total = 0;
  int failures = 0, reads = 0;
  std::string log;
  // ReadAll does not fit here, since it reports any failure and stops at a count of 0. Only a
  // successful read of nothing is the end; a failed one may be followed by more sound. About 13
  // reads of 7000 cover the 88200 bytes, and the limit of 1000 stops a reader that keeps failing.
  for (; reads < 1000; ++reads) {
    UINT n = 0;
    HRESULT hr = S_OK;
    log += Logged([&] { hr = reader.Read(7000, buffer.data(), &n); });
    if (FAILED(hr)) ++failures;
    total += n;
    if (SUCCEEDED(hr) && n == 0) break;
  }
  EXPECT_LT(reads, 1000) << "the reads never came to the end";
  EXPECT_EQ(failures, 1);
  EXPECT_TRUE(Contains(log, "  COggSoundRead::Read error: error in the stream\n")) << log;
  // The damaged page is the middle one, so decoding only what lies before it would give roughly
  // half the sound at best.
  EXPECT_GT(total, tone.size() * 2 / 2) << "what came after the damaged page was not read";
  EXPECT_LE(total, tone.size() * 2);
}

TEST(OggSoundRead, ALastPageThatClaimsMoreThanTheStreamHoldsGivesOnlyWhatItHolds) {
  // Several audio pages: the decoder takes the first one's position as the start, the last one's as the end.
  const std::vector<int16_t> tone = Tone(500, 4.0, 22050, 2);
  const std::vector<BYTE> honest = OggFile(tone, 22050, 2);
  ASSERT_GT(OggPages(honest).size(), 3u);
  const UINT real = UINT(tone.size() * 2);
  COggSoundRead reader;
  // The false position of 1000000000 frames makes about 4000000000 bytes in stereo, which still
  // fits a 32-bit UINT (up to 4294967295), and the frame count still fits an int. A larger claim
  // would wrap and test something else.
  ASSERT_EQ(reader.Open(0, WriteFile("claims.ogg", WithLastGranule(honest, 1000000000))), S_OK);
  EXPECT_GT(reader.GetSize(), 100u * real) << "the fixture does not lie";
  // Without the true end to trim to, the last block is given whole: at most 2048 frames more.
  const size_t given = ReadAll(reader, 100000).size();
  EXPECT_GE(given, real);
  EXPECT_LE(given, real + 2048 * 4);
  EXPECT_GT(reader.GetRemaining(), 0) << "the claim still stands, so users must stop at a read of nothing";
}

TEST(OggSoundRead, FilesThatCannotBeOpenedAreLoggedAndLeftClosed) {
  // One reader goes through all three failures, so each Open also shows that the one before left
  // nothing behind.
  COggSoundRead reader;
  std::string log = Logged([&] { EXPECT_EQ(reader.Open(0, "no such music.ogg"), E_FAIL); });
  EXPECT_TRUE(Contains(log, "  CCOggSoundRead::Open error: fopen call failed\n")) << log;
  log = Logged([&] { EXPECT_EQ(reader.Open(0, ""), E_FAIL); });
  EXPECT_TRUE(Contains(log, "  CCOggSoundRead::Open error: fopen call failed\n")) << log;
  const std::string garbage = WriteFile("garbage.ogg", std::vector<BYTE>(5000, 0x5A));
  log = Logged([&] { EXPECT_EQ(reader.Open(0, garbage), E_FAIL); });
  EXPECT_TRUE(Contains(log, "  CCOggSoundRead::Open error: ov_open returned -")) << log;
  // Windows refuses to delete a file that fopen still holds open. The reader is still alive here,
  // so its destructor cannot have closed the file; Open must have done it when it failed.
  EXPECT_TRUE(DeleteFileA(garbage.c_str())) << "the file that failed to open was left open";
}

TEST(OggSoundRead, ANameThatIsNoResourceIsOpenedAsAFileOfTheWorkingFolder) {
  WriteFile("Quorvane.ogg", OggFile(Tone(600, 0.2, 22050, 1), 22050, 1));
  COggSoundRead reader;
  // The file bears the name of a built-in track but is made at 22050 Hz, while the track has
  // 44100, so the rate alone tells which was opened. Id 0 leads to the file; below, id 200 wins
  // over the file of the same name.
  ASSERT_EQ(reader.Open(0, "Quorvane.ogg"), S_OK);
  EXPECT_EQ(reader.GetFormat().nSamplesPerSec, 22050u) << "not the file of the working folder";
  // With its resource id the built-in track comes from the resources.
  COggSoundRead builtIn;
  ASSERT_EQ(builtIn.Open(200, "Quorvane.ogg"), S_OK);
  EXPECT_EQ(builtIn.GetFormat().nSamplesPerSec, 44100u);
  DeleteFileA("Quorvane.ogg");
}

TEST(OggSoundRead, TheShippedSoundsHaveTheirFormats) {
  struct Case {
    WORD id;
    int channels;
    double minSeconds, maxSeconds;
  } cases[] = {{200, 2, 20, 60}, {201, 2, 30, 60}, {202, 2, 6, 20}, {203, 1, 2, 10}};
  for (const Case& c : cases) {
    COggSoundRead reader;
    // The id is enough to find a resource; the name is left empty.
    ASSERT_EQ(reader.Open(c.id, ""), S_OK) << c.id;
    EXPECT_EQ(reader.GetFormat().nChannels, c.channels) << c.id;
    EXPECT_EQ(reader.GetFormat().nSamplesPerSec, 44100u) << c.id;
    // Dividing as double keeps the fraction. In 16-bit stereo at 44100 Hz a second is 176400
    // bytes, so the 20 seconds asked of sound 200 are 3528000 bytes.
    const double seconds = double(reader.GetSize()) / reader.GetFormat().nAvgBytesPerSec;
    EXPECT_GE(seconds, c.minSeconds) << c.id;
    EXPECT_LE(seconds, c.maxSeconds) << c.id;
  }
}

TEST(OggSoundRead, TheMemorySourceFollowsTheStdioContract) {
  const BYTE bytes[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  COggSoundRead::MemorySource memory;
  memory.data = bytes;
  memory.size = sizeof bytes;
  BYTE out[16];
  EXPECT_EQ(COggSoundRead::MemoryRead(out, 1, 4, &memory), 4u);
  EXPECT_EQ(COggSoundRead::MemoryTell(&memory), 4);
  // After the first 4 bytes only 6 of the 10 are left, so a request for 16 gives 6 and the last
  // one, out[5], is 9.
  EXPECT_EQ(COggSoundRead::MemoryRead(out, 1, 16, &memory), 6u);
  EXPECT_EQ(out[5], 9);
  EXPECT_EQ(COggSoundRead::MemoryRead(out, 1, 16, &memory), 0u) << "at the end a read gives nothing";
  struct Seek {
    int origin;
    long offset;
    int result;
    long position;
  } seeks[] = {
      {SEEK_SET, 3, 0, 3},  {SEEK_CUR, 2, 0, 5},  {SEEK_CUR, -5, 0, 0}, {SEEK_END, 0, 0, 10},
      {SEEK_END, -4, 0, 6}, {SEEK_END, 7, 0, 10}, {SEEK_SET, -1, -1, 10}, {99, 0, -1, 10},
  };
  for (const Seek& s : seeks) {
    EXPECT_EQ(COggSoundRead::MemorySeek(&memory, s.offset, s.origin), s.result) << s.origin << " " << s.offset;
    EXPECT_EQ(COggSoundRead::MemoryTell(&memory), s.position) << s.origin << " " << s.offset;
  }
  // The bytes are an array on the stack, so closing the source must not try to free them.
  EXPECT_EQ(COggSoundRead::MemoryClose(&memory), 0);
}

TEST(OggSoundRead, TheShippedLoopsJoinWithoutAClick) {
  for (WORD id : {200, 201, 202, 203}) {
    COggSoundRead reader;
    ASSERT_EQ(reader.Open(id, ""), S_OK) << id;
    const int channels = reader.GetFormat().nChannels;
    const std::vector<BYTE> bytes = ReadAll(reader, 100000);
    const int16_t* samples = reinterpret_cast<const int16_t*>(bytes.data());
    const size_t frames = bytes.size() / 2 / channels;
    // Both sides together take 882 frames, so they cannot overlap, and frames - side cannot wrap
    // below zero.
    ASSERT_GT(frames, 2000u) << id;
    // The loop as it plays round its end: the last 10 ms, then the first 10 ms. A click is a sudden change
    // of the sound's step from one sample to the next, which a dark sound (the sea under water) never
    // makes by itself: the change of step at the seam is measured against the sound's own (its RMS there).
    const size_t side = 441;
    for (int c = 0; c < channels; ++c) {
      std::vector<double> round;
      for (size_t i = frames - side; i < frames; ++i) round.push_back(samples[i * channels + c]);
      for (size_t i = 0; i < side; ++i) round.push_back(samples[i * channels + c]);
      double sum = 0, seam = 0;
      for (size_t i = 1; i + 1 < round.size(); ++i) {
        // The second difference is 0 while the sound moves in even steps: 10, 12, 14 gives 14 - 24
        // + 10 = 0, but 10, 12, 40 gives 26.
        const double change = round[i + 1] - 2 * round[i] + round[i - 1];
        sum += change * change;
        // The last sample of the end is at 440 and the first of the start at 441, so the changes
        // centred on these two are the ones that reach across the seam.
        if (i == side - 1 || i == side) seam = std::max(seam, std::abs(change));
      }
      // The loop runs from 1 to 880, which is the size of 882 less 2. The seam's own changes are
      // in the sum too, but two among 880 raise the RMS too little to hide a click. In silence
      // both sides are 0 and the check holds.
      const double typical = std::sqrt(sum / double(round.size() - 2));
      EXPECT_LE(seam, 6 * typical) << "sound " << id << " clicks where it loops (channel " << c << ": a change of "
                                   << seam << " against " << typical << ")";
    }
  }
}
