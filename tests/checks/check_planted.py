#!/usr/bin/env python3
"""The house-rule checks fail on planted violations and pass on clean code.

Usage: check_planted.py REPOSITORY
Builds small trees in a temporary folder, runs scripts/check-layering and
scripts/check-format on them, and exits with 1 when a check misses a planted
violation or flags clean code.
"""
import os
import subprocess
import sys
import tempfile

REPO = os.path.abspath(sys.argv[1])
failures = []


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w', encoding='utf-8') as f:
        f.write(text)


def run(args):
    r = subprocess.run(args, capture_output=True, text=True)
    return r.returncode, r.stdout + r.stderr


def expect(cond, what, output=''):
    if not cond:
        failures.append(what + ('\n' + output if output else ''))


with tempfile.TemporaryDirectory() as tmp:
    widgets = os.path.join(tmp, 'QtWidgets')
    write(os.path.join(widgets, 'QWidget'), '')
    write(os.path.join(widgets, 'QMessageBox'), '')
    low, low_ui, high = (os.path.join(tmp, d) for d in ('low', 'low/ui', 'high'))
    write(os.path.join(high, 'high.h'), '#pragma once\n')
    write(os.path.join(low_ui, 'form.h'), '#pragma once\n')
    clean = ('#include "low.h"\n#include <QString>\n'
             '// A comment may name QMessageBox and "QDialog" strings too.\n'
             'bool isWidgetApp() { return qobject->inherits("QApplication"); }\n')
    write(os.path.join(low, 'low.h'), '#pragma once\n#include "kvErrors.h"\nclass ELow : public kv::EKvError {};\n')
    cases = {
        'layering: an include of a higher layer': '#include "high.h"\n',
        'layering: an include of the own layer\'s user-interface library': '#include "ui/form.h"\n',
        'widgets: a Qt Widgets header': '#include <QWidget>\n',
        'widgets: a widget call': 'void f() { QMessageBox::warning(nullptr, "", ""); }\n',
        'errors: a class on a standard exception': 'class EBad : public std::runtime_error {};\n',
        'errors: a standard exception thrown': 'void g() { throw std::logic_error("x"); }\n',
        'errors: a standard exception made to be thrown elsewhere': 'auto h() { return std::out_of_range("x"); }\n',
    }

    def manifest(source):
        m = os.path.join(tmp, 'manifest.txt')
        write(m, f'kv_low|model|{low}|{os.path.join(low, "low.h")},{source}\n'
                 f'kv_low_ui|ui|{low_ui}|{os.path.join(low_ui, "form.h")}\n'
                 f'kv_high|model|{high}|{os.path.join(high, "high.h")}\n')
        return m

    src = os.path.join(low, 'low.cpp')
    write(src, clean)
    code, out = run([sys.executable, os.path.join(REPO, 'scripts', 'check-layering'), manifest(src), widgets])
    expect(code == 0, 'check-layering flags clean code', out)
    for what, planted in cases.items():
        write(src, clean + planted)
        code, out = run([sys.executable, os.path.join(REPO, 'scripts', 'check-layering'), manifest(src), widgets])
        kind = what.split(':')[0]
        expect(code == 1 and f'low.cpp:5: {kind}:' in out, f'check-layering misses {what}', out)

    # Catch-all handlers: one that logs, rethrows or keeps the error passes;
    # a silent one fails, also when only a comment or a string names a log.
    catch_cases = {
        'logs': ('void f() {\n    try {\n        g();\n    } catch (...) {\n'
                 '        LogCaught(QStringLiteral("A"), QStringLiteral("f"));\n    }\n}\n'),
        'rethrows': 'void f() {\n    try {\n        g();\n    } catch (...) {\n        undo();\n        throw;\n    }\n}\n',
        'keeps the error': ('void f() {\n    try {\n        g();\n    } catch (...) {\n'
                            '        err = std::current_exception();\n    }\n}\n'),
        'silent': 'void f() {\n    try {\n        g();\n    } catch (...) {\n        return;\n    }\n}\n',
        'silent with a comment': ('void f() {\n    try {\n        g();\n    } catch (...) {\n'
                                  '        // LogCaught would go here; throw;\n        x = "throw;";\n    }\n}\n'),
        'silent in a nested handler': ('void f() {\n    try {\n        g();\n    } catch (...) {\n'
                                       '        try {\n            h();\n        } catch (...) {\n        }\n'
                                       '        throw;\n    }\n}\n'),
    }
    for what, text in catch_cases.items():
        path = os.path.join(tmp, 'catch.cpp')
        write(path, text)
        code, out = run([sys.executable, os.path.join(REPO, 'scripts', 'check-catch-all'), path])
        silent = what.startswith('silent')
        expect(code == (1 if silent else 0) and (not silent or 'catch.cpp:' in out),
               f'check-catch-all {"misses" if silent else "flags"} a handler that {what}', out)

    # Formatting: a file in the tree's style passes, a misindented one fails.
    good = os.path.join(tmp, 'good.cpp')
    bad = os.path.join(tmp, 'bad.cpp')
    write(good, 'int f(int a)\n{\n    if (a > 0) {\n        return a;\n    }\n    return -a;\n}\n')
    write(bad, 'int f(int a)\n{\n  if (a > 0) {\n      return a;\n  }\n  return -a;\n}\n')
    code, out = run([sys.executable, os.path.join(REPO, 'scripts', 'check-format'), good])
    expect(code == 0, 'check-format flags a formatted file', out)
    code, out = run([sys.executable, os.path.join(REPO, 'scripts', 'check-format'), bad])
    expect(code == 1 and 'not formatted' in out, 'check-format misses a misindented file', out)

for f in failures:
    print('FAILED:', f)
print('planted violations:', 'all found' if not failures else f'{len(failures)} problem(s)')
sys.exit(1 if failures else 0)
