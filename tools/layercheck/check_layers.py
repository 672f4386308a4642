#!/usr/bin/env python3
"""Checks that every firmware source includes only headers of the folders its
folder may use, as the folder table of docs/architecture.md says.

The table rows read  | `firmware/<folder>/` | what it holds | `<folder>`, ... |
where the last column lists the folders it may include (a trailing /* takes every
folder below). A folder always may include itself. A file is in the deepest folder
of the table that holds it. Tests are exempt; kernel and shim headers are not
firmware files and are not checked. Rows of the exceptions table
| `firmware/<file>` | `<folder>`, ... | why | allow one file more.

Usage: check_layers.py SOURCE_ROOT   (exit status 1 and one line per include that
breaks the table)
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
ROW = re.compile(r'^\|\s*`firmware/([^`]*)`\s*\|(.*)\|\s*$')
CODE = re.compile(r'`([^`]*)`')


def read_tables(doc):
    """Returns ({folder: [allowed patterns]}, {file: [allowed patterns]})."""
    folders, files = {}, {}
    section = None
    for line in open(doc, encoding='utf-8'):
        if line.startswith('#'):
            section = line.strip('# \n').lower()
            continue
        m = ROW.match(line)
        if not m or section not in ('firmware folders', 'layering exceptions'):
            continue
        cells = [c.strip() for c in m.group(2).split('|')]
        if section == 'firmware folders':
            folders[m.group(1).rstrip('/')] = CODE.findall(cells[-1])
        else:
            files[m.group(1)] = CODE.findall(cells[0])
    return folders, files


def folder_of(path, folders):
    """The deepest table folder holding path (relative to firmware/), or None."""
    best = None
    for f in folders:
        if path.startswith(f + '/') and (best is None or len(f) > len(best)):
            best = f
    return best


def header_index(fw):
    """Include name -> file, for headers named by module and file name although
    they sit in a concept folder of the module (see instfw_include_names)."""
    index = {}
    for module in os.listdir(fw):
        mdir = os.path.join(fw, module)
        if not os.path.isdir(mdir):
            continue
        for root, _, names in os.walk(mdir):
            rel = os.path.relpath(root, mdir).split(os.sep)
            if rel == ['.']:
                continue
            for n in names:
                if n.endswith('.h'):
                    name = '/'.join([module] + rel[1:] + [n])
                    index.setdefault(name, os.path.relpath(os.path.join(root, n), fw))
    return index


def allowed(target, patterns):
    for p in patterns:
        if p.endswith('/*') and target.startswith(p[:-1]):
            return True
        if target == p:
            return True
    return False


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else '.'
    fw = os.path.join(root, 'firmware')
    folders, exceptions = read_tables(os.path.join(root, 'docs', 'architecture.md'))
    if not folders:
        print('check_layers: no folder table in docs/architecture.md')
        return 1
    index = header_index(fw)
    faults = []
    for dirpath, dirs, names in os.walk(fw):
        dirs[:] = sorted(d for d in dirs if d != 'tests')
        for n in sorted(names):
            if not n.endswith(('.cpp', '.h')):
                continue
            path = os.path.relpath(os.path.join(dirpath, n), fw)
            own = folder_of(path, folders)
            if own is None:
                faults.append(f'firmware/{path}: its folder is not in the folder table')
                continue
            may = folders[own] + exceptions.get(path, [])
            text = open(os.path.join(fw, path), encoding='utf-8', errors='replace').read()
            for inc in INCLUDE.findall(text):
                if os.path.exists(os.path.join(dirpath, inc)):
                    header = os.path.relpath(os.path.join(dirpath, inc), fw)
                elif os.path.exists(os.path.join(fw, inc)):
                    header = inc
                elif inc in index:
                    header = index[inc]
                else:
                    continue   # a kernel or shim header
                target = folder_of(header, folders)
                if target is None or target == own or allowed(target, may):
                    continue
                faults.append(f'firmware/{path}: includes "{inc}" ({target}), '
                              f'but {own} may include only: {", ".join(may) or "nothing"}')
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
