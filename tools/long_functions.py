#!/usr/bin/env python3
"""Lists every function of src/ and apps/ longer than 80 lines (from the first line of its
signature to its closing brace), as file:line: name (N lines). Exits 1 when there is any.

A function is a brace block at namespace or class scope whose head ends with a parameter list
(qualifiers, a trailing return type or a constructor's initialiser list may follow); lambdas are
part of the function that holds them. Code generated at build time is not in src/ and not read.

Usage: tools/long_functions.py [--max N] [source root]
"""
import argparse
import os
import re
import sys

EXT = ('.cpp', '.h', '.c')
TOPS = ['src', 'apps']
CONTAINER = re.compile(r'^(?:template\s*<.*>\s*)?(?:typedef\s+)?(?:(class|struct|union|enum)\b|namespace\b|extern\s*"C")')
QUALIFIERS = re.compile(r'^\s*(?:const|volatile|noexcept(?:\s*\([^)]*\))?|override|final|mutable|&&?|'
                        r'throw\s*\([^)]*\)|->\s*[^{]+?|requires\s+[^{]+?|\[\[[^\]]*\]\])\s*')


def blank(text):
    """The text with comments, string and character literals and preprocessor lines blanked,
    newlines kept, so positions and line numbers stay those of the file."""
    out = []
    i, n = 0, len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start and c == '#' or (line_start and c in ' \t' and text[i:].lstrip(' \t').startswith('#')):
            j = i
            while j < n:  # a directive, with its continuation lines
                k = text.find('\n', j)
                k = n if k < 0 else k
                if k > 0 and text[k - 1] == '\\':
                    j = k + 1
                    continue
                break
            out.append(re.sub(r'[^\n]', ' ', text[i:k]))
            i = k
            continue
        if text.startswith('//', i):
            k = text.find('\n', i)
            k = n if k < 0 else k
            out.append(' ' * (k - i))
            i = k
            continue
        if text.startswith('/*', i):
            k = text.find('*/', i + 2)
            k = n if k < 0 else k + 2
            out.append(re.sub(r'[^\n]', ' ', text[i:k]))
            i = k
            continue
        m = re.match(r'(?:u8|u|U|L)?R"([^(]*)\(', text[i:i + 20])
        if m and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == '_')):
            end = text.find(')' + m.group(1) + '"', i + m.end())
            k = n if end < 0 else end + len(m.group(1)) + 2
            out.append('""' + re.sub(r'[^\n]', ' ', text[i + 2:k]))
            i = k
            continue
        if c in '"\'' and not (c == "'" and separator(text, i)):
            j = i + 1
            while j < n and text[j] != c and text[j] != '\n':
                j += 2 if text[j] == '\\' else 1
            out.append(c + ' ' * (j - i - 1) + (c if j < n else ''))
            i = j + 1
            continue
        out.append(c)
        line_start = c == '\n' or (line_start and c in ' \t')
        i += 1
    return ''.join(out)


def separator(text, i):
    """Whether the quote at text[i] is a digit separator (1'000), not a character literal."""
    m = re.search(r'[\w.]+$', text[max(0, i - 40):i])
    return bool(m) and m.group(0)[0].isdigit() and m.group(0) != 'u8'


def matching(text, i):
    """Index just past the bracket group opening at text[i]."""
    pairs = {'(': ')', '{': '}', '[': ']'}
    stack = [pairs[text[i]]]
    j = i + 1
    while j < len(text) and stack:
        c = text[j]
        if c in pairs:
            stack.append(pairs[c])
        elif c in ')}]':
            stack.pop()
        j += 1
    return j


