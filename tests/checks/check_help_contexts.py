#!/usr/bin/env python3
"""Every help context a form sets has its page in the help table.

Usage: check_help_contexts.py ROOT HELPIDS
       check_help_contexts.py --planted     (the check fails on a planted context)

ROOT is the tree's root (its src/ is read), HELPIDS the table of help pages
(src/app/HelpIds.txt: "number=address" a line). A help context is set by

    SetHelpContext(widget, EXPR)
    setProperty("HelpContext", EXPR)  or  setProperty(kvHelpContextProperty, EXPR)
    AskUser(text, type, buttons, EXPR)       (a question with a "Help" button)
    ShowHelp(EXPR), HelpHookWiki(EXPR), ApplicationHelp(EXPR), HelpURL(EXPR)

where every whole number of EXPR counts (both sides of "a ? 1 : 2"), and a
name in EXPR counts with the number it is defined as in the tree
("constexpr int Name = 10277;", "static constexpr int HelpContext = ...").
Each of them needs its line in the table, or F1 on that form opens the main
page instead of the form's own.

Prints every context without its line (with where it is set) and exits with
1 when there is any.
"""
import os
import re
import sys
import tempfile

CALLS = re.compile(r'\b(SetHelpContext|setProperty|AskUser|ShowHelp|HelpHookWiki|ApplicationHelp|HelpURL)\s*\(')
NAMED = re.compile(r'\b(?:constexpr|const)\s+(?:static\s+)?int\s+(\w+)\s*=\s*(\d+)\s*;')
NUMBER = re.compile(r'\b\d+\b')
NAME = re.compile(r'\b[A-Za-z_]\w*\b')


def strip_comments(text):
    """The text with comments blanked (lines kept) and string literals kept."""
    out = []
    i, n = 0, len(text)
    while i < n:
        if text.startswith('//', i):
            j = text.find('\n', i)
            i = n if j < 0 else j
        elif text.startswith('/*', i):
            j = text.find('*/', i + 2)
            j = n if j < 0 else j + 2
            out.append('\n' * text.count('\n', i, j))
            i = j
        elif text[i] == '"':
            j = i + 1
            while j < n and text[j] != '"':
                j += 2 if text[j] == '\\' else 1
            out.append(text[i:j + 1])
            i = j + 1
        else:
            out.append(text[i])
            i += 1
    return ''.join(out)


def arguments(text, start):
    """The top-level arguments of the call whose '(' is just before start."""
    depth, args, cur, i = 1, [], [], start
    while i < len(text) and depth:
        c = text[i]
        if c == '"':
            j = i + 1
            while j < len(text) and text[j] != '"':
                j += 2 if text[j] == '\\' else 1
            cur.append(text[i:j + 1])
            i = j + 1
            continue
        if c in '([{':
            depth += 1
        elif c in ')]}':
            depth -= 1
            if depth == 0:
                break
        if c == ',' and depth == 1:
            args.append(''.join(cur))
            cur = []
        else:
            cur.append(c)
        i += 1
    args.append(''.join(cur))
    return [a.strip() for a in args]


def sources(root):
    for top in ('src',):
        for d, _, files in os.walk(os.path.join(root, top)):
            for f in sorted(files):
                if f.endswith(('.cpp', '.h')):
                    p = os.path.join(d, f)
                    with open(p, encoding='utf-8', errors='replace') as fh:
                        yield os.path.relpath(p, root), strip_comments(fh.read())


def context_expressions(path, text):
    """(expression, line) of every place the source sets or asks for a help context."""
    for m in CALLS.finditer(text):
        args = arguments(text, m.end())
        call = m.group(1)
        expr = None
        if call == 'SetHelpContext' and len(args) == 2:
            expr = args[1]
        elif call == 'setProperty' and len(args) == 2 and args[0] in ('"HelpContext"', 'kvHelpContextProperty'):
            expr = args[1]
        elif call == 'AskUser' and len(args) == 4:
            expr = args[3]
        elif call in ('ShowHelp', 'HelpHookWiki', 'ApplicationHelp', 'HelpURL') and len(args) == 1:
            expr = args[0]
        if expr:
            yield expr, text.count('\n', 0, m.start()) + 1


def help_contexts(root):
    """{context number: [where it is set]} of the tree."""
    files = list(sources(root))
    named = {}
    for _, text in files:
        for m in NAMED.finditer(text):
            named.setdefault(m.group(1), set()).add(int(m.group(2)))
    found = {}
    for path, text in files:
        for expr, line in context_expressions(path, text):
            if '"' in expr:
                continue
            numbers = {int(n) for n in NUMBER.findall(expr)}
            for name in NAME.findall(expr):
                numbers |= named.get(name, set())
            for n in numbers:
                if n > 0:
                    found.setdefault(n, []).append(f'{path}:{line}')
    return found


def table(path):
    ids = set()
    with open(path, encoding='utf-8', errors='replace') as fh:
        for line in fh:
            key, eq, value = line.partition('=')
            if eq and key.strip().isdigit() and value.strip():
                ids.add(int(key.strip()))
    return ids


def faults(root, helpids):
    ids = table(helpids)
    return [f'help context {n} ({", ".join(where[:3])}) has no line in {os.path.basename(helpids)}'
            for n, where in sorted(help_contexts(root).items()) if n not in ids]


def planted():
    """The check finds a planted context without its line, and passes when the line is there."""
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        os.makedirs(os.path.join(tmp, 'src'))
        with open(os.path.join(tmp, 'src', 'planted.cpp'), 'w') as f:
            f.write('namespace { constexpr int PlantedContext = 424242; }\n'
                    'void A(QWidget *w) { SetHelpContext(w, 10005); }\n'
                    'void B(QWidget *w) { w->setProperty("HelpContext", mode ? 10077 : 515151); }\n'
                    'void C() { AskUser(QStringLiteral("a, b"), t, {b}, PlantedContext); }\n'
                    '// SetHelpContext(w, 999999) in a comment is no context\n')
        helpids = os.path.join(tmp, 'HelpIds.txt')
        with open(helpids, 'w') as f:
            f.write('1=https://host/Main\n10005=https://host/Main_Window\n10077=https://host/Welcome\n')
        found = faults(tmp, helpids)
        for n in ('424242', '515151'):
            if not any(f'context {n} ' in line for line in found):
                failures.append(f'planted context {n} without its line was not found')
        if len(found) != 2:
            failures.append(f'expected two faults, got: {found}')
        with open(helpids, 'a') as f:
            f.write('424242=https://host/A\n515151=https://host/B\n')
        if faults(tmp, helpids):
            failures.append('the check still fails once the planted lines are in the table')
    return failures


def main(argv):
    if len(argv) == 2 and argv[1] == '--planted':
        failures = planted()
        for f in failures:
            print(f)
        return 1 if failures else 0
    if len(argv) != 3:
        print(__doc__)
        return 2
    found = faults(argv[1], argv[2])
    for f in found:
        print(f)
    return 1 if found else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
