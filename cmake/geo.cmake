# The program's frame on the Earth (--origin of the companion tool and of duvore-ensemble): a
# transverse Mercator projection of the WGS84 ellipsoid and geodesic distances from
# GeographicLib (Debian: libgeographiclib-dev). Depends on nothing else of the project.

find_package(PkgConfig REQUIRED)
pkg_check_modules(GEOGRAPHICLIB IMPORTED_TARGET geographiclib)
if(NOT GEOGRAPHICLIB_FOUND)
  message(FATAL_ERROR "the companion tool and duvore-ensemble need GeographicLib: install "
                      "libgeographiclib-dev (tools/install-deps.sh does), or configure with "
                      "-DDUVORE_WAVE=OFF")
endif()
duvore_library(geo SOURCES frame.cpp)
target_link_libraries(duvore_geo PUBLIC PkgConfig::GEOGRAPHICLIB)

if(DUVORE_TESTS)
  duvore_tests(geo SOURCES frame_test.cpp DEPENDS duvore_geo)
endif()
