#include "wave/output_names.h"

#include <cstdio>
#include <filesystem>

#include "fmtio/input_guard.h"
#include "fmtio/printf.h"
#include "wave/wave_error.h"

namespace duvore::wave {

namespace fs = std::filesystem;

std::vector<std::string> output_names(int nob, bool gmpe) {
  std::vector<std::string> names;
  for (int point = 1; point <= nob; ++point) {
    const std::string stem = fmtio::printf_string("point-%03d", point);
    for (const char* tail : {".csv", "-x.sac", "-y.sac", "-z.sac", "-x.AT2", "-y.AT2", ".png"})
      names.push_back(stem + std::string(tail));
  }
  for (const char* name : {"intensity.csv", "response-spectra.csv", "response-spectra.png"})
    names.emplace_back(name);
  if (gmpe)
    for (const char* name : {"gmpe-residuals.csv", "gmpe-bias.png", "gmpe-distance.png"})
      names.emplace_back(name);
  return names;
}

void refuse_replacing_inputs(const Options& options, int nob) {
  std::vector<std::string> inputs = {
      options.result_file, (fs::path(options.result_file).parent_path() / "fort.10").string()};
  std::error_code ec;
  if (!options.site_file.empty() && fs::is_regular_file(options.site_file, ec))
    inputs.push_back(options.site_file);
  if (options.gmpe || options.kappa) inputs.push_back(input_path(options));
  const auto r =
      fmtio::replaced_input(output_folder(options), output_names(nob, options.gmpe), inputs);
  if (r)
    throw UsageError("-o: " + r->output + " would replace the input " + r->input +
                     " (the same file); give another -o DIR");
}

}  // namespace duvore::wave
