#!/usr/bin/python3
"""The expected damage of every asset of exposure.xml under the ground motions of
ensemble/gmf-data.csv, computed from the lognormal fragility functions of fragility.xml alone
(standard library only), and compared with the OpenQuake engine's avg_damages export.

usage: expected_damage.py [AVG_DAMAGES_CSV]

For a continuous fragility function given by the mean m and standard deviation s of the
intensity at which a limit state is reached, that intensity is lognormal with
sigma_ln^2 = ln(1 + (s/m)^2) and median m / sqrt(1 + (s/m)^2), so the probability of reaching
the limit state under a ground motion x is Phi(ln(x / median) / sigma_ln). The fraction of an
asset's buildings in damage state k is P(reach k) - P(reach k + 1); the expected number is
that fraction times the asset's number of buildings, averaged over the events (the
realizations). Each asset takes the ground motions of the site at its longitude and latitude
and, of them, the column of its fragility function's IMT, found by name.

Without an argument the table is printed; with the engine's avg_damages-rlz-000_N.csv each
value is compared and the largest relative difference printed (exit status 1 beyond 1e-5: the
engine reads the ground motions as float32, 6e-8 of a value)."""
import csv
import math
import sys
import xml.etree.ElementTree as ET

NRML = "{http://openquake.org/xmlns/nrml/0.5}"


def phi(z):
    return 0.5 * math.erfc(-z / math.sqrt(2))


def fragility(path):
    root = ET.parse(path).getroot()
    model = root.find(NRML + "fragilityModel")
    states = model.find(NRML + "limitStates").text.split()
    functions = {}
    for f in model.findall(NRML + "fragilityFunction"):
        imls = f.find(NRML + "imls")
        params = {p.get("ls"): (float(p.get("mean")), float(p.get("stddev")))
                  for p in f.findall(NRML + "params")}
        bounds = (float(imls.get("minIML")), float(imls.get("maxIML")))
        functions[f.get("id")] = (imls.get("imt"), bounds, [params[s] for s in states])
    return states, functions


def reach(x, mean, stddev, bounds):
    x = min(max(x, bounds[0]), bounds[1])
    cov2 = (stddev / mean) ** 2
    sigma = math.sqrt(math.log1p(cov2))
    median = mean / math.sqrt(1 + cov2)
    return phi(math.log(x / median) / sigma)


def main(argv):
    states, functions = fragility("fragility.xml")
    with open("ensemble/sitemesh.csv") as f:
        sites = {(round(float(r["lon"]), 5), round(float(r["lat"]), 5)): int(r["site_id"])
                 for r in csv.DictReader(f)}
    gmf = {}  # (site, imt) -> values over the events
    with open("ensemble/gmf-data.csv") as f:
        for r in csv.DictReader(f):
            for column, value in r.items():
                if column.startswith("gmv_"):
                    gmf.setdefault((int(r["site_id"]), column[4:]), []).append(float(value))
    exposure = ET.parse("exposure.xml").getroot().find(NRML + "exposureModel")
    expected = {}
    for a in exposure.iter(NRML + "asset"):
        where = a.find(NRML + "location")
        site = sites[(round(float(where.get("lon")), 5), round(float(where.get("lat")), 5))]
        imt, bounds, params = functions[a.get("taxonomy")]
        number = float(a.get("number"))
        values = gmf[(site, imt)]
        mean = [0.0] * (len(states) + 1)
        for x in values:
            p = [1.0] + [reach(x, m, s, bounds) for m, s in params] + [0.0]
            for k in range(len(states) + 1):
                mean[k] += number * (p[k] - p[k + 1]) / len(values)
        expected[a.get("id")] = (a.get("taxonomy"), imt, mean)
    names = ["no_damage"] + states
    if len(argv) < 2:
        print("asset,taxonomy,imt," + ",".join(names))
        for asset, (taxonomy, imt, mean) in expected.items():
            print("%s,%s,%s,%s" % (asset, taxonomy, imt, ",".join("%.6E" % v for v in mean)))
        return 0
    with open(argv[1]) as f:
        rows = [r for r in csv.reader(f) if r and not r[0].startswith("#")]
    header, worst = rows[0], 0.0
    print("%-5s %-3s %-8s %-10s %13s %13s %9s" % ("asset", "tax", "imt", "state", "engine",
                                                  "independent", "rel.diff"))
    for r in rows[1:]:
        taxonomy, imt, mean = expected[r[0]]
        for k, name in enumerate(names):
            engine = float(r[header.index("structural~" + name)])
            difference = abs(engine - mean[k]) / max(abs(mean[k]), 1e-12)
            worst = max(worst, difference)
            print("%-5s %-3s %-8s %-10s %13.6E %13.6E %9.1E" % (r[0], taxonomy, imt, name, engine,
                                                               mean[k], difference))
    print("largest relative difference: %.2E over %d values" % (worst, (len(rows) - 1) * len(names)))
    return 0 if worst <= 1e-5 else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
