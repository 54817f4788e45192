#!/usr/bin/env python3
"""Turns the service contract descriptions (docs/contracts.md) into C++ classes and
registration tables.

    contractgen.py --check FILE...                 parse and resolve, report errors
    contractgen.py --out DIR FILE...               write contracts/UNIT.h, UNIT.cpp, units.cpp
    contractgen.py --list FILE...                  print the unit names in load order

The work is in the cgen package beside this file: lexer and parser, resolver and naming,
header and source emitters.
"""
import argparse
import os
import sys

sys.dont_write_bytecode = True  # keep the source tree clean when the build runs it
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from cgen import DescError, Emitter, ResolvedUnit, load_library, units_source, write_if_changed  # noqa: E402

__all__ = ["DescError", "Emitter", "ResolvedUnit", "load_library", "main"]


def print_counts(resolved):
    for ru in resolved:
        counts = {}
        for e in ru.entities:
            counts[e.role] = counts.get(e.role, 0) + 1
        ops = sum(len(i.ops) for i in ru.unit.interfaces)
        print(f"{ru.unit.name}: {len(ru.unit.interfaces)} interfaces, {ops} operations, "
              f"{counts.get('type', 0)} type classes, {counts.get('element', 0)} element classes, "
              f"{counts.get('list', 0)} lists, {counts.get('enum', 0)} enumerations, {counts.get('alias', 0)} aliases")


def write_units(out_dir, resolved):
    for ru in resolved:
        em = Emitter(ru)
        write_if_changed(os.path.join(out_dir, "contracts", ru.unit.name + ".h"), em.header())
        write_if_changed(os.path.join(out_dir, ru.unit.name + ".cpp"), em.source())
    write_if_changed(os.path.join(out_dir, "units.cpp"), units_source(resolved))


def main(argv):
    ap = argparse.ArgumentParser()
    ap.add_argument("--check", action="store_true")
    ap.add_argument("--list", action="store_true")
    ap.add_argument("--out")
    ap.add_argument("files", nargs="+")
    a = ap.parse_args(argv)
    try:
        lib = load_library(a.files)
        resolved = [ResolvedUnit(u, lib) for u in lib.units]
    except DescError as e:
        print(f"contractgen: {e}", file=sys.stderr)
        return 1
    if a.list:
        print("\n".join(u.name for u in lib.units))
    if a.check:
        print_counts(resolved)
    if a.out:
        write_units(a.out, resolved)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
