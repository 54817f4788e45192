"""Lines and tokens of a description file."""
import re

from .model import DescError

TOKEN_RE = re.compile(r'\s*(?:(->)|("(?:[^"\\]|\\.)*")|([()\[\],:=])|([A-Za-z0-9_.%?{}/-]+(?::[A-Za-z0-9_.%?{}/-]+)*))')


def tokenize(text, where):
    tokens = []
    pos = 0
    text = text.rstrip()
    while pos < len(text):
        if text[pos].isspace():
            pos += 1
            continue
        m = TOKEN_RE.match(text, pos)
        if not m or m.end() == pos:
            raise DescError(f"{where}: unexpected character {text[pos]!r}")
        arrow, quoted, punct, word = m.groups()
        if arrow:
            tokens.append(("p", "->"))
        elif quoted is not None:
            tokens.append(("s", re.sub(r'\\(.)', r'\1', quoted[1:-1])))
        elif punct:
            tokens.append(("p", punct))
        else:
            tokens.append(("w", word))
        pos = m.end()
    return tokens


def strip_comment(line):
    out = []
    in_str = False
    i = 0
    while i < len(line):
        c = line[i]
        if in_str:
            out.append(c)
            if c == "\\" and i + 1 < len(line):
                out.append(line[i + 1])
                i += 1
            elif c == '"':
                in_str = False
        elif c == '"':
            in_str = True
            out.append(c)
        elif c == "#":
            break
        else:
            out.append(c)
        i += 1
    return "".join(out).rstrip()


def logical_lines(path):
    """Yields (lineno, indented, text) with continuation lines joined."""
    with open(path, encoding="utf-8") as f:
        raw = f.read().split("\n")
    pending = None
    for no, line in enumerate(raw, 1):
        text = strip_comment(line)
        if not text.strip():
            if pending is not None:
                continue
            continue
        if pending is not None:
            pno, pind, ptext = pending
            ptext = ptext + " " + text.strip()
            pending = (pno, pind, ptext)
        else:
            pending = (no, text[0].isspace(), text.strip())
        if pending[2].endswith(",") or pending[2].endswith("("):
            continue
        yield pending
        pending = None
    if pending is not None:
        yield pending


class Cursor:
    def __init__(self, tokens, where):
        self.t = tokens
        self.i = 0
        self.where = where

    def peek(self, k=0):
        j = self.i + k
        return self.t[j] if j < len(self.t) else (None, None)

    def at_end(self):
        return self.i >= len(self.t)

    def next(self):
        if self.at_end():
            raise DescError(f"{self.where}: unexpected end of line")
        tok = self.t[self.i]
        self.i += 1
        return tok

    def word(self, what="a name"):
        kind, val = self.next()
        if kind != "w":
            raise DescError(f"{self.where}: expected {what}, found {val!r}")
        return val

    def value(self):
        kind, val = self.next()
        if kind not in ("w", "s"):
            raise DescError(f"{self.where}: expected a value, found {val!r}")
        return val

    def punct(self, p):
        kind, val = self.next()
        if kind != "p" or val != p:
            raise DescError(f"{self.where}: expected {p!r}, found {val!r}")

    def accept(self, p):
        kind, val = self.peek()
        if kind == "p" and val == p:
            self.i += 1
            return True
        return False

    def expect_end(self):
        if not self.at_end():
            raise DescError(f"{self.where}: unexpected {self.peek()[1]!r}")
