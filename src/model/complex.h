// The one complex type of the project.
#pragma once

#include <complex>

namespace duvore {

using cplx = std::complex<double>;

}  // namespace duvore
