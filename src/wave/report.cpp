#include "wave/report.h"

#include <cmath>

#include "fmtio/format.h"

namespace duvore::wave {
namespace {

constexpr const char* component_names[3] = {"x", "y", "z"};

void append_header(std::string& out, const std::vector<std::string>& header) {
  for (const std::string& line : header) out.append("# ").append(line).append("\n");
}

// Fixed-point with `decimals` places, without padding.
void append_fixed(std::string& out, double v, int decimals) {
  if (!std::isfinite(v)) return;  // an empty field, as append_number writes it
  char buf[48];
  char* end = fmtio::put_fixed(buf, v, 40, decimals);
  char* p = buf;
  while (p < end && *p == ' ') ++p;
  out.append(p, end);
}

}  // namespace

void append_number(std::string& out, double v) {
  // A value that is not finite (the JMA intensity, 2 log10 a + 0.94, of motion that underflows
  // to a = 0; the logarithm of a residual of zero motion) is an empty field, which readers of
  // CSV take as missing, where "-Infinity" would be text in a column of numbers.
  if (!std::isfinite(v)) return;
  // Seven digits are more than the five the result file carries, so nothing is lost.
  char buf[16];
  char* end = fmtio::put_exponent(buf, v, 14, 7);
  char* p = buf;
  while (p < end && *p == ' ') ++p;
  out.append(p, end);
}

void append_motion_csv(std::string& out, const std::vector<std::string>& header, const Motion& m,
                       const UnitScale& s) {
  append_header(out, header);
  out += "time(s)";
  for (const auto& [name, unit] :
       {std::pair{"acc", s.acc_name}, std::pair{"vel", s.vel_name}, std::pair{"disp", s.disp_name}})
    for (const char* c : component_names)
      out.append(",").append(name).append("-").append(c).append("(").append(unit).append(")");
  out += '\n';
  out.reserve(out.size() + static_cast<std::size_t>(m.grid.n) * 140);
  for (int j = 0; j < m.grid.n; ++j) {
    append_fixed(out, j * m.grid.dt, 8);
    for (const auto& [q, f] :
         {std::pair{&m.acc, s.acc}, std::pair{&m.vel, s.vel}, std::pair{&m.disp, s.disp}})
      for (int c = 0; c < 3; ++c) {
        out += ',';
        append_number(out, (*q)[c][j] * f);
      }
    out += '\n';
  }
}

void append_measures_csv(std::string& out, const std::vector<std::string>& header,
                         const std::vector<PointMeasures>& points, const UnitScale& s) {
  append_header(out, header);
  out.append("point,component,PGA(")
      .append(s.acc_name)
      .append("),PGV(")
      .append(s.vel_name)
      .append("),PGD(")
      .append(s.disp_name)
      .append("),JMA level(cm/s2),JMA intensity computed,JMA intensity,JMA class\n");
  for (std::size_t i = 0; i < points.size(); ++i) {
    const PointMeasures& p = points[i];
    const std::string point = std::to_string(i + 1);
    auto row = [&](const char* component, double pga, double pgv, double pgd) {
      out.append(point).append(",").append(component).append(",");
      append_number(out, pga * s.acc);
      out += ',';
      append_number(out, pgv * s.vel);
      out += ',';
      append_number(out, pgd * s.disp);
      out += ",,,,\n";
    };
    for (int c = 0; c < 3; ++c) row(component_names[c], p.pga[c], p.pgv[c], p.pgd[c]);
    row("RotD50", p.pga_rotd.rotd50, p.pgv_rotd.rotd50, p.pgd_rotd.rotd50);
    row("RotD100", p.pga_rotd.rotd100, p.pgv_rotd.rotd100, p.pgd_rotd.rotd100);
    out.append(point).append(",JMA,,,,");
    append_number(out, p.jma_level);
    out += ',';
    append_fixed(out, p.jma_computed, 4);
    out += ',';
    append_fixed(out, p.jma_reported, 1);
    out.append(",").append(p.jma_class).append("\n");
  }
}

void append_response_csv(std::string& out, const std::vector<std::string>& header,
                         const std::vector<PointMeasures>& points, const UnitScale& s) {
  append_header(out, header);
  if (points.empty()) return;
  out.append("period(s)");
  for (std::size_t i = 0; i < points.size(); ++i)
    for (const char* c : {"x", "y", "z", "RotD50", "RotD100"})
      out.append(",PSA-")
          .append(std::to_string(i + 1))
          .append("-")
          .append(c)
          .append("(")
          .append(s.acc_name)
          .append(")");
  out += '\n';
  const std::vector<double>& periods = points.front().periods;
  for (std::size_t k = 0; k < periods.size(); ++k) {
    append_number(out, periods[k]);
    for (const PointMeasures& p : points) {
      for (int c = 0; c < 3; ++c) {
        out += ',';
        append_number(out, p.psa[c][k] * s.acc);
      }
      out += ',';
      append_number(out, p.psa_rotd[k].rotd50 * s.acc);
      out += ',';
      append_number(out, p.psa_rotd[k].rotd100 * s.acc);
    }
    out += '\n';
  }
}

}  // namespace duvore::wave
