#!/usr/bin/env python3
"""Writes the assembly of a library that stands in for outside shared
libraries and loads them on the first call (cmake/KvOnDemand.cmake).

Every function the outside libraries export (strong text symbols) becomes a
small entry of the same name: it jumps through its slot of a table, and while
the slot is empty it hands its number to kvOnDemandResolve (kvOnDemandLoad.cpp),
which loads the library that defines the function, looks the function up there,
fills the slot and returns its address; the entry then jumps there with the
caller's registers as they were. The table, the names and the library names are
written beside the entries.

Usage: kv_on_demand_stub.py OUTPUT.S [LIBRARY...] [--local LIBRARY...] [--keep LIBRARY...]
                            [--signals-in FOLDER...] [--objects SONAME OBJECT...]

The functions that a library after --keep exports as well (a library the
programs load at start anyway) get no entry: their callers keep binding to
that library, and the outside library is not loaded for them.

A library after --local is loaded apart from the program's global scope and
binds its own references to itself first: it exports C functions under the
names of another library's (QuaZip's copy of minizip: zipOpen, unzOpen ...
with another meaning), which must neither capture that library's callers nor
be captured by it. Only its C++ functions get entries.

A library of our own whose callers are linked before it (the charts, which
the forms that show them call) is named after --objects by its soname and
the object files it is linked from: the entries are made from the functions
those files define, so the stand-in does not wait for the library's link.

The Qt signals declared in the headers of the folders after --signals-in
(under Q_SIGNALS:) get no entry: a connection by member function compares
the signal's address with the library's own, and a library loaded later
(Qt's own plug-ins) that connects to them must bind to the library, not to
an entry. Our code connects to those signals by name (kvSignalConnect.h).
"""
import glob
import os
import re
import subprocess
import sys

# Names of the C++ standard library's and the compiler's own instantiations
# that a library may export as strong symbols; they stay with their owners.
SKIP_PREFIXES = ('_ZNSt', '_ZNKSt', '_ZSt', '_ZN9__gnu_cxx', '_ZNK9__gnu_cxx', '_ZGV', '__')
SKIP_NAMES = {'_init', '_fini', 'main'}


def soname(path):
    out = subprocess.run(['readelf', '-dW', path], check=True, capture_output=True, text=True).stdout
    for line in out.splitlines():
        if '(SONAME)' in line and '[' in line:
            return line[line.index('[') + 1:line.rindex(']')]
    return os.path.basename(path)


def exported(path):
    """The (type, name) of every symbol the library defines; a default
    version ("name@@Qt_6") stands under the plain name: our libraries linked
    against the entries ask for no version, and an object without versions
    answers any request."""
    out = subprocess.run(['nm', '-D', '--defined-only', path], check=True, capture_output=True, text=True).stdout
    symbols = []
    for line in out.splitlines():
        parts = line.split()
        if len(parts) == 3:
            symbols.append((parts[1], parts[2].split('@@')[0]))
    return symbols


def functions(path):
    return [name for kind, name in exported(path)
            if kind == 'T' and '@' not in name and name not in SKIP_NAMES and not name.startswith(SKIP_PREFIXES)]


def object_functions(paths):
    """The functions that object files define for other files (global text
    symbols), in the order of the files."""
    out = subprocess.run(['nm', '--defined-only', '--extern-only'] + paths, check=True, capture_output=True,
                         text=True).stdout
    names = []
    for line in out.splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[1] == 'T' and parts[2] not in SKIP_NAMES \
                and not parts[2].startswith(SKIP_PREFIXES):
            names.append(parts[2])
    return names


CLASS = re.compile(r'^\s*class\s+(?:Q_[A-Z_]+_EXPORT\s+)?([A-Za-z_]\w*)\b[^;]*$')
SECTION = re.compile(r'^\s*(?:public|protected|private|Q_SLOTS|Q_SIGNALS|signals|slots)\b[^:]*:(?!:)')
SIGNAL = re.compile(r'\b([A-Za-z_]\w*)\s*\(')


