"""Records and intensity measures against duvore-wave's tables for the same options."""
import os
import subprocess

import numpy as np
import pytest

import duvore
from conftest import EXAMPLE, csv_table, printed, program, run_wave

OPTIONS = dict(free_surface=True, site="generic-rock-760", kappa=0.03, highpass=0.1)
ARGS = ["--free-surface", "--site", "generic-rock-760", "--kappa", "0.03", "--highpass", "0.1"]


def as_printed(a):
    """Seven significant digits, as duvore-wave's tables print them."""
    return np.vectorize(lambda v: printed(v, 7))(a)


@pytest.fixture(scope="module")
def wave_run(example_run):
    done = run_wave(example_run, "grfault.axyz", *ARGS, "-o", "wave")
    assert done.returncode == 0, done.stderr
    g = duvore.read_result_file(str(example_run / "grfault.axyz"))
    records = duvore.records(g, **OPTIONS)
    return example_run / "wave", g, records, duvore.intensity_measures(records)


def test_records_are_duvore_wave_s(wave_run):
    folder, g, r, _ = wave_run
    assert g.dt == 0.01 and g.points is None and "fort.10" in g.source
    assert r.acc.shape == r.vel.shape == r.disp.shape == r.jma.shape == (4096, 3, 3)
    assert r.acc.dtype == np.float64 and r.dt == 0.01 and r.padded_length == 16384
    for point in range(3):
        columns, rows = csv_table(folder / f"point-{point + 1:03}.csv")
        assert columns[1:4] == ["acc-x(m/s2)", "acc-y(m/s2)", "acc-z(m/s2)"]
        table = np.array(rows, dtype=float)
        np.testing.assert_array_equal(table[:, 0], np.round(r.time, 8))
        module = np.concatenate([r.acc[:, point], r.vel[:, point], r.disp[:, point]], axis=1)
        np.testing.assert_array_equal(as_printed(module), table[:, 1:])


def test_measures_are_duvore_wave_s(wave_run):
    folder, _, _, m = wave_run
    _, rows = csv_table(folder / "intensity.csv")
    peaks = {(int(r[0]), r[1]): [float(v) for v in r[2:5]] for r in rows if r[1] != "JMA"}
    jma = {int(r[0]): r[5:] for r in rows if r[1] == "JMA"}
    for i in range(3):
        p = i + 1
        for c, name in enumerate("xyz"):
            assert peaks[p, name] == list(as_printed([m.pga[i, c], m.pgv[i, c], m.pgd[i, c]]))
        for name in ("rotd50", "rotd100"):
            values = [getattr(m, f"{q}_{name}")[i] for q in ("pga", "pgv", "pgd")]
            assert peaks[p, "RotD" + name[4:]] == list(as_printed(values))
        assert jma[p][1:] == [f"{m.jma_intensity[i]:.4f}", f"{m.jma_reported[i]:.1f}",
                              m.jma_class[i]]
        assert float(jma[p][0]) == printed(m.jma_level[i], 7)
    columns, rows = csv_table(folder / "response-spectra.csv")
    table = np.array(rows, dtype=float)
    n = len(m.periods)  # duvore-wave's standard periods
    assert n > 60 and m.psa.shape == (n, 3, 3) and m.psa_rotd50.shape == (n, 3)
    np.testing.assert_array_equal(table[:, 0], as_printed(m.periods))
    module = np.concatenate([m.psa, m.psa_rotd50[..., None], m.psa_rotd100[..., None]], axis=2)
    np.testing.assert_array_equal(table[:, 1:], as_printed(module.reshape(n, 15)))


def test_in_memory_spectra_give_the_same_records_to_the_file_s_rounding(wave_run):
    # The result file rounds the spectra to five digits: the records from the simulated spectra
    # differ from duvore-wave's by about that much of their peak, no more.
    _, _, from_file, _ = wave_run
    s = duvore.read_scenario(str(EXAMPLE))
    r = duvore.records(duvore.spectra(s), **OPTIONS)
    for a, b in ((r.acc, from_file.acc), (r.disp, from_file.disp)):
        assert np.abs(a - b).max() <= 1e-4 * np.abs(b).max()


