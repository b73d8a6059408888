// A whole run of a one-sub-fault model: the console transcript and the run listing, written
// out by hand from the texts and format strings of every stage. Values that need more than
// mental arithmetic were worked out with a calculator (Python's math module):
//   M0 = 2.5 * 2000^2 * 1 * 10000 * 10000 * 1e10 = 1e25 dyne-cm, Mw = 8.9/1.5, Mj = 7.28/1.17;
//   RL = sqrt(1e8/pi)/1000 = 5.641895835; sdropL = (1/(2000 * 4.9e6/1000))^3 * 1e25
//   = 10624.82469; Sato envelope for Mj 6.2222222 at 7.0710678 km (hypocentre to point 1):
//   Tb - Ta = 2.055364678, Tc - Tb = 5.730891975, Td - Tc = 2.093627102.
#include <gtest/gtest.h>

#include "support/input_file.h"
#include "support/run_folder.h"

namespace duvore::testing {
namespace {

// The whole standard output of a run on the default TestInput, compared byte for byte, so a single
// changed space or digit in any stage's format string fails the test. The four "Freq (%)" lines
// step by 1/(nt·dt) = 1/(8 × 0.5 s) = 0.25 Hz up to nom = 4 frequencies, and each percentage is
// k/4 × 100.
const char* const expected_console =
    "\n"
    " \"duvore2013\" simulates broad-band ground motions\n"
    "    using the Boore source model and the Green function\n"
    "    of the direct S-wave\n"
    "  (Originally made in 1992, and modified in 2013)\n"
    " Contact: see the README file\n"
    " Terms: free to use, see the LICENSE file\n"
    "\n"
    " Enter File name for varnak2x-in.csv\n"
    "\n"
    " delta time (s)and number of times =  0.5 8\n"
    " minimum period (s) =  1.\n"
    "\n"
    "\n"
    " Density,Vp(real),   Qp  ,  Fp  ,Vs(real),   Qs  ,  Fs\n"
    "    2.500  5000.00    0.000  0.000  2000.00    0.000  0.000\n"
    "\n"
    " Fault Model Parameters:\n"
    "   Fault L and W (m) =  10000.  10000.\n"
    "   Numbers of sub-fault along L and W = 1 1\n"
    "   ND (=Large EQ Slip/Small EQ Slip) 1\n"
    "   Starting Time (s) and Vr (m/s)=  0.  2500.\n"
    "   Strike and Dip Angles (deg) =  0.  0.\n"
    "   Average Random Delay Time (s) =  0.\n"
    "   Hypocenter Location (X,Y,Z: m)   =  5000. -5000.  5000.\n"
    "   Fault Origin Location (X,Y,Z: m) =  0.  0.  5000.\n"
    "\n"
    "   Average Slip (cm)     =  100.\n"
    "   Seismic Moment(dyne-cm)=  1.E+25\n"
    "   Mw (by Hanks and Kanamori,1979) =  5.93333333\n"
    "   Mj (by M.Takemura, 1990)        =  6.22222222\n"
    "\n"
    "\n"
    " From subroutine Boore:\n"
    "   Upper Limit Freq. for Random Phases (Hz)   0.\n"
    "   Number of Iterrations = 0\n"
    "   Initial Random Number (1-999) = 1\n"
    " NCF,NEF= 0 1\n"
    " ssMj,sXdis (only for NEF=2 & NF>1)=  0.  0.\n"
    "   Now calculating moment-rates for all the sub-faults!\n"
    "  Fault No. = 1\n"
    "\n"
    " Boore Envelope Function is stored in boore-env.csv\n"
    " Sato Envelope Function is stored in Sato-env.csv\n"
    "\n"
    "   Two sets of the double derivatives of the normalized\n"
    "   moment rates are stored in\n"
    "   Moment-Rate-Acc-1.csv and Moment-Rate-Acc-2.csv\n"
    "\n"
    " FDavg(m),SM0L(dyn-cm)=  1.  1.E+25\n"
    " RL(km),Fmax(No.1 Hz)=  5.64189584  10.\n"
    " sdropL(bar),fcL(Hz)=  10624.8247  1.\n"
    "   Freq (%) =  0.250 ( 25.0 %),\n"
    "   Freq (%) =  0.500 ( 50.0 %),\n"
    "   Freq (%) =  0.750 ( 75.0 %),\n"
    "   Freq (%) =  1.000 (100.0 %),\n"
    "\n"
    " Use FFT program \"wavedraw\" to plot waveforms\n";

// The run listing is compared to the byte like the console. Here nom is 8/2 = 4 and Delta Omega is
// 2π/(8 × 0.5) = π/2 = 1.5707963. The values ttb, ttc and ttd are running sums of tbta, tctb and
// tdtc, for example 2.05536468 + 5.73089197 = 7.78625665.
const char* const expected_listing =
    " FROM Indat:\n"
    "\n"
    "\n"
    " Num. of Time, Delta Time and Min. Period (s)=    8  0.5000  1.0000\n"
    " Num. of Omega, and Delta Omega (rad/sec) =    4 1.5707963\n"
    "\n"
    "\n"
    " Density,Vp(real),   Qp  ,  Fp  ,Vs(real),   Qs  ,  Fs\n"
    "    2.500  5000.00    0.000  0.000  2000.00    0.000  0.000\n"
    "\n"
    "\n"
    "Seismic Source Data:\n"
    "  Total Number of Sources =  1\n"
    "  Strike Angle (rd)=  0.00000000,  Dip Angle   (rd)=  0.00000000\n"
    "  Fault Length  (m)=   10000.000,  Width(m)        =   10000.000\n"
    "  Sub-Length    (m)=   10000.000,  Sub-Width(m)    =   10000.000\n"
    "  Avgerage Slip (m)=       1.000,  Seismic Moment (dyne-cm)=  0.1000E+26\n"
    "  Moment Magnitude =         5.9,  JMA Magnitude   =         6.2\n"
    "\n"
    "   Source Number   =   1 ( 1, 1)\n"
    "   Dislocation (m)=       1.000, Rake Ang. (rad)=  0.00000\n"
    "   Element slip (m)=       1.000, Seismic Moment (dyne-cm)=  0.1000E+26\n"
    "   Moment Magnitude=         5.9,  JMA Magnitude   =         6.2\n"
    "   Source X, Y, and Z Location (m) =   5000.0  -5000.0   5000.0\n"
    "   Stress Drop (bar), fc & fmax (Hz) =    0.00    1.000   10.000\n"
    "   Total Time Delay, r/Vr & delta Tr (s) =    0.000    0.000    0.000\n"
    "\n"
    " Transient Corners Frequencies (Hz) =   0.1000E+03  0.2000E+03\n"
    "\n"
    " Choice of F-function and TLc (s)    1    0.00\n"
    "\n"
    " Choice of Green Function:\n"
    " NCF=0(Complete Homogeneous Full-Space Green Function)\n"
    " NEF=1(Envelope Function by Boore (1983))\n"
    "\n"
    " SIGNS OF IMAGINARY PARTS FOR RESULTS ARE NOT CHANGED\n"
    "\n"
    "\n"
    " TOTAL NUMBER OF OBSERVATION POINTS =     1\n"
    "\n"
    "   OB NUM.=    1,     (X,Y,Z) =   8000.0000  -1000.0000      0.0000\n"
    "\n"
    " XXdis(km),tbta,tctb,tdtc  7.07106781  2.05536468  5.73089197  2.0936271\n"
    " ttb,ttc,ttd  2.05536468  7.78625665  9.87988376\n"
    "\n"
    " FDavg(m),SM0L(dyn-cm)=  1.  1.E+25\n"
    " RL(km),Fmax(No.1 Hz)=  5.64189584  10.\n"
    " sdropL(bar),fcL(Hz)=  10624.8247  1.\n"
    "\n"
    "\n"
    " Radiation Coefficients\n"
    " Homogeneous Coefficients for P and S waves =  0.516397779  0.632455532\n";

// Checks status, the console, the listing and an empty error stream from a single run, then only
// that each named output file exists. Their contents are not compared here.
TEST(Transcript, OneSubfaultRunWritesTheExpectedConsoleAndListing) {
  TempFolder folder;
  // TestInput() with no fields set gives the one-sub-fault model that both expected texts were
  // worked out for.
  const RunResult r = run_input(folder, TestInput().text());
  EXPECT_EQ(r.status, ExitStatus::success);
  EXPECT_EQ(r.out, expected_console);
  EXPECT_EQ(r.listing, expected_listing);
  // Any warning on standard error counts as a failure, even when the run succeeds.
  EXPECT_EQ(r.err, "");
  for (const char* name :
       {"grfault.axyz", "source-spectra-acc.csv", "boore-env.csv", "Sato-env.csv",
        "Source(No.1)-phase.csv", "Moment-Rate-Acc-1.csv", "Moment-Rate-Acc-2.csv",
        "Moment-Rate-AccAmp-1.csv", "Moment-Rate-AccAmp-2.csv"})
    EXPECT_TRUE(std::filesystem::exists(folder / name)) << name;
}

TEST(Transcript, SourceCheckFileHasOneRowPerFrequency) {
  // nom = 4 rows after the list-directed header; with ND = 1 the F-func column is 1.
  TempFolder folder;
  // The result is not checked. A run that fails leaves no file, and the header and row-count
  // checks below then fail instead.
  run_input(folder, TestInput().text());
  const std::string text = read_file(folder / "source-spectra-acc.csv");
  EXPECT_EQ(text.substr(0, text.find('\n') + 1),
            " freq.(Hz),moment-theory,moment-X,moment-Y,F-func\n");
  // The header line is read and dropped first, so rows counts only the data lines.
  std::istringstream lines(text);
  std::string line;
  std::getline(lines, line);
  int rows = 0;
  while (std::getline(lines, line)) {
    ++rows;
    // Each row is an 8-character frequency field followed by four 13-character fields: 8 + 4 × 13
    // = 60 characters.
    ASSERT_EQ(line.size(), 8u + 4 * 13) << line;
    // Only the first row's frequency is pinned, at 0.25 Hz = 1/(8 × 0.5 s).
    EXPECT_EQ(line.substr(0, 8), rows == 1 ? "  0.2500" : line.substr(0, 8));
    // The last 12 characters of the final 13-wide field drop its leading blank and leave the
    // F-func value 1 in E format.
    EXPECT_EQ(line.substr(line.size() - 12), "  0.1000E+01") << line;
  }
  EXPECT_EQ(rows, 4);
}

// A value that continues onto the next input line is still accepted. The notice about it must
// reach standard error and never the console transcript.
TEST(Transcript, ContinuedReadWarnsOnStandardErrorOnly) {
  TestInput input;
  input.time = "0.5,\n8";  // a spreadsheet row whose cell slipped onto the next line
  TempFolder folder;
  // The run must still succeed with the same status as an unbroken input, so the value read from
  // the next line is used.
  const RunResult r = run_input(folder, input.text());
  EXPECT_EQ(r.status, ExitStatus::success);
  EXPECT_EQ(r.err,
            "varnak2x-in.csv:4: warning: line 3 ends before the number of time samples; it is read "
            "from line 4\n");
  // The console stays free of the warning, so the expected console text of a normal run is not
  // disturbed by a continued read.
  EXPECT_EQ(r.out.find("warning"), std::string::npos);
}

}  // namespace
}  // namespace duvore::testing
