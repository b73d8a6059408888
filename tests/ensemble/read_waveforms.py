#!/usr/bin/python3
"""Reads duvore-ensemble's --waveforms file with h5py and compares realization 0 with
duvore-wave's time histories of the same run (point-NNN.csv, acceleration x, y, z in m/s2).

usage: read_waveforms.py FILE.h5 WAVE_DIR
Exit status 0 when every sample agrees to the digits both files hold: the CSV's seven
significant digits (5e-7 of a value) and float32's 2^-24 (6e-8), so 1e-6 of the value, or of
1e-6 of the record's peak near zero crossings."""
import csv
import sys

import h5py


def main(h5_path, wave_dir):
    with h5py.File(h5_path, "r") as f:
        acc = f["acceleration"]
        assert acc.dtype == "float32", acc.dtype
        assert acc.attrs["units"] == b"m/s2", acc.attrs["units"]
        assert acc.chunks == (1, 1, 3, acc.shape[3]), acc.chunks
        assert acc.compression == "gzip", acc.compression
        realizations = list(f["realization"][:])
        assert realizations[0] == 0, realizations
        names = [n.decode() for n in f["sites/name"][:]]
        dt = float(f.attrs["dt"])
        for s, name in enumerate(names):
            path = "%s/point-%03d.csv" % (wave_dir, s + 1)
            with open(path) as table:
                rows = [r for r in csv.reader(table) if r and not r[0].startswith("#")]
            header, rows = rows[0], rows[1:]
            assert header[1:4] == ["acc-x(m/s2)", "acc-y(m/s2)", "acc-z(m/s2)"], header
            assert len(rows) == acc.shape[3], (len(rows), acc.shape)
            assert abs(float(rows[1][0]) - dt) < 1e-9, (rows[1][0], dt)
            record = acc[0, s, :, :]  # components x, y, z of realization 0 at site s
            for c in range(3):
                peak = max(abs(float(r[1 + c])) for r in rows)
                for j, r in enumerate(rows):
                    want = float(r[1 + c])
                    got = float(record[c, j])
                    if abs(got - want) > 1e-6 * max(abs(want), 1e-6 * peak):
                        print("%s: site %s, component %d, sample %d: %r against %r"
                              % (h5_path, name, c, j, got, want))
                        return 1
    print("%s: %d sites of realization 0 agree with %s" % (h5_path, len(names), wave_dir))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
