#!/usr/bin/python3
# Reads two grids and a grid math result with GDAL and compares the result,
# node for node, with the same arithmetic done by numpy.
# Usage: grid_math_check.py A B RESULT add|subtract|divide|multiply
import sys

import numpy as np
from osgeo import gdal

BLANK = np.float64(np.float32(1.70141e38))


def read(path):
    ds = gdal.Open(path)
    if ds is None:
        sys.exit("GDAL cannot open " + path)
    arr = ds.GetRasterBand(1).ReadAsArray().astype(np.float64)
    return arr, ds.RasterXSize, ds.RasterYSize, ds.GetGeoTransform()


def is_blank(v):
    return (v >= 1.7e38) & (v <= 1.71e38)


a, ax, ay, agt = read(sys.argv[1])
b, bx, by, bgt = read(sys.argv[2])
r, rx, ry, rgt = read(sys.argv[3])
op = sys.argv[4]
if (ax, ay) != (bx, by) or (ax, ay) != (rx, ry) or agt != rgt:
    sys.exit("geometry differs: %s %s %s %s" % ((ax, ay), (rx, ry), agt, rgt))
with np.errstate(divide="ignore", invalid="ignore", over="ignore"):
    e = {"add": a + b, "subtract": a - b, "divide": a / b, "multiply": a * b}[op]
blank = is_blank(a) | is_blank(b) | ~np.isfinite(e) | is_blank(e)
e = np.where(blank, BLANK, e + 0.0)
bad_blank = int(np.count_nonzero(is_blank(r) != blank))
bad_value = int(np.count_nonzero(~blank & (r != e)))
neg_zero = int(np.count_nonzero((r == 0) & np.signbit(r)))
print("nodes=%d blanks=%d bad_blank=%d bad_value=%d neg_zero=%d" % (r.size, int(np.count_nonzero(blank)),
                                                                    bad_blank, bad_value, neg_zero))
sys.exit(0 if bad_blank == 0 and bad_value == 0 and neg_zero == 0 else 1)