def test_gmpe_and_distances_are_duvore_wave_s(example_run, wave_run):
    done = run_wave(example_run, "grfault.axyz", *ARGS, "--gmpe", "-o", "gmpe")
    assert done.returncode == 0, done.stderr
    columns, rows = csv_table(example_run / "gmpe" / "gmpe-residuals.csv")
    col = {name.split("(")[0]: k for k, name in enumerate(columns)}
    s = duvore.read_scenario(str(EXAMPLE))
    d = duvore.distances(s)
    eq = duvore.gmpe.earthquake(s)
    vs30 = 760.0  # the generic rock table's
    checked = 0
    for row in rows:
        i = int(row[col["point"]]) - 1
        for name in ("Rrup", "Rjb", "Rx", "Ry0"):
            assert float(row[col[name]]) == printed(d[name.lower()][i], 7)
        measure = row[col["measure"]]
        # The period column is rounded: the model takes the tables' own period.
        period = None
        if measure == "PSA":
            (period,) = [t for t in wave_run[3].periods if abs(t / float(row[col["period"]]) - 1) < 1e-3]
        model = row[col["model"]]
        if model == "BSSA14":
            median, sigma = duvore.gmpe.bssa14(period or measure, eq["mw"], d["rjb"][i], vs30,
                                               mechanism=eq["mechanism"])
        else:
            median, sigma = duvore.gmpe.si_midorikawa_1999(measure, eq["mw"], d["rrup"][i],
                                                           eq["depth"], vs30)
        assert float(row[col["median"]]) == printed(median, 7)
        assert float(row[col["sigma"]]) == printed(sigma, 7)
        checked += 1
    assert checked > 100
    # Vectorised: arrays broadcast as numpy's do.
    median, sigma = duvore.gmpe.bssa14(1.0, [[6.0], [7.0]], np.array([1.0, 10.0, 100.0]))
    assert median.shape == sigma.shape == (2, 3) and median[1, 0] > median[0, 0] > median[0, 2]


def test_a_realization_is_duvore_ensemble_s(example_run):
    # Realization 1 at the observation points: the seeds, spectra, records and measures of
    # duvore-ensemble, which takes the spectra as a result file would hold them.
    if not os.environ.get("DUVORE_ENSEMBLE_EXECUTABLE"):
        pytest.skip("duvore-ensemble is not built (DUVORE_ENSEMBLE=OFF)")
    done = subprocess.run([program("DUVORE_ENSEMBLE_EXECUTABLE"), "varnak2x-in.csv", "--first", "1",
                           "--realizations", "1", "--highpass", "0.1", "-o", "ensemble"],
                          cwd=example_run, capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    columns, rows = csv_table(example_run / "ensemble" / "intensity-measures.csv")
    s = duvore.read_scenario(str(EXAMPLE))
    g = duvore.spectra(s.with_seeds(*duvore.realization_seeds(s, 1)))
    to_file = np.vectorize(lambda v: printed(v, 5))
    rounded = duvore.Spectra(to_file(g.values.real) + 1j * to_file(g.values.imag), g.dom, g.dt)
    m = duvore.intensity_measures(duvore.records(rounded, highpass=0.1))
    for i, row in enumerate(rows):
        module = []
        for q in ("pga", "pgv", "pgd"):
            module += list(getattr(m, q)[i]) + [getattr(m, q + "_rotd50")[i],
                                                getattr(m, q + "_rotd100")[i]]
        module += list(m.psa_rotd50[:, i])
        module += [m.jma_level[i], m.jma_intensity[i], m.jma_reported[i]]
        assert [float(v) for v in row[3:]] == list(as_printed(module))
