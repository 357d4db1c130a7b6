#!/usr/bin/env python3
"""Link launcher for executables with delay-loaded DLLs under GNU ld.

GNU ld drops the code of an import library member whose function symbol nothing names, even when
the member's delay-import table entry points into it; a call through that entry would then jump
to address zero. This launcher names, with "-u", every delay-loaded function the objects and
archives on the link line import, then runs the link.

  delay_import_link.py --nm NM --delayed-dir DIR -- <link command...>
"""
import argparse
import glob
import os
import shlex
import subprocess
import sys

IMPORT_PREFIX = "__imp_"


def symbols(nm, path, undefined):
    flags = ["-g", "-u"] if undefined else ["-g", "--defined-only"]
    result = subprocess.run([nm] + flags + [path], capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f"{nm} failed on {path}: {result.stderr.strip()}")
    return {line.split()[-1] for line in result.stdout.splitlines() if line.strip() and not line.endswith(":")}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--nm", required=True)
    parser.add_argument("--delayed-dir", required=True)
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command

    delayed = set()
    for library in glob.glob(os.path.join(args.delayed_dir, "lib*.a")):
        delayed |= {name for name in symbols(args.nm, library, False) if name.startswith(IMPORT_PREFIX)}
    # Arguments of response files ("@file") are looked at too.
    arguments = []
    for argument in command:
        if argument.startswith("@") and os.path.isfile(argument[1:]):
            with open(argument[1:]) as response:
                arguments += shlex.split(response.read())
        else:
            arguments.append(argument)
    wanted = set()
    for argument in arguments:
        if argument.endswith((".a", ".obj", ".o")) and os.path.isfile(argument) and \
                not os.path.samefile(os.path.dirname(os.path.abspath(argument)), args.delayed_dir):
            wanted |= symbols(args.nm, argument, True) & delayed
    keep = [f"-Wl,-u,{name[len(IMPORT_PREFIX):]}" for name in sorted(wanted)]
    sys.exit(subprocess.run(command + keep).returncode)


if __name__ == "__main__":
    main()
