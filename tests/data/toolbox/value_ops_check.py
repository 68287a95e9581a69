#!/usr/bin/python3
# Reads a grid and the result of a value operation on it with GDAL and
# compares the result, node for node, with the same rule done by numpy.
# Usage: value_ops_check.py SOURCE RESULT set|add|multiply|above|below|fill|smooth VALUE RADIUS
import sys

import numpy as np
from osgeo import gdal

BLANK = np.float64(np.float32(1.70141e38))


def read(path):
    ds = gdal.Open(path)
    if ds is None:
        sys.exit("GDAL cannot open " + path)
    return ds.GetRasterBand(1).ReadAsArray().astype(np.float64), ds.GetGeoTransform()


def is_blank(v):
    return (v >= 1.7e38) & (v <= 1.71e38)


s, sgt = read(sys.argv[1])
r, rgt = read(sys.argv[2])
op, c, rad = sys.argv[3], float(sys.argv[4]), int(sys.argv[5])
if s.shape != r.shape or sgt != rgt:
    sys.exit("geometry differs")
b = is_blank(s)
if op == "smooth":
    v = np.where(b, 0.0, s)
    n = (~b).astype(np.float64)

    def box(a):
        p = np.pad(a, rad)
        cs = np.zeros((p.shape[0] + 1, p.shape[1] + 1))
        cs[1:, 1:] = p.cumsum(0).cumsum(1)
        k = 2 * rad + 1
        return cs[k:, k:] - cs[:-k, k:] - cs[k:, :-k] + cs[:-k, :-k]

    sums, counts = box(v), box(n)
    with np.errstate(divide="ignore", invalid="ignore"):
        e = np.where(counts > 0.5, sums / np.maximum(counts, 1), BLANK)
else:
    e = {
        "set": np.where(b, s, c),
        "add": np.where(b, s, s + c),
        "multiply": np.where(b, s, s * c),
        "above": np.where(~b & (s > c), BLANK, s),
        "below": np.where(~b & (s < c), BLANK, s),
        "fill": np.where(b, c, s),
    }[op]
eb = is_blank(e)
rb = is_blank(r)
tol = 1e-9 * np.maximum(1.0, np.abs(np.where(eb, 0, e))) if op == "smooth" else 0
bad_blank = int(np.count_nonzero(eb != rb))
bad_value = int(np.count_nonzero(~eb & ~rb & (np.abs(r - e) > tol)))
print("op=%s nodes=%d blanks=%d bad_blank=%d bad_value=%d" % (op, r.size, int(np.count_nonzero(eb)), bad_blank,
                                                              bad_value))
sys.exit(0 if bad_blank == 0 and bad_value == 0 else 1)
