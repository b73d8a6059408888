# duvore-ensemble: many realizations of a scenario over any number of sites, on the cores of one
# machine (OpenMP) or over the processes of an MPI job. It is built on the core library and on
# the companion tool's waveform, intensity-measure and plotting code, so it needs what
# duvore-wave needs. MPI is optional: with Open MPI found (Debian: libopenmpi-dev, openmpi-bin)
# the program runs under mpirun; without it, it runs on the threads of one process alone.

include(${CMAKE_CURRENT_LIST_DIR}/build_identity.cmake)
duvore_library(ensemble SOURCES build_identity.cpp comm.cpp driver.cpp geography.cpp
                                gmf_imts.cpp gmpe_comparison.cpp kappa_fit.cpp maps.cpp
                                output_folder.cpp sigma_split.cpp
                                measures.cpp options.cpp outputs.cpp parts.cpp plan.cpp seeds.cpp
                                sha256.cpp simulation_link.cpp sites.cpp statistics.cpp
                                waveform_motions.cpp waveforms_h5.cpp
               DEPENDS duvore_core duvore_wave duvore_gmpe duvore_geo duvore_variation duvore_fmtio
                       duvore_model)
# Only the one file that holds the identity is compiled again when the revision changes.
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/src/ensemble/build_identity.cpp
  PROPERTIES COMPILE_DEFINITIONS
  "DUVORE_VERSION=\"${PROJECT_VERSION}\";DUVORE_REVISION=\"${duvore_revision}\"")
# --waveforms writes HDF5 with Debian's library (libhdf5-dev, the serial build: rank 0 alone
# writes the file).
pkg_check_modules(DUVORE_HDF5 IMPORTED_TARGET hdf5-serial)
if(NOT DUVORE_HDF5_FOUND)
  message(FATAL_ERROR "duvore-ensemble needs HDF5: install libhdf5-dev (tools/install-deps.sh "
                      "does), or configure with -DDUVORE_ENSEMBLE=OFF")
endif()
target_link_libraries(duvore_ensemble PUBLIC PkgConfig::DUVORE_HDF5)
if(OpenMP_CXX_FOUND)
  target_link_libraries(duvore_ensemble PUBLIC OpenMP::OpenMP_CXX)
endif()

# Open MPI allocates for the life of the process and unloads its plugins before LeakSanitizer
# can name them, so the sanitizer build leaves MPI out by default (the ensemble then runs on
# threads, which every other test covers).
if(DUVORE_SANITIZE)
  set(duvore_mpi_default OFF)
else()
  set(duvore_mpi_default ON)
endif()
option(DUVORE_MPI "Build duvore-ensemble with MPI when it is found" ${duvore_mpi_default})
if(DUVORE_MPI)
  find_package(MPI COMPONENTS CXX)
endif()
if(DUVORE_MPI AND MPI_CXX_FOUND)
  target_compile_definitions(duvore_ensemble PRIVATE DUVORE_WITH_MPI)
  target_link_libraries(duvore_ensemble PUBLIC MPI::MPI_CXX)
  message(STATUS "duvore-ensemble: MPI found (${MPIEXEC_EXECUTABLE}); runs under mpirun too")
else()
  message(STATUS "duvore-ensemble: MPI not found; it runs on the threads of one process")
endif()

add_executable(duvore-ensemble src/ensemble/main.cpp)
target_link_libraries(duvore-ensemble PRIVATE duvore_ensemble duvore_lsan_suppressions)

if(DUVORE_TESTS)
  duvore_tests(ensemble SOURCES distribution_test.cpp ensemble_test.cpp
                               geography_test.cpp options_test.cpp output_folder_test.cpp
                               outputs_test.cpp realization_zero_test.cpp seeds_test.cpp
                               sigma_split_test.cpp sites_test.cpp kappa_fit_test.cpp
                               variation_test.cpp waveforms_test.cpp
               DEPENDS duvore_ensemble duvore_driver)
  target_compile_definitions(test_ensemble PRIVATE
    DUVORE_ENSEMBLE_EXECUTABLE="$<TARGET_FILE:duvore-ensemble>"
    DUVORE_PROGRAM_EXECUTABLE="$<TARGET_FILE:duvore2013>"
    DUVORE_WAVE_EXECUTABLE="$<TARGET_FILE:duvore-wave>")
  if(DUVORE_MPI AND MPI_CXX_FOUND)
    target_compile_definitions(test_ensemble PRIVATE DUVORE_MPIEXEC="${MPIEXEC_EXECUTABLE}")
  endif()
  add_dependencies(test_ensemble duvore-ensemble duvore2013 duvore-wave)
endif()

if(DUVORE_BENCH)
  add_executable(ensemble_bench bench/ensemble_bench.cpp)
  target_link_libraries(ensemble_bench PRIVATE duvore_ensemble)
  target_compile_definitions(ensemble_bench PRIVATE
    DUVORE_ENSEMBLE_EXECUTABLE="$<TARGET_FILE:duvore-ensemble>"
    DUVORE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  add_dependencies(ensemble_bench duvore-ensemble)
endif()
