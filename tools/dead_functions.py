#!/usr/bin/env python3
"""Lists the functions of src/ and apps/ that the product never reaches: what the linker throws
away when it builds the plug-in and the `freight` command from nothing but what their roots (the
exported C entries, main, vtables, Qt's meta-object tables, static initialisers) reach.

It builds the tree in a throwaway folder at -O0 (nothing inlined away) with every function in its
own section, the unused static and inline ones kept (-fkeep-static-functions,
-fkeep-inline-functions), and links with --gc-sections. A function defined in src/ or apps/
(file:line from the debug information) that is in no product binary is dead there; the test and
benchmark programs, linked the same way, then tell the two kinds apart:

  dead        no binary at all reaches it
  tests only  only tests or benchmarks reach it: dead product code, unless it is a seam or an API
              the tests rightly exercise (judge each one)

Left out: what the compiler wrote (implicit members, Q_OBJECT's tr, lambdas); templates never
instantiated (a member of one that is counts once, used when any instantiation is); code in
generated files (moc, the contracts); and the SOAP run-time's functions the contract generator
names, which generated accessors call for each kind of member.

Usage: tools/dead_functions.py [--build DIR] [--no-build]   (exit 1 when a function is dead)
The first run builds the folder (default build-dead/, several GB) from nothing: some minutes.
"""
import argparse
import json
import multiprocessing
import os
import re
import shlex
import subprocess
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), '..'))
FLAGS = '-ffunction-sections -fdata-sections -fkeep-static-functions -fkeep-inline-functions'
# What the generated contracts are built on.
SOAP_RUNTIME = os.path.join(ROOT, 'src', 'platform', 'soap') + os.sep
# Looked at and kept: the SOAP run-time's vocabulary, one function per kind of member (a caller
# without generated classes sets a double parameter as it sets an integer one), and the parts of
# its values and errors (a date-time's fields, the column beside the line of a parse error).
KEPT = re.compile(r'^soap::(OperationMessage::(set\w+|isResponse)\(|ValueList<>::clear\(|'
                  r'TXSDateTime::(year|month|day|hour|minute|second|zone)\(|Error::column\()')
PRODUCT = ['lib/libfreightplugin.so', 'bin/freight']
# Compiler-made functions and pieces of others: never a function someone wrote and can delete.
NOT_WRITTEN = re.compile(r'\{lambda|_GLOBAL__|__static_initialization|__cxx_global|thunk to |\[clone |'
                         r'guard variable|typeinfo|vtable|construction vtable|::qt_|'
                         r'staticMetaObject|metaObject\(\)|QtPrivate::|::tr\(char const\*, char const\*, int\)$')


