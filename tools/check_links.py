#!/usr/bin/env python3
"""Checks the include and link graph of the build.

1. Every library links the libraries whose headers its files include. A target's files are the
   sources its CMakeLists.txt gives it (add_library, add_executable, target_sources,
   freight_add_test, freight_add_fuzzer, or a file(GLOB) of its folder); its direct links are the
   freight_* names of target_link_libraries and of the LIBS of freight_add_test and
   freight_add_fuzzer. A library's files are held to its own links; the other files of a folder
   (programs, tests, files no target lists) to the links of all the folder's targets together. A target that compiles another folder's sources itself
   (${CMAKE_SOURCE_DIR}/src/<dir>/<file>.cpp) may include that folder's headers. A header
   "<dir>/<name>.h" belongs to the library that lists it, or to the one library of the folder that
   holds it (src/platform/<dir>, src/<dir>, or a folder's generated contracts/). Reaching it only
   through another library's PUBLIC links is reported: a renamed or split library would then break
   the includer far from the change.

2. A headless core links no widgets: neither Qt6::Widgets nor Qt6::PrintSupport, directly or
   through the freight_* libraries it links, however deep. The cores are the libraries named
   *_core (the headless part of a folder whose windows sit in the folder's other library), the
   wholly headless libraries of HEADLESS, and every fuzzer.

3. A private header (<name>_p.h) is included only by its own folder and by that folder's tests
   (tests/<folder name>), so a layer's internals stay behind the headers it publishes.

Exit status 1 when something is reported. Usage: tools/check_links.py [source root]
"""
import glob
import os
import re
import sys

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..'))
SCAN = ['src', 'apps', 'bench', 'tests']
SOURCE_EXT = ('.cpp', '.h', '.c')
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([A-Za-z0-9_]+)/([A-Za-z0-9_./]+\.h)[>"]', re.M)
PRIVATE_INCLUDE = re.compile(r'^\s*#\s*include\s*"((?:[A-Za-z0-9_]+/)*)([A-Za-z0-9_]+_p\.h)"', re.M)
CALL = re.compile(r'\b(add_library|add_executable|target_sources|target_link_libraries|freight_add_test|freight_add_fuzzer|file)\s*\(([^()]*(?:\([^()]*\)[^()]*)*)\)', re.S)
KEYWORDS = {'STATIC', 'SHARED', 'MODULE', 'INTERFACE', 'OBJECT', 'PUBLIC', 'PRIVATE', 'EXCLUDE_FROM_ALL'}
# Libraries without windows that keep their folder's name (nothing of theirs draws).
HEADLESS = {'freight_db', 'freight_files', 'freight_soap', 'freight_erpdb', 'freight_datamodule',
            'freight_json', 'freight_contracts', 'freight_yardstick', 'freight_base'}
WIDGETS = {'Qt6::Widgets', 'Qt6::PrintSupport'}


def strip_comments(text):
    return '\n'.join(line.split('#', 1)[0] for line in text.splitlines())


def cmake_folders():
    for top in SCAN:
        for dirpath, _, files in os.walk(os.path.join(ROOT, top)):
            if 'CMakeLists.txt' in files:
                yield dirpath


def own_files(folder):
    """The folder's files, not descending into folders that have their own CMakeLists.txt."""
    for dirpath, dirs, files in os.walk(folder):
        if dirpath != folder and 'CMakeLists.txt' in files:
            dirs[:] = []
            continue
        for f in files:
            if f.endswith(SOURCE_EXT):
                yield os.path.join(dirpath, f)


class Target:
    def __init__(self, name, folder, library):
        self.name, self.folder, self.library = name, folder, library
        self.files, self.links, self.fuzzer = set(), [], False


def resolve(folder, word, globs):
    """Source files a word of a source list names (a path, a glob variable, or nothing)."""
    m = re.fullmatch(r'\$\{(\w+)\}', word)
    if m:
        return globs.get(m.group(1), [])
    if '$' in word and not word.startswith(('${CMAKE_SOURCE_DIR}', '${CMAKE_CURRENT_SOURCE_DIR}')):
        return []  # generated or computed elsewhere
    path = word.replace('${CMAKE_SOURCE_DIR}', ROOT).replace('${CMAKE_CURRENT_SOURCE_DIR}', folder)
    path = os.path.normpath(os.path.join(folder, path))
    return [path] if path.endswith(SOURCE_EXT) and os.path.isfile(path) else []


def parse(folder, targets):
    text = strip_comments(open(os.path.join(folder, 'CMakeLists.txt')).read())
    globs = {}
    for kind, args in CALL.findall(text):
        words = args.split()
        if not words:
            continue
        if kind == 'file':
            if words[0] in ('GLOB', 'GLOB_RECURSE') and len(words) > 2:
                files = []
                for pattern in words[2:]:
                    if pattern not in ('CONFIGURE_DEPENDS', 'LIST_DIRECTORIES'):
                        files += glob.glob(pattern.replace('${CMAKE_CURRENT_SOURCE_DIR}', folder)
                                           .replace('${CMAKE_SOURCE_DIR}', ROOT))
                globs[words[1]] = [os.path.normpath(f) for f in files if f.endswith(SOURCE_EXT)]
            continue
        if kind in ('add_library', 'add_executable', 'freight_add_fuzzer', 'freight_add_test'):
            if kind == 'freight_add_test':
                name = words[words.index('NAME') + 1] if 'NAME' in words else None
                if not name:
                    continue
            else:
                name = words[0]
            t = targets.setdefault(name, Target(name, folder, kind == 'add_library'))
            t.fuzzer = kind == 'freight_add_fuzzer'
            section = 'SOURCES' if kind in ('add_library', 'add_executable') else None
            for w in words[1:]:
                if w in ('NAME', 'SOURCES', 'LIBS', 'POSTGRES'):
                    section = w
                elif w in KEYWORDS:
                    continue
                elif section == 'SOURCES':
                    t.files.update(resolve(folder, w, globs))
                elif section == 'LIBS':
                    t.links.append(w)
        elif kind == 'target_sources' and words[0] in targets:
            for w in words[1:]:
                if w not in KEYWORDS:
                    targets[words[0]].files.update(resolve(folder, w, globs))
        elif kind == 'target_link_libraries':
            t = targets.get(words[0])
            if t is None:
                t = targets.setdefault(words[0], Target(words[0], folder, False))
            t.links += [w for w in words[1:] if w not in KEYWORDS]


def header_owners(targets):
    """Header path -> library: the library that lists it, else the one library of its folder."""
    owners, per_folder = {}, {}
    for t in targets.values():
        if t.library and t.name.startswith('freight'):
            per_folder.setdefault(t.folder, []).append(t.name)
            for f in t.files:
                if f.endswith('.h'):
                    owners[f] = t.name
    for folder, libs in per_folder.items():
        if len(libs) == 1:
            for f in own_files(folder):
                owners.setdefault(f, libs[0])
    return owners, per_folder


def header_path(directory, name):
    for c in (os.path.join(ROOT, 'src', 'platform', directory), os.path.join(ROOT, 'src', directory)):
        if os.path.isfile(os.path.join(c, name)):
            return os.path.join(c, name)
    return None


def include_findings(targets, owners, per_folder):
    found = []

    def owner_of(directory, name):
        if directory == 'contracts':  # generated from src/contracts' descriptions
            libs = per_folder.get(os.path.join(ROOT, 'src', 'contracts'), [])
            return libs[0] if len(libs) == 1 else None, None
        path = header_path(directory, name)
        return (owners.get(path), path) if path else (None, None)

    def check(label, files, defined, linked, compiled):
        missing = {}
        for path in sorted(files):
            for directory, name in INCLUDE.findall(open(path, errors='replace').read()):
                if any(os.path.isfile(os.path.join(c, name)) and os.path.basename(c) == directory for c in compiled):
                    continue
                lib, header = owner_of(directory, name)
                if header and lib is None and len(per_folder.get(os.path.dirname(header), [])) > 1:
                    found.append(f'{os.path.relpath(header, ROOT)}: listed by none of its folder\'s libraries')
                elif lib and lib not in linked and lib not in defined:
                    missing.setdefault(lib, set()).add(f'{directory}/{name}')
        for lib in sorted(missing):
            found.append(f'{label}: does not link {lib}: {", ".join(sorted(missing[lib]))}')

    by_folder = {}
    for t in targets.values():
        by_folder.setdefault(t.folder, []).append(t)
    for folder in sorted(by_folder):
        rel = os.path.relpath(folder, ROOT)
        ts = by_folder[folder]
        listed = set()
        for t in sorted((t for t in ts if t.library), key=lambda t: t.name):
            compiled = {os.path.dirname(f) for f in t.files if not f.startswith(folder + os.sep)}
            mine = {f for f in t.files if f.startswith(folder + os.sep)}
            listed |= mine
            check(f'{rel} ({t.name})', mine, {t.name}, set(t.links), compiled)
        rest = set(own_files(folder)) - listed
        if rest:
            linked = {l for t in ts for l in t.links}
            compiled = {os.path.dirname(f) for t in ts for f in t.files if not f.startswith(folder + os.sep)}
            check(rel, rest, {t.name for t in ts}, linked, compiled)
    return sorted(set(found))


def widget_path(targets, name):
    """The shortest chain of links from `name` to a widget library, or None."""
    chains, seen = [[name]], {name}
    while chains:
        chain = chains.pop(0)
        t = targets.get(chain[-1])
        for link in t.links if t else []:
            if link in WIDGETS:
                return chain + [link]
            if link in targets and link not in seen:
                seen.add(link)
                chains.append(chain + [link])
    return None


def core_findings(targets):
    found = []
    for name in sorted(HEADLESS - set(targets)):
        found.append(f'tools/check_links.py: HEADLESS names {name}, which no CMakeLists.txt defines')
    cores = [t for t in targets.values()
             if (t.library and (t.name.endswith('_core') or t.name in HEADLESS)) or t.fuzzer]
    for t in sorted(cores, key=lambda t: t.name):
        chain = widget_path(targets, t.name)
        if chain:
            found.append(f'{os.path.relpath(t.folder, ROOT)}: headless {t.name} links {chain[-1]}: {" -> ".join(chain)}')
    return found


def private_header_folder(includer, directory, name):
    """The folder holding a private header as included, or None when it is not ours."""
    if not directory:
        here = os.path.dirname(includer)
        return here if os.path.isfile(os.path.join(here, name)) else None
    directory = directory.rstrip('/')
    for c in (os.path.join(ROOT, 'src', 'platform', directory), os.path.join(ROOT, 'src', directory)):
        if os.path.isfile(os.path.join(c, name)):
            return c
    return None


def private_findings():
    """Includes of a _p.h header from outside its folder and that folder's tests."""
    found = []
    for top in SCAN:
        for dirpath, _, files in os.walk(os.path.join(ROOT, top)):
            for f in sorted(files):
                if not f.endswith(SOURCE_EXT):
                    continue
                path = os.path.join(dirpath, f)
                for directory, name in PRIVATE_INCLUDE.findall(open(path, errors='replace').read()):
                    home = private_header_folder(path, directory, name)
                    if home is None:
                        continue
                    allowed = (home, os.path.join(ROOT, 'tests', os.path.basename(home)))
                    if any(path.startswith(a + os.sep) for a in allowed):
                        continue
                    found.append(f'{os.path.relpath(path, ROOT)}: includes {directory}{name}, private to '
                                 f'{os.path.relpath(home, ROOT)}')
    return found


def main():
    targets = {}
    for folder in sorted(cmake_folders()):
        parse(folder, targets)
    owners, per_folder = header_owners(targets)
    found = include_findings(targets, owners, per_folder) + core_findings(targets) + private_findings()
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == '__main__':
    sys.exit(main())
