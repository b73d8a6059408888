#include "wave/intensity.h"

#include <algorithm>
#include <cmath>

#include "wave/jma.h"
#include "wave/response.h"

namespace duvore::wave {

double peak(std::span<const double> x) {
  double p = 0;
  for (double v : x) p = std::max(p, std::abs(v));
  return p;
}

PointMeasures measure_point(const Motion& m, const std::vector<double>& periods, double damping) {
  PointMeasures r;
  for (int c = 0; c < 3; ++c) {
    r.pga[c] = peak(m.acc[c]);
    r.pgv[c] = peak(m.vel[c]);
    r.pgd[c] = peak(m.disp[c]);
  }
  r.pga_rotd = rotd(m.acc[0], m.acc[1]);
  r.pgv_rotd = rotd(m.vel[0], m.vel[1]);
  r.pgd_rotd = rotd(m.disp[0], m.disp[1]);

  r.periods = periods;
  r.damping = damping;
  std::array<std::vector<double>, 3> u;
  for (double t : periods) {
    const Oscillator o(m.grid.dt, t, damping);
    const double w2 = o.omega() * o.omega();
    for (int c = 0; c < 3; ++c) {
      o.displacement(m.acc[c], u[c]);
      r.psa[c].push_back(w2 * peak(u[c]));
    }
    const RotD d = rotd(u[0], u[1]);
    r.psa_rotd.push_back({w2 * d.rotd50, w2 * d.rotd100});
  }

  // The JMA filter works on cm/s^2.
  r.jma_level = 100 * jma_level(m.jma[0], m.jma[1], m.jma[2], m.grid.dt);
  r.jma_computed = jma_intensity(r.jma_level);
  r.jma_reported = jma_reported(r.jma_computed);
  r.jma_class = jma_class(r.jma_reported);
  return r;
}

}  // namespace duvore::wave
