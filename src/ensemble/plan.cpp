#include "ensemble/plan.h"

#include <algorithm>
#include <stdexcept>

namespace duvore::ensemble {

Plan::Plan(int first, int realizations, std::int64_t sites, int block)
    : first_(first), realizations_(realizations), block_(block), sites_(sites) {
  if (first < 0 || realizations < 1 || sites < 1 || block < 1)
    throw std::invalid_argument("Plan: need first >= 0, realizations, sites and block >= 1");
  blocks_ = (sites + block - 1) / block;
}

Task Plan::task(std::int64_t index) const {
  if (index < 0 || index >= tasks()) throw std::out_of_range("Plan::task: no such task");
  const std::int64_t b = index % blocks_;
  const std::int64_t first_site = b * block_;
  return {first_ + static_cast<int>(index / blocks_), first_site,
          static_cast<int>(std::min<std::int64_t>(block_, sites_ - first_site))};
}

std::vector<std::int64_t> share_of_rank(const std::vector<std::int64_t>& pending, int rank,
                                        int size) {
  if (size < 1 || rank < 0 || rank >= size)
    throw std::invalid_argument("share_of_rank: need 0 <= rank < size");
  const auto n = static_cast<std::int64_t>(pending.size());
  const std::int64_t base = n / size, longer = n % size;
  const std::int64_t begin = rank * base + std::min<std::int64_t>(rank, longer);
  const std::int64_t length = base + (rank < longer ? 1 : 0);
  return {pending.begin() + begin, pending.begin() + begin + length};
}

}  // namespace duvore::ensemble
