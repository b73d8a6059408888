#include "green/hkqvw.h"

#include <string>
#include <vector>

#include "fmtio/format.h"
#include "fmtio/list_output.h"
#include "fmtio/stop.h"
#include "green/green.h"

namespace duvore {

namespace {

// The capacity this routine accepts for a count, repeated here so that the routine guards
// itself whoever calls it; only the run listing hears of it.
void check_capacity(fmtio::Transcript& t, int count, int nc, const char* heading,
                    const char* names) {
  if (count <= nc) return;
  fmtio::stop(t, fmtio::list_record({heading}) + fmtio::list_record({names, count, nc}), "");
}

}  // namespace

void hkqvw(fmtio::Transcript& t, const Model& m, const SourceFunctions& s, Spectra& out) {
  const int nom = m.freq.nom;
  check_capacity(t, m.obs.nob, Capacities::mob, " FROM HKQVW:NOB>NC !!!!!!!!!!", " NOB,NC=");
  check_capacity(t, m.iflt.nf, Capacities::mfl, " FROM HKQVW:NF>NC !!!!!!!!!!", " NF,NC=");

  const GreenSetup setup(m);
  std::string header = fmtio::list_record();
  fmtio::write_list(header, {});
  fmtio::write_list(header, {"Radiation Coefficients"});
  fmtio::write_list(header, {"Homogeneous Coefficients for P and S waves =", setup.fph, setup.fsh});
  t.listing(header);

  const double pai = setup.pai;
  const fmtio::Format line("('   Freq (%) =',F7.3,' (',F5.1,' %),')");
  std::string lines;
  const auto progress = [&](int first, int last) {
    lines.clear();
    for (int io = first; io <= last; ++io) {
      const double freq = (io * m.freq.dom) / (pai + pai);
      lines += line({freq, static_cast<double>(io) / nom * 100});
    }
    t.progress(lines);
  };
  const std::vector<Point> points = observation_points(m);
  synthesize(m, s, points, out, progress);
}

}  // namespace duvore
