"""PGA of the shipped scenario on a grid of sites, against the BSSA14 ground-motion model.

    python3 python/examples/pga_distance.py [input file] [figure]

from the repository's folder, with the module on PYTHONPATH (docs/python.md).
"""
import sys

import matplotlib.pyplot as plt
import numpy as np

import duvore

input_file = sys.argv[1] if len(sys.argv) > 1 else "examples/varnak2x-in.csv"
figure = sys.argv[2] if len(sys.argv) > 2 else "pga-distance.png"

scenario = duvore.read_scenario(input_file)
print(scenario)

# Sites at the surface every 7.5 km around the fault (which runs from x = 0 to 30 km along y = 0).
x, y = np.meshgrid(np.arange(-45e3, 75.1e3, 7.5e3), np.arange(-48.75e3, 48.8e3, 7.5e3))
sites = np.column_stack([x.ravel(), y.ravel(), np.zeros(x.size)])

# Spectra (frequencies, sites, 3), then records and measures as duvore-wave makes them.
spectra = duvore.spectra(scenario, sites)
records = duvore.records(spectra, free_surface=True, site="generic-rock-760", highpass=0.2)
measures = duvore.intensity_measures(records, periods=[1.0])
pga = measures.pga_rotd50 / 9.80665  # g

# The model for the same earthquake: Mw and style of faulting from the scenario.
rjb = duvore.distances(scenario, sites)["rjb"]
quake = duvore.gmpe.earthquake(scenario)
r = np.geomspace(1, 100, 50)
median, sigma = duvore.gmpe.bssa14("PGA", quake["mw"], r, vs30=760.0,
                                   mechanism=quake["mechanism"])
median /= 9.80665
at_sites, _ = duvore.gmpe.bssa14("PGA", quake["mw"], rjb, vs30=760.0,
                                 mechanism=quake["mechanism"])
bias = np.mean(np.log(measures.pga_rotd50 / at_sites))
print(f"{len(sites)} sites, PGA {pga.min():.3f} to {pga.max():.3f} g; "
      f"mean ln(simulated / BSSA14) = {bias:+.2f}")

fig, ax = plt.subplots(figsize=(6.4, 4.4))
ax.fill_between(r, median * np.exp(-sigma), median * np.exp(sigma), color="0.85",
                label="BSSA14 median ± σ")
ax.loglog(r, median, "k-", label=f"BSSA14, Mw {quake['mw']:.2f}, Vs30 760 m/s")
ax.loglog(rjb, pga, "o", color="tab:red", markersize=4, label="simulated, RotD50")
ax.set_xlabel("Joyner–Boore distance (km)")
ax.set_ylabel("PGA (g)")
ax.set_title(f"{input_file}: {len(sites)} sites, free surface, generic rock")
ax.grid(True, which="both", linewidth=0.3)
ax.legend()
fig.tight_layout()
fig.savefig(figure, dpi=110)
print("written", figure)
