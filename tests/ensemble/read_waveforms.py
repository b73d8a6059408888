#!/usr/bin/python3
"""Reads duvore-ensemble's --waveforms file with h5py and compares realization 0 with
duvore-wave's time histories of the same run (point-NNN.csv: acceleration, velocity and
displacement of x, y, z in m/s2, m/s and m).

usage: read_waveforms.py FILE.h5 WAVE_DIR [MOTIONS]
MOTIONS (default acc): the comma-separated motions the file must hold, as --waveform-motions
takes them (acc, vel, disp); the file must hold exactly those datasets.
Exit status 0 when every sample of every motion agrees to the digits both files hold: the CSV's
seven significant digits (5e-7 of a value) and float32's 2^-24 (6e-8), so 1e-6 of the value, or
of 1e-6 of the record's peak near zero crossings."""
import csv
import sys

import h5py

# The motions as --waveform-motions, the HDF5 datasets and the CSV headers name them.
MOTIONS = [("acc", "acceleration", "m/s2"), ("vel", "velocity", "m/s"), ("disp", "displacement", "m")]


def main(h5_path, wave_dir, wanted="acc"):
    wanted = wanted.split(",")
    with h5py.File(h5_path, "r") as f:
        present = [m for m in MOTIONS if m[1] in f]
        assert [m[0] for m in present] == [m[0] for m in MOTIONS if m[0] in wanted], \
            (list(f), wanted)
        assert f.attrs["motions"].decode() == ",".join(m[1] for m in present), f.attrs["motions"]
        # The root's units: the one motion's alone, or each motion's with its name.
        units = present[0][2] if len(present) == 1 else \
            ", ".join("%s %s" % (m[1], m[2]) for m in present)
        assert f.attrs["units"].decode() == units, f.attrs["units"]
        realizations = list(f["realization"][:])
        assert realizations[0] == 0, realizations
        names = [n.decode() for n in f["sites/name"][:]]
        dt = float(f.attrs["dt"])
        for s, name in enumerate(names):
            path = "%s/point-%03d.csv" % (wave_dir, s + 1)
            with open(path) as table:
                rows = [r for r in csv.reader(table) if r and not r[0].startswith("#")]
            header, rows = rows[0], rows[1:]
            assert abs(float(rows[1][0]) - dt) < 1e-9, (rows[1][0], dt)
            for word, dataset, units in present:
                data = f[dataset]
                assert data.dtype == "float32", data.dtype
                assert data.attrs["units"] == units.encode(), data.attrs["units"]
                assert data.chunks == (1, 1, 3, data.shape[3]), data.chunks
                assert data.compression == "gzip", data.compression
                assert len(rows) == data.shape[3], (len(rows), data.shape)
                columns = [header.index("%s-%s(%s)" % (word, c, units)) for c in "xyz"]
                record = data[0, s, :, :]  # components x, y, z of realization 0 at site s
                for c, column in enumerate(columns):
                    peak = max(abs(float(r[column])) for r in rows)
                    for j, r in enumerate(rows):
                        want = float(r[column])
                        got = float(record[c, j])
                        if abs(got - want) > 1e-6 * max(abs(want), 1e-6 * peak):
                            print("%s: %s, site %s, component %d, sample %d: %r against %r"
                                  % (h5_path, dataset, name, c, j, got, want))
                            return 1
    print("%s: %s of %d sites of realization 0 agree with %s"
          % (h5_path, ", ".join(m[1] for m in present), len(names), wave_dir))
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:4]))
