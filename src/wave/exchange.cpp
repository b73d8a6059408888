#include "wave/exchange.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "fmtio/format.h"
#include "fmtio/printf.h"

namespace duvore::wave {
namespace {

// Word indices of the SAC header (version 6) that are set here.
enum SacFloat {
  word_delta = 0,
  word_depmin = 1,
  word_depmax = 2,
  word_b = 5,
  word_e = 6,
  word_user0 = 40,
  word_user1 = 41,
  word_user2 = 42,
  word_user3 = 43,
  word_depmen = 56,
  word_cmpaz = 57,
  word_cmpinc = 58
};
enum SacInt {
  word_nvhdr = 76,
  word_npts = 79,
  word_iftype = 85,
  word_idep = 86,
  word_iztype = 87,
  word_leven = 105,
  word_lpspol = 106,
  word_lovrok = 107,
  word_lcalda = 108
};
// String slots, in bytes from the start of the strings (byte 440 of the header).
enum SacString {
  char_kstnm = 0,
  char_kevnm = 8,
  char_kuser0 = 136,
  char_kuser1 = 144,
  char_kuser2 = 152,
  char_kcmpnm = 160,
  char_kinst = 184
};
constexpr int sac_words = 110, sac_string_bytes = 192;
constexpr int sac_itime = 1, sac_iacc = 8, sac_ib = 9;

void put_le32(std::string& out, std::size_t at, std::uint32_t v) {
  for (int b = 0; b < 4; ++b) out[at + b] = static_cast<char>((v >> (8 * b)) & 0xff);
}

float to_float(double v) {
  // A value beyond the float range becomes the largest float, not infinity, so readers that
  // reject infinities still read the file (no physical acceleration comes near 3e38).
  constexpr double big = std::numeric_limits<float>::max();
  return static_cast<float>(std::clamp(v, -big, big));
}

}  // namespace

std::string sac_file(std::span<const double> samples, double dt, const SacInfo& info) {
  static_assert(sizeof(float) == 4 && std::numeric_limits<float>::is_iec559);
  std::string out(4 * sac_words + sac_string_bytes + 4 * samples.size(), '\0');
  std::array<float, 70> f;
  f.fill(-12345.0f);
  std::array<std::int32_t, 40> n;
  n.fill(-12345);
  const std::size_t npts = samples.size();
  double lo = 0, hi = 0, sum = 0;
  for (std::size_t j = 0; j < npts; ++j) {
    lo = j == 0 ? samples[j] : std::min(lo, samples[j]);
    hi = j == 0 ? samples[j] : std::max(hi, samples[j]);
    sum += samples[j];
  }
  f[word_delta] = static_cast<float>(dt);
  f[word_depmin] = to_float(lo);
  f[word_depmax] = to_float(hi);
  f[word_depmen] = npts ? to_float(sum / static_cast<double>(npts)) : 0.0f;
  f[word_b] = 0;
  f[word_e] = static_cast<float>(dt * (npts ? npts - 1 : 0));
  f[word_cmpaz] = static_cast<float>(info.azimuth);
  f[word_cmpinc] = static_cast<float>(info.incidence);
  if (info.highpass) f[word_user0] = static_cast<float>(*info.highpass);
  if (info.lowpass) f[word_user1] = static_cast<float>(*info.lowpass);
  f[word_user2] = info.free_surface ? 2.0f : 1.0f;
  if (info.kappa) f[word_user3] = static_cast<float>(*info.kappa);
  n[word_nvhdr - 70] = 6;
  n[word_npts - 70] = static_cast<std::int32_t>(npts);
  n[word_iftype - 70] = sac_itime;
  n[word_idep - 70] = sac_iacc;
  n[word_iztype - 70] = sac_ib;
  n[word_leven - 70] = 1;
  n[word_lpspol - 70] = 0;
  n[word_lovrok - 70] = 1;
  n[word_lcalda - 70] = 0;
  for (std::size_t i = 0; i < 70; ++i) put_le32(out, 4 * i, std::bit_cast<std::uint32_t>(f[i]));
  for (std::size_t i = 0; i < 40; ++i)
    put_le32(out, 4 * (70 + i), static_cast<std::uint32_t>(n[i]));

  char* s = out.data() + std::ptrdiff_t{4} * sac_words;
  for (int slot = 0; slot < sac_string_bytes; slot += 8) std::copy_n("-12345  ", 8, s + slot);
  std::fill_n(s + char_kevnm + 8, 8, ' ');  // kevnm is 16 characters
  auto put_string = [&](int at, const std::string& text, std::size_t width) {
    std::memset(s + at, ' ', width);
    std::copy_n(text.data(), std::min(text.size(), width), s + at);
  };
  put_string(char_kstnm, info.station, 8);
  put_string(char_kevnm, "duvore2013", 16);
  put_string(char_kcmpnm, info.component, 8);
  put_string(char_kinst, "SYNTH", 8);
  put_string(char_kuser0, info.units, 8);
  if (info.free_surface) put_string(char_kuser1, "FREESURF", 8);
  if (info.site) put_string(char_kuser2, "SITEAMP", 8);

  std::size_t at = 4 * sac_words + sac_string_bytes;
  for (double v : samples) {
    put_le32(out, at, std::bit_cast<std::uint32_t>(to_float(v)));
    at += 4;
  }
  return out;
}

std::string at2_file(std::span<const double> samples_in_g, double dt,
                     const std::string& description) {
  std::string d = description.substr(0, std::min<std::size_t>(description.find('\n'), 200));
  std::string out =
      "PEER NGA STRONG MOTION DATABASE RECORD\n" + d + "\nACCELERATION TIME SERIES IN UNITS OF G\n";
  out += fmtio::printf_string("NPTS=%8zu, DT=%12.8f SEC\n", samples_in_g.size(), dt);
  out.reserve(out.size() + samples_in_g.size() * 16);
  for (std::size_t j = 0; j < samples_in_g.size(); ++j) {
    char field[16];
    fmtio::put_exponent(field, samples_in_g[j], 15, 7);
    out.append(field, 15);
    if (j % 5 == 4 || j + 1 == samples_in_g.size()) out += '\n';
  }
  return out;
}

}  // namespace duvore::wave
