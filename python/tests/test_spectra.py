"""Scenarios, source functions and spectra against duvore2013's result file."""
import math
import re

import numpy as np
import pytest

import duvore
from conftest import EXAMPLE, printed


def read_field(text):
    """An E12.5 field as the result file writes it, the three-digit exponent form included."""
    text = text.strip()
    if "E" not in text:
        text = re.sub(r"(?<=\d)([+-]\d+)$", r"E\1", text)
    return float(text)


def result_file(path):
    """dom, nom, nob and the values (nob, nom, 6) of a result file."""
    lines = path.read_text().splitlines()
    dom, iom1, nom = lines[0].split()
    nob = int(lines[1])
    rows = [[read_field(l[1 + 12 * i:13 + 12 * i]) for i in range(6)] for l in lines[5:]]
    assert int(iom1) == 1 and len(rows) == nob * int(nom)
    return float(dom), int(nom), nob, np.array(rows).reshape(nob, int(nom), 6)


def test_spectra_are_the_result_file_at_its_printed_digits(example_run):
    s = duvore.read_scenario(str(EXAMPLE))
    g = duvore.spectra(s)
    dom, nom, nob, file_values = result_file(example_run / "grfault.axyz")
    assert s.sign_changed  # the file holds the ordinary convention, as the module returns it
    assert (g.values.shape, g.values.dtype) == ((nom, nob, 3), np.complex128)
    assert f"{g.dom:10.6f}" == f"{dom:10.6f}" and g.dt == 0.01
    # Every value, real and imaginary, as E12.5 prints it (five significant digits).
    module = np.stack([g.values.real, g.values.imag], axis=-1).reshape(nom, nob, 6)
    mismatches = [(i, k, c) for i in range(nob) for k in range(nom) for c in range(6)
                  if printed(module[k, i, c], 5) != file_values[i, k, c]]
    assert mismatches == []
    # The frequency axis, the points, and the spectra given the same source functions.
    np.testing.assert_array_equal(g.frequencies, np.arange(1, nom + 1) * s.dom / (2 * math.pi))
    np.testing.assert_array_equal(g.points, s.points)
    f = duvore.source_functions(s)
    assert (f.spectra.shape, f.spectra.dtype) == ((nom + 1, 32, 2), np.complex128)
    assert (f.series.shape, f.series.dtype) == ((2 * nom, 32, 2), np.float64)
    assert f.time[1] == s.dt and not f.series.flags.writeable
    np.testing.assert_array_equal(duvore.spectra(s, s.points[::-1], sources=f).values,
                                  g.values[:, ::-1, :])


def test_scenario_fields_and_seeds(example_run):
    s = duvore.read_scenario(str(EXAMPLE))
    console = (example_run / "console.txt").read_text()
    mw = re.search(r"Mw \(by Hanks and Kanamori,1979\) =\s*(\S+)", console).group(1)
    assert f"{s.mw:.8f}" == mw
    # The sub-faults' corner frequencies and rupture times as the listing prints them.
    listing = (example_run / "fort.10").read_text()
    fc = re.findall(r"fc & fmax \(Hz\) =\s*\S+\s+(\S+)", listing)
    delay = re.findall(r"Total Time Delay, r/Vr & delta Tr \(s\) =\s*(\S+)", listing)
    assert [f"{v:.3f}" for v in s.subfaults["fc"]] == fc
    assert [f"{v:.3f}" for v in s.subfaults["rupture_time"]] == delay
    assert (s.nt, s.nom, s.dt) == (4096, 2048, 0.01)
    assert s.fault["nl"] * s.fault["nw"] == len(s.subfaults["slip"]) == 32
    assert s.fault["mechanism"] == "strike-slip" and s.medium["vs"] == 3500
    assert s.subfaults["slip"].max() == 1.1 and s.points.shape == (3, 3)
    assert s.seeds == duvore.realization_seeds(s, 0) == (321, 13)
    # Another realization draws other numbers; the same seeds give the same numbers.
    points = [[15000, 5000, 0]]
    r1 = s.with_seeds(*duvore.realization_seeds(s, 1))
    assert r1.seeds != s.seeds and s.seeds == (321, 13)
    a, b = duvore.spectra(r1, points).values, duvore.spectra(s, points).values
    assert not np.array_equal(a, b)
    np.testing.assert_array_equal(duvore.spectra(r1.with_seeds(*s.seeds), points).values, b)
    with pytest.raises(IndexError):
        duvore.realization_seeds(s, 10**6)


def test_progress_is_reported_in_order():
    s = duvore.read_scenario(str(EXAMPLE))
    calls = []
    duvore.spectra(s, [[0, 30000, 0]], progress=lambda *a: calls.append(a))
    sources = [c for c in calls if c[0] == "source functions"]
    spectra = [c for c in calls if c[0] == "spectra"]
    assert [c[1] for c in sources] == list(range(1, 33)) and sources[-1][2] == 32
    done = [c[1] for c in spectra]
    assert done == sorted(done) and done[-1] == spectra[-1][2] == 2048
    # An exception of the callback comes out once the computation is over.
    def fail(*_):
        raise KeyError("stop here")
    with pytest.raises(KeyError, match="stop here"):
        duvore.spectra(s, [[0, 30000, 0]], progress=fail)
