#!/usr/bin/env python3
"""The headers-alone check compiles only the headers changed since the stamped
commit, and those that reach a header whose change dropped an include. Runs
scripts/headers-to-check on a small repository of its own through a table of
changes and compares what it lists."""
import os
import pathlib
import subprocess
import sys
import tempfile

script = pathlib.Path(sys.argv[1]) / "scripts" / "headers-to-check"


def git(repo, *args):
    subprocess.run(["git", "-C", str(repo), *args], check=True, capture_output=True)


def listed(repo, since):
    out = subprocess.run([sys.executable, str(script), str(repo), since], check=True,
                         capture_output=True, text=True).stdout.split()
    return sorted(os.path.relpath(p, repo) if p != "ALL" else p for p in out)


failures = []
# (what the change does, files written after the stamp, what must be listed)
cases = [
    ("nothing changed", {}, []),
    ("a body changed", {"base.h": '#include <vector>\nstruct Base { int n; };\n'}, ["base.h"]),
    ("an include dropped", {"base.h": "struct Base {};\n"}, ["base.h", "mid.h", "top.h"]),
    ("an include dropped in the middle", {"mid.h": "struct Mid {};\n"}, ["mid.h", "top.h"]),
    ("a new header", {"fresh.h": "#include <string>\n"}, ["fresh.h"]),
    ("a source only", {"lone.cpp": "int f() { return 1; }\n"}, []),
]
for index, (what, writes, expected) in enumerate(cases):
    with tempfile.TemporaryDirectory() as d:
        repo = pathlib.Path(d)
        git(repo, "init", "-q")
        git(repo, "config", "user.email", "t@example.org")
        git(repo, "config", "user.name", "t")
        (repo / "base.h").write_text("#include <vector>\nstruct Base {};\n")
        (repo / "mid.h").write_text('#include "base.h"\nstruct Mid {};\n')
        (repo / "top.h").write_text('#include "mid.h"\n')
        (repo / "other.h").write_text("#include <string>\n")
        (repo / "lone.cpp").write_text("int f() { return 0; }\n")
        git(repo, "add", "-A")
        git(repo, "commit", "-qm", "stamp")
        stamp = subprocess.run(["git", "-C", str(repo), "rev-parse", "HEAD"], check=True,
                               capture_output=True, text=True).stdout.strip()
        for name, text in writes.items():
            (repo / name).write_text(text)
        # Half of the changes are committed, half left in the work tree: both count.
        if writes and index % 2:
            git(repo, "add", "-A")
            git(repo, "commit", "-qm", what)
        got = listed(repo, stamp)
        if got != sorted(expected):
            failures.append(f"{what}: listed {got}, expected {sorted(expected)}")
        for since in ("", "0123456789abcdef0123456789abcdef01234567"):
            if listed(repo, since) != ["ALL"]:
                failures.append(f"{what}: commit {since!r} unknown but not everything listed")
for f in failures:
    print(f)
sys.exit(1 if failures else 0)
