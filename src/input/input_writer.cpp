#include "input/input_writer.h"

#include <bit>
#include <charconv>
#include <climits>
#include <cmath>
#include <stdexcept>

#include "model/constants.h"

namespace duvore {

namespace {

// The shortest decimal text that reads back to v.
std::string number(double v) {
  char buf[40];
  const auto result = std::to_chars(buf, buf + sizeof buf, v);
  return {buf, result.ptr};
}

bool same_bits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

double read_back(const std::string& text) {
  double v = 0;
  std::from_chars(text.data(), text.data() + text.size(), v);
  return v;
}

class Writer {
 public:
  explicit Writer(const std::vector<std::string>& comments) : comments_(comments) {}
  void heading(const char* text) {
    if (next_ < comments_.size())
      out_ += comments_[next_++];
    else
      out_ += text;
    out_ += '\n';
  }
  void values(std::initializer_list<std::string> v) {
    bool first = true;
    for (const std::string& s : v) {
      if (!first) out_ += ',';
      out_ += s;
      first = false;
    }
    out_ += '\n';
  }
  std::string text() const { return out_; }

 private:
  const std::vector<std::string>& comments_;
  std::size_t next_ = 0;
  std::string out_;
};

std::string integer(long long v) { return std::to_string(v); }

}  // namespace

std::string degrees_text(double rad) {
  // The quotient and its neighbours, nearest first; one of them converts back exactly for
  // every angle the input stage can have produced.
  const double guess = rad * 360 / constants::two_pi;
  double up = guess, down = guess;
  for (int i = 0; i <= 16; ++i) {
    for (const double d : {up, down}) {
      std::string text = number(d);
      if (same_bits(constants::radians(read_back(text)), rad)) return text;
    }
    up = std::nextafter(up, INFINITY);
    down = std::nextafter(down, -INFINITY);
  }
  throw std::invalid_argument("no number of degrees gives the angle " + number(rad) + " rad");
}

std::string format_input(const Scenario& s, std::span<const Point> points, std::int32_t phase_state,
                         const std::vector<std::string>& comments) {
  if (points.size() > static_cast<std::size_t>(Capacities::mob))
    throw std::invalid_argument("an input file holds at most 51 observation points");
  const Model& m = s.model;
  const FaultInput& in = s.fault;
  long long seed = phase_state;
  if (m.nboore.isame < 0) {
    if (phase_state <= 0)
      throw std::invalid_argument("the phase state " + std::to_string(phase_state) +
                                  " cannot be written as a negative seed (same phases)");
    seed = -static_cast<long long>(phase_state);
  }
  Writer w(comments);
  w.heading("duvore2013 input");
  w.heading("dt (s), nt");
  w.values({number(m.time.dt), integer(m.ntime.nt)});
  w.heading("tmin (s)");
  w.values({number(m.time.tmin)});
  w.heading("medium");
  w.heading("density (g/cm3), Vp (m/s), Qp, Fp, Vs (m/s), Qs, Fs");
  w.values({number(m.strc.dens), number(m.strc.vp), number(m.strc.qp), number(m.strc.fp),
            number(m.strc.vs), number(m.strc.qs), number(m.strc.fs)});
  w.heading("fault");
  w.heading("length (m), width (m), nl, nw, ND");
  w.values({number(in.slength), number(in.dwidth), integer(m.iflt.nl), integer(m.iflt.nw),
            integer(m.iflt.nd)});
  w.heading(
      "starting time (s), strike (deg), dip (deg), Vr (m/s), rupture-time perturbation (s), "
      "its seed");
  w.values({number(in.delay), degrees_text(m.flt.strike), degrees_text(m.flt.dip), number(m.flt.vr),
            number(in.dtime), integer(in.idumdtime)});
  w.heading("hypocentre X, Y, Z (m)");
  w.values({number(m.hypo.xh), number(m.hypo.yh), number(m.hypo.zh)});
  w.heading("fault origin X, Y, Z (m)");
  w.values({number(in.xflt), number(in.yflt), number(in.zflt)});
  w.heading("sub-fault, slip (m), rake (deg), stress drop (bar), fc (Hz), fmax (Hz), exponent");
  for (int k = 0; k < m.iflt.nf; ++k) {
    const auto i = static_cast<std::size_t>(k);
    w.values({integer(k + 1), number(m.flt.slip[i]), degrees_text(m.flt.rake[i]),
              number(in.sdrop[i]), number(m.flt.fc[i]), number(m.flt.fmax[i]),
              number(m.flt.fmaxpow[i])});
  }
  w.heading("random phases");
  w.heading("upper frequency (Hz), iterations, initial random number");
  w.values({number(m.radiation.fphase), integer(m.nboore.niter), integer(seed)});
  w.heading("transient corner frequencies");
  w.heading("ftr1 (Hz), ftr2 (Hz)");
  w.values({number(m.radiation.ftr1), number(m.radiation.ftr2)});
  w.heading("F-function");
  w.heading("choice, TLc (s)");
  w.values({integer(m.iflt.nff), number(m.flt.tlc)});
  w.heading("model choices");
  w.heading("NCF, NEF, Mj and hypocentral distance (m) of the representative sub-fault");
  w.values({integer(m.iflt.ncf), integer(m.iflt.nef), number(m.smjmw.ssmj), number(m.smjmw.sxdis)});
  w.heading("signs");
  w.heading("1: imaginary parts with their signs changed");
  w.values({integer(m.sign.isign)});
  w.heading("observation points");
  w.heading("number of observation points");
  w.values({integer(static_cast<long long>(points.size()))});
  w.heading("point, X, Y, Z (m)");
  for (std::size_t i = 0; i < points.size(); ++i)
    w.values({integer(static_cast<long long>(i) + 1), number(points[i].x), number(points[i].y),
              number(points[i].z)});
  return w.text();
}

}  // namespace duvore