def function_head(head):
    """The function's name when `head` (the text before a '{') is a function's signature."""
    h = ' '.join(head.split())
    if not h or CONTAINER.match(h) or '(' not in h:
        return None
    # Strip what may follow the parameter list, back to its ')'.
    depth, close = 0, -1
    for k in range(len(h) - 1, -1, -1):
        if h[k] == ')' and depth == 0:
            tail = h[k + 1:]
            rest = tail
            while rest.strip():
                m = QUALIFIERS.match(rest)
                if not m or not m.group(0):
                    break
                rest = rest[m.end():]
            if not rest.strip():
                close = k
                break
        if h[k] in ')]}>':
            depth += 1
        elif h[k] in '([{<':
            depth -= 1
    if close < 0:
        return None
    # The parameter list's '(' and the name before it.
    depth = 0
    for k in range(close, -1, -1):
        if h[k] == ')':
            depth += 1
        elif h[k] == '(':
            depth -= 1
            if depth == 0:
                before = h[:k].rstrip()
                if before.endswith(']'):  # a lambda held by a variable: its name
                    m = re.search(r'([\w:~]+)\s*=\s*\[[^\]]*\]$', before)
                    return m.group(1) if m else None
                m = re.search(r'((?:[\w~]+(?:<[^()]*>)?::)*(?:operator\s*(?:\(\)|[^\s(]+)|~?\w+))$', before)
                if not m or re.match(r'(if|for|while|switch|catch|return|sizeof|decltype)$', m.group(1)):
                    return None
                if '=' in before[:m.start()] and not before[:m.start()].rstrip().endswith('operator'):
                    return None  # an object initialised from a call
                return m.group(1)
    return None


def initialiser_body(text, i):
    """After a constructor's ') :' at text[i]: the index of its body's '{', or -1."""
    j = i + 1
    n = len(text)
    while j < n:
        m = re.compile(r'\s*[\w:<>,\s]*?\s*(?=[({])').match(text, j)
        if not m:
            return -1
        j = m.end()
        j = matching(text, j)
        m = re.compile(r'\s*(\.\.\.)?\s*([,{])').match(text, j)
        if not m:
            return -1
        if m.group(2) == '{':
            return m.end() - 1
        j = m.end()
    return -1


def functions(path):
    with open(path, errors='replace') as f:
        text = blank(f.read())
    found = []

    def scan(start, end):
        i = head_start = start
        while i < end:
            c = text[i]
            if c in ';}':
                head_start = i + 1
            elif c == '(':
                # A constructor's initialiser list holds braces that are not its body.
                j = matching(text, i)
                m = re.compile(r'\s*(?:noexcept\s*)?:(?!:)').match(text, j)
                if m and function_head(text[head_start:j]):
                    body = initialiser_body(text, m.end() - 1)
                    if body > 0:
                        record(head_start, body, function_head(text[head_start:j]))
                        i = head_start = matching(text, body)
                        continue
                i = j
                continue
            elif c == '{':
                head = text[head_start:i]
                close = matching(text, i)
                name = function_head(head)
                h = ' '.join(head.split())
                if name:
                    record(head_start, i, name)
                elif CONTAINER.match(h) and not h.startswith('enum'):
                    scan(i + 1, close - 1)
                i = head_start = close
                continue
            i += 1

    def record(head_start, brace, name):
        first = head_start + len(text[head_start:brace]) - len(text[head_start:brace].lstrip())
        close = matching(text, brace)
        line = text.count('\n', 0, first) + 1
        last = text.count('\n', 0, close - 1) + 1
        found.append((line, last - line + 1, name))

    scan(0, len(text))
    return found


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--max', type=int, default=80)
    ap.add_argument('root', nargs='?', default=os.path.join(os.path.dirname(__file__), '..'))
    opts = ap.parse_args()
    root = os.path.abspath(opts.root)
    rows = []
    for top in TOPS:
        for dirpath, dirs, names in os.walk(os.path.join(root, top)):
            dirs.sort()
            for n in sorted(names):
                if n.endswith(EXT):
                    path = os.path.join(dirpath, n)
                    for line, length, name in functions(path):
                        if length > opts.max:
                            rows.append(f'{os.path.relpath(path, root)}:{line}: {name} ({length} lines)')
    for row in rows:
        print(row)
    return 1 if rows else 0


if __name__ == '__main__':
    sys.exit(main())
