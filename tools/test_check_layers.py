#!/usr/bin/env python3
"""The rules of check_layers.py on small made-up trees (run by ctest as velmora_test_layers_rules)."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layers  # noqa: E402

LAYERS = """
layer low   lib_low
layer mid   lib_a lib_b   # peers
layer high  lib_high
"""
OWNERS = {
    'src/low/L.h': ['lib_low'], 'src/a/A.cpp': ['lib_a'], 'src/a/A.h': ['lib_a'],
    'src/b/B.h': ['lib_b'], 'src/high/H.cpp': ['lib_high'], 'src/high/H.h': ['lib_high'],
    'src/shared/S.h': ['lib_high', 'lib_low'],
}
FILES = sorted(OWNERS)


def problems(includes=(), links=(), allows='', owners=None, files=None):
    level, allow_includes, allow_links = check_layers.parse_layers(LAYERS + allows)
    owners = OWNERS if owners is None else owners
    return check_layers.check(level, FILES if files is None else files, list(includes), owners,
                              list(links), allow_includes, allow_links)


class LayerRules(unittest.TestCase):
    def test_includes_and_links(self):
        cases = [
            # (what, includes, links, allow lines, words every problem must hold; none: passes)
            ('down and within', [('src/high/H.cpp', 'src/a/A.h'), ('src/a/A.cpp', 'src/a/A.h')],
             [('lib_high', 'lib_low')], '', None),
            ('include up', [('src/a/A.cpp', 'src/high/H.h')], [], '', ['src/a/A.cpp', 'src/high/H.h']),
            ('include of a peer', [('src/a/A.cpp', 'src/b/B.h')], [], '', ['src/b/B.h']),
            ('header of two libraries', [('src/a/A.cpp', 'src/shared/S.h')], [], '', None),
            ('link up', [], [('lib_low', 'lib_a')], '', ['lib_low links lib_a']),
            ('link to a peer', [], [('lib_b', 'lib_a')], '', ['lib_b links lib_a']),
            ('allowed include', [('src/a/A.cpp', 'src/high/H.h')], [],
             'allow include src/a/A.cpp src/high/H.h', None),
            ('allowed link', [], [('lib_low', 'lib_a')], 'allow link lib_low lib_a', None),
            ('include no longer there', [], [], 'allow include src/a/A.cpp src/high/H.h',
             ['no longer occurs']),
            ('link no longer there', [], [('lib_a', 'lib_low')], 'allow link lib_low lib_a',
             ['no longer occurs']),
        ]
        for what, includes, links, allows, expected in cases:
            with self.subTest(what):
                found = problems(includes, links, '\n' + allows + '\n')
                if expected is None:
                    self.assertEqual(found, [])
                else:
                    self.assertEqual(len(found), 1, found)
                    for word in expected:
                        self.assertIn(word, found[0])

    def test_everything_has_a_place(self):
        unlisted = problems(files=FILES + ['src/a/New.cpp'])
        self.assertEqual(len(unlisted), 1)
        self.assertIn('src/a/New.cpp belongs to no library', unlisted[0])
        owners = dict(OWNERS, **{'src/c/C.cpp': ['lib_new']})
        unplaced = problems(owners=owners, files=sorted(owners))
        self.assertEqual(unplaced, ['lib_new is in no layer of tools/layers.txt'])

    def test_layer_list_mistakes(self):
        for text in ['layer one lib_x\nlayer two lib_x', 'allow include only-one-path', 'lib_x']:
            with self.subTest(text):
                with self.assertRaises(ValueError):
                    check_layers.parse_layers(text)


if __name__ == '__main__':
    unittest.main()
