#include "wave/oscillator_bank.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <stdexcept>

namespace duvore::wave {
namespace {

// Periods per group: lanes 0 ... 3 hold their x oscillators, 4 ... 7 their y oscillators.
constexpr int group = 4;
constexpr int lanes = 2 * group;

struct Coefficients {
  alignas(64) std::array<double, lanes> a11, a12, a21, a22, b11, b12, b21, b22;
};

// Advances the lanes over samples 0 ... steps - 1 of the padded records (steps + 1 loads), from
// rest, and writes u[(j + 1) lanes + l] (u[l] = 0). Per lane the operations of
// Oscillator::displacement: x' = ((a11 x + a12 v) + b11 f0) + b12 f1, likewise v'.
inline void advance(const Coefficients& k, const double* __restrict ax, const double* __restrict ay,
                    std::size_t steps, double* __restrict u) {
  alignas(64) std::array<double, lanes> x{}, v{};
  for (int l = 0; l < lanes; ++l) u[l] = 0;
  for (std::size_t j = 0; j < steps; ++j) {
    alignas(64) std::array<double, lanes> f0, f1;
    for (int l = 0; l < group; ++l) {
      f0[l] = ax[j];
      f1[l] = ax[j + 1];
      f0[group + l] = ay[j];
      f1[group + l] = ay[j + 1];
    }
    double* __restrict out = u + (j + 1) * lanes;
    for (int l = 0; l < lanes; ++l) {
      const double xn = k.a11[l] * x[l] + k.a12[l] * v[l] + k.b11[l] * f0[l] + k.b12[l] * f1[l];
      const double vn = k.a21[l] * x[l] + k.a22[l] * v[l] + k.b21[l] * f0[l] + k.b22[l] * f1[l];
      x[l] = xn;
      v[l] = vn;
      out[l] = xn;
    }
  }
}

void advance_baseline(const Coefficients& k, const double* ax, const double* ay, std::size_t steps,
                      double* u) {
  advance(k, ax, ay, steps, u);
}

#if defined(__x86_64__)
#define DUVORE_BANK_X86 1
__attribute__((target("avx2"))) void advance_avx2(const Coefficients& k, const double* ax,
                                                  const double* ay, std::size_t steps, double* u) {
  advance(k, ax, ay, steps, u);
}
__attribute__((target("avx512f,prefer-vector-width=512"))) void advance_avx512(
    const Coefficients& k, const double* ax, const double* ay, std::size_t steps, double* u) {
  advance(k, ax, ay, steps, u);
}
#else
#define DUVORE_BANK_X86 0
#endif

using Advance = void (*)(const Coefficients&, const double*, const double*, std::size_t, double*);

Advance advance_kernel(Isa isa) {
#if DUVORE_BANK_X86
  if (isa == Isa::avx512) return advance_avx512;
  if (isa == Isa::avx2) return advance_avx2;
#endif
  (void)isa;
  return advance_baseline;
}

}  // namespace

OscillatorBank::OscillatorBank(double dt, std::span<const double> periods, double damping)
    : isa_(vector_isa()) {
  for (double t : periods) oscillators_.emplace_back(dt, t, damping);
  order_.resize(oscillators_.size());
  std::iota(order_.begin(), order_.end(), std::size_t{0});
  std::stable_sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) {
    return oscillators_[a].tail() < oscillators_[b].tail();
  });
}

void OscillatorBank::psa_rotd(std::span<const double> ax, std::span<const double> ay,
                              OscillatorWorkspace& ws, std::vector<RotD>& out) const {
  if (ax.size() != ay.size()) throw std::invalid_argument("OscillatorBank: unequal components");
  const std::size_t n = ax.size(), count = oscillators_.size();
  out.assign(count, RotD{});
  if (count == 0) return;
  std::size_t longest = 0;
  for (const Oscillator& o : oscillators_) longest = std::max(longest, n + o.tail());
  ws.ax.assign(longest + 1, 0.0);
  ws.ay.assign(longest + 1, 0.0);
  std::copy(ax.begin(), ax.end(), ws.ax.begin());
  std::copy(ay.begin(), ay.end(), ws.ay.begin());
  ws.u.resize(longest * lanes);
  const Advance kernel = advance_kernel(isa_);
  for (std::size_t first = 0; first < count; first += group) {
    const std::size_t members = std::min<std::size_t>(group, count - first);
    Coefficients k{};
    std::size_t length = 0;  // samples of the longest response in the group
    for (std::size_t m = 0; m < members; ++m) {
      const Oscillator& o = oscillators_[order_[first + m]];
      const Oscillator::Step s = o.step();
      for (const std::size_t l : {m, group + m}) {
        k.a11[l] = s.a11, k.a12[l] = s.a12, k.a21[l] = s.a21, k.a22[l] = s.a22;
        k.b11[l] = s.b11, k.b12[l] = s.b12, k.b21[l] = s.b21, k.b22[l] = s.b22;
      }
      length = std::max(length, n + o.tail());
    }
    kernel(k, ws.ax.data(), ws.ay.data(), length - 1, ws.u.data());
    std::array<std::size_t, group> samples{};
    std::array<RotD, group> d{};
    for (std::size_t m = 0; m < members; ++m)
      samples[m] = n + oscillators_[order_[first + m]].tail();
    rotd_side_by_side(ws.u.data(), ws.u.data() + group, lanes, std::span(samples).first(members),
                      isa_, std::span(d).first(members));
    for (std::size_t m = 0; m < members; ++m) {
      const std::size_t p = order_[first + m];
      const double w = oscillators_[p].omega();
      out[p] = {w * w * d[m].rotd50, w * w * d[m].rotd100};
    }
  }
}

}  // namespace duvore::wave
