// The whole program gives the same bytes in every output file whatever the number of threads:
// the source functions and the synthesis share their loops among threads, but each result is
// computed by one thread in a fixed order.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#ifdef _OPENMP
#include <omp.h>
#endif

#include "support/input_file.h"
#include "support/run_folder.h"

namespace duvore {
namespace {

using testing::TempFolder;
using testing::TestInput;

std::map<std::string, std::string> folder_contents(const TempFolder& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
    files[entry.path().filename().string()] = testing::read_file(entry.path());
  return files;
}

#ifdef _OPENMP
// Six sub-faults and three points, attenuation, the complete Green's function and the blend
// between the radiation models, enough frequencies for both threads to take turns.
TEST(ThreadCount, OneAndTwoThreadsWriteTheSameFiles) {
  // Built whole: assigning short literals to the members trips a false -Wrestrict of GCC 12.
  const TestInput input{
      .time = "0.05,256",
      .tmin = "0.1",
      .medium = "2.7,6000,100,0.7,3500,80,0.6",
      .fault = "12000,8000,3,2,4",
      .rupture = "0,20,60,2500,0.1,5",
      .hypocentre = "4000,1000,9000",
      .origin = "0,0,12000",
      .subfaults = {"1,1.0,160,30,1.0,6.0,2.0", "2,0.5,170,30,1.0,6.0,2.0",
                    "3,1.5,150,30,1.0,6.0,2.0", "4,0.8,165,30,1.0,6.0,2.0",
                    "5,0,160,30,1.0,6.0,2.0", "6,1.2,175,30,1.0,6.0,2.0"},
      .phases = "2,3,7",
      .transients = "1.0,3.0",
      .ffunction = "0,0.4",
      .choices = "0,1,0,0",
      .sign = "0",
      .nob = "3",
      .points = {"1,15000,5000,0", "2,-3000,9000,0", "3,30000,-20000,0"},
  };

  const int threads = omp_get_max_threads();
  TempFolder one, two;
  omp_set_num_threads(1);
  const testing::RunResult first = testing::run_input(one, input.text());
  omp_set_num_threads(2);
  const testing::RunResult second = testing::run_input(two, input.text());
  omp_set_num_threads(threads);

  ASSERT_EQ(first.status, ExitStatus::success) << first.err;
  ASSERT_EQ(second.status, ExitStatus::success) << second.err;
  EXPECT_EQ(first.out, second.out);
  const auto a = folder_contents(one), b = folder_contents(two);
  ASSERT_TRUE(a.count("grfault.axyz"));
  ASSERT_EQ(a.size(), b.size());
  for (const auto& [name, text] : a) {
    ASSERT_TRUE(b.count(name)) << name;
    EXPECT_TRUE(text == b.at(name)) << name << " differs between one and two threads";
  }
}
#endif

}  // namespace
}  // namespace duvore
