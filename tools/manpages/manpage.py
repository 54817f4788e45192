#!/usr/bin/env python3
"""Writes the manual pages of `freight` from what `freight ... --help` prints.

    manpage.py --freight BIN --out DIR --version V -- "" view "db init" ...

One page per command: "" is freight(1), "db init" is freight-db-init(1). The help text is laid
out as a manual page already (NAME, SYNOPSIS, DESCRIPTION, OPTIONS, ... at the left margin,
their text indented by 4, an item's description by 8); this only turns that layout into roff.
"""

import argparse
import os
import re
import subprocess
import sys

# Width the help text is wrapped to (cli.cpp's wrap()): a line break inside a paragraph means
# the next word did not fit, so a break where it would have fitted ends a paragraph.
WIDTH = 78
VERBATIM = {"SYNOPSIS", "EXAMPLE", "EXAMPLES"}


def esc(text):
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return text


def line_out(text):
    """A text line that roff must not read as a request."""
    return "\\&" + text if text[:1] in (".", "'") else text


def indent_of(line):
    return len(line) - len(line.lstrip(" "))


def paragraphs(lines):
    """Joins wrapped lines (all at one indentation) back into their paragraphs."""
    paras = []
    for line in lines:
        ind = indent_of(line)
        words = line.split()
        if not words:
            continue
        if paras and ind + len(paras[-1][-1]) + 1 + len(words[0]) > WIDTH:
            paras[-1].append(line.strip())
        else:
            paras.append([line.strip()])
    return [" ".join(p) for p in paras]


def tag(text):
    """An item's head: option names and the first word bold, value names italic."""
    out = []
    for i, word in enumerate(text.split(" ")):
        if i == 0 or word.startswith("-"):
            out.append("\\fB" + esc(word) + "\\fR")
        else:
            out.append("\\fI" + esc(word) + "\\fR")
    return line_out(" ".join(out))


def sections(help_text):
    result = []
    for line in help_text.splitlines():
        if line and not line.startswith(" "):
            result.append((line.strip(), []))
        elif result:
            result[-1][1].append(line.rstrip())
    return result


def page(name, help_text, version, see_also):
    # No hyphenation: option names and paths must read as typed.
    out = ['.TH "%s" 1 "" "freight %s" "User Commands"' % (esc(name.upper()), version), ".nh"]
    for title, body in sections(help_text):
        while body and not body[-1].strip():
            body.pop()
        out.append(".SH " + esc(title))
        if title in VERBATIM:
            out.append(".nf")
            out.extend(line_out(esc(l.strip())) for l in body if l.strip())
            out.append(".fi")
        elif any(indent_of(l) > 4 for l in body if l.strip()):
            item = []

            def flush():
                if item:
                    out.append(".TP")
                    out.append(tag(item[0].strip()))
                    text = [line_out(esc(p)) for p in paragraphs(item[1:])]
                    out.append("\n.br\n".join(text) if text else "\\&")

            for l in body:
                if not l.strip():
                    continue
                if indent_of(l) <= 4:
                    flush()
                    item = [l]
                else:
                    item.append(l)
            flush()
        else:
            first = True
            for p in paragraphs(body):
                if not first:
                    out.append(".PP")
                out.append(line_out(esc(p)))
                first = False
    if see_also:
        out.append(".SH SEE ALSO")
        out.append(",\n".join("\\fB%s\\fR(1)" % esc(s) for s in see_also))
    return "\n".join(out) + "\n"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--freight", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--version", required=True)
    ap.add_argument("commands", nargs="*")
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    names = ["-".join(["freight"] + c.split()) for c in args.commands]
    for command, name in zip(args.commands, names):
        run = subprocess.run([args.freight] + command.split() + ["--help"], capture_output=True)
        if run.returncode != 0 or not run.stdout:
            sys.exit("%s %s --help failed (%d): %s" % (args.freight, command, run.returncode,
                                                      run.stderr.decode(errors="replace")))
        text = run.stdout.decode("utf-8")
        see_also = [n for n in names if n != name] if name == "freight" else ["freight"]
        with open(os.path.join(args.out, name + ".1"), "w", encoding="utf-8") as f:
            f.write(page(name, text, args.version, see_also))


if __name__ == "__main__":
    main()
