#!/usr/bin/env python3
"""tools/check_links.py on small source trees: what it must report and what it must let pass."""
import importlib.util
import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..'))
CHECK = os.path.join(ROOT, 'tools', 'check_links.py')
spec = importlib.util.spec_from_file_location('check_links', CHECK)
check_links = importlib.util.module_from_spec(spec)
spec.loader.exec_module(check_links)

# A clean tree: a headless core, its window library above it, a platform library with widgets,
# and the wholly headless libraries the check names (each defined, linking nothing).
BASE = {
    'src/platform/base/CMakeLists.txt': ''.join(f'add_library({name} STATIC)\n' for name in sorted(check_links.HEADLESS)),
    'src/platform/gui/CMakeLists.txt': 'add_library(freight_gui STATIC Gui.h Gui.cpp)\n'
                                       'target_link_libraries(freight_gui PUBLIC Qt6::Core Qt6::Widgets)\n',
    'src/platform/gui/Gui.h': '#pragma once\n',
    'src/platform/gui/Gui.cpp': '#include "gui/Gui.h"\n',
    'src/part/CMakeLists.txt': textwrap.dedent('''\
        add_library(freight_part_core STATIC Texts.h Texts.cpp)
        target_link_libraries(freight_part_core PUBLIC freight_db Qt6::Core)
        add_library(freight_part STATIC Window.h Window.cpp)
        target_link_libraries(freight_part PUBLIC freight_part_core freight_gui Qt6::Widgets)
        '''),
    'src/part/Texts.h': '#pragma once\n',
    'src/part/Texts.cpp': '#include "part/Texts.h"\n',
    'src/part/Window.h': '#pragma once\n#include "part/Texts.h"\n',
    'src/part/Window.cpp': '#include "part/Window.h"\n#include "gui/Gui.h"\n',
    'tests/part/CMakeLists.txt': 'freight_add_test(NAME part_texts SOURCES test_texts.cpp LIBS freight_part_core)\n',
    'tests/part/test_texts.cpp': '#include "part/Texts.h"\n',
}


def run(changes):
    with tempfile.TemporaryDirectory() as root:
        for path, text in {**BASE, **changes}.items():
            if text is None:
                continue
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), 'w') as f:
                f.write(text)
        p = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
        return p.returncode, p.stdout


class CheckLinks(unittest.TestCase):
    def test_clean_tree_passes(self):
        self.assertEqual(run({}), (0, ''))

    def test_findings(self):
        part_cmake = BASE['src/part/CMakeLists.txt']
        cases = [
            ('a core reaching widgets through a library it links',
             {'src/part/CMakeLists.txt': part_cmake.replace('PUBLIC freight_db Qt6::Core', 'PUBLIC freight_db freight_gui')},
             'src/part: headless freight_part_core links Qt6::Widgets: freight_part_core -> freight_gui -> Qt6::Widgets'),
            ('a core linking print support itself',
             {'src/part/CMakeLists.txt': part_cmake.replace('PUBLIC freight_db Qt6::Core', 'PUBLIC freight_db Qt6::PrintSupport')},
             'headless freight_part_core links Qt6::PrintSupport: freight_part_core -> Qt6::PrintSupport'),
            ('a wholly headless library linking widgets',
             {'src/platform/base/CMakeLists.txt': BASE['src/platform/base/CMakeLists.txt']
              + 'target_link_libraries(freight_db PUBLIC freight_gui)\n'},
             'headless freight_db links Qt6::Widgets: freight_db -> freight_gui -> Qt6::Widgets'),
            ('a fuzzer linking a window library',
             {'tests/fuzz/CMakeLists.txt': 'freight_add_fuzzer(fuzz_part SOURCES fuzz_part.cpp LIBS freight_part)\n',
              'tests/fuzz/fuzz_part.cpp': '#include "part/Window.h"\n'},
             'headless fuzz_part links Qt6::Widgets: fuzz_part -> freight_part -> Qt6::Widgets'),
            ('a core including its own folder\'s window header',
             {'src/part/Texts.cpp': '#include "part/Texts.h"\n#include "part/Window.h"\n'},
             'src/part (freight_part_core): does not link freight_part: part/Window.h'),
            ('a window library reaching a header only through another library',
             {'src/part/CMakeLists.txt': part_cmake.replace('freight_part_core freight_gui Qt6::Widgets', 'freight_part_core Qt6::Widgets')
              .replace('PUBLIC freight_db Qt6::Core', 'PUBLIC freight_db Qt6::Core\n  freight_gui')},
             'src/part (freight_part): does not link freight_gui: gui/Gui.h'),
            ('a header of a two-library folder that neither lists',
             {'src/part/Extra.h': '#pragma once\n', 'src/part/Window.cpp': '#include "part/Extra.h"\n'},
             "src/part/Extra.h: listed by none of its folder's libraries"),
            ('a test including what it does not link',
             {'tests/part/test_texts.cpp': '#include "part/Texts.h"\n#include "gui/Gui.h"\n'},
             'tests/part: does not link freight_gui: gui/Gui.h'),
            ('a headless library the check names and no folder defines',
             {'src/platform/base/CMakeLists.txt': BASE['src/platform/base/CMakeLists.txt'].replace('add_library(freight_db STATIC)\n', '')},
             'HEADLESS names freight_db, which no CMakeLists.txt defines'),
        ]
        for name, changes, expected in cases:
            with self.subTest(name):
                code, out = run(changes)
                self.assertEqual(code, 1, out)
                self.assertIn(expected, out)


if __name__ == '__main__':
    unittest.main()
