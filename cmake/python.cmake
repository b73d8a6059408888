# The Python module duvore (pybind11): scenarios, spectra, records and measures as numpy arrays,
# over the same libraries as the programs. Built into <build>/python/, where
# `PYTHONPATH=build/python python3 -c "import duvore"` finds it; `cmake --install build
# --component python` copies it to the interpreter's dist-packages folder (DUVORE_PYTHON_INSTALL_DIR).
#
# The interpreter is Debian's /usr/bin/python3 where it exists (its pybind11, numpy, pytest and
# matplotlib are Debian packages), whatever else comes first on PATH; -DPython3_EXECUTABLE=...
# chooses another. The module is built with the interpreter that runs its tests.

if(NOT DEFINED Python3_EXECUTABLE AND EXISTS /usr/bin/python3)
  set(Python3_EXECUTABLE /usr/bin/python3 CACHE FILEPATH "The Python interpreter of the module")
endif()
find_package(Python3 COMPONENTS Interpreter Development.Module)
if(Python3_FOUND)
  find_package(pybind11 CONFIG QUIET)
endif()
if(NOT Python3_FOUND OR NOT pybind11_FOUND)
  message(STATUS "duvore Python module: pybind11 or the Python headers not found (Debian: "
                 "pybind11-dev, python3-dev); the module and its tests are left out")
  set(DUVORE_PYTHON_BUILT OFF)
  return()
endif()
set(DUVORE_PYTHON_BUILT ON)
message(STATUS "duvore Python module: ${Python3_EXECUTABLE} (Python ${Python3_VERSION}, "
               "pybind11 ${pybind11_VERSION})")

# A shared object takes position-independent code from every library it links: the project's
# libraries under the module are built so (for the programs too, which link the same archives).
# They are never interposed, so the compiler may still inline and bind their calls directly.
function(duvore_position_independent target)
  get_target_property(done ${target} POSITION_INDEPENDENT_CODE)
  if(done)
    return()
  endif()
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_compile_options(${target} PRIVATE -fno-semantic-interposition)
  get_target_property(deps ${target} LINK_LIBRARIES)
  foreach(dep IN LISTS deps)
    if(dep MATCHES "^duvore_" AND TARGET ${dep})
      duvore_position_independent(${dep})
    endif()
  endforeach()
endfunction()
foreach(lib duvore_core duvore_wave duvore_gmpe)
  duvore_position_independent(${lib})
endforeach()

pybind11_add_module(duvore_python MODULE NO_EXTRAS
  ${PROJECT_SOURCE_DIR}/src/python/module.cpp
  ${PROJECT_SOURCE_DIR}/src/python/errors.cpp
  ${PROJECT_SOURCE_DIR}/src/python/scenario.cpp
  ${PROJECT_SOURCE_DIR}/src/python/simulation.cpp
  ${PROJECT_SOURCE_DIR}/src/python/records.cpp
  ${PROJECT_SOURCE_DIR}/src/python/gmpe.cpp
  # The ensemble's realization seeds, without the rest of the ensemble program (MPI).
  ${PROJECT_SOURCE_DIR}/src/ensemble/seeds.cpp)
set_target_properties(duvore_python PROPERTIES OUTPUT_NAME duvore
                      LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/python)
target_link_libraries(duvore_python PRIVATE duvore_core duvore_wave duvore_gmpe)
if(OpenMP_CXX_FOUND)
  target_link_libraries(duvore_python PRIVATE OpenMP::OpenMP_CXX)
endif()

set(DUVORE_PYTHON_INSTALL_DIR
    "lib/python${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}/dist-packages"
    CACHE STRING "Where `cmake --install --component python` puts the module (relative to the prefix)")
install(TARGETS duvore_python LIBRARY DESTINATION ${DUVORE_PYTHON_INSTALL_DIR}
        COMPONENT python EXCLUDE_FROM_ALL)

if(DUVORE_TESTS)
  # pytest with the module's interpreter, one test per file so that ctest -j runs them side by
  # side, each in a temporary folder of its own under the build folder; the tests run the built
  # programs for the tables they compare with.
  foreach(test spectra records errors threads example)
    add_test(NAME python_${test}
             COMMAND ${Python3_EXECUTABLE} -m pytest -q -p no:cacheprovider
                     --basetemp=${PROJECT_BINARY_DIR}/python-test-${test}
                     ${PROJECT_SOURCE_DIR}/python/tests/test_${test}.py)
    set_tests_properties(python_${test} PROPERTIES ENVIRONMENT
      "PYTHONPATH=${PROJECT_BINARY_DIR}/python;MPLBACKEND=Agg;PYTHONDONTWRITEBYTECODE=1;DUVORE_SOURCE_DIR=${PROJECT_SOURCE_DIR};DUVORE_PROGRAM_EXECUTABLE=$<TARGET_FILE:duvore2013>;DUVORE_WAVE_EXECUTABLE=$<TARGET_FILE:duvore-wave>")
    if(TARGET duvore-ensemble)
      set_property(TEST python_${test} APPEND PROPERTY ENVIRONMENT
                   "DUVORE_ENSEMBLE_EXECUTABLE=$<TARGET_FILE:duvore-ensemble>")
    endif()
  endforeach()
endif()
