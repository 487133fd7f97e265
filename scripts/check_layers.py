#!/usr/bin/env python3
"""Checks that includes run only downward between the parts of the suite.

The allowed directions, stated once:
  platform/                  the platform stand-ins: include only platform/
  shared/                    the shared tool library: platform/ and shared/
  a program's folder         platform/, shared/ and its own folder; never another program's
                             (programs meet through files, windows and the settings store)
  meshview/<part>/           inside the mesh viewer, only the parts below it (LOWER_MESHVIEW)
  testing/                   test helpers and end-to-end tests: anything
  .../tests/, .../bench/     a folder's tests and benchmarks: what the folder may include,
                             and testing/

An include is resolved to the file it names in the tree (its path relative to the including
file's folder, else the longest path ending that matches); system and library headers are not
in the tree and are not checked. Exits 1 and lists every include that runs the wrong way.
"""
import os
import re
import subprocess
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), '..'))
SOURCE = re.compile(r'\.(c|cc|cpp|h|hpp)$')
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]', re.M)

# The program folders: each entry is one program (or one group of programs that share a core).
PROGRAM_FOLDERS = [('launcher', 1), ('bom', 1), ('solidview', 1), ('meshview', 1),
                   ('exchange', 1), ('bomrun', 2), ('setup', 1), ('tools', 3)]
# setup/uninstall and setup/eraseafter are programs of their own below setup/.
SETUP_PROGRAMS = ('setup/uninstall', 'setup/eraseafter')

# Inside the mesh viewer: what each part may include besides itself.
LOWER_MESHVIEW = {
    'core': set(),
    'model': {'core'},
    'formats': {'core', 'model'},
    'progress': {'core'},
    'render': {'core', 'model'},
    'overlay': {'core', 'model', 'render'},
    'view': {'core', 'model', 'render', 'overlay', 'progress'},
    'app': {'core', 'model', 'formats', 'progress', 'render', 'overlay', 'view'},
    'bench': {'core', 'model', 'formats', 'progress', 'render'},
}


def tracked_sources():
    out = subprocess.run(['git', 'ls-files'], cwd=ROOT, capture_output=True, text=True,
                         check=True).stdout.split('\n')
    return [f for f in out if SOURCE.search(f)]


def unit_of(path):
    """The part of the suite a file belongs to: 'platform', 'shared', 'testing' or a program."""
    parts = path.split('/')
    top = parts[0]
    if top in ('platform', 'shared', 'testing'):
        return top
    for program in SETUP_PROGRAMS:
        if path.startswith(program + '/'):
            return program
    for folder, depth in PROGRAM_FOLDERS:
        if top == folder:
            return '/'.join(parts[:min(depth, len(parts) - 1)]) or top
    return None  # scripts, cmake: not part of a layer


def is_test(path):
    return '/tests/' in path or '/bench/' in path or '/fuzz/' in path


def meshview_part(path):
    parts = path.split('/')
    return parts[1] if len(parts) > 2 and parts[0] == 'meshview' else None


def describe(path):
    part = meshview_part(path)
    return f'meshview/{part}' if part else unit_of(path)


def allowed(source, target):
    src, dst = unit_of(source), unit_of(target)
    if src is None or dst is None or src == 'testing':
        return True
    if dst == 'testing':
        return is_test(source)
    if src == 'platform':
        return dst == 'platform'
    if src == 'shared':
        return dst in ('platform', 'shared')
    if dst in ('platform', 'shared'):
        return True
    if src != dst:
        return False
    if src == 'meshview':
        a, b = meshview_part(source), meshview_part(target)
        if a == b or a is None or b is None:
            return True
        if is_test(source) and b in LOWER_MESHVIEW.get(a, set()) | {a}:
            return True
        return b in LOWER_MESHVIEW.get(a, set())
    return True


def main():
    files = tracked_sources()
    by_suffix = {}
    for f in files:
        by_suffix.setdefault(os.path.basename(f), []).append(f)
    problems = []
    for source in files:
        with open(os.path.join(ROOT, source), encoding='utf-8', errors='replace') as handle:
            text = handle.read()
        for name in INCLUDE.findall(text):
            local = os.path.normpath(os.path.join(os.path.dirname(source), name))
            if local in by_suffix.get(os.path.basename(name), []):
                target = local
            else:
                matches = [f for f in by_suffix.get(os.path.basename(name), [])
                           if f == name or f.endswith('/' + name)]
                if not matches:
                    continue
                # Prefer the match in the including file's own part of the suite.
                same = [m for m in matches if unit_of(m) == unit_of(source)]
                target = (same or matches)[0]
            if not allowed(source, target):
                problems.append(f'{source}: #include "{name}" ({target}) runs from '
                                f'{describe(source)} to {describe(target)}')
    for problem in problems:
        print(problem)
    if problems:
        print(f'{len(problems)} include(s) run against the layers (see scripts/check_layers.py)')
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
