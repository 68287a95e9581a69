#!/usr/bin/env python3
"""Every option a dialog stores is read by the code that does the work.

Usage: check_option_readers.py MANIFEST TABLE
       check_option_readers.py --planted     (the check fails on planted faults)

MANIFEST is build/kv_libraries.txt (one library a line,
"name|kind|include root|source,source,..."); TABLE is option-readers.txt.

The options are the fields of the settings structures: every class or struct
whose name begins with "T" and ends in "Settings" (not a form or frame, and not
the number formats TFormatSettings and TScopedFormatSettings), with its public
data members and the names of its public "Set..." setters, and the general
settings of the program-wide object (the KV_GLOBAL_PROP lines of the block
"general settings (persisted)" of kvKalvoraGlobal.h, struct TekKalvoraGlobal).

A field is written by a dialog when a source of a user-interface library that
sees the structure's header (includes it, directly or through other headers)
assigns it (".F =", "->F =", compound assignments), calls its setter
(".SetF(", "->SetF(") or takes its address ("&x.F"), outside functions that
read or write the project or the settings store or copy the structure
(SaveXML, LoadXML, Assign, CopyFrom, ...) and outside the structure's own
functions.

Every field a dialog writes has one line in the table, and every line names
such a field:

    Struct.Field | file | function [| token]

the program code that reads the field for the work: the function (as defined
in the file, relative to src/) reads the field (".F", "->F", "F()", or
without qualification in a function of the structure itself, or the token,
for instance the settings-store key through which it reads the stored value);
the file is not a dialog (a source that, or whose header, defines a class
on QDialog) that writes the field, and the function is not one that reads or writes the
project or the settings store. A window that sets an option with a command
of its own and works with it (a profile window's "Show Top Plot") may be its
reader. A reader that only returns the field (a getter: it takes no arguments,
its body one return statement) is followed to its callers: one of them, outside the
dialogs that write the field and outside the functions that read or write
the project or the settings store, must be program code that works with it
(itself followed when it is a getter too); a getter that only the option's
own dialog calls to fill itself, or only its XML, reads nothing. Or

    Struct.Field | stored | reason

for a field that is kept and not read for any work, with the reason.

Prints every fault and exits with 1 when there is any.
"""
import os
import re
import sys
import tempfile

FORM_PREFIX = re.compile(r'^(Tf|Tfr|Tfrm|TFrm|TTFrm|TFrame)[A-Z]')
NOT_OPTIONS = {'TFormatSettings', 'TScopedFormatSettings'}
STRUCT = re.compile(r'^\s*(class|struct)\s+(T\w*Settings)\b([^;{]*)\{', re.M)
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
# Functions that read or write the project, the cache files or the settings store.
PERSISTENCE = re.compile(r'(XML|Cache|(^|::)(Save|Load)\w*|Assign|CopyFrom|operator\s*=|(Read|Write)(Settings|Registry)'
                         r'|GeneralSettings)$')
FUNCTION_START = re.compile(r'(?:^|(?<=[\s*&:;}]))((?:[A-Za-z_]\w*::)*~?[A-Za-z_]\w*|operator\s*\S+?)\s*\(', re.M)
KEYWORDS = {'if', 'for', 'while', 'switch', 'catch', 'return', 'sizeof', 'decltype', 'static_cast',
            'dynamic_cast', 'reinterpret_cast', 'const_cast', 'alignof', 'noexcept', 'throw', 'new', 'delete'}


