#!/usr/bin/env python3
"""Fails when a source file of src/ includes, or a library links, something of a higher layer.

The layers are listed in tools/layers.txt. Which library a file belongs to comes from the build
files themselves (CMake's file API), and the links from CMake's target graph (--graphviz), both
taken from a configure run in a temporary folder.

Usage: check_layers.py SOURCE_DIR [CMAKE_COMMAND]
"""
import json
import os
import re
import subprocess
import sys
import tempfile

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
EDGE = re.compile(r'^\s*"node\d+" -> "node\d+".*// (\S+) -> (\S+)\s*$')


def parse_layers(text):
    """Returns (layer number of each library, allowed include pairs, allowed links)."""
    level, allow_includes, allow_links = {}, [], []
    number = 0
    for raw in text.splitlines():
        line = raw.split('#', 1)[0].strip()
        if not line:
            continue
        words = line.split()
        if words[0] == 'layer':
            number += 1
            libs = words[2:]
            for lib in libs:
                if lib in level:
                    raise ValueError(f'{lib} is in two layers')
                level[lib] = number
        elif words[0] == 'allow' and len(words) == 4 and words[1] in ('include', 'link'):
            (allow_includes if words[1] == 'include' else allow_links).append((words[2], words[3]))
        else:
            raise ValueError(f'cannot read this line of the layer list: {raw}')
    return level, allow_includes, allow_links


def may_use(user, used, level):
    """A library may use itself and what sits in a lower layer; peers of one layer stay apart."""
    return user == used or level[used] < level[user]


def check(level, files, includes, owners, links, allow_includes, allow_links):
    """Returns the list of problems.

    files:    every source file of src/, paths relative to the source folder.
    includes: (file, header) pairs, paths relative to the source folder.
    owners:   library names of each file (a header may belong to several libraries).
    links:    (library, library) pairs, direct links only.
    """
    problems = []
    libs = set(level)
    known = set()
    for file_libs in owners.values():
        known |= set(file_libs)
    known |= {a for a, _ in links} | {b for _, b in links}
    for lib in sorted(known - libs):
        problems.append(f'{lib} is in no layer of tools/layers.txt')
    for file in files:
        if file not in owners:
            problems.append(f'{file} belongs to no library (list it in its folder\'s CMakeLists.txt)')
    if problems:
        return problems

    seen_includes, seen_links = set(), set()
    for file, header in includes:
        users, used = owners[file], owners[header]
        if all(any(may_use(u, h, level) for h in used) for u in users):
            continue
        if (file, header) in allow_includes:
            seen_includes.add((file, header))
            continue
        problems.append(f'{file} ({" ".join(sorted(users))}) includes {header} '
                        f'({" ".join(sorted(used))}) of a higher layer or a peer')
    for user, used in links:
        if user not in level or used not in level or may_use(user, used, level):
            continue
        if (user, used) in allow_links:
            seen_links.add((user, used))
            continue
        problems.append(f'{user} links {used} of a higher layer or a peer')
    for pair in allow_includes:
        if pair not in seen_includes:
            problems.append(f'allow include {pair[0]} {pair[1]} no longer occurs: remove it')
    for pair in allow_links:
        if pair not in seen_links:
            problems.append(f'allow link {pair[0]} {pair[1]} no longer occurs: remove it')
    return problems


def read_includes(source_dir, files):
    """(file, header) pairs of the quoted #include lines that name a file of the source tree."""
    pairs = []
    src = os.path.join(source_dir, 'src')
    for file in files:
        path = os.path.join(source_dir, file)
        with open(path, encoding='utf-8', errors='replace') as f:
            for line in f:
                m = INCLUDE.match(line)
                if not m:
                    continue
                for base in (os.path.dirname(path), src):
                    candidate = os.path.normpath(os.path.join(base, m.group(1)))
                    if os.path.isfile(candidate):
                        pairs.append((file, os.path.relpath(candidate, source_dir)))
                        break
    return pairs


def configure(source_dir, cmake, work):
    """Configures the program alone in work/ and returns (owners of each src/ file, direct links)."""
    query = os.path.join(work, '.cmake', 'api', 'v1', 'query')
    os.makedirs(query)
    open(os.path.join(query, 'codemodel-v2'), 'w').close()
    dot = os.path.join(work, 'targets.dot')
    subprocess.run([cmake, '-S', source_dir, '-B', work, '-G', 'Ninja', '-DVELMORA_TESTS=OFF',
                    '-DVELMORA_BENCH=OFF', '-DVELMORA_PCH=OFF', f'--graphviz={dot}'],
                   check=True, stdout=subprocess.DEVNULL)
    reply = os.path.join(work, '.cmake', 'api', 'v1', 'reply')
    index = next(n for n in os.listdir(reply) if n.startswith('codemodel-v2-'))
    with open(os.path.join(reply, index)) as f:
        model = json.load(f)
    owners = {}
    for target in model['configurations'][0]['targets']:
        with open(os.path.join(reply, target['jsonFile'])) as f:
            detail = json.load(f)
        for source in detail.get('sources', []):
            if source.get('isGenerated'):
                continue
            path = os.path.relpath(os.path.join(source_dir, source['path']), source_dir)
            if path.startswith('src' + os.sep):
                owners.setdefault(path, []).append(target['name'])
    names = {lib for libs in owners.values() for lib in libs}
    links = []
    with open(dot) as f:
        for line in f:
            m = EDGE.match(line)
            if m and m.group(1) in names and m.group(2) in names:
                links.append((m.group(1), m.group(2)))
    return owners, links


def main():
    source_dir = os.path.abspath(sys.argv[1])
    cmake = sys.argv[2] if len(sys.argv) > 2 else 'cmake'
    with open(os.path.join(source_dir, 'tools', 'layers.txt')) as f:
        level, allow_includes, allow_links = parse_layers(f.read())
    files = []
    for root, _, names in os.walk(os.path.join(source_dir, 'src')):
        files += [os.path.relpath(os.path.join(root, n), source_dir)
                  for n in names if n.endswith(('.h', '.cpp'))]
    with tempfile.TemporaryDirectory() as work:
        owners, links = configure(source_dir, cmake, work)
    files.sort()
    problems = check(level, files, read_includes(source_dir, files), owners, links,
                     allow_includes, allow_links)
    for p in problems:
        print(p)
    print(f'{len(files)} files, {len(links)} links checked; {len(problems)} problems')
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
