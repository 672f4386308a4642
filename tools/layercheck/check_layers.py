#!/usr/bin/env python3
"""Checks that every firmware source includes only headers of the folders its
folder may use, as the folder table of docs/architecture.md says.

The table rows read  | `firmware/<folder>/` | what it holds | `<folder>`, ... |
where the last column lists the folders it may include (a trailing /* takes every
folder below). A folder always may include itself. A file is in the deepest folder
of the table that holds it. Tests are exempt; kernel and shim headers are not
firmware files and are not checked. Rows of the exceptions table
| `firmware/<file>` | `<folder>`, ... | why | allow one file more.

PC code (pc/, tests apart) includes no POSIX header: the PC platform (shim/win32)
stands between it and the host.

Usage: check_layers.py SOURCE_ROOT   (exit status 1 and one line per include that
breaks the table or the PC rule)
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
SYSTEM_INCLUDE = re.compile(r'^\s*#\s*include\s+<([^>]+)>', re.M)
# Host headers that are POSIX's, not the C or C++ standard's.
POSIX_HEADERS = {'unistd.h', 'fcntl.h', 'poll.h', 'pthread.h', 'dirent.h', 'dlfcn.h', 'spawn.h',
                 'semaphore.h', 'sched.h', 'termios.h', 'netdb.h', 'strings.h', 'syslog.h',
                 'execinfo.h', 'glob.h', 'grp.h', 'pwd.h', 'mqueue.h', 'aio.h', 'fnmatch.h'}
POSIX_PREFIXES = ('sys/', 'arpa/', 'netinet/', 'net/', 'linux/', 'bits/')


def pc_posix_includes(root):
    """One fault line per POSIX header that PC code (outside tests/) includes."""
    faults = []
    pc = os.path.join(root, 'pc')
    for dirpath, dirs, names in os.walk(pc):
        dirs[:] = sorted(d for d in dirs if d != 'tests')
        for n in sorted(names):
            if not n.endswith(('.cpp', '.h')):
                continue
            path = os.path.join(dirpath, n)
            text = open(path, encoding='utf-8', errors='replace').read()
            for inc in SYSTEM_INCLUDE.findall(text):
                if inc in POSIX_HEADERS or inc.startswith(POSIX_PREFIXES):
                    faults.append(f'{os.path.relpath(path, root)}: includes <{inc}>, '
                                  'but PC code includes no POSIX header')
    return faults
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


NAMES_CALL = re.compile(r'instfw_include_names\(\s*(\S+)\s+([^)]*)\)')
SET_CALL = re.compile(r'set\(\s*(\w+)\s+([^)]*)\)')


def header_index(fw):
    """Include name -> file, for headers named by module and file name although
    they sit in a concept folder of the module: the names instfw_include_names
    gives, read from its calls in the firmware's CMakeLists.txt files (module
    paramdb: "paramdb/dbms_db_object.h" is paramdb/store/dbms_db_object.h; module
    platform/hw: "platform/hw/rax_access.h" is platform/hw/rax/rax_access.h)."""
    index = {}
    for root, _, names in os.walk(fw):
        if 'CMakeLists.txt' not in names:
            continue
        text = open(os.path.join(root, 'CMakeLists.txt'), encoding='utf-8').read()
        lists = {m.group(1): m.group(2).split() for m in SET_CALL.finditer(text)}
        for call in NAMES_CALL.finditer(text):
            module = call.group(1)
            folders = []
            for word in call.group(2).split():
                var = re.fullmatch(r'\$\{(\w+)\}', word)
                folders += lists.get(var.group(1), []) if var else [word]
            for folder in folders:
                fdir = os.path.join(root, folder)
                for froot, _, fnames in os.walk(fdir):
                    for n in fnames:
                        if n.endswith('.h'):
                            h = os.path.join(froot, n)
                            name = module + '/' + os.path.relpath(h, fdir).replace(os.sep, '/')
                            index.setdefault(name, os.path.relpath(h, fw))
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
    faults += pc_posix_includes(root)
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