def strip_comments(text, keep_strings=True):
    """The text with comments blanked (lines kept); string literals kept or blanked."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith('//', i):
            j = text.find('\n', i)
            i = n if j < 0 else j
        elif text.startswith('/*', i):
            j = text.find('*/', i + 2)
            j = n if j < 0 else j + 2
            out.append('\n' * text.count('\n', i, j))
            i = j
        elif c in '"\'':
            if text.startswith('R"', i - 1) and c == '"':
                m = re.match(r'"([^(]*)\(', text[i:])
                end = text.find(')' + (m.group(1) if m else '') + '"', i)
                j = n if end < 0 else end + len(m.group(1) if m else '') + 2
            else:
                j = i + 1
                while j < n and text[j] != c and text[j] != '\n':
                    j += 2 if text[j] == '\\' else 1
                j += 1
            lit = text[i:j]
            out.append(lit if keep_strings else c + ' ' * max(0, len(lit) - 2) + c)
            i = j
        else:
            out.append(c)
            i += 1
    return ''.join(out)


def matching_brace(text, open_pos):
    """The position after the brace that closes the one at open_pos."""
    depth = 0
    for j in range(open_pos, len(text)):
        if text[j] == '{':
            depth += 1
        elif text[j] == '}':
            depth -= 1
            if depth == 0:
                return j + 1
    return len(text)


def skip_group(code, j, open_ch, close_ch):
    """The position after the group that opens at j."""
    depth = 0
    while j < len(code):
        if code[j] == open_ch:
            depth += 1
        elif code[j] == close_ch:
            depth -= 1
            if depth == 0:
                return j + 1
        j += 1
    return j


def functions(code):
    """(name, body start, body end, takes no arguments) of every function defined in the code (strings blanked)."""
    found = []
    n = len(code)
    for m in FUNCTION_START.finditer(code):
        name = re.sub(r'\s+', '', m.group(1))
        if name.split('::')[-1] in KEYWORDS:
            continue
        # Calls in expressions and member initializers are no definitions.
        before = code[:m.start(1)].rstrip()
        if before.endswith(('.', '->', ',', '=', '(', '!', '?', '&&', '||', 'return', 'new')) or (
                before.endswith(':') and not before.endswith('::')
                and not re.search(r'\b(public|private|protected|signals|slots)\s*:$', before)):
            continue
        no_arguments = re.fullmatch(r'\(\s*(void\s*)?\)', code[m.end() - 1:skip_group(code, m.end() - 1, '(', ')')])
        j = skip_group(code, m.end() - 1, '(', ')')
        # Qualifiers, a trailing return type, then an initializer list or the body.
        q = re.match(r'(\s*(const|override|final|noexcept|mutable|volatile|&&?|->\s*[\w:<>,\s\*&]+?))*\s*', code[j:])
        j += q.end()
        if j < n and code[j] == ':' and code[j:j + 2] != '::':
            j += 1
            while True:
                init = re.match(r'\s*[A-Za-z_][\w:]*(\s*<[^;{}()]*>)?\s*', code[j:])
                if not init:
                    break
                j += init.end()
                if j < n and code[j] == '(':
                    j = skip_group(code, j, '(', ')')
                elif j < n and code[j] == '{':
                    j = skip_group(code, j, '{', '}')
                else:
                    break
                sep = re.match(r'\s*,', code[j:])
                if not sep:
                    break
                j += sep.end()
            j += len(code[j:]) - len(code[j:].lstrip())
        if j < n and code[j] == '{':
            found.append((name, j, matching_brace(code, j), bool(no_arguments)))
    return found


def enclosing(funcs, position):
    """The innermost function whose body holds the position; None outside all."""
    best = None
    for name, start, end, no_arguments in funcs:
        if start <= position < end and (best is None or start >= best[1]):
            best = (name, start, end, no_arguments)
    return best


def top_level_statements(body):
    """The statements at the top level of a class body: (text, public)."""
    statements = []
    cur = []
    depth = 0
    i = 0
    while i < len(body):
        c = body[i]
        if c == '{':
            depth += 1
        elif c == '}':
            depth -= 1
            if depth == 0:
                cur.append(c)
                rest = body[i + 1:].lstrip()
                if not rest.startswith(';') and not rest.startswith(','):
                    statements.append(''.join(cur))
                    cur = []
                i += 1
                continue
        if depth == 0 and c == ';':
            statements.append(''.join(cur))
            cur = []
        elif depth == 0 and c == ':' and re.search(r'\b(public|private|protected)\s*$', ''.join(cur)) \
                and body[i + 1:i + 2] != ':':
            statements.append(''.join(cur) + ':')
            cur = []
        else:
            cur.append(c)
        i += 1
    return statements


def strip_templates(text):
    """The text without template argument lists."""
    prev = None
    while prev != text:
        prev = text
        text = re.sub(r'<[^<>]*>', '', text)
    return text


def struct_fields(kind, body):
    fields = set()
    public = kind == 'struct'
    for st in top_level_statements(body):
        s = ' '.join(st.split())
        label = re.fullmatch(r'(public|private|protected)\s*:', s)
        if label:
            public = label.group(1) == 'public'
            continue
        if not public or not s:
            continue
        setter = re.match(r'(?:virtual\s+)?void\s+Set(\w+)\s*\(', s)
        if setter:
            fields.add(setter.group(1))
            continue
        if re.match(r'(using|friend|typedef|template|static_assert|enum|class|struct|union|static|Q_\w+)\b', s):
            continue
        decl = strip_templates(s)
        decl = re.split(r'=|\{', decl, maxsplit=1)[0].strip()
        if '(' in decl or '~' in decl or 'operator' in decl:
            continue
        for k, part in enumerate(decl.split(',')):
            m = re.search(r'([A-Za-z_]\w*)\s*(\[[^\]]*\])*\s*$', part)
            # The first declarator holds the type as well; further ones are bare names.
            if m and (k > 0 or len(re.findall(r'\w+', part)) >= 2):
                fields.add(m.group(1))
    return fields


def read_manifest(path):
    files = {}
    with open(path, encoding='utf-8') as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith('#'):
                continue
            name, kind, _root, sources = line.split('|')
            for s in sources.split(','):
                if s and os.path.isfile(s):
                    files.setdefault(os.path.normpath(s), kind)
    return files


def load_sources(kinds):
    src = {}
    for path in kinds:
        with open(path, encoding='utf-8', errors='replace') as f:
            text = f.read()
        src[path] = {'text': text, 'code': strip_comments(text), 'blank': strip_comments(text, keep_strings=False)}
    return src


def find_structs(src):
    structs = {}
    for path, s in src.items():
        if not path.endswith('.h'):
            continue
        code = s['blank']
        for m in STRUCT.finditer(code):
            name = m.group(2)
            if FORM_PREFIX.match(name) or name in NOT_OPTIONS:
                continue
            # A structure nested in a class is an option structure only in its public part.
            line_start = code.rfind('\n', 0, m.start(1)) + 1
            if code[line_start:m.start(1)].strip() == '' and m.start(1) > line_start:
                labels = re.findall(r'^\s*(public|private|protected)\s*:', code[:m.start()], re.M)
                if labels and labels[-1] != 'public':
                    continue
            open_pos = m.end() - 1
            body = code[open_pos + 1:matching_brace(code, open_pos) - 1]
            structs.setdefault(name, {'header': path, 'fields': set()})['fields'] |= struct_fields(m.group(1), body)
        if os.path.basename(path) == 'kvKalvoraGlobal.h' and 'general settings (persisted)' in s['text']:
            block = s['text'].split('general settings (persisted)', 1)[1].split('public:', 1)[0]
            fields = set(re.findall(r'KV_GLOBAL_PROP(?:_REF)?\(\s*[^,]+,\s*(\w+)', block))
            structs['TekKalvoraGlobal'] = {'header': path, 'fields': fields}
    return structs


def include_closure(src):
    by_name = {}
    for path in src:
        by_name.setdefault(os.path.basename(path), []).append(path)
    direct = {p: [h for inc in INCLUDE.findall(s['code']) for h in by_name.get(os.path.basename(inc), [])]
              for p, s in src.items()}
    closure = {}

    def visit(p):
        if p in closure:
            return closure[p]
        closure[p] = {p}
        seen = {p}
        stack = list(direct.get(p, []))
        while stack:
            h = stack.pop()
            if h in seen:
                continue
            seen.add(h)
            stack.extend(direct.get(h, []))
        closure[p] = seen
        return seen

    for p in src:
        visit(p)
    return closure


def dialog_writes(src, kinds, structs):
    """{(struct, field): {file}} of the fields user-interface code writes."""
    closure = include_closure(src)
    writes = {}
    for path, kind in kinds.items():
        if kind != 'ui':
            continue
        code = src[path]['blank']
        funcs = functions(code)
        for sname, info in structs.items():
            if info['header'] not in closure[path]:
                continue
            for field in info['fields']:
                if field not in code:
                    continue
                f = re.escape(field)
                pattern = re.compile(r'(?:\.|->)\s*' + f + r'\s*(?:=(?!=)|\+=|-=|\*=|/=|\|=|&=)'
                                     r'|(?:\.|->)\s*Set' + f + r'\s*\('
                                     r'|(?<![&\w)\]])&(?![&=])\s*[\w\].>-]*?(?:\.|->)' + f + r'\b(?!\s*\()')
                for m in pattern.finditer(code):
                    fn = enclosing(funcs, m.start())
                    if fn and (PERSISTENCE.search(fn[0]) or fn[0].split('::')[0] == sname):
                        continue
                    writes.setdefault((sname, field), set()).add(path)
                    break
    return writes


DIALOG_CLASS = re.compile(r'\b(class|struct)\s+\w+\s*(final\s*)?:[^;{]*\bQDialog\b')


def defines_dialog(src, path):
    """The source or its header defines a dialog (a class on QDialog)."""
    stem = os.path.splitext(path)[0]
    return any(DIALOG_CLASS.search(src[p]['blank']) for p in (path, stem + '.h', stem + '.cpp') if p in src)


def read_table(path):
    entries = {}
    faults = []
    with open(path, encoding='utf-8') as f:
        for n, line in enumerate(f, 1):
            line = line.split('#', 1)[0].strip()
            if not line:
                continue
            parts = [p.strip() for p in line.split('|')]
            if len(parts) < 3 or '.' not in parts[0]:
                faults.append(f'{path}:{n}: not "Struct.Field | file | function [| token]" or "| stored | reason"')
                continue
            key = tuple(parts[0].split('.', 1))
            if key in entries:
                faults.append(f'{path}:{n}: {parts[0]} listed twice')
            entries[key] = parts[1:]
    return entries, faults


GETTER_BODY = re.compile(r'\{\s*return\b[^;{}]*;\s*\}')


def is_getter(definitions):
    """Every definition (body, takes no arguments) is a getter: it takes no
    arguments and its body is a single return statement."""
    return bool(definitions) and all(no_args and GETTER_BODY.fullmatch(b.strip()) for b, no_args in definitions)


def work_callers(src, func_index, getter, excluded, depth=0, seen=None):
    """Functions (file, name) outside the excluded files and the persistence
    functions that call the getter, getters among them followed to their own
    callers."""
    seen = set() if seen is None else seen
    short = getter.split('::')[-1]
    if short in seen or depth > 4:
        return []
    seen.add(short)
    call = re.compile(r'(?:(?:\.|->|::)\s*|(?<![\w.>:]))' + re.escape(short) + r'\s*\(')
    found = []
    for path, s in src.items():
        code = s['blank']
        if short not in code or path in excluded:
            continue
        if path not in func_index:
            func_index[path] = functions(code)
        funcs = func_index[path]
        for m in call.finditer(code):
            fn = enclosing(funcs, m.start())
            if not fn or fn[0].split('::')[-1] == short or PERSISTENCE.search(fn[0]):
                continue
            if is_getter([(code[fn[1]:fn[2]], fn[3])]):
                found += work_callers(src, func_index, fn[0], excluded, depth + 1, seen)
            else:
                found.append((path, fn[0]))
    return found


def check(src_root, src, kinds, structs, writes, entries):
    faults = []
    func_index = {}
    for (sname, field), entry in sorted(entries.items()):
        what = f'{sname}.{field}'
        if (sname, field) not in writes:
            faults.append(f'{what}: listed, but no dialog writes it (or it is no field of a settings structure)')
            continue
        if entry[0] == 'stored':
            if len(entry) < 2 or len(entry[1]) < 20:
                faults.append(f'{what}: stored without a reason')
            continue
        if len(entry) < 2:
            faults.append(f'{what}: no reader function')
            continue
        path = os.path.normpath(os.path.join(src_root, entry[0]))
        if path not in src:
            faults.append(f'{what}: reader file {entry[0]} is no source of the libraries')
            continue
        if path in writes[(sname, field)] and defines_dialog(src, path):
            faults.append(f'{what}: the reader {entry[0]} is a dialog that writes the field')
            continue
        if PERSISTENCE.search(entry[1]):
            faults.append(f'{what}: {entry[1]} reads or writes the project or the settings store')
            continue
        if entry[1].split('::')[-1] == sname:
            faults.append(f'{what}: {entry[1]} is a constructor of the structure itself')
            continue
        code = src[path]['code']
        if path not in func_index:
            func_index[path] = functions(src[path]['blank'])
        bodies = [code[s:e] for name, s, e, _ in func_index[path] if name == entry[1]]
        if not bodies:
            faults.append(f'{what}: no function {entry[1]} in {entry[0]}')
            continue
        f = re.escape(field)
        reads = [re.compile(r'(?:\.|->)\s*' + f + r'\b(?!\s*(?:=(?!=)|\+=|-=|\*=|/=))|\b' + f + r'\s*\(\s*\)')]
        if entry[1].split('::')[0] == sname:
            reads.append(re.compile(r'\b' + f + r'\b(?!\s*(?:=(?!=)|\+=|-=|\*=|/=))'))
        if len(entry) > 2 and entry[2]:
            reads.append(re.compile(re.escape(entry[2])))
        if not any(r.search(b) for b in bodies for r in reads):
            faults.append(f'{what}: {entry[1]} in {entry[0]} does not read it')
            continue
        defs = [(src[path]['blank'][s:e], no_args) for name, s, e, no_args in func_index[path] if name == entry[1]]
        if is_getter(defs):
            own_dialogs = {p for p in writes[(sname, field)] if defines_dialog(src, p)}
            if not work_callers(src, func_index, entry[1], own_dialogs):
                faults.append(f'{what}: {entry[1]} in {entry[0]} only returns it, and no program code but the '
                              f"option's dialog or its XML calls it")
    for key in sorted(writes):
        if key not in entries:
            files = ', '.join(sorted(os.path.relpath(p, src_root) for p in writes[key]))
            faults.append(f'{key[0]}.{key[1]}: written by {files}, but not in the table')
    return faults


def run(manifest, table, src_root):
    kinds = read_manifest(manifest)
    src = load_sources(kinds)
    structs = find_structs(src)
    writes = dialog_writes(src, kinds, structs)
    entries, faults = read_table(table)
    faults += check(src_root, src, kinds, structs, writes, entries)
    return faults, writes, structs


def planted():
    """The check fails on a field a dialog writes without a reader, on a field
    missing from the table, on a reader that does not read and on a getter
    that only the dialog (to fill itself) and the XML call; it passes the same
    tree once the faults are mended."""
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        src_root = os.path.join(tmp, 'src')

        def write(rel, text):
            p = os.path.join(src_root, rel)
            os.makedirs(os.path.dirname(p), exist_ok=True)
            with open(p, 'w', encoding='utf-8') as f:
                f.write(text)
            return p

        header = write('model/kvPlantedSettings.h',
                       '#pragma once\nstruct TekPlantedSettings\n{\n    int Used = 0;\n    bool Unread = false;\n'
                       '    int Shown = 0;\n'
                       '    double Missing{1.5};\n    void SetLevel(int v) { FLevel = v; }\n    int Level() const '
                       '{ return FLevel; }\n    void SaveXML() const;\n\nprivate:\n    int FLevel = 0;\n};\n')
        model = write('model/kvPlantedWork.cpp',
                      '#include "kvPlantedSettings.h"\nint Work(const TekPlantedSettings &s)\n{\n'
                      '    return s.Used * 2 + s.Level();\n}\n'
                      'void TekPlantedSettings::SaveXML() const\n{\n    Write(Unread);\n}\n')
        # A holder whose getters the dialog calls to fill itself and the XML to write the field.
        holder = write('model/kvPlantedHolder.h',
                       '#pragma once\n#include "kvPlantedSettings.h"\nclass TekPlantedHolder\n{\npublic:\n'
                       '    int GetShown() const { return FSettings.Shown; }\n'
                       '    int ShownTwice() const { return GetShown() * 2; }\n'
                       '    void SaveXML() const { Write(GetShown()); }\n    TekPlantedSettings FSettings;\n};\n')
        dialog = write('ui/kvPlantedDialog.cpp',
                       '#include "kvPlantedSettings.h"\n#include "kvPlantedHolder.h"\n'
                       'class TfPlanted : public QDialog\n{\n};\n'
                       'void Apply(TekPlantedSettings &s)\n{\n    s.Used = 1;\n'
                       '    s.Unread = true;\n    s.Missing = 2;\n    s.SetLevel(3);\n    s.Shown = 4;\n}\n'
                       'void Show(const TekPlantedSettings &s)\n{\n    bool b = s.Unread;\n}\n'
                       'void Fill(const TekPlantedHolder &h)\n{\n    Edit(h.GetShown(), h.ShownTwice());\n}\n')
        manifest = os.path.join(tmp, 'manifest.txt')

        def write_manifest(extra_model=()):
            with open(manifest, 'w', encoding='utf-8') as f:
                f.write(f'kv_planted|model|{os.path.dirname(header)}|'
                        + ','.join([header, holder, model, *extra_model]) + '\n'
                        f'kv_planted_ui|ui|{os.path.dirname(dialog)}|{dialog}\n')

        write_manifest()
        table = os.path.join(tmp, 'table.txt')

        def faults_with(lines):
            with open(table, 'w', encoding='utf-8') as f:
                f.write('\n'.join(lines) + '\n')
            return run(manifest, table, src_root)[0]

        good = ['TekPlantedSettings.Used | model/kvPlantedWork.cpp | Work',
                'TekPlantedSettings.Level | model/kvPlantedWork.cpp | Work',
                'TekPlantedSettings.Missing | stored | kept for the next window, which shows it again',
                'TekPlantedSettings.Shown | model/kvPlantedHolder.h | GetShown']
        found = faults_with(good + ['TekPlantedSettings.Unread | model/kvPlantedWork.cpp | TekPlantedSettings::SaveXML'])
        if not any('Unread' in x and 'reads or writes the project' in x for x in found):
            failures.append('a reader that only saves the field passed: ' + '; '.join(found))
        found = faults_with(good + ['TekPlantedSettings.Unread | ui/kvPlantedDialog.cpp | Show'])
        if not any('Unread' in x and 'dialog that writes' in x for x in found):
            failures.append('the dialog itself passed as the reader: ' + '; '.join(found))
        found = faults_with(good + ['TekPlantedSettings.Unread | model/kvPlantedWork.cpp | Work'])
        if not any('Unread' in x and 'does not read it' in x for x in found):
            failures.append('a reader that does not read the field passed: ' + '; '.join(found))
        found = faults_with(good[:2] + ['TekPlantedSettings.Unread | stored | kept for the next window only, planted'])
        if not any('Missing' in x and 'not in the table' in x for x in found):
            failures.append('a field missing from the table passed: ' + '; '.join(found))
        found = faults_with(good + ['TekPlantedSettings.Unread | stored | kept for the next window only, planted',
                                    'TekPlantedSettings.Gone | model/kvPlantedWork.cpp | Work'])
        if not any('Gone' in x and 'no dialog writes it' in x for x in found):
            failures.append('a stale entry passed: ' + '; '.join(found))
        found = faults_with(good + ['TekPlantedSettings.Unread | stored | kept for the next window only, planted'])
        if not any('Shown' in x and 'only returns it' in x for x in found):
            failures.append('a getter that only the dialog and the XML call passed as the reader: ' + '; '.join(found))
        # Program code that draws with it, through the second getter: the getter reads it for the work.
        draw = write('model/kvPlantedDraw.cpp',
                     '#include "kvPlantedHolder.h"\nvoid Draw(const TekPlantedHolder &h)\n{\n'
                     '    Paint(h.ShownTwice());\n}\n')
        write_manifest([draw])
        found = faults_with(good + ['TekPlantedSettings.Unread | stored | kept for the next window only, planted'])
        if found:
            failures.append('the mended tree fails: ' + '; '.join(found))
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
    src_root = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))), 'src')
    faults, writes, _structs = run(argv[1], argv[2], src_root)
    for f in faults:
        print(f)
    print(f'{len(writes)} fields written by dialogs; {len(faults)} fault(s)')
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
