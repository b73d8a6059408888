#include "green/qpqs.h"

#include <cmath>

namespace duvore {

QualityFactors qpqs(const Strc& strc, double freq) {
  QualityFactors q;
  // The general real power even for whole exponents, so that the values do not depend on
  // whether an exponent happens to be an integer.
  q.qpe = strc.qp * std::pow(freq, strc.fp);
  if (q.qpe < strc.qp) q.qpe = strc.qp;
  q.qse = strc.qs * std::pow(freq, strc.fs);
  if (q.qse < strc.qs) q.qse = strc.qs;
  return q;
}

}  // namespace duvore
