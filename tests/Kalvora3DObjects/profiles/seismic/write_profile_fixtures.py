#!/usr/bin/env python3
# Writes the SEG-Y lines of the SEG-Y profile tests with segyio into a folder
# and, for those and for any further files named, what segyio reads back:
# <name>.f64 (the samples, little-endian doubles, trace after trace) and
# <name>.pos (per trace "x y elevation" with the header's scalars applied).
# Usage: write_profile_fixtures.py OUT [FILE ...]
import os
import sys

import numpy as np
import segyio

T = segyio.TraceField


def scaled(v, s):
    if s > 0:
        return v * float(s)
    if s < 0:
        return v * (1.0 / abs(s))
    return float(v)


def dump(path, out):
    name = os.path.splitext(os.path.basename(path))[0]
    with segyio.open(path, 'r', ignore_geometry=True) as f:
        data = np.vstack([np.asarray(f.trace[i], dtype=np.float64) for i in range(f.tracecount)])
        data.astype('<f8').tofile(os.path.join(out, name + '.f64'))
        with open(os.path.join(out, name + '.pos'), 'w') as p:
            for h in f.header:
                s = h[T.SourceGroupScalar]
                e = h[T.ElevationScalar]
                p.write('%r %r %r\n' % (scaled(h[T.SourceX], s), scaled(h[T.SourceY], s),
                                        scaled(h[T.ReceiverGroupElevation], e)))


def write(out, name, traces, samples, dt_us):
    path = os.path.join(out, name + '.sgy')
    spec = segyio.spec()
    spec.format = 5
    spec.samples = [i * dt_us / 1000.0 for i in range(samples)]
    spec.tracecount = traces
    spec.endian = 'big'
    with segyio.create(path, spec) as f:
        f.text[0] = segyio.tools.create_text_header({1: 'SEGY PROFILE TEST ' + name.upper()})
        f.bin.update(hdt=dt_us, hns=samples, format=5)
        for i in range(traces):
            # A line running north-east in 100 m steps; receiver group
            # elevations from 12 to 30 (two decimals, scalar -100).
            elev = 12.0 + 18.0 * i / max(1, traces - 1)
            f.header[i] = {
                T.TRACE_SEQUENCE_LINE: i + 1,
                T.TRACE_SAMPLE_COUNT: samples,
                T.TRACE_SAMPLE_INTERVAL: dt_us,
                T.SourceGroupScalar: -10,
                T.SourceX: 5000000 + 1000 * i,
                T.SourceY: 62000000 + 1000 * i,
                T.ElevationScalar: -100,
                T.ReceiverGroupElevation: int(round(elev * 100)),
            }
            # Every sample its own value: trace i, sample k gives 100 i + k - 350.
            f.trace[i] = np.array([100.0 * i + k - 350.0 for k in range(samples)], dtype=np.float32)
    dump(path, out)


def main():
    out = sys.argv[1]
    write(out, 'line', 8, 16, 4000)
    write(out, 'single', 1, 16, 4000)
    for path in sys.argv[2:]:
        dump(path, out)


main()
