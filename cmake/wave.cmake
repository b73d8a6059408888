# duvore-wave: the companion tool that turns the result file into time histories, intensity
# measures, response spectra and plots. Its library is built like every subsystem; the plots
# need PLplot with its cairo driver and are left out, with a notice, when PLplot is missing.

duvore_subsystem(wave)

find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(PLPLOT QUIET IMPORTED_TARGET plplot)
endif()
if(PLPLOT_FOUND)
  target_link_libraries(duvore_wave PUBLIC PkgConfig::PLPLOT)
  target_compile_definitions(duvore_wave PUBLIC DUVORE_WAVE_PLOTS=1)
else()
  message(STATUS "duvore-wave: PLplot not found, building without plots")
endif()

add_executable(duvore-wave src/wave/main.cpp)
target_link_libraries(duvore-wave PRIVATE duvore_wave)

add_executable(wave_bench bench/wave_bench.cpp)
target_link_libraries(wave_bench PRIVATE duvore_wave)

if(DUVORE_TESTS)
  duvore_tests(wave duvore_wave)
endif()
