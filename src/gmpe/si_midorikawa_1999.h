// Si, H. and S. Midorikawa (1999). New attenuation relationships for peak ground acceleration
// and velocity considering effects of fault type and site condition. Journal of Structural and
// Construction Engineering (Transactions of the Architectural Institute of Japan) 523, 63-70.
//
// PGA and PGV of crustal earthquakes in Japan: the larger peak of the two horizontal
// components, for moment magnitude, the shortest distance to the fault (Rrup) and the depth D of
// the fault (the average depth of the fault plane):
//   log10 PGA (cm/s^2) = 0.50 Mw + 0.0043 D + 0.61 - log10(X + 0.0055 * 10^(0.50 Mw)) - 0.003 X
//   log10 PGV (cm/s)   = 0.58 Mw + 0.0038 D - 1.29 - log10(X + 0.0028 * 10^(0.50 Mw)) - 0.002 X
// (the fault-type terms d of crustal events are 0). PGV is for a site of Vs30 = 600 m/s and is
// carried to other Vs30 by the amplification of Fujimoto and Midorikawa (2006, Earthquake
// Spectra 22(3)), log10 ARV = 2.367 - 0.852 log10 Vs30, taken relative to 600 m/s (valid from 100
// to 1500 m/s). PGA has no site term: it stands for the average site of the paper's data (rock
// records were scaled by 1.4 to soil; Douglas, 2011, PEER report 2011/102, whose summary of the
// conference version of the model, Si & Midorikawa, 2000, lists other coefficients).
// Standard deviations (log10): 0.27 for PGA (the paper); for PGV that of the national seismic
// hazard maps for crustal events (NIED, 2009, Technical reports on the national seismic hazard
// maps for Japan, eq. 3.5.5-2): 0.23 up to 20 km, 0.23 - 0.03 log10(X/20) / log10(30/20) from 20
// to 30 km, 0.20 beyond.
// Data ranges: Mw 5.8 to 8.3, X up to 300 km; the magnitude is not capped.
#pragma once

#include "gmpe/model.h"

namespace duvore::gmpe {

class SiMidorikawa1999 final : public GroundMotionModel {
 public:
  std::string name() const override { return "SM99"; }
  std::string reference() const override;
  Component component() const override { return Component::larger_horizontal; }
  // PGA and PGV.
  bool supports(const Measure& measure) const override;
  Prediction predict(const Earthquake& eq, const Site& site, const Measure& measure) const override;
};

}  // namespace duvore::gmpe
