# duvore-wave: the companion tool that turns the result file into time histories, intensity
# measures, response spectra, exchange files and plots. Its library is built like every
# subsystem and shares the project's I/O layer; the plots need PLplot with its cairo driver and
# libpng (Debian: libplplot-dev, plplot-driver-cairo, libpng-dev, pkg-config), or
# -DDUVORE_WAVE=OFF leaves the tool out.

duvore_library(wave SOURCES app.cpp comparison.cpp corrections.cpp dft.cpp exchange.cpp
                            intensity.cpp jma.cpp oscillator_bank.cpp output_names.cpp
                            plot.cpp record_split.cpp report.cpp response.cpp result_file.cpp
                            rotd.cpp study_options.cpp time_step.cpp waveform.cpp
               DEPENDS duvore_fmtio duvore_core duvore_gmpe duvore_geo duvore_model)

# The shipped site tables are built into the program from their data files, so that it needs no
# data folder at run time; editing a data file configures the build again.
set(wave_site_tables ${PROJECT_SOURCE_DIR}/data/site/generic-rock-760.csv
                     ${PROJECT_SOURCE_DIR}/data/site/bj97-generic-rock.csv)
file(READ ${PROJECT_SOURCE_DIR}/data/site/generic-rock-760.csv GENERIC_ROCK_760)
file(READ ${PROJECT_SOURCE_DIR}/data/site/bj97-generic-rock.csv BJ97_GENERIC_ROCK)
configure_file(${PROJECT_SOURCE_DIR}/src/wave/site_tables.cpp.in
               ${PROJECT_BINARY_DIR}/generated/wave/site_tables.cpp @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${wave_site_tables})
target_sources(duvore_wave PRIVATE ${PROJECT_BINARY_DIR}/generated/wave/site_tables.cpp)

find_package(PkgConfig REQUIRED)
pkg_check_modules(PLPLOT IMPORTED_TARGET plplot)
pkg_check_modules(WAVE_PNG IMPORTED_TARGET libpng)
if(NOT PLPLOT_FOUND OR NOT WAVE_PNG_FOUND)
  message(FATAL_ERROR "duvore-wave needs PLplot and libpng: install libplplot-dev, "
                      "plplot-driver-cairo, libpng-dev and pkg-config (tools/install-deps.sh "
                      "does), or configure with -DDUVORE_WAVE=OFF")
endif()
target_link_libraries(duvore_wave PUBLIC PkgConfig::PLPLOT PkgConfig::WAVE_PNG)

# The one LeakSanitizer suppression list (libraries behind the plots), linked as an object into
# every program and test program that plots, since no call would pull it out of a library.
add_library(duvore_lsan_suppressions OBJECT src/wave/lsan_suppressions.cpp)

add_executable(duvore-wave src/wave/main.cpp)
target_link_libraries(duvore-wave PRIVATE duvore_wave duvore_lsan_suppressions)

if(DUVORE_BENCH)
  add_executable(wave_bench bench/wave_bench.cpp)
  target_link_libraries(wave_bench PRIVATE duvore_wave duvore_driver)
  target_compile_definitions(wave_bench PRIVATE DUVORE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endif()

if(DUVORE_TESTS)
  duvore_tests(wave SOURCES app_test.cpp comparison_test.cpp corrections_test.cpp dft_test.cpp
                           jma_test.cpp record_test.cpp response_test.cpp
                           result_file_test.cpp rotd_test.cpp site_tables_test.cpp
                           oscillator_bank_test.cpp plot_ticks_test.cpp study_options_test.cpp
                           time_step_test.cpp waveform_test.cpp
               DEPENDS duvore_wave duvore_driver duvore_lsan_suppressions)
endif()
if(DUVORE_TESTS)
  # The tests run the built tool for its exit statuses and messages.
  target_compile_definitions(test_wave PRIVATE DUVORE_WAVE_EXECUTABLE="$<TARGET_FILE:duvore-wave>")
  add_dependencies(test_wave duvore-wave)
endif()
