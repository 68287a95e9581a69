#!/usr/bin/env python3
# Writes SEG-Y files with segyio and, beside each, the samples segyio reads
# back (<name>.f64: little-endian doubles, trace after trace) and a few trace
# header fields (<name>.hdr: one line per trace). With --read, only reads the
# given files and writes their .f64 and .hdr beside the output folder.
import os
import sys

import numpy as np
import segyio

FIELDS = [segyio.TraceField.TRACE_SEQUENCE_LINE, segyio.TraceField.CDP,
          segyio.TraceField.TRACE_SAMPLE_COUNT, segyio.TraceField.SourceGroupScalar,
          segyio.TraceField.GroupX, segyio.TraceField.GroupY,
          segyio.TraceField.INLINE_3D, segyio.TraceField.CROSSLINE_3D]


def dump(path, out_base):
    with segyio.open(path, 'r', ignore_geometry=True,
                     endian=os.environ.get('KV_SEGY_ENDIAN', 'big')) as f:
        data = np.vstack([np.asarray(f.trace[i], dtype=np.float64) for i in range(f.tracecount)])
        data.astype('<f8').tofile(out_base + '.f64')
        with open(out_base + '.hdr', 'w') as h:
            for i in range(f.tracecount):
                hd = f.header[i]
                h.write(' '.join(str(int(hd[k])) for k in FIELDS) + '\n')


def write(out, fmt, endian, ext):
    name = 'fmt%d_%s_ext%d' % (fmt, endian, ext)
    path = os.path.join(out, name + '.sgy')
    spec = segyio.spec()
    spec.format = fmt
    spec.samples = list(range(0, 4 * 37, 4))
    spec.tracecount = 9
    spec.endian = endian
    spec.ext_headers = ext
    rng = np.random.default_rng(fmt * 10 + ext)
    with segyio.create(path, spec) as f:
        f.text[0] = segyio.tools.create_text_header({1: 'TEST LINE | [SEGY] 1', 2: 'SECOND'})
        for i in range(ext):
            f.text[i + 1] = segyio.tools.create_text_header({1: 'EXTENDED %d' % (i + 1)})
        f.bin.update(hdt=4000, hns=37, format=fmt)
        for t in range(spec.tracecount):
            if fmt == 8:
                v = rng.integers(-128, 128, 37)
            elif fmt == 3:
                v = rng.integers(-32768, 32768, 37)
            elif fmt == 2:
                v = rng.integers(-2**24, 2**24, 37)
            else:
                v = rng.normal(0, 1000, 37)
                v[0] = -118.625
                v[1] = 1.0
            f.header[t] = {
                segyio.TraceField.TRACE_SEQUENCE_LINE: t + 1,
                segyio.TraceField.CDP: 1000 + t,
                segyio.TraceField.TRACE_SAMPLE_COUNT: 37,
                segyio.TraceField.TRACE_SAMPLE_INTERVAL: 4000,
                segyio.TraceField.SourceGroupScalar: -100,
                segyio.TraceField.GroupX: 123456 + t,
                segyio.TraceField.GroupY: -7000 - t,
                segyio.TraceField.INLINE_3D: 5,
                segyio.TraceField.CROSSLINE_3D: 20 + t,
            }
            f.trace[t] = v.astype(np.float32)
    # This segyio writes the last sample of a 16-bit trace short: complete the
    # file to its full size (segyio reads the missing bytes back as zeros).
    size = 3600 + 3200 * ext + spec.tracecount * (240 + 37 * {1: 4, 2: 4, 3: 2, 5: 4, 8: 1}[fmt])
    if os.path.getsize(path) < size:
        os.truncate(path, size)
    os.environ['KV_SEGY_ENDIAN'] = endian
    dump(path, os.path.join(out, name))


def main():
    if sys.argv[1] == '--read':
        out = sys.argv[2]
        for p in sys.argv[3:]:
            dump(p, os.path.join(out, os.path.splitext(os.path.basename(p))[0]))
        return
    out = sys.argv[1]
    for fmt in (1, 2, 3, 5, 8):
        for endian in ('big', 'little'):
            for ext in (0, 2):
                write(out, fmt, endian, ext)


main()
