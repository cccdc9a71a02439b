// qv_spectrumtool: writes the show's ten wave-spectrum tables, Spectrum01..05 for the 64 and the 32
// grid, with the height field's generate mode (Phillips spectrum, Gaussian amplitudes) and the water
// tuning's wave settings for each grid.
//
//   qv_spectrumtool <folder>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Water/WaveSpectrum.h"

namespace {

// The C library's generator as the show's Windows runtime has it (rand in 0 .. 32767), so the tables
// are the same on every build machine.
class CRuntimeRandom : public IWaveRandom {
 public:
  explicit CRuntimeRandom(unsigned seed) : m_nState(seed) {}
  int Rand() override {
    m_nState = m_nState * 214013u + 2531011u;
    return int((m_nState >> 16) & 0x7FFF);
  }
  // The engine's normal numbers: sqrt(-2 ln u1) cos(2 pi u2) over two draws.
  float Gaussian() override {
    const float u1 = 0.0001f + (0.9999f - 0.0001f) * float(Rand()) / 32767.0f;
    const float r = float(sqrt(double(-2.0f * float(log(double(u1))))));
    const float angle = float(Rand()) / 32767.0f * 6.2831855f;
    return float(cos(double(angle))) * r;
  }

 private:
  unsigned m_nState;
};

// The wave settings of the grid's tuning branch ("Water" for 64, "Water.Low" for 32), the amplitude a
// quarter of the branch's: with the shipped choppiness the tuning's own amplitude moves the vertices of
// the scene's lattices two cells sideways, which folds the finest cells over; half the wave height keeps
// them to about one.
struct GridSettings {
  int size;
  float amplitude;
  float patchLength;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: qv_spectrumtool <folder>\n");
    return 2;
  }
  const std::string folder = argv[1];
  const float wind[2] = {36.0f, -9.0f};
  g_fWaveGravitation = 2.5f;
  const GridSettings grids[] = {{64, 0.00016f / 4, 102.0f}, {32, 0.000172f / 4, 100.0f}};
  for (const GridSettings& grid : grids) {
    for (int number = 1; number <= 5; ++number) {
      std::vector<ComplexDouble> h0(size_t(grid.size) * size_t(grid.size));
      CRuntimeRandom random(unsigned(grid.size * 100 + number));
      GenerateSpectrum(h0.data(), grid.size, grid.patchLength, grid.amplitude, wind, random);
      // The stored tables hold numbers single precision represents exactly.
      for (ComplexDouble& c : h0) c = {double(float(c.re)), double(float(c.im))};
      char name[64];
      snprintf(name, sizeof name, "/Spectrum%02i%02i.dat", number, grid.size);
      if (!WriteSpectrumFile(folder + name, h0.data(), grid.size)) {
        fprintf(stderr, "qv_spectrumtool: cannot write %s%s\n", folder.c_str(), name);
        return 1;
      }
    }
  }
  return 0;
}
