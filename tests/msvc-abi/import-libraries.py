#!/usr/bin/env python3
"""Writes the import libraries that a /MD build links, from Wine's builtin
DLLs: one per runtime and system DLL, and ucrt.lib, whose functions are
imported from the api-ms-win-crt-* sets that MinGW-w64's libucrt.a assigns
them to (the universal CRT's own DLL names), as Microsoft's ucrt.lib does.
An export that is not code (its address in no executable section, and not a
forwarder) is marked DATA.

Usage: import-libraries.py READOBJ NM DLLTOOL LIB WINE_DLL_DIR LIBUCRT OUT_DIR"""
import collections
import os
import re
import subprocess
import sys

# The DLLs, by the name that each module imports.
SYSTEM_DLLS = ['KERNEL32.dll', 'ADVAPI32.dll', 'USER32.dll', 'VERSION.dll']
RUNTIME_DLLS = ['VCRUNTIME140.dll', 'VCRUNTIME140_1.dll', 'MSVCP140.dll', 'MSVCP140_1.dll',
                'MSVCP140_2.dll', 'MSVCP140_ATOMIC_WAIT.dll']
# Functions of the universal CRT that MinGW-w64's sets leave out.
MISSING_FROM_SETS = {'string': ['strnlen'], 'convert': ['strtold', 'wcstold']}


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def hex_field(text, name, form=r'{}: 0x([0-9A-Fa-f]+)'):
    return int(re.search(form.format(name), text).group(1), 16)


def exports(readobj, dll):
    """Each exported name with whether it is data."""
    headers = run(readobj, '--file-headers', dll)
    table = hex_field(headers, 'ExportTableRVA')
    table_end = table + hex_field(headers, 'ExportTableSize')
    executable = []
    for section in run(readobj, '--sections', dll).split('Section {')[1:]:
        start = hex_field(section, 'VirtualAddress')
        if hex_field(section, 'Characteristics', r'{} \[ \(0x([0-9A-Fa-f]+)\)') & 0x20000000:  # IMAGE_SCN_MEM_EXECUTE
            executable.append((start, start + hex_field(section, 'VirtualSize')))
    names = {}
    for export in run(readobj, '--coff-exports', dll).split('Export {')[1:]:
        name = re.search(r'Name: (\S+)', export)
        if name is None:
            continue  # by ordinal only
        # A forwarder (llvm-readobj 16 names it, 14 gives the RVA of its
        # string in the export table) is a function of another DLL.
        if 'ForwardedTo:' in export:
            code = True
        else:
            rva = hex_field(export, 'RVA')
            code = table <= rva < table_end or any(lo <= rva < hi for lo, hi in executable)
        names[name.group(1)] = not code
    return names


def write_library(dlltool, out_dir, dll_name, names):
    base = os.path.splitext(dll_name)[0].lower()
    definition = os.path.join(out_dir, base + '.def')
    with open(definition, 'w') as out:
        out.write(f'LIBRARY {dll_name}\nEXPORTS\n')
        for name, data in sorted(names.items()):
            out.write(name + (' DATA\n' if data else '\n'))
    library = os.path.join(out_dir, base + '.lib')
    run(dlltool, '-m', 'i386:x86-64', '-d', definition, '-l', library)
    return library


def crt_sets(nm, libucrt):
    """The api-ms-win-crt-* set of each function, as libucrt.a has them."""
    sets = collections.defaultdict(set)
    member = re.compile(r'.*:libapi-ms-win-crt-([a-z]+)-l1-1-0s\d+\.o: +\S* +[A-Za-z] __imp_(\S+)$')
    for line in subprocess.run([nm, '-A', libucrt], capture_output=True, text=True).stdout.splitlines():
        found = member.match(line)
        if found:
            sets[found.group(1)].add(found.group(2))
    for name, functions in MISSING_FROM_SETS.items():
        sets[name].update(functions)
    return sets


def main():
    readobj, nm, dlltool, lib, wine_dlls, libucrt, out_dir = sys.argv[1:8]
    os.makedirs(out_dir, exist_ok=True)
    for dll in SYSTEM_DLLS + RUNTIME_DLLS:
        write_library(dlltool, out_dir, dll, exports(readobj, os.path.join(wine_dlls, dll.lower())))
    ucrt = exports(readobj, os.path.join(wine_dlls, 'ucrtbase.dll'))
    set_libraries = []
    for name, functions in sorted(crt_sets(nm, libucrt).items()):
        if name == 'private':
            continue  # the runtime's own, never imported by a module
        present = {f: ucrt[f] for f in functions if f in ucrt}
        set_libraries.append(write_library(dlltool, out_dir, f'api-ms-win-crt-{name}-l1-1-0.dll', present))
    run(lib, '/out:' + os.path.join(out_dir, 'ucrt.lib'), *set_libraries)


if __name__ == '__main__':
    main()
