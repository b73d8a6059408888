#include "model/isa.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace duvore {

Isa processor_isa() {
#if defined(__x86_64__)
  if (__builtin_cpu_supports("avx512f")) return Isa::avx512;
  if (__builtin_cpu_supports("avx2")) return Isa::avx2;
#endif
  return Isa::baseline;
}

Isa vector_isa() {
  const char* env = std::getenv("DUVORE_ISA");
  const std::string_view limit = env != nullptr ? env : "";
  const Isa widest = processor_isa();
  if (limit == "baseline") return Isa::baseline;
  if (limit == "avx2") return std::min(widest, Isa::avx2);
  return widest;
}

}  // namespace duvore
