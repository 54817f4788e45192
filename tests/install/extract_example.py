#!/usr/bin/env python3
"""extract_example.py DOC OUT: writes the first ```c block after the heading "## Example" of
DOC to OUT, unchanged."""
import sys

doc, out = sys.argv[1], sys.argv[2]
lines = open(doc, encoding="utf-8").read().split("\n")
try:
    start = next(i for i, l in enumerate(lines) if l.startswith("## Example"))
    begin = next(i for i in range(start, len(lines)) if lines[i] == "```c") + 1
    end = next(i for i in range(begin, len(lines)) if lines[i] == "```")
except StopIteration:
    sys.exit('%s: no ```c block after "## Example"' % doc)
with open(out, "w", encoding="utf-8") as f:
    f.write("\n".join(lines[begin:end]) + "\n")
