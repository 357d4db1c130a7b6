#!/usr/bin/env python3
"""Builds a delay-import library for GNU ld from a DLL's ordinary mingw import library.

Every function the import library names is imported with delayed loading (the DLL is loaded at the
first call of any of them); members that are not imports (GUID constants in libgdiplus.a) are
copied as they are, so the new library can stand in for the old one on the link line.

  delay_import_library.py --dll gdiplus.dll --import-lib libgdiplus.a --out delayed/libgdiplus.a
                          --nm NM --ar AR --dlltool DLLTOOL
"""
import argparse
import os
import subprocess
import sys
import tempfile


def members_and_symbols(nm, library):
    """Maps each archive member to its defined global symbols as (type, name) pairs."""
    output = subprocess.run([nm, "-g", "--defined-only", library], check=True, capture_output=True,
                            text=True).stdout
    members, current = {}, None
    for line in output.splitlines():
        if line.endswith(":") and not line.startswith(" "):
            current = line[:-1]
            members[current] = []
        elif current and line.strip():
            fields = line.split()
            if len(fields) == 3:
                members[current].append((fields[1], fields[2]))
    return members


def main():
    parser = argparse.ArgumentParser()
    for option in ("--dll", "--import-lib", "--out", "--nm", "--ar", "--dlltool"):
        parser.add_argument(option, required=True)
    args = parser.parse_args()

    members = members_and_symbols(args.nm, args.import_lib)
    imported, thunks, plain = set(), set(), []
    for member, symbols in members.items():
        if any(kind == "I" for kind, _ in symbols):
            for kind, name in symbols:
                if kind == "I" and name.startswith("__imp__"):
                    imported.add(name[len("__imp__"):])
                elif kind == "T" and name.startswith("_"):
                    thunks.add(name[1:])
        elif symbols:
            plain.append(member)
    if not imported:
        sys.exit(f"{args.import_lib} imports nothing from {args.dll}")

    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        definition = os.path.join(work, "exports.def")
        with open(definition, "w") as out:
            out.write(f"LIBRARY {args.dll}\nEXPORTS\n")
            for name in sorted(imported):
                # Names without a call thunk are data, which cannot be loaded late.
                out.write(f"{name}\n" if name in thunks else f"{name} DATA\n")
        if os.path.exists(args.out):
            os.remove(args.out)
        # -k: stdcall names are imported without their @n, as the DLLs export them.
        subprocess.run([args.dlltool, "-k", "-d", definition, "-D", args.dll, "-y", args.out], check=True)
        if plain:
            subprocess.run([args.ar, "x", os.path.abspath(args.import_lib)] + plain, check=True, cwd=work)
            subprocess.run([args.ar, "rs", os.path.abspath(args.out)] + plain, check=True, cwd=work)


if __name__ == "__main__":
    main()
