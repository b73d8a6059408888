// OpenMP directives that vanish, without unknown-pragma warnings, when OpenMP is not found:
// DUVORE_OMP("omp parallel for") is the one way the project writes a directive.
#pragma once

#ifdef _OPENMP
#define DUVORE_OMP(directive) _Pragma(directive)
#else
#define DUVORE_OMP(directive)
#endif
