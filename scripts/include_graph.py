#!/usr/bin/env python3
"""The include graph of the sources, read from their #include "..." lines.

  include_graph.py check [--root DIR] [--rules FILE]
      Fails (status 1) when a file includes a header of a folder that its folder may not include.
      The allowed directions are the rules file's (scripts/include_rules.txt by default).
  include_graph.py cycles [--root DIR] [--rules FILE] FOLDER...
      Prints the groups of mutually dependent modules under the folders (a module is a .h/.cpp
      pair; a group is a strongly connected component of more than one module), each with the
      folders it spans, and the number of modules in groups. Status 1 when a group spans folders.

An include is resolved against the including file's folder, then against the rules file's roots;
one that resolves to no file of the tree (system and library headers) is not an edge.
"""
import argparse
import os
import re
import sys
from collections import defaultdict

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCE_SUFFIXES = ('.h', '.cpp')


def read_rules(path):
    """Returns (roots, rules): include roots, and folder -> list of allowed patterns."""
    roots, rules = [], {}
    with open(path, encoding='utf-8') as text:
        for number, line in enumerate(text, 1):
            line = line.split('#', 1)[0].strip()
            if not line:
                continue
            if ':' not in line:
                sys.exit(f'{path}:{number}: expected "folder: allowed folders"')
            folder, allowed = (part.strip() for part in line.split(':', 1))
            if folder == 'roots':
                roots = allowed.split()
            elif folder in rules:
                sys.exit(f'{path}:{number}: {folder} has a rule already')
            else:
                rules[folder] = allowed.split()
    return roots, rules


def source_files(root, tops):
    for top in tops:
        for folder, _, names in os.walk(os.path.join(root, top)):
            for name in sorted(names):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, '/')


def includes(root, path, roots):
    """(line number, included file relative to root) for each include that names a tree file."""
    with open(os.path.join(root, path), encoding='utf-8', errors='replace') as text:
        for number, line in enumerate(text, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            for base in [os.path.dirname(path)] + roots:
                target = os.path.normpath(os.path.join(base, match.group(1))).replace(os.sep, '/')
                if os.path.isfile(os.path.join(root, target)):
                    yield number, target
                    break


def folder_of(path):
    return os.path.dirname(path) or '.'


def allows(patterns, folder):
    for pattern in patterns:
        if pattern.endswith('/*') and (folder == pattern[:-2] or folder.startswith(pattern[:-1])):
            return True
        if pattern == folder:
            return True
    return False


def check(root, roots, rules):
    tops = sorted({folder.split('/')[0] for folder in rules})
    faults = []
    for path in source_files(root, tops):
        folder = folder_of(path)
        if folder not in rules:
            faults.append(f'{path}: its folder {folder} has no rule')
            continue
        for number, target in includes(root, path, roots):
            target_folder = folder_of(target)
            if target_folder != folder and not allows(rules[folder], target_folder):
                faults.append(f'{path}:{number}: includes {target} ({folder} may not include {target_folder})')
    for fault in faults:
        print(fault)
    print(f'include rules: {len(faults)} fault(s)' if faults else 'include rules: every include points the allowed way')
    return 1 if faults else 0


def strongly_connected(graph):
    """Tarjan's algorithm without recursion; returns the components."""
    index, low, stack, on_stack, components = {}, {}, [], set(), []
    counter = 0
    for start in sorted(graph):
        if start in index:
            continue
        work = [(start, iter(sorted(graph[start])))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, edges = work[-1]
            pushed = False
            for nxt in edges:
                if nxt not in index:
                    index[nxt] = low[nxt] = counter
                    counter += 1
                    stack.append(nxt)
                    on_stack.add(nxt)
                    work.append((nxt, iter(sorted(graph[nxt]))))
                    pushed = True
                    break
                if nxt in on_stack:
                    low[node] = min(low[node], index[nxt])
            if pushed:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                components.append(sorted(component))
    return components


def cycles(root, roots, folders):
    module = lambda path: os.path.splitext(path)[0]
    graph = defaultdict(set)
    for path in source_files(root, folders):
        graph[module(path)]
        for _, target in includes(root, path, roots):
            if module(target) != module(path):
                graph[module(path)].add(module(target))
    inside = set(graph)
    for node in graph:
        graph[node] &= inside
    groups = [group for group in strongly_connected(graph) if len(group) > 1]
    spanning = 0
    for group in sorted(groups, key=lambda g: (-len(g), g)):
        spans = sorted({folder_of(member) for member in group})
        spanning += len(spans) > 1
        print(f'{len(group)} modules in {", ".join(spans)}: {" ".join(os.path.basename(m) for m in group)}')
    print(f'{sum(map(len, groups))} mutually dependent modules in {len(groups)} group(s) of {len(graph)} modules; '
          f'{spanning} group(s) span more than one folder')
    return 1 if spanning else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('mode', choices=('check', 'cycles'))
    parser.add_argument('folders', nargs='*')
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument('--root', default=os.path.dirname(here))
    parser.add_argument('--rules', default=None)
    args = parser.parse_intermixed_args()
    rules_path = args.rules or os.path.join(args.root, 'scripts', 'include_rules.txt')
    roots, rules = read_rules(rules_path)
    if args.mode == 'check':
        return check(args.root, roots, rules)
    if not args.folders:
        parser.error('cycles needs the folders to look at')
    return cycles(args.root, roots, args.folders)


if __name__ == '__main__':
    sys.exit(main())
