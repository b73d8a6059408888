#include "wave/isa.h"

#include <cstdlib>
#include <string_view>

namespace duvore::wave {

Isa vector_isa() {
#if defined(__x86_64__)
  const char* env = std::getenv("DUVORE_ISA");
  const std::string_view limit = env != nullptr ? env : "";
  if (limit == "baseline") return Isa::baseline;
  if (limit != "avx2" && __builtin_cpu_supports("avx512f")) return Isa::avx512;
  if (__builtin_cpu_supports("avx2")) return Isa::avx2;
#endif
  return Isa::baseline;
}

}  // namespace duvore::wave
