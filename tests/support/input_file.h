// A small, valid input file whose lines tests change one value at a time.
#pragma once

#include <string>
#include <vector>

namespace duvore::testing {

struct TestInput {
  std::string time = "0.5,8";  // dt, nt
  std::string tmin = "1.0";
  std::string medium = "2.5,5000,0,0,2000,0,0";
  std::string fault = "10000,10000,1,1,1";  // L, W, nl, nw, nd
  std::string rupture = "0,0,0,2500,0,1";   // delay, strike, dip, vr, dtime, seed
  std::string hypocentre = "5000,-5000,5000";
  std::string origin = "0,0,5000";
  std::vector<std::string> subfaults = {"1,1.0,0,0,1.0,10,2"};
  std::string phases = "0,0,1";  // fphase, niter, seed
  std::string transients = "100,200";
  std::string ffunction = "1,0";
  std::string choices = "0,1,0,0";  // ncf, nef, ssmj, sxdis
  std::string sign = "0";
  std::string nob = "1";
  std::vector<std::string> points = {"1,8000,-1000,0"};

  std::string text() const {
    std::string t;
    auto line = [&t](const std::string& s) { t += s + "\n"; };
    line("heading");
    line("heading: time step, number of samples");
    line(time);
    line("heading: minimum period");
    line(tmin);
    line("heading");
    line("heading: medium");
    line(medium);
    line("heading");
    line("heading: fault size");
    line(fault);
    line("heading: rupture");
    line(rupture);
    line("heading: hypocentre");
    line(hypocentre);
    line("heading: fault origin");
    line(origin);
    line("heading: sub-faults");
    for (const auto& s : subfaults) line(s);
    line("heading");
    line("heading: phases");
    line(phases);
    line("heading");
    line("heading: transient corners");
    line(transients);
    line("heading");
    line("heading: F-function");
    line(ffunction);
    line("heading");
    line("heading: model choices");
    line(choices);
    line("heading");
    line("heading: sign");
    line(sign);
    line("heading");
    line("heading: number of observation points");
    line(nob);
    line("heading: observation points");
    for (const auto& p : points) line(p);
    return t;
  }
};

}  // namespace duvore::testing
