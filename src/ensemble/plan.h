// The division of an ensemble into tasks and of the tasks among processes.
#pragma once

#include <cstdint>
#include <vector>

namespace duvore::ensemble {

// A task: one realization at one block of consecutive sites.
struct Task {
  int realization = 0;
  std::int64_t first_site = 0;  // 0-based
  int count = 0;                // sites
};

// Tasks are numbered realization by realization, blocks of sites in order within each:
// index = (realization - first) * blocks + block, block b covering sites b*block ... up to
// b*block + block - 1 (the last block may be shorter). The numbering depends on the
// realizations, the number of sites and the block size only.
class Plan {
 public:
  // first >= 0, realizations >= 1, sites >= 1, block >= 1.
  Plan(int first, int realizations, std::int64_t sites, int block);
  std::int64_t tasks() const { return static_cast<std::int64_t>(realizations_) * blocks_; }
  std::int64_t blocks() const { return blocks_; }
  int block() const { return block_; }
  int first() const { return first_; }
  int realizations() const { return realizations_; }
  std::int64_t sites() const { return sites_; }
  Task task(std::int64_t index) const;

 private:
  int first_, realizations_, block_;
  std::int64_t sites_, blocks_;
};

// The share of process `rank` (0-based) of `size` in the pending tasks (task indices in
// increasing order): `size` consecutive runs whose lengths differ by at most one, the longer
// runs first. Consecutive tasks share their realization, so a process computes the source
// functions of few realizations (about realizations / size + 1).
std::vector<std::int64_t> share_of_rank(const std::vector<std::int64_t>& pending, int rank,
                                        int size);

}  // namespace duvore::ensemble
