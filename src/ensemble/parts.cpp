#include "ensemble/parts.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "fmtio/failure.h"
#include "fmtio/io_error.h"
#include "fmtio/output_file.h"
#include "fmtio/printf.h"

namespace duvore::ensemble {

namespace {

constexpr char magic[8] = {'D', 'V', 'E', 'P', 'A', 'R', 'T', '1'};

// FNV-1a, 64 bits: enough to tell a damaged or foreign file from a good one.
std::uint64_t checksum(std::string_view bytes) {
  std::uint64_t h = 14695981039346656037ULL;
  for (char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ULL;
  }
  return h;
}

template <typename T>
void put(std::string& out, T v) {
  char buf[sizeof(T)];
  std::memcpy(buf, &v, sizeof(T));
  out.append(buf, sizeof(T));
}

std::string header(const Task& task, int columns) {
  std::string h(magic, sizeof magic);
  put<std::int32_t>(h, task.realization);
  put<std::int64_t>(h, task.first_site);
  put<std::int32_t>(h, task.count);
  put<std::int32_t>(h, columns);
  return h;
}

}  // namespace

std::filesystem::path part_path(const std::filesystem::path& parts_dir, const Task& task) {
  return parts_dir / fmtio::printf_string("r%04d-s%08lld-n%d.part", task.realization,
                                          static_cast<long long>(task.first_site), task.count);
}

void write_part(const std::filesystem::path& parts_dir, const Task& task, int columns,
                std::span<const double> values) {
  std::string bytes = header(task, columns);
  const std::size_t data = values.size() * sizeof(double);
  const std::size_t start = bytes.size();
  bytes.resize(start + data);
  std::memcpy(bytes.data() + start, values.data(), data);
  put<std::uint64_t>(bytes, checksum(bytes));
  fmtio::OutputFile file(part_path(parts_dir, task));
  file.write(bytes);
  file.commit();
}

std::optional<std::vector<double>> read_part(const std::filesystem::path& parts_dir,
                                             const Task& task, int columns) {
  const std::filesystem::path path = part_path(parts_dir, task);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  std::string bytes;
  try {
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (!in && !in.eof()) return std::nullopt;
  const std::string h = header(task, columns);
  const std::size_t count =
      static_cast<std::size_t>(task.count) * static_cast<std::size_t>(columns);
  const std::size_t data = count * sizeof(double);
  if (bytes.size() != h.size() + data + sizeof(std::uint64_t) || bytes.compare(0, h.size(), h) != 0)
    return std::nullopt;
  std::uint64_t stored = 0;
  std::memcpy(&stored, bytes.data() + h.size() + data, sizeof stored);
  if (stored != checksum(std::string_view(bytes).substr(0, h.size() + data))) return std::nullopt;
  std::vector<double> values(count);
  std::memcpy(values.data(), bytes.data() + h.size(), data);
  return values;
}

}  // namespace duvore::ensemble
