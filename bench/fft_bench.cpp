// Times the transform of the source functions (not a test: it prints figures): each kernel
// this processor runs, at the lengths of the three run_bench sizes, forward and backward in
// turn (with a scaling by 1/n after each pair), on one thread. Usage: fft_bench [repetitions
// [kernel]] (default 2000 transforms per length, every kernel).
#include <algorithm>
#include <chrono>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "source/fft.h"

namespace {

using duvore::FftKernel;

}  // namespace

int main(int argc, char** argv) {
  const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
  std::printf("%-8s %6s %14s %16s\n", "kernel", "n", "us/transform", "ns/butterfly");
  for (FftKernel kernel : {FftKernel::scalar, FftKernel::sse2, FftKernel::avx2}) {
    if (!duvore::fft_kernel_available(kernel)) continue;
    if (argc > 2 && std::string_view(argv[2]) != fft_kernel_name(kernel)) continue;
    for (int n : {2048, 4096, 8192}) {
      const duvore::Fft fft(n, kernel);
      std::vector<std::complex<double>> a(static_cast<std::size_t>(n));
      for (int j = 0; j < n; ++j) a[static_cast<std::size_t>(j)] = {1.0 / (j + 1), 0.5 - j % 3};
      double best = 1e30;
      // The best of five rounds, each of `repetitions` transforms.
      for (int round = 0; round < 5; ++round) {
        const auto start = std::chrono::steady_clock::now();
        for (int r = 0; r < repetitions; ++r) {
          fft.transform(a.data(), r % 2 == 0 ? 1 : -1);
          // Forward then backward multiplies by n: scaling back by the power of two 1/n keeps
          // the magnitudes (and the timing) steady.
          if (r % 2 == 1)
            for (auto& z : a) z *= 1.0 / n;
        }
        const std::chrono::duration<double> t = std::chrono::steady_clock::now() - start;
        best = std::min(best, t.count() / repetitions);
      }
      int stages = 0;
      for (int m = n; m > 1; m /= 2) ++stages;
      const double butterflies = static_cast<double>(n) / 2 * stages;
      std::printf("%-8s %6d %14.2f %16.3f\n", fft_kernel_name(kernel), n, best * 1e6,
                  best * 1e9 / butterflies);
    }
  }
  return 0;
}