def qt_signals(folders):
    """Class::name of every signal declared in the headers of the folders."""
    names = set()
    for folder in folders:
        for header in sorted(glob.glob(os.path.join(folder, '*.h'))):
            with open(header, encoding='utf-8', errors='replace') as f:
                current, in_signals = None, False
                for line in f:
                    m = CLASS.match(line)
                    if m and not line.rstrip().endswith(';'):
                        current, in_signals = m.group(1), False
                        continue
                    if SECTION.match(line):
                        in_signals = bool(re.match(r'^\s*(?:Q_SIGNALS|signals)\s*:', line))
                        continue
                    if in_signals and current:
                        m = SIGNAL.search(line)
                        if m:
                            names.add(current + '::' + m.group(1))
    return names


def demangled(names):
    out = subprocess.run(['c++filt'], input='\n'.join(names), check=True, capture_output=True, text=True).stdout
    return out.split('\n')[:len(names)]


def kept_functions(path):
    return {name.split('@')[0] for kind, name in exported(path) if kind in ('T', 'W', 'i')}


def options(args, flags):
    """The arguments by the flag before them (None: before any flag)."""
    groups = {flag: [] for flag in (None,) + flags}
    current = None
    for arg in args:
        if arg in flags:
            current = arg
        else:
            groups[current].append(arg)
    return groups


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    output = sys.argv[1]
    groups = options(sys.argv[2:], ('--local', '--keep', '--signals-in', '--objects'))
    libraries, local, keep, signal_folders, objects = (
        groups[k] for k in (None, '--local', '--keep', '--signals-in', '--objects'))
    flags = [0] * len(libraries) + [1] * len(local)
    libraries = libraries + local
    names = [soname(path) for path in libraries]
    listed = [functions(path) for path in libraries]
    if objects:
        if len(objects) < 2:
            sys.exit(__doc__)
        flags.append(0)
        names.append(objects[0])
        listed.append(object_functions(objects[1:]))
    if not names or len(names) > 255:  # a library's number is a byte
        sys.exit(__doc__)
    entries = []  # (name, library index)
    seen = set()
    for path in keep:
        seen.update(kept_functions(path))
    for index, library_functions in enumerate(listed):
        for name in library_functions:
            if flags[index] and not name.startswith('_Z'):
                continue
            if name not in seen:
                seen.add(name)
                entries.append((name, index))
    signals = qt_signals(signal_folders)
    if signals:
        plain = demangled([name for name, _ in entries])
        entries = [e for e, p in zip(entries, plain) if p.split('(')[0] not in signals]
    if not entries:
        sys.exit('kv_on_demand_stub.py: no functions in ' + ' '.join(names))
    lines = [
        '# Written by cmake/ondemand/kv_on_demand_stub.py: do not edit.',
        '\t.text',
        # The common path of an empty slot: %r11 holds the entry's number.
        # The argument registers (and %rax, the vector count of a variadic
        # call) are kept around the lookup, then the function runs in place
        # of the entry.
        '\t.p2align 4',
        '\t.type kv_on_demand_common,@function',
        'kv_on_demand_common:',
        '\t.cfi_startproc',
        '\tpushq %rbp',
        '\t.cfi_def_cfa_offset 16',
        '\t.cfi_offset %rbp, -16',
        '\tmovq %rsp, %rbp',
        '\t.cfi_def_cfa_register %rbp',
        '\tpushq %rdi',
        '\tpushq %rsi',
        '\tpushq %rdx',
        '\tpushq %rcx',
        '\tpushq %r8',
        '\tpushq %r9',
        '\tpushq %rax',
        '\tsubq $136, %rsp',
    ]
    for i in range(8):
        lines.append(f'\tmovdqu %xmm{i}, {16 * i}(%rsp)')
    lines += [
        '\tmovl %r11d, %edi',
        '\tcall kvOnDemandResolve@PLT',
        '\tmovq %rax, %r11',
    ]
    for i in range(8):
        lines.append(f'\tmovdqu {16 * i}(%rsp), %xmm{i}')
    lines += [
        '\taddq $136, %rsp',
        '\tpopq %rax',
        '\tpopq %r9',
        '\tpopq %r8',
        '\tpopq %rcx',
        '\tpopq %rdx',
        '\tpopq %rsi',
        '\tpopq %rdi',
        '\tpopq %rbp',
        '\t.cfi_def_cfa %rsp, 8',
        '\tjmp *%r11',
        '\t.cfi_endproc',
        '\t.size kv_on_demand_common, .-kv_on_demand_common',
    ]
    for i, (name, _) in enumerate(entries):
        lines += [
            f'\t.globl "{name}"',
            f'\t.type "{name}",@function',
            f'"{name}":',
            f'\tmovq kvOnDemandSlots+{8 * i}(%rip), %r11',
            '\ttestq %r11, %r11',
            f'\tjz 1f',
            '\tjmp *%r11',
            f'1:\tmovl ${i}, %r11d',
            '\tjmp kv_on_demand_common',
            f'\t.size "{name}", .-"{name}"',
        ]
    lines += [
        '\t.bss',
        '\t.p2align 3',
        '\t.globl kvOnDemandSlots',
        '\t.hidden kvOnDemandSlots',
        'kvOnDemandSlots:',
        f'\t.zero {8 * len(entries)}',
        # Per library: its handle once loaded.
        '\t.globl kvOnDemandHandles',
        '\t.hidden kvOnDemandHandles',
        'kvOnDemandHandles:',
        f'\t.zero {8 * len(names)}',
        '\t.section .rodata',
        '\t.globl kvOnDemandCount',
        '\t.hidden kvOnDemandCount',
        '\t.p2align 2',
        'kvOnDemandCount:',
        f'\t.long {len(entries)}',
        '\t.globl kvOnDemandLibraryCount',
        '\t.hidden kvOnDemandLibraryCount',
        'kvOnDemandLibraryCount:',
        f'\t.long {len(names)}',
        # Per entry: the offset of its name in kvOnDemandNames and its library.
        '\t.globl kvOnDemandNameOffsets',
        '\t.hidden kvOnDemandNameOffsets',
        'kvOnDemandNameOffsets:',
    ]
    offset = 0
    for name, _ in entries:
        lines.append(f'\t.long {offset}')
        offset += len(name) + 1
    lines += ['\t.globl kvOnDemandLibraryOf', '\t.hidden kvOnDemandLibraryOf', 'kvOnDemandLibraryOf:']
    for _, index in entries:
        lines.append(f'\t.byte {index}')
    # Per library: 1 when it is loaded apart (--local).
    lines += ['\t.globl kvOnDemandLibraryLocal', '\t.hidden kvOnDemandLibraryLocal', 'kvOnDemandLibraryLocal:']
    for flag in flags:
        lines.append(f'\t.byte {flag}')
    lines += ['\t.globl kvOnDemandNames', '\t.hidden kvOnDemandNames', 'kvOnDemandNames:']
    for name, _ in entries:
        lines.append(f'\t.asciz "{name}"')
    # The library names, one after the other, in the order of LIBRARY.
    lines += ['\t.globl kvOnDemandLibraries', '\t.hidden kvOnDemandLibraries', 'kvOnDemandLibraries:']
    for name in names:
        lines.append(f'\t.asciz "{name}"')
    lines.append('\t.section .note.GNU-stack,"",@progbits')
    text = '\n'.join(lines) + '\n'
    old = None
    if os.path.exists(output):
        with open(output, encoding='utf-8') as f:
            old = f.read()
    if old != text:
        with open(output, 'w', encoding='utf-8') as f:
            f.write(text)


if __name__ == '__main__':
    main()
