#!/usr/bin/env python3
"""Lists, per folder, the headers it includes from folders its targets do not link directly.

A folder's targets are those its CMakeLists.txt defines (add_library, add_executable,
freight_add_test); their direct links are the freight_* names of target_link_libraries and of
the LIBS of freight_add_test and freight_add_fuzzer; a folder that compiles another folder's
sources itself (${CMAKE_SOURCE_DIR}/src/<dir>/<file>.cpp) may include that folder's headers. A header "<dir>/<name>.h" belongs to the library defined in the folder
that holds it (src/platform/<dir>, src/<dir>, or a folder's generated contracts/). Reaching it only
through another library's PUBLIC links is reported: a renamed or split library would then break the
includer far from the change.

Exit status 1 when something is reported. Usage: tools/check_links.py [source root]
"""
import os
import re
import sys

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..'))
SCAN = ['src', 'apps', 'bench', 'tests']
SOURCE_EXT = ('.cpp', '.h', '.c')
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([A-Za-z0-9_]+)/([A-Za-z0-9_./]+\.h)[>"]', re.M)
CALL = re.compile(r'\b(add_library|add_executable|target_link_libraries|freight_add_test|freight_add_fuzzer)\s*\(([^()]*(?:\([^()]*\)[^()]*)*)\)', re.S)


def strip_comments(text):
    return '\n'.join(line.split('#', 1)[0] for line in text.splitlines())


def cmake_folders():
    for top in SCAN:
        for dirpath, _, files in os.walk(os.path.join(ROOT, top)):
            if 'CMakeLists.txt' in files:
                yield dirpath


def folder_targets(folder):
    """(targets defined, freight_* libraries linked directly) of one CMakeLists.txt."""
    text = strip_comments(open(os.path.join(folder, 'CMakeLists.txt')).read())
    defined, linked = set(), set()
    for kind, args in CALL.findall(text):
        words = args.split()
        if not words:
            continue
        if kind in ('add_library', 'add_executable'):
            defined.add(words[0])
        elif kind == 'target_link_libraries':
            linked.update(w for w in words[1:] if w.startswith('freight_'))
        else:
            if kind == 'freight_add_fuzzer':
                defined.add(words[0])
            in_libs = False
            for w in words:
                if w in ('NAME', 'SOURCES', 'POSTGRES'):
                    in_libs = False
                elif w == 'LIBS':
                    in_libs = True
                elif in_libs and w.startswith('freight_'):
                    linked.add(w)
                elif w.startswith('freight_') and words[words.index(w) - 1] == 'NAME':
                    defined.add(w)
    compiled = {os.path.join(ROOT, d) for d in re.findall(r'\$\{CMAKE_SOURCE_DIR\}/((?:src|tests)/[A-Za-z0-9_/]+)/[A-Za-z0-9_]+\.cpp', text)}
    return defined, linked, compiled


def library_folders():
    """The library each folder defines, for the folders that define exactly one library."""
    owners = {}
    for folder in cmake_folders():
        text = strip_comments(open(os.path.join(folder, 'CMakeLists.txt')).read())
        libs = [args.split()[0] for kind, args in CALL.findall(text) if kind == 'add_library' and args.split()]
        libs = [l for l in libs if l.startswith('freight')]
        if len(libs) == 1:
            owners[folder] = libs[0]
    return owners


def header_owner(owners, directory, name):
    candidates = [os.path.join(ROOT, 'src', 'platform', directory), os.path.join(ROOT, 'src', directory)]
    for c in candidates:
        if os.path.isfile(os.path.join(c, name)) and c in owners:
            return owners[c]
    if directory == 'contracts':  # generated from src/contracts' descriptions
        return owners.get(os.path.join(ROOT, 'src', 'contracts'))
    return None


def sources(folder):
    """The folder's files, not descending into folders that have their own CMakeLists.txt."""
    for dirpath, dirs, files in os.walk(folder):
        if dirpath != folder and 'CMakeLists.txt' in files:
            dirs[:] = []
            continue
        for f in files:
            if f.endswith(SOURCE_EXT):
                yield os.path.join(dirpath, f)


def main():
    owners = library_folders()
    found = 0
    for folder in sorted(cmake_folders()):
        defined, linked, compiled = folder_targets(folder)
        if not defined:
            continue
        missing = {}
        for path in sources(folder):
            for directory, name in INCLUDE.findall(open(path, errors='replace').read()):
                lib = header_owner(owners, directory, name)
                if any(os.path.isfile(os.path.join(c, name)) and os.path.basename(c) == directory for c in compiled):
                    continue
                if lib and lib not in linked and lib not in defined:
                    missing.setdefault(lib, set()).add(f'{directory}/{name}')
        for lib in sorted(missing):
            found += 1
            rel = os.path.relpath(folder, ROOT)
            print(f'{rel}: does not link {lib}: {", ".join(sorted(missing[lib]))}')
    return 1 if found else 0


if __name__ == '__main__':
    sys.exit(main())
