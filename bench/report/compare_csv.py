#!/usr/bin/env python3
"""compare_csv.py A.csv B.csv -- the same report rows from two backends?

Prints "identical", or how many lines differ only in numbers within a cent (SQLite sums REAL in
binary, PostgreSQL numeric in decimal, so a rare total or a value rounded to cents can differ in
its last digit), with the first few. Exit 1 when anything else differs: line count, order, text,
or a number by more than a cent."""
import csv
import sys

TOLERANCE = 0.0100001


def number(s):
    try:
        return float(s)
    except ValueError:
        return None


def main(a_path, b_path):
    close, shown = 0, []
    with open(a_path, newline="", encoding="utf-8") as fa, open(b_path, newline="", encoding="utf-8") as fb:
        ra, rb = csv.reader(fa), csv.reader(fb)
        line = 0
        for a in ra:
            line += 1
            b = next(rb, None)
            if b is None:
                print(f"{b_path} ends at line {line}")
                return 1
            if a == b:
                continue
            if len(a) != len(b):
                print(f"line {line}: {len(a)} fields against {len(b)}")
                return 1
            for col, (x, y) in enumerate(zip(a, b), 1):
                if x == y:
                    continue
                nx, ny = number(x), number(y)
                if nx is None or ny is None or abs(nx - ny) > TOLERANCE:
                    print(f"line {line}, field {col}: {x!r} against {y!r}")
                    return 1
                if len(shown) < 5:
                    shown.append(f"line {line}, field {col}: {x} against {y}")
            close += 1
        if next(rb, None) is not None:
            print(f"{a_path} ends at line {line}, {b_path} goes on")
            return 1
    if close == 0:
        print("identical")
    else:
        print(f"{close} of {line - 1} lines differ only in numbers within a cent: " + "; ".join(shown))
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2]))
