# libFuzzer targets for the list-directed reader and for whole runs on arbitrary input files.
# They need clang: configure with CC=clang CXX=clang++ and DUVORE_FUZZ=ON, then build the
# targets fuzz_list_reader and fuzz_run and start them with fuzz/run.sh.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(WARNING "The fuzz targets need clang (libFuzzer); they are left out of this build.")
  return()
endif()

# The program's own libraries get the coverage instrumentation the fuzzer steers by and the
# sanitizers whose reports count as findings. Everything that links them (the program and the
# tests too) links the sanitizer run-times with them.
set(duvore_fuzz_flags -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
    -fno-omit-frame-pointer -g)
foreach(library model fmtio random variation source green output input core driver)
  target_compile_options(duvore_${library} PRIVATE ${duvore_fuzz_flags})
  target_link_options(duvore_${library} INTERFACE -fsanitize=address,undefined)
endforeach()

function(duvore_fuzz_target name)
  add_executable(${name} ${ARGN})
  target_compile_features(${name} PRIVATE cxx_std_20)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
  target_compile_options(${name} PRIVATE -Wall -Wextra -fsanitize=fuzzer,address,undefined
                         -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
endfunction()

duvore_fuzz_target(fuzz_list_reader ${CMAKE_CURRENT_LIST_DIR}/list_reader_fuzz.cpp)
target_link_libraries(fuzz_list_reader PRIVATE duvore_fmtio)
duvore_fuzz_target(fuzz_run ${CMAKE_CURRENT_LIST_DIR}/run_fuzz.cpp)
target_link_libraries(fuzz_run PRIVATE duvore_driver)
