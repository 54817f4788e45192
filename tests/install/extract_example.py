#!/usr/bin/env python3
"""extract_example.py DOC LANGUAGE OUT: writes the first ```LANGUAGE block after the first
heading that begins "## Example" of DOC to OUT, unchanged."""
import sys

doc, language, out = sys.argv[1], sys.argv[2], sys.argv[3]
lines = open(doc, encoding="utf-8").read().split("\n")
try:
    start = next(i for i, l in enumerate(lines) if l.startswith("## Example"))
    begin = next(i for i in range(start, len(lines)) if lines[i] == "```" + language) + 1
    end = next(i for i in range(begin, len(lines)) if lines[i] == "```")
except StopIteration:
    sys.exit('%s: no ```%s block after "## Example"' % (doc, language))
with open(out, "w", encoding="utf-8") as f:
    f.write("\n".join(lines[begin:end]) + "\n")
