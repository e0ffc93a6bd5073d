#!/usr/bin/env python3
"""Reads the include graph of Src/ and checks it against the layer table (layers.txt):
every project header is included by its path from the source root, and no include runs up
a layer or sideways to a folder of the same layer. With --readme, also checks that README's
layer table lists the same layers in the same order."""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def read_layers(path):
    ranks = {}
    for rank, line in enumerate(l for l in open(path) if l.strip() and not l.startswith('#')):
        for folder in line.split():
            ranks[folder] = rank
    return ranks


def source_folder(src, path):
    rel = os.path.relpath(os.path.dirname(path), src).split(os.sep)
    return rel[1] if rel[0] == 'NetConfig' else rel[0]


def header_paths(src):
    """Every project header by its name, with the path it is to be included by."""
    found = {}
    for folder, _, files in os.walk(src):
        for name in files:
            if name.endswith('.h'):
                path = os.path.join(folder, name)
                root = os.path.join(src, 'NetConfig') if path.startswith(os.path.join(src, 'NetConfig') + os.sep) else src
                found.setdefault(name, []).append(os.path.relpath(path, root))
    return found


def check(src, ranks):
    problems = []
    headers = header_paths(src)
    for name, paths in headers.items():
        if len(paths) > 1:
            problems.append(f"two headers named {name}: {', '.join(paths)}")
    for folder, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith(('.h', '.cpp')):
                continue
            path = os.path.join(folder, name)
            here = source_folder(src, path)
            if here not in ranks:
                problems.append(f"{path}: its folder {here} has no layer in the table")
                continue
            for number, line in enumerate(open(path, encoding='utf-8', errors='replace'), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                included = match.group(1)
                known = headers.get(os.path.basename(included))
                if not known:
                    continue  # a generated header (ui_*.h, the version header)
                if included not in known:
                    problems.append(f"{path}:{number}: includes \"{included}\", not by its path \"{known[0]}\"")
                    continue
                there = included.split('/')[0]
                if there == here:
                    continue
                if ranks[there] > ranks[here]:
                    problems.append(f"{path}:{number}: {here} includes {included}, a layer above it")
                elif ranks[there] == ranks[here]:
                    problems.append(f"{path}:{number}: {here} includes {included}, a folder of its own layer")
    return problems


def readme_layers(readme):
    """The layer column of README's table between its layer-table markers, top layer first."""
    text = open(readme, encoding='utf-8').read()
    block = re.search(r'<!-- layer table -->(.*?)<!-- end of layer table -->', text, re.S)
    if not block:
        return None
    rows = []
    for line in block.group(1).splitlines():
        cells = [c.strip() for c in line.strip().strip('|').split('|')]
        if len(cells) >= 2 and cells[0] and not set(cells[0]) <= set('-: '):
            rows.append(re.findall(r'`([^`/]+)/?`', cells[0]))
    return [r for r in rows if r]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    top = os.path.dirname(os.path.dirname(here))
    src = sys.argv[1] if len(sys.argv) > 1 and not sys.argv[1].startswith('--') else os.path.join(top, 'Src')
    table = os.path.join(here, 'layers.txt')
    ranks = read_layers(table)
    problems = check(src, ranks)
    if '--readme' in sys.argv:
        listed = readme_layers(os.path.join(top, 'README.md'))
        layers = {}
        for folder, rank in ranks.items():
            layers.setdefault(rank, []).append(folder)
        expected = [layers[r] for r in sorted(layers, reverse=True)]
        if listed != expected:
            problems.append(f"README's layer table {listed} differs from {table} {expected}")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


sys.exit(main())
