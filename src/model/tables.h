// The large arrays of a run, allocated once at the sizes the input asks for: the source
// functions of the sub-faults and the spectra at the points asked for.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "model/complex.h"

namespace duvore {

// The storage of the tables: zeroed memory from the system, which the first write to each
// page brings in. A table of tens of megabytes is then not written over with zeros by one
// thread before the threads that fill it start; its pages come in as they fill it, side by
// side. All-zero bytes are the value 0 of the element types (double and complex<double>).
template <typename T>
struct ZeroedAllocator {
  static_assert(std::is_trivially_destructible_v<T> && std::is_trivially_copyable_v<T>);
  using value_type = T;  // NOLINT(readability-identifier-naming): the name allocators must have
  ZeroedAllocator() = default;
  template <typename U>
  explicit ZeroedAllocator(const ZeroedAllocator<U>& /*unused*/) noexcept {}
  T* allocate(std::size_t n) {
    void* p = std::calloc(n, sizeof(T));
    if (p == nullptr) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t /*n*/) noexcept { std::free(p); }
  // Value-initialisation: the bytes are zero already.
  template <typename U>
  void construct(U* /*p*/) noexcept {}
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  friend bool operator==(const ZeroedAllocator&, const ZeroedAllocator&) { return true; }
};

// A column-major 3-index table with 0-based indices (the first index fastest), all 0 when
// allocated.
template <typename T>
class Table3 {
 public:
  Table3() = default;
  void allocate(int n1, int n2, int n3) {
    n1_ = n1;
    n2_ = n2;
    data_ = std::vector<T, ZeroedAllocator<T>>(static_cast<std::size_t>(n1) * n2 * n3);
  }
  T& operator()(int i, int j, int k) { return data_[index(i, j, k)]; }
  const T& operator()(int i, int j, int k) const { return data_[index(i, j, k)]; }
  T* column(int j, int k) { return &data_[index(0, j, k)]; }
  const T* column(int j, int k) const { return &data_[index(0, j, k)]; }
  int extent1() const { return n1_; }
  bool empty() const { return data_.empty(); }

 private:
  std::size_t index(int i, int j, int k) const {
    return static_cast<std::size_t>(i) +
           static_cast<std::size_t>(n1_) *
               (static_cast<std::size_t>(j) + static_cast<std::size_t>(n2_) * k);
  }
  int n1_ = 0, n2_ = 0;
  std::vector<T, ZeroedAllocator<T>> data_;
};

// The two sets of source functions of every sub-fault.
struct SourceFunctions {
  // frate(k, is, set): spectrum of sub-fault is (0-based), set 0 or 1 (sets 1 and 2 of the
  // listing), at angular frequency k * dom, k = 0 ... nom.
  Table3<cplx> frate;
  // rate(i, is, set): the time series, sample i (0-based) at time i * dt, i < 2 * nom.
  Table3<double> rate;

  void allocate_sources(int nom, int nf) {
    frate.allocate(nom + 1, nf, 2);
    rate.allocate(2 * nom, nf, 2);
  }
};

// Three-component acceleration spectra at a list of points.
struct Spectra {
  // gx(k, iob, 0): spectrum at point iob (0-based) and angular frequency k * dom,
  // k = 1 ... nom (element k = 0 is unused).
  Table3<cplx> gx, gy, gz;

  void allocate_spectra(int nom, int npoints) {
    gx.allocate(nom + 1, npoints, 1);
    gy.allocate(nom + 1, npoints, 1);
    gz.allocate(nom + 1, npoints, 1);
  }
};

// Both, as the program holds them for one run.
struct Arrays : SourceFunctions, Spectra {
  void allocate(int nom, int nf, int nob) {
    allocate_sources(nom, nf);
    allocate_spectra(nom, nob);
  }
};

}  // namespace duvore
