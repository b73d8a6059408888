#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "gmpe/bssa14.h"
#include "gmpe/model.h"
#include "gmpe/si_midorikawa_1999.h"

namespace duvore::gmpe {
namespace {

constexpr double gravity = 9.80665;

std::vector<double> split_numbers(const std::string& line) {
  std::vector<double> v;
  std::stringstream ss(line);
  std::string cell;
  while (std::getline(ss, cell, ','))
    v.push_back(cell == "MEAN" || cell == "TOTAL_STDDEV" ? 0 : std::stod(cell));
  return v;
}

// Rows of the verification tables of the OpenQuake hazard library for this model
// (openquake/hazardlib/tests/gsim/data/BSSA2014/BSSA_2014_MEAN.csv and
// BSSA_2014_TOTAL_STD.csv, GNU AGPL v3), which were computed with the Fortran program of
// D. M. Boore (July 2014), the authors' own implementation: global attenuation, no basin term.
// Columns: magnitude, rake, Rjb (km), Vs30 (m/s), result type, damping, then PGV (cm/s), PGA (g)
// and PSA (g) at the periods of the header. Copied verbatim; the medians have six significant
// digits, the standard deviations four. The periods 0.21, 0.23 and 4.5 s are not in the
// coefficient table: they test the interpolation between periods.
// clang-format off
const char* const table_header =
    "pgv,pga,0.010,0.020,0.050,0.100,0.150,0.200,0.210,0.220,0.230,0.240,0.250,0.300,0.400,0.500,0.600,0.700,0.800,0.900,1.000,1.500,2.000,2.500,3.000,3.500,4.000,4.500,5.000,5.500,6.000,6.500,7.000,7.500,8.000,8.500,9.000,9.500,10.000";
// clang-format on

// clang-format off
const char* const global_means[] = {
    "3.0,-90.0,0.0,200.0,MEAN,5.0,0.219327,0.0122054,0.0125633,0.0125127,0.019862,0.0252967,0.0190413,0.0144677,0.0136759,0.0129613,0.0119639,0.0110809,0.0103826,0.00737147,0.00408498,0.00262545,0.00177279,0.0012463,0.000913172,0.000695087,0.000543518,0.000196796,0.000104595,7.26461e-05,5.60736e-05,4.35335e-05,3.35508e-05,2.53815e-05,1.83854e-05,1.31316e-05,9.1265e-06,6.33873e-06,4.49817e-06,3.24184e-06,2.46696e-06,1.98124e-06,1.65236e-06,1.4201e-06,1.24281e-06",
    "3.0,0.0,100.0,600.0,MEAN,5.0,0.00108542,4.61456e-05,4.73141e-05,4.78043e-05,6.97436e-05,0.000111935,0.00010571,8.35392e-05,7.92426e-05,7.53518e-05,7.00586e-05,6.53395e-05,6.15803e-05,4.50612e-05,2.69839e-05,1.77432e-05,1.22755e-05,8.92267e-06,6.71607e-06,5.19714e-06,4.12183e-06,1.72031e-06,9.64504e-07,6.6639e-07,5.26884e-07,4.27988e-07,3.5052e-07,2.85901e-07,2.28627e-07,1.81185e-07,1.42529e-07,1.10394e-07,8.39746e-08,6.38991e-08,4.94342e-08,3.97851e-08,3.30448e-08,2.80546e-08,2.43288e-08",
    "3.0,90.0,20.0,600.0,MEAN,5.0,0.0137701,0.000810802,0.000831138,0.000839416,0.00130466,0.00202213,0.0016317,0.00114919,0.00107382,0.00100658,0.000924321,0.000851874,0.000794588,0.000553907,0.000305524,0.000189266,0.000124694,8.69961e-05,6.35869e-05,4.80823e-05,3.73088e-05,1.43195e-05,7.61876e-06,5.07682e-06,3.88288e-06,3.07341e-06,2.46113e-06,1.96819e-06,1.55076e-06,1.22561e-06,9.69375e-07,7.61527e-07,5.9359e-07,4.64189e-07,3.71008e-07,3.08282e-07,2.63647e-07,2.29937e-07,2.03706e-07",
    "4.0,0.0,50.0,250.0,MEAN,5.0,0.0884148,0.00224774,0.00229923,0.0022383,0.00285368,0.00462847,0.00528791,0.00505537,0.00496505,0.00488044,0.00470033,0.00453413,0.00441071,0.00372091,0.00262505,0.00194604,0.00143698,0.00106898,0.000816234,0.000642861,0.000516334,0.000207562,0.000110735,7.08768e-05,5.08811e-05,3.89412e-05,3.07273e-05,2.46478e-05,1.98055e-05,1.59372e-05,1.28635e-05,1.04695e-05,8.58326e-06,7.10486e-06,5.9584e-06,5.08388e-06,4.388e-06,3.81405e-06,3.34968e-06",
    "6.0,90.0,0.0,200.0,MEAN,5.0,36.8625,0.427018,0.435175,0.413628,0.439244,0.66692,0.821998,0.915194,0.921506,0.927565,0.913402,0.900044,0.881702,0.822461,0.707353,0.638842,0.562461,0.490581,0.43878,0.407743,0.383509,0.252207,0.17649,0.122694,0.0873839,0.0643005,0.0488587,0.038395,0.0303756,0.024538,0.0197517,0.0160994,0.0134735,0.0113922,0.00987726,0.00860248,0.00747311,0.00650738,0.00568913",
    "6.0,90.0,75.0,600.0,MEAN,5.0,1.41755,0.0235992,0.0237512,0.0234446,0.0274577,0.0459626,0.0607009,0.0651997,0.0651492,0.0651011,0.0637084,0.0624029,0.0605635,0.0525161,0.0414511,0.0336953,0.0277566,0.0231471,0.0195865,0.016829,0.0145683,0.00766985,0.00461132,0.00308819,0.00227342,0.00176243,0.00141303,0.00116775,0.000988023,0.000855072,0.000750913,0.000665689,0.000593531,0.000529959,0.000472883,0.000420235,0.000371223,0.000326943,0.000289292",
    "7.0,0.0,20.0,400.0,MEAN,5.0,20.6835,0.200024,0.201861,0.198523,0.235212,0.338914,0.420884,0.454207,0.454019,0.453839,0.451768,0.449793,0.446251,0.429149,0.377679,0.332947,0.292787,0.256676,0.226993,0.203427,0.183794,0.11552,0.0806607,0.0623274,0.0513319,0.0435406,0.037518,0.03282,0.0289167,0.0256299,0.0227858,0.0204178,0.0184324,0.0166471,0.0150537,0.0135997,0.0122588,0.0110218,0.00992186",
    "7.0,90.0,100.0,250.0,MEAN,5.0,5.67056,0.0487525,0.0492559,0.0467568,0.0458102,0.07119,0.0971851,0.115549,0.11801,0.120405,0.122399,0.124339,0.125816,0.131529,0.123655,0.11149,0.0987421,0.0862162,0.0761795,0.0686461,0.0623267,0.0396766,0.0273705,0.0201207,0.0160859,0.0132855,0.0111535,0.00952672,0.00826163,0.00726591,0.00648438,0.00583622,0.0052674,0.00473507,0.00423941,0.00377621,0.00334612,0.00295134,0.00260314",
    "8.0,-90.0,20.0,200.0,MEAN,5.0,41.6784,0.249961,0.253941,0.241933,0.25814,0.319014,0.388382,0.465381,0.473795,0.481959,0.486776,0.491434,0.4944,0.514072,0.496094,0.480565,0.450845,0.412806,0.383542,0.366059,0.354525,0.309674,0.280268,0.256645,0.237422,0.217717,0.196088,0.175325,0.156959,0.138408,0.120822,0.106013,0.0938919,0.0830795,0.0737989,0.0658786,0.0590522,0.0529874,0.0475239",
    "8.0,0.0,0.0,760.0,MEAN,5.0,71.146,0.519613,0.522857,0.530344,0.70743,0.99021,1.15599,1.16814,1.1578,1.14803,1.1359,1.1244,1.11057,1.04795,0.938468,0.83055,0.731469,0.65356,0.58839,0.532506,0.486866,0.335317,0.248113,0.204357,0.18093,0.163106,0.147969,0.136676,0.125707,0.115242,0.104437,0.0953457,0.0884415,0.0819044,0.0767138,0.0718907,0.067313,0.0629193,0.0585972",
    "8.0,0.0,100.0,760.0,MEAN,5.0,6.15376,0.0570218,0.0573155,0.0560295,0.0639452,0.085025,0.0980882,0.101727,0.101466,0.101219,0.100643,0.100095,0.0991726,0.0944287,0.0834143,0.0730017,0.0640737,0.0561954,0.0496402,0.0442767,0.0399696,0.0288081,0.0225507,0.0188829,0.0174136,0.0164574,0.0155661,0.0147795,0.0140706,0.0133828,0.0128807,0.0125517,0.0122826,0.0119187,0.011459,0.0109302,0.0103724,0.00976249,0.00912965",
};
// clang-format on

// From BSSA_2014_LOWQ_MEAN.csv of the same source: the Italy and Japan anelastic attenuation.
// clang-format off
const char* const italy_japan_means[] = {
    "4.0,90.0,100.0,600.0,MEAN,5.0,0.0133643,0.00028693,0.000295851,0.000296876,0.000389711,0.000633346,0.000705546,0.000634363,0.000619705,0.000606045,0.000582443,0.000560707,0.00054321,0.000452226,0.000322274,0.000237653,0.000173736,0.000131588,0.000102073,8.14715e-05,6.65045e-05,2.89508e-05,1.57548e-05,9.77984e-06,6.91004e-06,5.23898e-06,4.14235e-06,3.39537e-06,2.8582e-06,2.3915e-06,2.02002e-06,1.71627e-06,1.46214e-06,1.25324e-06,1.09748e-06,9.63546e-07,8.51045e-07,7.55806e-07,6.78412e-07",
    "5.0,90.0,100.0,760.0,MEAN,5.0,0.107254,0.00227651,0.00232644,0.00233892,0.00292675,0.00464119,0.00501488,0.00448093,0.00438685,0.00429898,0.00415978,0.00403074,0.00392755,0.00339925,0.00262498,0.00206599,0.00160119,0.00127323,0.00102758,0.000847661,0.000711244,0.000338257,0.000191087,0.000119086,8.33797e-05,6.31224e-05,5.02357e-05,4.18565e-05,3.62454e-05,3.14489e-05,2.77151e-05,2.47811e-05,2.24017e-05,2.03856e-05,1.88391e-05,1.72038e-05,1.56133e-05,1.41299e-05,1.28566e-05",
    "5.0,90.0,50.0,200.0,MEAN,5.0,0.86307,0.017056,0.0174254,0.016794,0.0189262,0.0314376,0.0364148,0.036028,0.0358557,0.0356923,0.0350166,0.0343816,0.0339905,0.0313671,0.0252624,0.0206952,0.0163656,0.0128999,0.0103728,0.00860461,0.00724683,0.00327257,0.00179865,0.00111237,0.00076024,0.000559731,0.000430722,0.000344043,0.00028283,0.000234524,0.00019705,0.000168105,0.000145356,0.000126841,0.000112133,9.87737e-05,8.67287e-05,7.60289e-05,6.69795e-05",
};
// clang-format on

// clang-format off
const char* const sigmas[] = {
    "3.0,-90.0,100.0,200.0,TOTAL_STDDEV,5.0,6.9200000e-01,7.4100000e-01,7.4560000e-01,7.8670000e-01,8.8180000e-01,8.3990000e-01,8.0740000e-01,7.6020000e-01,7.5470000e-01,7.4950000e-01,7.4520000e-01,7.4100000e-01,7.3570000e-01,7.2280000e-01,7.0570000e-01,6.9000000e-01,6.8190000e-01,6.8180000e-01,6.9310000e-01,7.1120000e-01,7.2940000e-01,7.4030000e-01,7.4250000e-01,7.5100000e-01,7.5730000e-01,7.6160000e-01,7.6300000e-01,7.5840000e-01,7.4950000e-01,7.4530000e-01,7.4100000e-01,7.3330000e-01,7.2760000e-01,7.2340000e-01,7.1910000e-01,7.1560000e-01,7.1210000e-01,7.0790000e-01,7.0520000e-01",
    "3.0,-90.0,100.0,600.0,TOTAL_STDDEV,5.0,7.5860000e-01,8.0090000e-01,8.0550000e-01,8.1250000e-01,9.0660000e-01,8.5210000e-01,8.2090000e-01,8.0060000e-01,7.9820000e-01,7.9600000e-01,7.9300000e-01,7.9010000e-01,7.8450000e-01,7.6640000e-01,7.4740000e-01,7.3910000e-01,7.3880000e-01,7.3840000e-01,7.4090000e-01,7.4260000e-01,7.4420000e-01,7.4740000e-01,7.4810000e-01,7.5240000e-01,7.5730000e-01,7.6160000e-01,7.6300000e-01,7.5840000e-01,7.4950000e-01,7.4530000e-01,7.4100000e-01,7.3330000e-01,7.2760000e-01,7.2340000e-01,7.1910000e-01,7.1560000e-01,7.1210000e-01,7.0790000e-01,7.0520000e-01",
    "5.0,0.0,0.0,600.0,TOTAL_STDDEV,5.0,7.0510000e-01,7.0220000e-01,7.0550000e-01,7.1060000e-01,7.9280000e-01,7.7010000e-01,7.2980000e-01,7.0510000e-01,7.0330000e-01,7.0150000e-01,6.9960000e-01,6.9790000e-01,6.9450000e-01,6.8520000e-01,6.7920000e-01,6.8480000e-01,6.8980000e-01,6.9870000e-01,7.0490000e-01,7.0900000e-01,7.1090000e-01,7.1250000e-01,7.1590000e-01,7.2090000e-01,7.2550000e-01,7.2770000e-01,7.2850000e-01,7.2610000e-01,7.2010000e-01,7.1710000e-01,7.1310000e-01,7.1050000e-01,7.0550000e-01,6.9340000e-01,6.9210000e-01,6.8360000e-01,6.7480000e-01,6.6580000e-01,6.6480000e-01",
    "5.0,0.0,100.0,200.0,TOTAL_STDDEV,5.0,6.3860000e-01,6.4400000e-01,6.4720000e-01,6.8530000e-01,7.6970000e-01,7.7200000e-01,7.3470000e-01,6.7600000e-01,6.6970000e-01,6.6380000e-01,6.5940000e-01,6.5520000e-01,6.4930000e-01,6.4050000e-01,6.3540000e-01,6.3220000e-01,6.2830000e-01,6.3680000e-01,6.5210000e-01,6.7410000e-01,6.9440000e-01,7.0440000e-01,7.0950000e-01,7.1930000e-01,7.2550000e-01,7.2770000e-01,7.2850000e-01,7.2610000e-01,7.2010000e-01,7.1710000e-01,7.1310000e-01,7.1050000e-01,7.0550000e-01,6.9340000e-01,6.9210000e-01,6.8360000e-01,6.7480000e-01,6.6580000e-01,6.6480000e-01",
    "5.0,0.0,0.0,250.0,TOTAL_STDDEV,5.0,6.6260000e-01,6.6510000e-01,6.6830000e-01,6.9450000e-01,7.7750000e-01,7.6290000e-01,7.2170000e-01,6.8000000e-01,6.7610000e-01,6.7230000e-01,6.6960000e-01,6.6690000e-01,6.6350000e-01,6.5680000e-01,6.5130000e-01,6.5130000e-01,6.5060000e-01,6.5920000e-01,6.7130000e-01,6.8680000e-01,7.0040000e-01,7.0740000e-01,7.1190000e-01,7.1990000e-01,7.2550000e-01,7.2770000e-01,7.2850000e-01,7.2610000e-01,7.2010000e-01,7.1710000e-01,7.1310000e-01,7.1050000e-01,7.0550000e-01,6.9340000e-01,6.9210000e-01,6.8360000e-01,6.7480000e-01,6.6580000e-01,6.6480000e-01",
    "6.0,0.0,75.0,200.0,TOTAL_STDDEV,5.0,5.8520000e-01,5.4930000e-01,5.5050000e-01,5.8520000e-01,6.5840000e-01,6.9820000e-01,6.5040000e-01,5.8270000e-01,5.7650000e-01,5.7060000e-01,5.6700000e-01,5.6350000e-01,5.5930000e-01,5.6000000e-01,5.7100000e-01,5.8370000e-01,5.8530000e-01,6.0390000e-01,6.2430000e-01,6.5120000e-01,6.7440000e-01,6.8560000e-01,6.9310000e-01,7.0300000e-01,7.0820000e-01,7.0790000e-01,7.0800000e-01,7.0830000e-01,7.0650000e-01,7.0540000e-01,7.0260000e-01,7.0660000e-01,7.0410000e-01,6.8910000e-01,6.8860000e-01,6.7610000e-01,6.6280000e-01,6.4960000e-01,6.4960000e-01",
    "6.0,0.0,100.0,400.0,TOTAL_STDDEV,5.0,6.5150000e-01,6.0510000e-01,6.0670000e-01,6.0970000e-01,6.8260000e-01,7.2130000e-01,6.7940000e-01,6.3160000e-01,6.2770000e-01,6.2400000e-01,6.2080000e-01,6.1790000e-01,6.1200000e-01,6.0590000e-01,6.1680000e-01,6.3950000e-01,6.5090000e-01,6.7060000e-01,6.8150000e-01,6.8910000e-01,6.9240000e-01,6.9450000e-01,7.0010000e-01,7.0480000e-01,7.0820000e-01,7.0790000e-01,7.0800000e-01,7.0830000e-01,7.0650000e-01,7.0540000e-01,7.0260000e-01,7.0660000e-01,7.0410000e-01,6.8910000e-01,6.8860000e-01,6.7610000e-01,6.6280000e-01,6.4960000e-01,6.4960000e-01",
};
// clang-format on

std::vector<Measure> header_measures() {
  std::vector<Measure> m = {{Quantity::pgv, 0}, {Quantity::pga, 0}};
  std::stringstream ss(table_header);
  std::string cell;
  while (std::getline(ss, cell, ','))
    if (cell != "pgv" && cell != "pga") m.push_back({Quantity::psa, std::stod(cell)});
  return m;
}

Earthquake scenario(double mw, double rake) {
  Earthquake eq;
  eq.mw = mw;
  eq.mechanism = mechanism_of_rake(rake);
  return eq;
}

// The table's unit for the measure: cm/s for PGV, g otherwise.
double table_unit(const Measure& m) { return m.quantity == Quantity::pgv ? 0.01 : gravity; }

void expect_medians(const Bssa14& model, std::span<const char* const> lines) {
  const std::vector<Measure> measures = header_measures();
  ASSERT_EQ(measures.size(), 39u);
  for (const char* line : lines) {
    const std::vector<double> v = split_numbers(line);
    ASSERT_EQ(v.size(), 6 + measures.size());
    const Earthquake eq = scenario(v[0], v[1]);
    Site site;
    site.distances.rjb = v[2];
    site.vs30 = v[3];
    for (std::size_t i = 0; i < measures.size(); ++i) {
      const Measure& m = measures[i];
      SCOPED_TRACE(::testing::Message() << line << " column " << i);
      const double want = v[6 + i] * table_unit(m);
      EXPECT_NEAR(model.predict(eq, site, m).median / want, 1.0, 2e-5);
    }
  }
}

// Medians at M 3 to 8, Rjb 0 to 100 km, Vs30 200 to 760 m/s (the nonlinear site term is large
// at M 6 to 8 on 200 m/s), the three styles of faulting, PGV, PGA and 37 periods, and with the
// regional attenuation of Italy and Japan. The table has six digits: 2e-5 relative allows for
// that; a wrong coefficient or term errs by far more.
TEST(Bssa14, MediansAgreeWithTheAuthorsProgram) {
  expect_medians(Bssa14(), global_means);
  expect_medians(Bssa14(Bssa14::Region::italy_japan), italy_japan_means);
}

// Total standard deviations at M 3, 5 (between the magnitude corners) and 6, with the distance
// (Rjb 75 and 100 km) and Vs30 (200 and 250 m/s) terms; the table has four digits.
TEST(Bssa14, SigmasAgreeWithTheAuthorsProgram) {
  const Bssa14 model;
  const std::vector<Measure> measures = header_measures();
  for (const char* line : sigmas) {
    const std::vector<double> v = split_numbers(line);
    ASSERT_EQ(v.size(), 6 + measures.size());
    const Earthquake eq = scenario(v[0], v[1]);
    Site site;
    site.distances.rjb = v[2];
    site.vs30 = v[3];
    for (std::size_t i = 0; i < measures.size(); ++i) {
      SCOPED_TRACE(::testing::Message() << line << " column " << i);
      EXPECT_NEAR(model.predict(eq, site, measures[i]).sigma, v[6 + i], 6e-5);
    }
  }
}

// The split of sigma into tau and phi: at M <= 4.5 and M >= 5.5, Rjb below R1 and Vs30 above
// V2 the paper's tau1, phi1 and tau2, phi2 of PGA and PGV (Boore et al., 2014, table of
// coefficients); everywhere (the rows of the authors' program above, with the distance and Vs30
// terms of phi) tau^2 + phi^2 = sigma^2 at the tabulated periods; a model that gives the total
// alone leaves them NaN.
TEST(Bssa14, TauAndPhiAreThePublishedParts) {
  const Bssa14 model;
  Site site;
  site.distances.rjb = 10;
  site.vs30 = 760;
  const struct {
    Quantity q;
    double mw, tau, phi;
  } cases[] = {{Quantity::pga, 4.0, 0.398, 0.695},
               {Quantity::pga, 7.0, 0.348, 0.495},
               {Quantity::pgv, 4.0, 0.401, 0.644},
               {Quantity::pgv, 7.0, 0.346, 0.552}};
  for (const auto& c : cases) {
    const Prediction p = model.predict(scenario(c.mw, 0), site, {c.q, 0});
    EXPECT_NEAR(p.tau, c.tau, 1e-12) << c.mw;
    EXPECT_NEAR(p.phi, c.phi, 1e-12) << c.mw;
  }
  const std::vector<Measure> measures = header_measures();
  for (const char* line : sigmas) {
    const std::vector<double> v = split_numbers(line);
    Site s;
    s.distances.rjb = v[2];
    s.vs30 = v[3];
    for (const Measure& m : measures) {
      const Prediction p = model.predict(scenario(v[0], v[1]), s, m);
      const auto table = Bssa14::periods();
      if (m.quantity != Quantity::psa ||
          std::find(table.begin(), table.end(), m.period) != table.end()) {
        EXPECT_NEAR(p.tau * p.tau + p.phi * p.phi, p.sigma * p.sigma, 1e-12) << line;
      }
    }
  }
  const Prediction sm = SiMidorikawa1999().predict(scenario(7, 0), site, {Quantity::pga, 0});
  EXPECT_TRUE(std::isnan(sm.tau) && std::isnan(sm.phi));
}

TEST(Bssa14, SupportsPeriodsOfTheTableOnly) {
  const Bssa14 model;
  EXPECT_TRUE(model.supports({Quantity::psa, 0.01}));
  EXPECT_TRUE(model.supports({Quantity::psa, 10}));
  EXPECT_FALSE(model.supports({Quantity::psa, 0.009}));
  EXPECT_FALSE(model.supports({Quantity::psa, 10.5}));
  EXPECT_THROW(model.predict({}, {}, {Quantity::psa, 20}), std::invalid_argument);
  EXPECT_EQ(Bssa14::periods().size(), 105u);
}

TEST(Mechanism, FromRake) {
  struct Row {
    double rake;
    Mechanism want;
  };
  const Row rows[] = {
      {0, Mechanism::strike_slip},  {180, Mechanism::strike_slip},  {-170, Mechanism::strike_slip},
      {30, Mechanism::strike_slip}, {31, Mechanism::reverse},       {90, Mechanism::reverse},
      {149, Mechanism::reverse},    {-90, Mechanism::normal},       {270, Mechanism::normal},
      {-31, Mechanism::normal},     {-150, Mechanism::strike_slip}, {450, Mechanism::reverse}};
  for (const Row& r : rows) EXPECT_EQ(mechanism_of_rake(r.rake), r.want) << r.rake;
}

// The mean rake weighs the slip vectors by slip: 1 m at 0 degrees and 1 m at 90 give 45; three
// times the slip at 90 gives atan(3); sub-faults without slip do not count; rakes of 170 and
// -170 average to 180, not 0; opposite slips cancel.
TEST(Mechanism, MeanRake) {
  constexpr double d = std::numbers::pi / 180;
  const std::vector<double> rakes = {0, 90 * d, -45 * d, 170 * d, -170 * d};
  EXPECT_NEAR(mean_rake(std::vector<double>{0, 90 * d}, std::vector<double>{1, 1}), 45, 1e-12);
  EXPECT_NEAR(mean_rake(std::vector<double>{0, 90 * d}, std::vector<double>{1, 3}),
              std::atan(3.0) / d, 1e-12);
  EXPECT_NEAR(mean_rake(rakes, std::vector<double>{0, 2, 0, 0, 0}), 90, 1e-12);
  EXPECT_NEAR(
      std::abs(mean_rake(std::vector<double>{170 * d, -170 * d}, std::vector<double>{1, 1})), 180,
      1e-12);
  EXPECT_TRUE(std::isnan(mean_rake(std::vector<double>{0, 180 * d}, std::vector<double>{1, 1})));
  EXPECT_TRUE(std::isnan(mean_rake(rakes, std::vector<double>(5, 0.0))));
}

// Values of the verification tables of the OpenQuake hazard library for its implementation of
// this model (openquake/hazardlib/tests/gsim/data/SM99/, GNU AGPL v3; "generated using
// alternative implementation"): magnitude, depth D (km), Rrup (km), value.
struct SmRow {
  double mw, depth, rrup, value;
};

// PGV (cm/s) of crustal events from SM99ASC_MEAN.csv. The table is for Vs30 = 400 m/s, which
// that implementation reaches by NIED's factor 1.41 from the model's 600 m/s; divided by 1.41
// they are the model's values at 600 m/s, and at 400 m/s this model's factor
// (400/600)^-0.852 = 1.4125 applies instead.
TEST(SiMidorikawa1999, PgvAgreesWithAnIndependentImplementation) {
  const SmRow rows[] = {
      {5, 0, 0, 64.8725667103},  {5, 10, 10, 5.50013328998}, {5, 50, 100, 0.556404495067},
      {6, 0, 25, 7.00122954349}, {6, 10, 50, 3.58579279395}, {6, 50, 20, 13.5295784639},
      {7, 0, 10, 42.0539617755}, {7, 10, 30, 20.3132380426}, {7, 50, 100, 7.4537224011},
      {8, 0, 0, 112.735600192},  {8, 10, 25, 57.9352977173}, {8, 50, 50, 49.7879804065},
  };
  const SiMidorikawa1999 model;
  for (const SmRow& r : rows) {
    SCOPED_TRACE(::testing::Message() << r.mw << " " << r.depth << " " << r.rrup);
    Earthquake eq;
    eq.mw = r.mw;
    eq.depth = r.depth;
    Site site;
    site.distances.rrup = r.rrup;
    site.vs30 = 600;
    const double want600 = r.value / 1.41 / 100;  // m/s
    EXPECT_NEAR(model.predict(eq, site, {Quantity::pgv, 0}).median / want600, 1.0, 1e-9);
    site.vs30 = 400;
    EXPECT_NEAR(model.predict(eq, site, {Quantity::pgv, 0}).median / want600,
                std::pow(400.0 / 600.0, -0.852), 1e-9);
  }
}

// PGA (g) from SM99SINTER_MEAN_PGA.csv, for interplate events: their fault-type term is
// d = 0.01 (log10) where crustal events have 0, so the crustal model gives these values divided
// by 10^0.01. That implementation converts to g with 9.80665 m/s^2; its values are given to
// eight decimals and agree to 1e-6.
TEST(SiMidorikawa1999, PgaAgreesWithAnIndependentImplementation) {
  const SmRow rows[] = {
      {5, 10, 1, 0.53808061},     {5, 20, 60.8, 0.01721577},  {5, 50, 300, 0.00092013},
      {6, 10, 15.95, 0.19597570}, {6, 20, 150.5, 0.01174505}, {6, 50, 30.9, 0.15476677},
      {7, 10, 1, 0.80137956},     {7, 20, 90.7, 0.08101842},  {7, 50, 255.15, 0.01388657},
  };
  const SiMidorikawa1999 model;
  for (const SmRow& r : rows) {
    SCOPED_TRACE(::testing::Message() << r.mw << " " << r.depth << " " << r.rrup);
    Earthquake eq;
    eq.mw = r.mw;
    eq.depth = r.depth;
    Site site;
    site.distances.rrup = r.rrup;
    for (double vs30 : {300.0, 600.0, 1000.0}) {  // no site term
      site.vs30 = vs30;
      const double got = model.predict(eq, site, {Quantity::pga, 0}).median;
      EXPECT_NEAR(got / gravity * std::pow(10.0, 0.01), r.value, 1e-6 * r.value + 5e-9);
    }
  }
}

// Total standard deviation of PGV from SM99ASC_STD_TOTAL.csv (ln): 0.23 (log10) up to 20 km,
// log-linear to 0.20 at 30 km; PGA has the paper's 0.27 (log10) everywhere.
TEST(SiMidorikawa1999, Sigmas) {
  const SiMidorikawa1999 model;
  const double ln10 = std::numbers::ln10;
  const std::pair<double, double> pgv[] = {{0, 0.529594571389},
                                           {20, 0.529594571389},
                                           {25, 0.491578450797},
                                           {30, 0.460517018599},
                                           {100, 0.460517018599}};
  for (const auto& [rrup, want] : pgv) {
    Site site;
    site.distances.rrup = rrup;
    EXPECT_NEAR(model.predict({}, site, {Quantity::pgv, 0}).sigma, want, 1e-11) << rrup;
    EXPECT_NEAR(model.predict({}, site, {Quantity::pga, 0}).sigma, 0.27 * ln10, 1e-12);
  }
  EXPECT_FALSE(model.supports({Quantity::psa, 1}));
}

}  // namespace
}  // namespace duvore::gmpe
