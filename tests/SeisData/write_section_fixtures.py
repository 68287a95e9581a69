#!/usr/bin/env python3
# Writes the SEG-Y files of the section tests with segyio into the given
# folder and, beside each, the samples segyio reads back (<name>.f64:
# little-endian doubles, trace after trace).
import math
import os
import sys

import numpy as np
import segyio


def signal(trace, t):
    # A smooth signal, well below the Nyquist frequency of 4 ms sampling.
    return (1.0 + 0.1 * trace) * math.sin(2 * math.pi * 6.0 * t + 0.3 * trace) + 0.05 * trace


def write(out, name, fmt, traces, samples, dt_us, delay_ms, header, value, nan_at=None):
    path = os.path.join(out, name + '.sgy')
    spec = segyio.spec()
    spec.format = fmt
    spec.samples = [delay_ms + i * dt_us / 1000.0 for i in range(samples)]
    spec.tracecount = traces
    spec.endian = 'big'
    with segyio.create(path, spec) as f:
        f.text[0] = segyio.tools.create_text_header({1: 'SECTION TEST ' + name.upper()})
        f.bin.update(hdt=dt_us, hns=samples, format=fmt)
        for i in range(traces):
            h = {
                segyio.TraceField.TRACE_SAMPLE_COUNT: samples,
                segyio.TraceField.TRACE_SAMPLE_INTERVAL: dt_us,
                segyio.TraceField.DelayRecordingTime: delay_ms,
            }
            h.update(header(i))
            f.header[i] = h
            v = np.array([value(i, (delay_ms + k * dt_us / 1000.0) / 1000.0) for k in range(samples)],
                         dtype=np.float32)
            if nan_at and nan_at[0] == i:
                v[nan_at[1]] = np.nan
            f.trace[i] = v
    with segyio.open(path, 'r', ignore_geometry=True) as f:
        data = np.vstack([np.asarray(f.trace[i], dtype=np.float64) for i in range(f.tracecount)])
        data.astype('<f8').tofile(os.path.join(out, name + '.f64'))


def located(i):
    return {
        segyio.TraceField.TRACE_SEQUENCE_LINE: i + 1,
        segyio.TraceField.CDP: 100 + i,
        segyio.TraceField.SourceGroupScalar: -10,
        segyio.TraceField.SourceX: 50000 + 100 * i,
        segyio.TraceField.SourceY: 70000 - 30 * i,
        segyio.TraceField.GroupX: 90000 + 100 * i,
        segyio.TraceField.GroupY: 10000 + 100 * i,
        segyio.TraceField.ElevationScalar: -100,
        segyio.TraceField.ReceiverGroupElevation: 12000 + 50 * i,
        segyio.TraceField.CDP_X: 700 + i,
        segyio.TraceField.CDP_Y: 800 + i,
        segyio.TraceField.INLINE_3D: 7,
        segyio.TraceField.CROSSLINE_3D: 30 + i,
    }


def unlocated(i):
    return {
        segyio.TraceField.TRACE_SEQUENCE_FILE: 0,
        segyio.TraceField.ElevationScalar: 1,
        segyio.TraceField.ReceiverGroupElevation: -20 - i,
        segyio.TraceField.CDP_X: -300 + 7 * i,
        segyio.TraceField.CDP_Y: 400 - 7 * i,
    }


def main():
    out = sys.argv[1]
    # Ten located traces of a smooth signal, IEEE floats, one NaN sample.
    write(out, 'located', 5, 10, 250, 4000, 0, located, signal, nan_at=(2, 5))
    # Negative samples, no positions and no CDP numbers, IBM floats.
    write(out, 'negative', 1, 4, 60, 2000, 0, unlocated, lambda i, t: -1.0 - i - 10.0 * t)
    # A recording delay of 100 ms, IBM floats.
    write(out, 'delayed', 1, 3, 200, 4000, 100, located, signal)
    # No sample interval anywhere.
    write(out, 'nointerval', 5, 2, 30, 0, 0, located, signal)


main()
