#!/usr/bin/env python3
"""Lists functions of src/ and apps/ whose name appears nowhere but in their own declarations and
definition: candidates for deletion. A name is counted wherever it occurs as a word in src/, apps/,
include/, tests/ and bench/ (calls, pointers to members, connects, tables), so a listed function has
no caller at all; one a host or a test reaches by another route (exported C entries, virtual
overrides, Qt's meta-object) is left out or must be checked by hand before it goes.

Usage: tools/uncalled.py [source root]
"""
import os
import re
import sys
from collections import Counter

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..'))
DEFINED_IN = ['src', 'apps']
USED_IN = ['src', 'apps', 'include', 'tests', 'bench', 'tools']  # tools: generated code's calls
EXT = ('.cpp', '.h', '.c', '.py')
# A definition at the start of a line: return type, optional Class::, name, parameters, then '{'
# on the same or the next lines (declarations end with ';' and are not definitions).
DEFINITION = re.compile(
    r'^(?!\s*(?:if|for|while|switch|return|else|case|do)\b)[A-Za-z_][\w:<>,*& \t]*?[\s*&]'
    r'((?:\w+::)*)(~?[A-Za-z_]\w*)\s*\([^;{}]*\)\s*(?:const\s*)?(?:noexcept\s*)?(override\s*)?'
    r'(?:->\s*[\w:<>]+\s*)?\{', re.M)
SKIP_NAMES = {'main', 'operator'}


def files(tops):
    for top in tops:
        for dirpath, _, names in os.walk(os.path.join(ROOT, top)):
            if '/build' in dirpath or '/corpus' in dirpath:
                continue
            for n in names:
                if n.endswith(EXT):
                    yield os.path.join(dirpath, n)


# A line that declares or defines the function it names: a type, then the (qualified) name and '('.
SIGNATURE = re.compile(r'^\s*(?!return\b|else\b|delete\b|emit\b|co_return\b)(?:[\w:<>,*&]+[ \t*&]+)+(?:\w+::)*(~?\w+)\s*\(')


def uses():
    """Mentions of each name, leaving out the lines that declare or define it."""
    words = Counter()
    for path in files(USED_IN):
        for line in open(path, errors='replace'):
            m = SIGNATURE.match(line)
            head = line[:m.end()] if m else ''
            own = m.group(1) if m and not re.search(r'=|<<|\?|^\s*(case\b|:)', head) else None
            for w in re.findall(r'[A-Za-z_]\w*', line):
                if w != own:
                    words[w] += 1
    return words


def main():
    words = uses()
    found = []
    for path in files(DEFINED_IN):
        if path.endswith('.py'):
            continue
        text = open(path, errors='replace').read()
        for m in DEFINITION.finditer(text):
            scope, name, override = m.group(1), m.group(2), m.group(3)
            # Qt's virtual event handlers are called by Qt.
            if override or name.endswith('Event') or name in SKIP_NAMES or name.startswith('~') or name.startswith('erp_'):
                continue
            if scope and scope.rstrip(':').split('::')[-1] == name:  # constructor
                continue
            if words[name] == 0 and not re.search(r'\bQ_INVOKABLE\b|\bslots\b', text[max(0, m.start() - 200):m.start()]):
                line = text.count('\n', 0, m.start()) + 1
                found.append(f'{os.path.relpath(path, ROOT)}:{line}: {scope}{name} ({words[name]} mentions)')
    print('\n'.join(found))
    return 0


if __name__ == '__main__':
    sys.exit(main())
