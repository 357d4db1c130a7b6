#!/usr/bin/env python3
"""scripts/include_graph.py on small trees: the include-direction check and the cycle count."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts', 'include_graph.py')

RULES = """\
roots: lib
lib/low:
lib/high: lib/low
"""

# A tree where every include points down: high -> low, own folder, a root-relative path, and
# a system header that is not part of the tree.
CLEAN = {
    'lib/low/a.h': '#pragma once\n',
    'lib/low/a.cpp': '#include "low/a.h"\n#include "b.h"\n#include <windows.h>\n',
    'lib/low/b.h': '#pragma once\n#include "missing.h"\n',
    'lib/high/c.h': '#pragma once\n#include "low/a.h"\n',
    'lib/high/c.cpp': '#include "high/c.h"\n',
}


def run(files, *args, rules=RULES):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), 'w', encoding='utf-8') as out:
                out.write(text)
        with open(os.path.join(root, 'rules.txt'), 'w', encoding='utf-8') as out:
            out.write(rules)
        done = subprocess.run([sys.executable, SCRIPT, *args, '--root', root, '--rules', os.path.join(root, 'rules.txt')],
                              capture_output=True, text=True, timeout=60)
        return done.returncode, done.stdout


class CheckTest(unittest.TestCase):
    def test_cases(self):
        cases = [
            ('every include points down', {}, 0, 'every include points the allowed way'),
            ('an upward include', {'lib/low/a.cpp': '#include "high/c.h"\n'}, 1,
             'lib/low/a.cpp:1: includes lib/high/c.h (lib/low may not include lib/high)'),
            ('an upward include relative to the file', {'lib/low/b.h': '#include "../high/c.h"\n'}, 1,
             'lib/low/b.h:1: includes lib/high/c.h'),
            ('a folder without a rule', {'lib/side/d.cpp': '\n'}, 1, 'lib/side/d.cpp: its folder lib/side has no rule'),
        ]
        for name, change, status, line in cases:
            with self.subTest(name):
                code, out = run({**CLEAN, **change}, 'check')
                self.assertEqual(status, code, out)
                self.assertIn(line, out)

    def test_a_pattern_allows_every_folder_below(self):
        rules = 'roots: lib\nlib/low:\nlib/low/deep:\nlib/high: lib/low/*\n'
        tree = {**CLEAN, 'lib/low/deep/e.h': '\n', 'lib/high/c.cpp': '#include "low/deep/e.h"\n'}
        self.assertEqual(0, run(tree, 'check', rules=rules)[0])


class CyclesTest(unittest.TestCase):
    def test_cases(self):
        inside = {'lib/low/a.h': '#include "b.h"\n', 'lib/low/b.h': '#include "a.h"\n'}
        across = {'lib/low/a.cpp': '#include "high/c.h"\n'}
        cases = [
            ('no cycle', {}, 0, '0 mutually dependent modules in 0 group(s) of 3 modules'),
            ('a cycle inside one folder', inside, 0, '2 modules in lib/low: a b'),
            # a.cpp -> c.h and c.h -> a.h: the pair is one module, so a and c depend on each other.
            ('a cycle across folders', across, 1, '2 modules in lib/high, lib/low: c a'),
        ]
        for name, change, status, line in cases:
            with self.subTest(name):
                code, out = run({**CLEAN, **change}, 'cycles', 'lib')
                self.assertEqual(status, code, out)
                self.assertIn(line, out)


if __name__ == '__main__':
    unittest.main()
