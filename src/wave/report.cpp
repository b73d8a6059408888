#include "wave/report.h"

#include <cstdio>

namespace duvore::wave {
namespace {

constexpr char kComponent[3] = {'x', 'y', 'z'};

// Seven significant digits: more than the five the result file carries.
void put(std::ostream& out, double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6E", v);
  out << buf;
}

}  // namespace

ComponentMeasures measure(const Motion& m, int component) {
  const double dt = m.grid.dt;
  const auto& a = m.acc[component];
  return {peak(a, dt),
          peak(m.vel[component], dt),
          peak(m.disp[component], dt),
          arias_intensity(a, dt),
          significant_duration(a, dt),
          cumulative_absolute_velocity(a, dt)};
}

void write_motion_csv(std::ostream& out, const Motion& m) {
  out << "time(s),acc-x(m/s2),acc-y(m/s2),acc-z(m/s2),vel-x(m/s),vel-y(m/s),vel-z(m/s),"
         "disp-x(m),disp-y(m),disp-z(m)\n";
  for (int j = 0; j < m.grid.n; ++j) {
    put(out, j * m.grid.dt);
    for (const auto* q : {&m.acc, &m.vel, &m.disp})
      for (int c = 0; c < 3; ++c) {
        out << ',';
        put(out, (*q)[c][j]);
      }
    out << '\n';
  }
}

void write_measures_header(std::ostream& out) {
  out << "point,component,PGA(m/s2),t-PGA(s),PGV(m/s),t-PGV(s),PGD(m),t-PGD(s),Arias(m/s),"
         "D5-95(s),t5(s),t95(s),CAV(m/s)\n";
}

void write_measures_rows(std::ostream& out, int point, const std::array<ComponentMeasures, 3>& c) {
  for (int k = 0; k < 3; ++k) {
    const ComponentMeasures& m = c[k];
    out << point << ',' << kComponent[k];
    for (double v : {m.pga.value, m.pga.time, m.pgv.value, m.pgv.time, m.pgd.value, m.pgd.time,
                     m.arias, m.d5_95.length(), m.d5_95.start, m.d5_95.end, m.cav}) {
      out << ',';
      put(out, v);
    }
    out << '\n';
  }
}

void write_response_header(std::ostream& out) {
  out << "point,component,damping,period(s),SD(m),PSV(m/s),PSA(m/s2)\n";
}

void write_response_rows(std::ostream& out, int point, double damping,
                         const std::vector<double>& periods,
                         const std::array<std::vector<OscillatorPeak>, 3>& peaks) {
  for (int k = 0; k < 3; ++k)
    for (std::size_t i = 0; i < periods.size(); ++i) {
      out << point << ',' << kComponent[k];
      for (double v : {damping, periods[i], peaks[k][i].sd, peaks[k][i].psv, peaks[k][i].psa}) {
        out << ',';
        put(out, v);
      }
      out << '\n';
    }
}

}  // namespace duvore::wave
