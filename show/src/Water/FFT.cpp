// The radix-2 FFT. FFT2D computes what FFT1D does, cell by cell with the same operations in the same
// order, with precomputed bit reversal and twiddle factors and several grid lines per vector operation:
// on AVX over the interleaved cells, otherwise over planes of real and imaginary parts (FFTKernels.h).
#include "Water/FFT.h"

#include "Water/FFTKernels.h"

#include <mm_malloc.h>

#include <cmath>
#include <memory>
#include <vector>

bool FFT1D(int m, double* x, double* y) {
  const long n = 1L << m;
  long j = 0;
  for (long i = 0; i < n - 1; ++i) {
    if (i < j) {
      double t = x[i];
      x[i] = x[j];
      x[j] = t;
      t = y[i];
      y[i] = y[j];
      y[j] = t;
    }
    long k = n >> 1;
    while (k <= j) {
      j -= k;
      k >>= 1;
    }
    j += k;
  }
  double c1 = -1.0, c2 = 0.0;
  long l2 = 1;
  for (int stage = 0; stage < m; ++stage) {
    const long l1 = l2;
    l2 <<= 1;
    double u1 = 1.0, u2 = 0.0;
    for (j = 0; j < l1; ++j) {
      for (long i = j; i < n; i += l2) {
        const long i1 = i + l1;
        const double t1 = u1 * x[i1] - u2 * y[i1];
        const double t2 = u1 * y[i1] + u2 * x[i1];
        x[i1] = x[i] - t1;
        y[i1] = y[i] - t2;
        x[i] += t1;
        y[i] += t2;
      }
      const double z = u1 * c1 - u2 * c2;
      u2 = u1 * c2 + u2 * c1;
      u1 = z;
    }
    c2 = sqrt((1.0 - c1) / 2.0);
    c1 = sqrt((1.0 + c1) / 2.0);
  }
  return true;
}

namespace {

// Columns transformed together: 32 columns of both planes of a 64-row grid are 32 KB, which stay in the
// first-level cache through all stages; the planes of a 32 x 32 grid are transformed whole.
const int kColumnStrip = 32;

// Doubles on 32-byte boundaries, as the AVX loads and stores want them.
template <class T>
struct AlignedAllocator {
  typedef T value_type;
  AlignedAllocator() = default;
  template <class U>
  AlignedAllocator(const AlignedAllocator<U>&) {}
  T* allocate(size_t count) { return static_cast<T*>(_mm_malloc(count * sizeof(T), 32)); }
  void deallocate(T* p, size_t) { _mm_free(p); }
  bool operator==(const AlignedAllocator&) const { return true; }
  bool operator!=(const AlignedAllocator&) const { return false; }
};
typedef std::vector<double, AlignedAllocator<double>> AlignedDoubles;

// What every transform of one size shares: the bit-reversed order and, per stage, the twiddle factors
// u_0 .. u_(l1-1) exactly as FFT1D's recurrence produces them.
class FFTPlan {
 public:
  explicit FFTPlan(int m);
  FFTPlan(const FFTPlan&) = delete;
  FFTPlan& operator=(const FFTPlan&) = delete;

  std::vector<int> m_Reversed;
  FFTStageTables m_Tables;

 private:
  std::vector<AlignedDoubles> m_Re, m_Im;
  std::vector<const double*> m_RePointers, m_ImPointers;
  AlignedDoubles m_LastRe, m_LastIm;
};

FFTPlan::FFTPlan(int m) : m_Reversed(size_t(1) << m), m_Re(size_t(m)), m_Im(size_t(m)) {
  const int n = 1 << m;
  for (int i = 0; i < n; ++i) {
    int r = 0;
    for (int b = 0; b < m; ++b) r |= ((i >> b) & 1) << (m - 1 - b);
    m_Reversed[size_t(i)] = r;
  }
  double c1 = -1.0, c2 = 0.0;
  for (int stage = 0; stage < m; ++stage) {
    const int l1 = 1 << stage;
    double u1 = 1.0, u2 = 0.0;
    for (int j = 0; j < l1; ++j) {
      m_Re[size_t(stage)].push_back(u1);
      m_Im[size_t(stage)].push_back(u2);
      const double z = u1 * c1 - u2 * c2;
      u2 = u1 * c2 + u2 * c1;
      u1 = z;
    }
    m_RePointers.push_back(m_Re[size_t(stage)].data());
    m_ImPointers.push_back(m_Im[size_t(stage)].data());
    c2 = sqrt((1.0 - c1) / 2.0);
    c1 = sqrt((1.0 + c1) / 2.0);
  }
  for (int j = 0; j < n / 2; ++j) {
    for (int copy = 0; copy < 2; ++copy) {
      m_LastRe.push_back(m_Re[size_t(m - 1)][size_t(j)]);
      m_LastIm.push_back(m_Im[size_t(m - 1)][size_t(j)]);
    }
  }
  m_Tables = {n, m, m_RePointers.data(), m_ImPointers.data(), m_LastRe.data(), m_LastIm.data()};
}

const FFTPlan& PlanFor(int m) {
  static std::unique_ptr<FFTPlan> plans[31];
  if (!plans[m]) plans[m].reset(new FFTPlan(m));
  return *plans[m];
}

bool g_bUseAvx = ProcessorHasAvx();

}  // namespace

bool ProcessorHasAvx() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx");  // also false when the system does not save the AVX registers
}

void SetFFTLanes(FFTLanes lanes) { g_bUseAvx = lanes != FFTLanes::kSSE2 && ProcessorHasAvx(); }

bool FFT2D(ComplexDouble* data, int n) {
  if (n < 2) return false;
  int p = 4, m = 2;
  while (2 * p <= n) {
    p *= 2;
    ++m;
  }
  if (p != n) return false;
  const FFTPlan& plan = PlanFor(m);
  const size_t N = size_t(n);
  const int* reversed = plan.m_Reversed.data();
  // The AVX passes take three stages as the lines are read in and leave one for the last pass, so they
  // need 16 lines at least; smaller grids take the SSE2 sweeps.
  if (g_bUseAvx && n >= 16) {
    static AlignedDoubles lines, block;
    lines.resize(2 * N * N);
    block.resize(2 * N * (N < kRowBlock ? N : kRowBlock));
    TransformAVX(&data[0].re, plan.m_Tables, reversed, lines.data(), block.data());
    return true;
  }
  static AlignedDoubles re, im, tre, tim;
  for (AlignedDoubles* plane : {&re, &im, &tre, &tim}) plane->resize(N * N);
  const int strip = n < kColumnStrip ? n : kColumnStrip;
  // The columns: plane row q holds grid row reversed(q), so the column transforms run across the rows;
  // their first two stages are done as the rows are read in.
  DeinterleaveRowsFirstStagesSSE2(&data[0].re, reversed, re.data(), im.data(), n);
  for (int k = 0; k < n; k += strip) RunColumnStagesSSE2(re.data() + k, im.data() + k, strip, N, plan.m_Tables, 2);
  // The rows: as the columns of the transposed planes, their positions again in bit-reversed order.
  TransposeRowsSSE2(re.data(), tre.data(), reversed, n);
  TransposeRowsSSE2(im.data(), tim.data(), reversed, n);
  for (int k = 0; k < n; k += strip) RunColumnStagesSSE2(tre.data() + k, tim.data() + k, strip, N, plan.m_Tables, 0);
  TransposeInterleaveSSE2(tre.data(), tim.data(), &data[0].re, n);
  return true;
}
