// SHA-256 (FIPS 180-4), for the digests that tie an ensemble's outputs to its input files.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace duvore::ensemble {

class Sha256 {
 public:
  Sha256();
  void update(std::string_view data);
  // The digest as 64 lower-case hexadecimal digits; the object is spent afterwards.
  std::string hex();

 private:
  void block(const unsigned char* p);
  std::array<std::uint32_t, 8> h_;
  std::array<unsigned char, 64> pending_{};
  std::size_t pending_size_ = 0;
  std::uint64_t length_ = 0;  // bytes
};

std::string sha256_hex(std::string_view data);

// The digest of a file's bytes. Throws Failure (input) naming the file when it cannot be read.
std::string sha256_of_file(const std::string& path);

}  // namespace duvore::ensemble
