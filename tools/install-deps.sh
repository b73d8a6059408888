#!/usr/bin/env bash
# Installs the Debian packages the build needs, when any is missing.
set -euo pipefail
packages=(g++ cmake make libgtest-dev libomp-dev clang libclang-rt-14-dev clang-tidy)
# The companion tool draws its plots with PLplot's cairo driver.
packages+=(libplplot-dev plplot-driver-cairo pkg-config libpng-dev)
# duvore-ensemble spreads its tasks over the processes of an MPI job (optional at build time).
packages+=(libopenmpi-dev openmpi-bin)
# The Python module duvore (pybind11) for Debian's python3, its tests (pytest) and the example's
# plot (matplotlib).
packages+=(python3-dev pybind11-dev python3-pybind11 python3-numpy python3-pytest python3-matplotlib)
# Sites in longitude and latitude (--origin): GeographicLib's transverse Mercator projection.
packages+=(libgeographiclib-dev)
# duvore-ensemble --waveforms writes HDF5; the tests read it back with h5py.
packages+=(libhdf5-dev python3-h5py)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}" >/dev/null
fi
