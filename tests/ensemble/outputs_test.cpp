// The pieces the outputs are made of: statistics, the task plan and its division among
// processes, part files, digests and the tables' small layouts.
#include "ensemble/outputs.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>
#include <set>

#include "ensemble/measures.h"
#include "ensemble/parts.h"
#include "ensemble/plan.h"
#include "ensemble/sha256.h"
#include "ensemble/statistics.h"
#include "support/temp_folder.h"

namespace duvore::ensemble {
namespace {

using duvore::testing::read_file;
using duvore::testing::TempFolder;
using duvore::testing::write_file;

TEST(EnsembleStatistics, LogMomentsAndPercentiles) {
  // ln values 0, ln 2, ln 4, ln 8: mean 1.5 ln 2, sample variance (ln 2)^2 * 5/3.
  const double v[] = {4, 1, 8, 2};
  const Summary s = summarize(v);
  ASSERT_TRUE(s.geometric_mean && s.sigma_ln);
  EXPECT_NEAR(*s.geometric_mean, std::pow(2.0, 1.5), 1e-14);
  EXPECT_NEAR(*s.sigma_ln, std::log(2.0) * std::sqrt(5.0 / 3), 1e-14);
  // Sorted 1, 2, 4, 8 at positions 3p: 0.48 -> 1.48, 1.5 -> 3, 2.52 -> 4 + 0.52 * 4.
  EXPECT_NEAR(s.p16, 1.48, 1e-14);
  EXPECT_EQ(s.p50, 3);
  EXPECT_NEAR(s.p84, 6.08, 1e-14);

  const double one[] = {0.25};
  const Summary single = summarize(one);
  EXPECT_EQ(*single.geometric_mean, 0.25);
  EXPECT_EQ(*single.sigma_ln, 0);
  EXPECT_EQ(single.p16, 0.25);
  EXPECT_EQ(single.p84, 0.25);

  const double with_zero[] = {0, 1, 2};
  const Summary z = summarize(with_zero);
  EXPECT_FALSE(z.geometric_mean.has_value());
  EXPECT_FALSE(z.sigma_ln.has_value());
  EXPECT_EQ(z.p50, 1);
}

TEST(EnsemblePlan, TasksAndTheirDivisionAmongProcesses) {
  const Plan plan(3, 2, 10, 4);  // realizations 3, 4; sites 0-3, 4-7, 8-9
  ASSERT_EQ(plan.tasks(), 6);
  const Task t = plan.task(4);
  EXPECT_EQ(t.realization, 4);
  EXPECT_EQ(t.first_site, 4);
  EXPECT_EQ(t.count, 4);
  EXPECT_EQ(plan.task(5).count, 2);

  // Every pending task goes to exactly one process, in consecutive runs differing by at most
  // one task, whatever the number of processes.
  const std::vector<std::int64_t> pending = {0, 2, 3, 5, 8, 9, 10};
  for (int size = 1; size <= 9; ++size) {
    std::vector<std::int64_t> joined;
    std::size_t shortest = pending.size(), longest = 0;
    for (int rank = 0; rank < size; ++rank) {
      const std::vector<std::int64_t> share = share_of_rank(pending, rank, size);
      joined.insert(joined.end(), share.begin(), share.end());
      shortest = std::min(shortest, share.size());
      longest = std::max(longest, share.size());
    }
    EXPECT_EQ(joined, pending) << size << " processes";
    EXPECT_LE(longest - shortest, 1u) << size << " processes";
  }
}

TEST(EnsembleParts, RoundTripAndRejection) {
  const TempFolder dir;
  const Task task{2, 128, 3};
  const std::vector<double> values = {1.5, -0.0, 1e-300, 3, 4, std::numbers::pi};
  write_part(dir.path(), task, 2, values);
  const auto back = read_part(dir.path(), task, 2);
  ASSERT_TRUE(back.has_value());
  ASSERT_EQ(back->size(), values.size());
  for (std::size_t i = 0; i < values.size(); ++i)
    EXPECT_EQ(std::bit_cast<std::uint64_t>((*back)[i]), std::bit_cast<std::uint64_t>(values[i]));
  EXPECT_EQ(part_path(dir.path(), task).filename(), "r0002-s00000128-n3.part");

  // Another layout, another task, a damaged or a cut file: none is taken for the result.
  EXPECT_FALSE(read_part(dir.path(), task, 3).has_value());
  EXPECT_FALSE(read_part(dir.path(), {2, 128, 2}, 3).has_value());
  std::string bytes = read_file(part_path(dir.path(), task));
  bytes[40] = static_cast<char>(bytes[40] ^ 1);
  write_file(part_path(dir.path(), task), bytes);
  EXPECT_FALSE(read_part(dir.path(), task, 2).has_value());
  write_file(part_path(dir.path(), task), bytes.substr(0, bytes.size() - 1));
  EXPECT_FALSE(read_part(dir.path(), task, 2).has_value());
}

// The digests of FIPS 180-4's examples and of a message longer than one block.
TEST(EnsembleSha256, StandardVectors) {
  EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(sha256_hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  Sha256 million;
  for (int i = 0; i < 1000; ++i) million.update(std::string(1000, 'a'));
  EXPECT_EQ(million.hex(), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

// The small tables as a whole: their layout is the behaviour.
TEST(EnsembleTables, SitesAndSitemesh) {
  const std::vector<Site> sites = {{"A", 10000, 5000, 0, 760.0}, {"far", 40000, 0, 0.5, {}}};
  const gmpe::FaultPlane vertical{0, 0, 17000, 0, std::numbers::pi / 2, 30000, 15000};
  EXPECT_EQ(sites_csv(sites, vertical),
            "site_id,site,x(m),y(m),z(m),vs30(m/s),Rrup(m),Rjb(m)\n"
            "0,A,10000,5000,0,760,5385.2,5000.0\n"
            "1,far,40000,0,0.5,,10197.9,10000.0\n");
  EXPECT_EQ(sitemesh_csv(sites),
            "site_id,x,y,custom_site_id\n"
            "0,10000,5000,A\n"
            "1,40000,0,far\n");
}

// The result file's rounding of a spectrum value: the short path gives the number of the text
// path for values across the whole range of doubles, near decade and rounding boundaries too.
TEST(EnsembleResultNumbers, ShortPathEqualsTheText) {
  std::vector<double> values = {
      0.0, -0.0, 1.0, -1.0, 9.99995, 9.99994999, 1.00005, 1.23455, 0.123455e-3, 5e-324, 1e-310,
      2.2250738585072014e-308, 1e300, -7.5e+99, 1.7976e308,
      // exact ties at the sixth digit, to even either way
      123455.0, 123445.0, -999995.0, 12344.5, 1.2344500000000000028e-5, 1e22, 1e23, 1e-22, 1e-23};
  std::uint64_t state = 88172645463325252ULL;  // xorshift64
  for (int i = 0; i < 200000; ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    const double mantissa = static_cast<double>(state >> 11) / 9007199254740992.0;  // [0, 1)
    const int exponent = static_cast<int>(state % 80) - 40;
    values.push_back((state & 1 ? -1 : 1) * (0.5 + mantissa) * std::pow(10.0, exponent));
  }
  int differing = 0;
  for (double v : values) {
    const double fast = as_result_value(v), text = as_result_value_by_text(v);
    if (std::bit_cast<std::uint64_t>(fast) != std::bit_cast<std::uint64_t>(text) &&
        ++differing <= 5)
      ADD_FAILURE() << std::hexfloat << v << ": " << fast << " against " << text;
  }
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(as_result_value(1.234567), 1.2346);
  EXPECT_EQ(as_result_dom(0.15339807878856412), 0.153398);
}

}  // namespace
}  // namespace duvore::ensemble
