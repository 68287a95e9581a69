#!/usr/bin/env python3
"""Ranks shared libraries by how often the dynamic loader binds a symbol to
them (cmake/KvTargets.cmake, kv_order_load_scopes).

For every library given, the symbols its dynamic relocations name (readelf
-rW: the references the loader looks up, its own exported symbols included)
and the symbols it defines (nm -D --defined-only). A library's weight is the
number of references, over all the libraries given, to a symbol it defines:
about how many lookups end in it. Writes "<weight> <library>" lines, the
heaviest first. The symbol sets are kept per file (path, size, time) in
CACHE, so that only new or changed libraries are read again.

Usage: KvLoadOrder.py OUTPUT CACHE LIBRARY...
"""
import collections
import json
import os
import subprocess
import sys

RELOCATIONS = ('R_X86_64_64', 'R_X86_64_GLOB_DAT', 'R_X86_64_JUMP_SLOT')


def symbols(path):
    out = subprocess.run(['readelf', '-rW', path], capture_output=True, text=True).stdout
    referenced = []
    for line in out.splitlines():
        parts = line.split()
        if len(parts) >= 5 and parts[2] in RELOCATIONS:
            referenced.append(parts[4].split('@')[0])
    out = subprocess.run(['nm', '-D', '--defined-only', path], capture_output=True, text=True).stdout
    defined = []
    for line in out.splitlines():
        parts = line.split()
        if len(parts) == 3:
            defined.append(parts[2].split('@')[0])
    return referenced, sorted(set(defined))


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    output, cache_file, libraries = sys.argv[1], sys.argv[2], sorted(set(sys.argv[3:]))
    cache = {}
    if os.path.exists(cache_file):
        try:
            with open(cache_file, encoding='utf-8') as f:
                cache = json.load(f)
        except (OSError, ValueError):
            cache = {}
    table = {}
    for path in libraries:
        try:
            st = os.stat(path)
        except OSError:
            continue
        stamp = f'{st.st_size}:{st.st_mtime_ns}'
        entry = cache.get(path)
        if not entry or entry.get('stamp') != stamp:
            referenced, defined = symbols(path)
            entry = {'stamp': stamp, 'referenced': referenced, 'defined': defined}
            cache[path] = entry
        table[path] = entry
    references = collections.Counter()
    for entry in table.values():
        references.update(entry['referenced'])
    weights = []
    for path, entry in table.items():
        weights.append((sum(references.get(name, 0) for name in entry['defined']), path))
    weights.sort(key=lambda w: (-w[0], w[1]))
    with open(output, 'w', encoding='utf-8') as f:
        for weight, path in weights:
            f.write(f'{weight} {path}\n')
    tmp = cache_file + '.tmp'
    with open(tmp, 'w', encoding='utf-8') as f:
        json.dump(cache, f)
    os.replace(tmp, cache_file)


if __name__ == '__main__':
    main()
