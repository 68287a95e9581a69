#!/usr/bin/env python3
"""The headers check leaves out the headers that the build itself compiles
first in a translation unit; which sources open a unity batch is worked out
when the build is configured (kv_unity_batch_openers.txt). This compares that
with the batches CMake wrote: each batch's first source must be one the
configuration named, and each named one must open a batch."""
import pathlib
import re
import sys

build = pathlib.Path(sys.argv[1])
named = {l.strip() for l in (build / "kv_unity_batch_openers.txt").read_text().splitlines() if l.strip()}
# The batches of the targets as configured now (the build file names them;
# folders of earlier configurations may still hold others).
batches = set(re.findall(r"[^ :|\n]*/Unity/unity_[0-9]+_cxx\.cxx", (build / "build.ninja").read_text()))
actual = set()
for unity in batches:
    path = pathlib.Path(unity)
    if not path.is_absolute():
        path = build / path
    m = re.search(r'^#include "([^"]+)"', path.read_text(), re.M)
    if m:
        actual.add(m.group(1))
unnamed = sorted(actual - named)
missing = sorted(named - actual)
for f in unnamed:
    print(f"opens a batch but was not named: {f}")
for f in missing:
    print(f"named as opening a batch but opens none: {f}")
if not actual:
    print("no unity batches found (unity builds off?)")
sys.exit(1 if unnamed or missing else 0)
