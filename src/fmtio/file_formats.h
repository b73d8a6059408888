// The number formats of the files the study programs read back, named once for their writers
// and readers: the result file grfault.axyz (written by output/otdat.cpp, read by
// wave/result_file.cpp) and the run listing's lines of the time grid (written by
// input/indat.cpp, read by wave/time_step.cpp). duvore-ensemble takes its spectra and time grid
// through the same formats (ensemble/measures.cpp), so that realization 0 is what the two
// programs give.
#pragma once

namespace duvore::fmtio {

struct FieldFormat {
  int width;
  int digits;  // Ew.d: significant digits; Fw.d: decimals
};

inline constexpr FieldFormat result_value_format{12, 5};  // E12.5: every spectrum value
inline constexpr FieldFormat result_dom_format{10, 6};    // F10.6: the frequency step dom
inline constexpr FieldFormat listing_dt_format{8, 4};     // F8.4: the time step
inline constexpr FieldFormat listing_dom_format{10, 7};   // F10.7: dom

}  // namespace duvore::fmtio
