#include "input/indat.h"

#include <climits>
#include <cmath>
#include <istream>
#include <string>

#include "fmtio/format.h"
#include "fmtio/io_error.h"
#include "fmtio/list_input.h"
#include "fmtio/stop.h"
#include "input/fault_model.h"
#include "input/input_checks.h"
#include "model/constants.h"

namespace duvore {

using fmtio::Field;
using fmtio::Format;
using fmtio::ListReader;
using fmtio::Transcript;

namespace {

// The name typed on the console: the whole line, without trailing blanks or a carriage return.
std::string ask_file_name(RunContext& ctx) {
  ctx.say({});
  ctx.say({"Enter File name for varnak2x-in.csv"});
  std::string line;
  if (!std::getline(ctx.streams.in, line))
    throw fmtio::IoError("standard input: end of input before the input file name");
  const auto end = line.find_last_not_of(" \t\r");
  line.erase(end == std::string::npos ? 0 : end + 1);
  // An empty name would open the output folder itself, and the system ends a name at a NUL,
  // which would open a different file from the one the user typed.
  if (line.empty()) throw fmtio::IoError("standard input: the input file name is empty");
  if (line.find('\0') != std::string::npos)
    throw fmtio::IoError("standard input: the input file name holds a NUL character");
  return line;
}

// Truncation toward zero as an integer count; values beyond the integer range (from a zero or
// tiny minimum period) saturate so that the capacity check catches them.
int truncate_count(double value) {
  if (std::isnan(value)) return 0;
  if (value >= INT_MAX / 2) return INT_MAX / 2;
  if (value <= INT_MIN / 2) return INT_MIN / 2;
  return static_cast<int>(value);
}

void read_time_grid(Transcript& t, Model& m, ListReader& in) {
  static const Format f1130("(/,' Num. of Time, Delta Time and Min. Period (s)=',I5,2F8.4)");
  static const Format f1140("(' Num. of Omega, and Delta Omega (rad/sec) =',I5,F10.7)");
  in.skip("first heading line");
  in.skip("second heading line");
  in.read({Field("time step", m.time.dt), Field("number of time samples", m.ntime.nt)});
  t.say({});
  t.say({"delta time (s)and number of times =", m.time.dt, m.ntime.nt});
  in.skip("heading before the minimum period");
  in.read({Field("minimum period", m.time.tmin)});
  t.say({"minimum period (s) =", m.time.tmin});

  const double duration = m.ntime.nt * m.time.dt;
  m.freq.dom = constants::two_pi / duration;
  m.freq.iom1 = 1;
  m.freq.nom = truncate_count(duration / m.time.tmin);
  t.log({"FROM Indat:"});
  t.log({});
  t.listing(f1130({m.ntime.nt, m.time.dt, m.time.tmin}));
  t.listing(f1140({m.freq.nom, m.freq.dom}));
  if (2 * static_cast<long long>(m.freq.nom) > Capacities::mom) {
    fmtio::stop(
        t, fmtio::list_record({"from Indat:"}) + fmtio::list_record({" NOM*2 >M OM !!!!!!!!!!!!!"}),
        fmtio::list_record({"from Indat:"}) + fmtio::list_record({" NOM*2 > MOM !!!!!!!!!!!!!"}));
  }
  check_time_grid(t, m);
}

void read_medium(Transcript& t, Model& m, ListReader& in) {
  static const Format f2200("(/,/,' Density,Vp(real),   Qp  ,  Fp  ,Vs(real),   Qs  ,  Fs')");
  static const Format f2210("(F9.3,2(F9.2,F9.3,F7.3))");
  Strc& s = m.strc;
  in.skip("first heading before the medium");
  in.skip("second heading before the medium");
  in.read({Field("density", s.dens), Field("P velocity", s.vp), Field("Qp", s.qp),
           Field("Fp", s.fp), Field("S velocity", s.vs), Field("Qs", s.qs), Field("Fs", s.fs)});
  const std::string values = f2210({s.dens, s.vp, s.qp, s.fp, s.vs, s.qs, s.fs});
  t.console(f2200());
  t.listing(f2200());
  t.console(values);
  t.listing(values);
  check_medium(t, s);
}

void read_fault_size(Transcript& t, Model& m, FaultInput& fault, ListReader& in) {
  Iflt& f = m.iflt;
  in.skip("first heading before the fault size");
  in.skip("second heading before the fault size");
  in.read({Field("fault length", fault.slength), Field("fault width", fault.dwidth),
           Field("number of sub-faults along the length", f.nl),
           Field("number of sub-faults along the width", f.nw), Field("ND", f.nd)});
  t.say({});
  t.say({"Fault Model Parameters:"});
  t.say({"  Fault L and W (m) =", fault.slength, fault.dwidth});
  t.say({"  Numbers of sub-fault along L and W =", f.nl, f.nw});
  t.say({"  ND (=Large EQ Slip/Small EQ Slip)", f.nd});
  // Formed in 64 bits: two large counts must not wrap around into an acceptable product.
  const long long nf = static_cast<long long>(f.nl) * f.nw;
  if (nf > Capacities::mfl) fmtio::stop_with(t, {"from Indat:"}, {" NF.GT.MFL !!!!!!"});
  f.nf = static_cast<int>(nf);
  check_fault_counts(t, f);
  check_fault_size(t, fault.slength, fault.dwidth);
  size_subfaults(m, fault);
}

void read_rupture(Transcript& t, Model& m, FaultInput& fault, ListReader& in) {
  Flt& f = m.flt;
  in.skip("heading before the starting time");
  in.read({Field("starting time", fault.delay), Field("strike", f.strike), Field("dip", f.dip),
           Field("rupture velocity", f.vr), Field("average random delay time", fault.dtime),
           Field("random-delay seed", fault.idumdtime)});
  t.say({"  Starting Time (s) and Vr (m/s)=", fault.delay, f.vr});
  t.say({"  Strike and Dip Angles (deg) =", f.strike, f.dip});
  t.say({"  Average Random Delay Time (s) =", fault.dtime});
  check_rupture_velocity(t, f.vr);
  f.strike = constants::radians(f.strike);
  f.dip = constants::radians(f.dip);
}

void read_points(Transcript& t, Model& m, FaultInput& fault, ListReader& in) {
  Hypo& h = m.hypo;
  in.skip("heading before the hypocentre");
  in.read({Field("hypocentre X", h.xh), Field("hypocentre Y", h.yh), Field("hypocentre Z", h.zh)});
  t.say({"  Hypocenter Location (X,Y,Z: m)   =", h.xh, h.yh, h.zh});
  in.skip("heading before the fault origin");
  in.read({Field("fault origin X", fault.xflt), Field("fault origin Y", fault.yflt),
           Field("fault origin Z", fault.zflt)});
  t.say({"  Fault Origin Location (X,Y,Z: m) =", fault.xflt, fault.yflt, fault.zflt});
}

void read_subfaults(Model& m, FaultInput& fault, ListReader& in) {
  Flt& f = m.flt;
  f.resize(m.iflt.nf);
  fault.sdrop.assign(static_cast<std::size_t>(m.iflt.nf), 0.0);
  in.skip("heading before the sub-fault table");
  for (int k = 0; k < m.iflt.nf; ++k) {
    const std::string n = " of sub-fault " + std::to_string(k + 1);
    in.read({Field::ignored("index" + n), Field("slip" + n, f.slip[k]),
             Field("rake" + n, f.rake[k]), Field("stress drop" + n, fault.sdrop[k]),
             Field("corner frequency" + n, f.fc[k]), Field("fmax" + n, f.fmax[k]),
             Field("fmax filter exponent" + n, f.fmaxpow[k])});
    f.rake[k] = constants::radians(f.rake[k]);
    fault.fdsum = fault.fdsum + f.slip[k];
  }
}

void read_phase_model(Transcript& t, Model& m, ListReader& in) {
  Nboore& b = m.nboore;
  in.skip("first heading before the random phases");
  in.skip("second heading before the random phases");
  int seed = 0;
  in.read({Field("upper limit frequency for random phases", m.radiation.fphase),
           Field("number of iterations", b.niter), Field("initial random number", seed)});
  t.say({});
  t.say({"From subroutine Boore:"});
  t.say({"  Upper Limit Freq. for Random Phases (Hz) ", m.radiation.fphase});
  t.say({"  Number of Iterrations =", b.niter});
  t.say({"  Initial Random Number (1-999) =", seed});
  check_iterations(t, b.niter);
  b.iseed = seed;
  if (seed < 0) {
    b.isame = seed;
    // The most negative integer has no positive counterpart; its bit pattern is a valid state.
    b.iseed = seed == INT_MIN ? INT_MIN : -seed;
    t.say({"  Same random phases are used for all the sub-faults"});
  }
}

void read_model_choices(Transcript& t, Model& m, ListReader& in) {
  static const Format f2410("(/,' Transient Corners Frequencies (Hz) = ',2E12.4)");
  static const Format f2500("(/,' Choice of F-function and TLc (s)',I5,F8.2)");
  static const Format f2600("(/,' Choice of Green Function:')");
  static const Format ncf_lines[] = {
      Format("(' NCF=0(Complete Homogeneous Full-Space Green Function)')"),
      Format("(' NCF=1(Far-Field P & S waves Term (=1/r Term))')"),
      Format("(' NCF=2(Far-Field S waves Term (=1/r Term))')"),
      Format("(' NCF=3(Far-Field P waves Term (=1/r Term))')")};
  static const Format f2650("(' NEF=1(Envelope Function by Boore (1983))')");
  static const Format f2660("(' NEF=2(Envelope Function by Sato et al. (1994))')");
  static const Format f2670("(' Mj of the Representative sub-fault',F12.2)");
  static const Format f2675("(' Hypocentral Distance (m) of the Representative sub-fault',F12.3)");
  Iflt& f = m.iflt;
  in.skip("first heading before the transient corner frequencies");
  in.skip("second heading before the transient corner frequencies");
  in.read({Field("first transient corner frequency", m.radiation.ftr1),
           Field("second transient corner frequency", m.radiation.ftr2)});
  t.listing(f2410({m.radiation.ftr1, m.radiation.ftr2}));

  in.skip("first heading before the F-function");
  in.skip("second heading before the F-function");
  in.read({Field("choice of F-function", f.nff), Field("TLc", m.flt.tlc)});
  t.listing(f2500({f.nff, m.flt.tlc}));

  in.skip("first heading before the model choices");
  in.skip("second heading before the model choices");
  in.read({Field("NCF", f.ncf), Field("NEF", f.nef),
           Field("Mj of the representative sub-fault", m.smjmw.ssmj),
           Field("hypocentral distance of the representative sub-fault", m.smjmw.sxdis)});
  t.say({"NCF,NEF=", f.ncf, f.nef});
  t.say({"ssMj,sXdis (only for NEF=2 & NF>1)=", m.smjmw.ssmj, m.smjmw.sxdis});
  t.listing(f2600());
  if (f.ncf >= 0 && f.ncf <= 3) t.listing(ncf_lines[f.ncf]());
  if (f.nef == 1) t.listing(f2650());
  if (f.nef == 2) {
    t.listing(f2660());
    if (f.nf > 1) {
      t.listing(f2670({m.smjmw.ssmj}));
      t.listing(f2675({m.smjmw.sxdis}));
    }
  }
  check_green_function_choice(t, f.ncf);
  check_representative_distance(t, m);
}

void read_sign(Transcript& t, Model& m, ListReader& in) {
  static const Format f2700("(/,' SIGNS OF IMAGINARY PARTS FOR RESULTS ARE CHANGED')");
  static const Format f2710("(/,' SIGNS OF IMAGINARY PARTS FOR RESULTS ARE NOT CHANGED')");
  in.skip("first heading before the sign flag");
  in.skip("second heading before the sign flag");
  in.read({Field("sign flag", m.sign.isign)});
  if (m.sign.isign == 1) t.listing(f2700());
  if (m.sign.isign == 0) t.listing(f2710());
}

// The stop for the Sato envelope with several observation points waits for the user to answer
// on the console; whatever comes (or nothing), the run stops.
[[noreturn]] void stop_for_several_points_with_sato(Transcript& t) {
  t.say({});
  t.say({"(NEF=2).and.(NOB>1))then STOP!!!"});
  t.await_answer();
  throw RunStop("(NEF=2).and.(NOB>1))then STOP!!!");
}

void read_observation_points(Transcript& t, Model& m, ListReader& in) {
  static const Format f2800("(/,/,' TOTAL NUMBER OF OBSERVATION POINTS =',I6,/)");
  static const Format f2820("('   OB NUM.=',I5,',     (X,Y,Z) =',3F12.4)");
  Obs& o = m.obs;
  in.skip("first heading before the number of observation points");
  in.skip("second heading before the number of observation points");
  in.read({Field("number of observation points", o.nob)});
  t.listing(f2800({o.nob}));
  if (m.iflt.nef == 2 && o.nob > 1) stop_for_several_points_with_sato(t);
  if (o.nob > Capacities::mob) fmtio::stop(t, fmtio::list_record({" NOB>NMOB !!!!!!!!!!!!!"}), "");
  check_observation_count(t, o.nob);
  // Observation point 1 exists even without observation points: the Sato envelope of a single
  // sub-fault measures its distance, and it then sits at the origin.
  o.resize(o.nob > 0 ? o.nob : 1);
  in.skip("heading before the observation points");
  for (int i = 0; i < o.nob; ++i) {
    const std::string n = " of observation point " + std::to_string(i + 1);
    in.read({Field::ignored("index" + n), Field("X" + n, o.xob[i]), Field("Y" + n, o.yob[i]),
             Field("Z" + n, o.zob[i])});
    t.listing(f2820({i + 1, o.xob[i], o.yob[i], o.zob[i]}));
  }
}

}  // namespace

// The tables of the input stage hold 51 observation points and 203 sub-faults: the capacities
// the rest of the program is given may not exceed them.
static_assert(Capacities::mob <= 51 && Capacities::mfl <= 203);

ListReader open_input(RunContext& ctx) {
  const std::string name = ask_file_name(ctx);
  const std::filesystem::path path(name);
  const std::filesystem::path where = path.is_absolute() ? path : ctx.folder / path;
  return ListReader::open(name, where.string(), ctx.streams.err);
}

void indat_fault(ListReader& in, Transcript& t, Scenario& s) {
  read_time_grid(t, s.model, in);
  read_medium(t, s.model, in);
  read_fault_size(t, s.model, s.fault, in);
  read_rupture(t, s.model, s.fault, in);
  read_points(t, s.model, s.fault, in);
  read_subfaults(s.model, s.fault, in);
}

void indat_run(ListReader& in, Transcript& t, Scenario& s) {
  read_phase_model(t, s.model, in);
  read_model_choices(t, s.model, in);
  read_sign(t, s.model, in);
  read_observation_points(t, s.model, in);
  check_observation_points(t, s.model);
}

}  // namespace duvore
