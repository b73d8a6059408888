#include "wave/exchange.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

#include "fmtio/format.h"

namespace duvore::wave {
namespace {

// Word indices of the SAC header (version 6) that are set here.
enum SacFloat {
  kDelta = 0,
  kDepmin = 1,
  kDepmax = 2,
  kB = 5,
  kE = 6,
  kUser0 = 40,
  kUser1 = 41,
  kUser2 = 42,
  kUser3 = 43,
  kDepmen = 56,
  kCmpaz = 57,
  kCmpinc = 58
};
enum SacInt {
  kNvhdr = 76,
  kNpts = 79,
  kIftype = 85,
  kIdep = 86,
  kIztype = 87,
  kLeven = 105,
  kLpspol = 106,
  kLovrok = 107,
  kLcalda = 108
};
// String slots, in bytes from the start of the strings (byte 440 of the header).
enum SacString {
  kKstnm = 0,
  kKevnm = 8,
  kKuser0 = 136,
  kKuser1 = 144,
  kKuser2 = 152,
  kKcmpnm = 160,
  kKinst = 184
};
constexpr int kSacWords = 110, kSacStringBytes = 192;
constexpr int kItime = 1, kIacc = 8, kIb = 9;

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
  std::string out(4 * kSacWords + kSacStringBytes + 4 * samples.size(), '\0');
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
  f[kDelta] = static_cast<float>(dt);
  f[kDepmin] = to_float(lo);
  f[kDepmax] = to_float(hi);
  f[kDepmen] = npts ? to_float(sum / static_cast<double>(npts)) : 0.0f;
  f[kB] = 0;
  f[kE] = static_cast<float>(dt * (npts ? npts - 1 : 0));
  f[kCmpaz] = static_cast<float>(info.azimuth);
  f[kCmpinc] = static_cast<float>(info.incidence);
  if (info.highpass) f[kUser0] = static_cast<float>(*info.highpass);
  if (info.lowpass) f[kUser1] = static_cast<float>(*info.lowpass);
  f[kUser2] = info.free_surface ? 2.0f : 1.0f;
  if (info.kappa) f[kUser3] = static_cast<float>(*info.kappa);
  n[kNvhdr - 70] = 6;
  n[kNpts - 70] = static_cast<std::int32_t>(npts);
  n[kIftype - 70] = kItime;
  n[kIdep - 70] = kIacc;
  n[kIztype - 70] = kIb;
  n[kLeven - 70] = 1;
  n[kLpspol - 70] = 0;
  n[kLovrok - 70] = 1;
  n[kLcalda - 70] = 0;
  for (int i = 0; i < 70; ++i) put_le32(out, 4 * i, std::bit_cast<std::uint32_t>(f[i]));
  for (int i = 0; i < 40; ++i) put_le32(out, 4 * (70 + i), static_cast<std::uint32_t>(n[i]));

  char* s = out.data() + 4 * kSacWords;
  for (int slot = 0; slot < kSacStringBytes; slot += 8) std::memcpy(s + slot, "-12345  ", 8);
  std::memcpy(s + kKevnm + 8, "        ", 8);  // kevnm is 16 characters
  auto put_string = [&](int at, const std::string& text, std::size_t width) {
    std::memset(s + at, ' ', width);
    std::memcpy(s + at, text.data(), std::min(text.size(), width));
  };
  put_string(kKstnm, info.station, 8);
  put_string(kKevnm, "duvore2013", 16);
  put_string(kKcmpnm, info.component, 8);
  put_string(kKinst, "SYNTH", 8);
  put_string(kKuser0, info.units, 8);
  if (info.free_surface) put_string(kKuser1, "FREESURF", 8);
  if (info.site) put_string(kKuser2, "SITEAMP", 8);

  std::size_t at = 4 * kSacWords + kSacStringBytes;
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
  char buf[96];
  std::snprintf(buf, sizeof buf, "NPTS=%8zu, DT=%12.8f SEC\n", samples_in_g.size(), dt);
  out += buf;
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
