#!/usr/bin/env python3
"""No model library file brings Qt Widgets into a process.

Reads the list of the suite's shared library files the build writes
(build/kv_library_files.txt: "file|kind" a line, kind "model" or "ui"; one
file may hold the code of several libraries of one kind) and checks with ldd
that no file holding model code loads Qt Widgets, directly or through the
libraries it needs: the programs and tests that use the model libraries alone
would get the widgets with it.

With --planted the first user-interface file is listed as a model one too,
and the check must report it (exit 0 when it does).
Usage: check_library_files.py LIST [--planted]
"""
import subprocess
import sys

WIDGETS = ("libQt6Widgets.so", "libQt6OpenGLWidgets.so")


def loaded(path):
    out = subprocess.run(["ldd", path], capture_output=True, text=True, check=True).stdout
    return [line.split()[0] for line in out.splitlines() if line.strip()]


def violations(entries):
    found = []
    for path, kind in entries:
        if kind != "model":
            continue
        widgets = [lib for lib in loaded(path) if lib.startswith(WIDGETS)]
        if widgets:
            found.append(f"{path}: model code, but loads {', '.join(widgets)}")
    return found


def main(argv):
    if len(argv) not in (2, 3) or (len(argv) == 3 and argv[2] != "--planted"):
        print(__doc__)
        return 2
    entries = []
    with open(argv[1], encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line:
                path, kind = line.rsplit("|", 1)
                entries.append((path, kind))
    models = [e for e in entries if e[1] == "model"]
    if not models:
        print("no model library files listed")
        return 1
    if len(argv) == 3:
        ui = [e for e in entries if e[1] == "ui"]
        if not ui:
            print("no user-interface library file to plant")
            return 1
        found = violations([(ui[0][0], "model")])
        if not found:
            print(f"the planted file {ui[0][0]} was not reported")
            return 1
        return 0
    found = violations(entries)
    for v in found:
        print(v)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