def build(folder):
    if not os.path.isfile(os.path.join(folder, 'CMakeCache.txt')):
        subprocess.run(['cmake', '-S', ROOT, '-B', folder, '-DCMAKE_BUILD_TYPE=Debug',
                        '-DFREIGHT_TESTS=ON', '-DFREIGHT_BENCH=ON', f'-DCMAKE_CXX_FLAGS={FLAGS}',
                        '-DCMAKE_EXPORT_COMPILE_COMMANDS=ON',
                        '-DCMAKE_EXE_LINKER_FLAGS=-Wl,--gc-sections',
                        '-DCMAKE_SHARED_LINKER_FLAGS=-Wl,--gc-sections'], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(['cmake', '--build', folder, '-j5'], check=True, stdout=subprocess.DEVNULL)


def text_symbols(path, lines):
    """(demangled name, address, file or '', line) of each function defined in a binary or an object;
    with `lines`, the file comes from the debug information (slow on a whole binary)."""
    args = ['nm', '-C', '--defined-only'] + (['-l'] if lines else []) + [path]
    out = subprocess.run(args, capture_output=True, text=True, errors='replace').stdout
    found = set()
    for row in out.splitlines():
        m = re.match(r'^([0-9a-f]+) ([TtWw]) (.*?)(?:\t(.*):(\d+))?$', row)
        if m:
            found.add((m.group(3), m.group(1), os.path.realpath(m.group(4)) if m.group(4) else '', int(m.group(5) or 0)))
    return found


def files_at(binary, addresses):
    """The source file of the function at each address, from the binary's debug information."""
    if not addresses:
        return {}
    out = subprocess.run(['addr2line', '-e', binary], input='\n'.join(addresses), capture_output=True,
                         text=True, errors='replace').stdout.splitlines()
    return {a: os.path.realpath(f.rsplit(':', 1)[0]) for a, f in zip(addresses, out) if not f.startswith('??')}


def reached_in(binary, defined_files):
    """(name, file) of the functions of ours the linked binary holds. A name defined in one file
    only is matched by name; one several files define (local helpers of the same name) by the
    file its code comes from."""
    symbols = text_symbols(binary, False)
    ambiguous = {n for n, files in defined_files.items() if len(files) > 1}
    at = files_at(binary, sorted({a for n, a, _, _ in symbols if n in ambiguous}))
    reached = set()
    for name, address, _, _ in symbols:
        if name in ambiguous:
            if address in at:
                reached.add((name, at[address]))
        elif name in defined_files:
            reached.add((name, next(iter(defined_files[name]))))
    return reached


def source_line(path, line, cache={}):
    if path not in cache:
        cache[path] = open(path, errors='replace').read().split('\n')
    lines = cache[path]
    return lines[line - 1] if 0 < line <= len(lines) else ''


def implicit(name, where, line):
    """A constructor, destructor or assignment the compiler wrote (its line is the class's own
    head) or one declared `= default`."""
    m = re.search(r'(?:^|::)(~?)(\w+)(?:<.*>)?::(~?\w+|operator=)\(', name)
    if not m:
        return False
    text = source_line(where, line)
    plain = name.replace('(anonymous namespace)', 'anonymous')
    cls = re.search(r'(\w+)(?:<[^:]*>)?::(?:~?\w+|operator=)\([^()]*\)(?: const)?$', plain)
    if cls and re.search(r'\b(struct|class|union)\s+' + re.escape(cls.group(1)) + r'\b', text):
        return True
    return '= default' in text


def template_group(name):
    """The name with the arguments of class templates left out: one row per template member."""
    out, depth = [], 0
    for ch in name.split('(')[0]:
        if ch == '<':
            depth += 1
            if depth == 1:
                out.append('<>')
        elif ch == '>':
            depth -= 1
        elif depth == 0:
            out.append(ch)
    return ''.join(out) + ('(' + name.split('(', 1)[1] if '(' in name else '')


def generated_words(folder):
    """The words of the generated contracts and of their generator: the run-time functions the
    generated accessors call (or may, for a kind of member no contract has yet)."""
    words = set()
    tops = [os.path.join(folder, 'src', 'contracts', 'generated'), os.path.join(ROOT, 'tools', 'contractgen')]
    for top in tops:
        for dirpath, _, names in os.walk(top):
            for n in names:
                if n.endswith(('.h', '.cpp', '.py')):
                    with open(os.path.join(dirpath, n), errors='replace') as f:
                        words.update(re.findall(r'[A-Za-z_]\w*', f.read()))
    return words


def simple_name(name):
    """setText of 'rpt::Item::setText(QString const&)'."""
    m = re.search(r'(~?\w+|operator\S+)\(', name.replace('(anonymous namespace)', 'anonymous'))
    return m.group(1) if m else name


# Libraries of src/ that are not part of the product: only tests and benchmarks link them.
NOT_PRODUCT = [os.path.join(ROOT, 'src', 'yardstick') + os.sep]


def ours(where):
    if any(where.startswith(d) for d in NOT_PRODUCT):
        return False
    for top in ('src', 'apps'):
        if where.startswith(os.path.join(ROOT, top) + os.sep):
            return True
    return False


def objects(folder):
    """The objects the build makes now from src/ and apps/ (not those a moved file left behind)."""
    with open(os.path.join(folder, 'compile_commands.json')) as f:
        commands = json.load(f)
    for c in commands:
        if ours(os.path.realpath(c['file'])):
            args = shlex.split(c['command'])
            if '-o' in args:
                yield os.path.join(c['directory'], args[args.index('-o') + 1])


def programs(folder, sub):
    d = os.path.join(folder, sub)
    return [os.path.join(d, n) for n in sorted(os.listdir(d))] if os.path.isdir(d) else []


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--build', default=os.path.join(ROOT, 'build-dead'))
    ap.add_argument('--no-build', action='store_true', help='analyse the folder as it is')
    opts = ap.parse_args()
    folder = os.path.abspath(opts.build)
    if not opts.no_build:
        build(folder)

    with multiprocessing.Pool(5) as pool:
        per_object = pool.starmap(text_symbols, [(o, True) for o in objects(folder)])
    defined = {}  # (name, file) -> line
    defined_files = {}  # name -> files
    for symbols in per_object:
        for name, _, where, line in symbols:
            # A file gone since the folder was built left its objects behind: not ours any more.
            if where and ours(where) and os.path.isfile(where) and not NOT_WRITTEN.search(name) and not implicit(name, where, line):
                defined[(name, where)] = line
                defined_files.setdefault(name, set()).add(where)
    reached = set()
    for p in PRODUCT:
        reached |= reached_in(os.path.join(folder, p), defined_files)
    candidates = {k for k in defined if k not in reached}
    tested = set()
    for p in programs(folder, 'test-bin') + programs(folder, 'bench-bin'):
        if os.access(p, os.X_OK) and os.path.isfile(p):
            tested |= {name for name, _, _, _ in text_symbols(p, False)}

    # A template's member is used when any of its instantiations is.
    reached_templates = {(template_group(n), f) for n, f in reached if '<' in n}
    tested_templates = {template_group(n) for n in tested if '<' in n}
    generated = generated_words(folder)
    rows = {}
    for name, where in candidates:
        if where.startswith(SOAP_RUNTIME) and simple_name(name) in generated:
            continue
        group = template_group(name) if '<' in name else name
        if '<' in name and (group, where) in reached_templates:
            continue
        if KEPT.match(group):
            continue
        used_by_tests = name in tested or ('<' in name and group in tested_templates)
        key = (os.path.relpath(where, ROOT), defined[(name, where)], group)
        kind = 'tests only' if used_by_tests or rows.get(key) == 'tests only' else 'dead'
        rows[key] = kind
    for (path, line, name), kind in sorted(rows.items()):
        print(f'{path}:{line}: {kind}: {name}')
    return 1 if 'dead' in rows.values() else 0


if __name__ == '__main__':
    sys.exit(main())
