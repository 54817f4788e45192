#!/usr/bin/env python3
"""tools/long_functions.py on small files: which brace blocks are functions, and how long."""
import importlib.util
import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..'))
TOOL = os.path.join(ROOT, 'tools', 'long_functions.py')
spec = importlib.util.spec_from_file_location('long_functions', TOOL)
long_functions = importlib.util.module_from_spec(spec)
spec.loader.exec_module(long_functions)


def body(n):
    """n lines of statements."""
    return ''.join(f'    x += {i};\n' for i in range(n))


def found(text):
    with tempfile.NamedTemporaryFile('w', suffix='.cpp', delete=False) as f:
        f.write(text)
    try:
        return [(name, line, length) for line, length, name in long_functions.functions(f.name)]
    finally:
        os.unlink(f.name)


class Functions(unittest.TestCase):
    def test_cases(self):
        cases = [
            ('a free function: signature to closing brace',
             'int f(int x) {\n' + body(3) + '    return x;\n}\n', [('f', 1, 6)]),
            ('a signature over two lines counts from its first',
             'QString\nName::text(int a,\n           int b) const {\n' + body(2) + '}\n', [('Name::text', 1, 6)]),
            ('a constructor whose initialisers hold braces',
             'A::A(int a) : m{a}, n(a, {1, 2}) {\n' + body(2) + '}\n', [('A::A', 1, 4)]),
            ('members defined inside a class and a namespace',
             'namespace n {\nclass C {\n    int g() const {\n' + body(1) + '    }\n};\n}\n', [('g', 3, 3)]),
            ('lambdas, and braces in literals and comments, belong to the function',
             'void h() {\n    auto l = [](int) { return \'{\'; };\n    const char *s = "}}";\n'
             '    // }\n    QString r = u"{"_s;\n    auto raw = R"(})";\n    int k = 1\'000;\n}\n', [('h', 1, 8)]),
            ('data and enums are not functions',
             'const int kTable[] = {\n    1,\n    2,\n};\nenum E { A, B };\nstruct S { int a; };\n', []),
            ('a lambda held at namespace scope is named by its variable',
             'const auto check = [](int a) {\n' + body(2) + '};\n', [('check', 1, 4)]),
            ('control statements inside a function are not functions of their own',
             'void k() {\n    if (a) {\n' + body(1) + '    }\n    for (;;) {\n    }\n}\n', [('k', 1, 7)]),
            ('directives with braces are skipped',
             '#define OPEN {\nvoid m() {\n}\n', [('m', 2, 2)]),
        ]
        for what, text, expected in cases:
            with self.subTest(what):
                self.assertEqual(found(text), expected)

    def test_exit_status_and_listing(self):
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, 'src', 'part'))
            path = os.path.join(root, 'src', 'part', 'Long.cpp')
            with open(path, 'w') as f:
                f.write('void shortOne() {\n}\n\nvoid longOne() {\n' + body(80) + '}\n')
            p = subprocess.run([sys.executable, TOOL, root], capture_output=True, text=True)
            self.assertEqual((p.returncode, p.stdout), (1, 'src/part/Long.cpp:4: longOne (82 lines)\n'))
            p = subprocess.run([sys.executable, TOOL, '--max', '82', root], capture_output=True, text=True)
            self.assertEqual((p.returncode, p.stdout), (0, ''))


if __name__ == '__main__':
    unittest.main()
