#!/usr/bin/env python3
"""Prints deb-src entries (deb822) derived from this machine's own Debian binary entries.

Each enabled Debian 'deb' entry gets a 'deb-src' twin with the same archive, suites, components
and key. The entry that carries the release's own suite also gets the next release's suite, from
which packages missing in the stable source archive are taken. No archive host is hard-coded.
"""
import glob
import re

NEXT_RELEASE = {"bullseye": "bookworm", "bookworm": "trixie", "trixie": "forky"}


def codename():
    with open("/etc/os-release") as f:
        for line in f:
            if line.startswith("VERSION_CODENAME="):
                return line.split("=", 1)[1].strip().strip('"')
    return ""


def deb822_entries(path):
    with open(path) as f:
        text = f.read()
    for block in re.split(r"\n\s*\n", text):
        fields = {}
        for line in block.splitlines():
            if line.startswith("#") or ":" not in line or line[0].isspace():
                continue
            key, value = line.split(":", 1)
            fields[key.strip().lower()] = value.strip()
        if fields:
            yield fields


def one_line_entries(path):
    with open(path) as f:
        for line in f:
            m = re.match(r"^\s*deb\s+(\[([^\]]*)\]\s+)?(\S+)\s+(\S+)\s+(.*)$", line)
            if not m:
                continue
            fields = {"types": "deb", "uris": m.group(3), "suites": m.group(4),
                      "components": m.group(5).strip()}
            for opt in (m.group(2) or "").split():
                if opt.startswith("signed-by="):
                    fields["signed-by"] = opt.split("=", 1)[1]
            yield fields


def is_debian(fields):
    return ("debian-archive-keyring" in fields.get("signed-by", "")
            or re.search(r"/debian(-security)?/?$", fields.get("uris", "")) is not None)


def main():
    entries = []
    for path in sorted(glob.glob("/etc/apt/sources.list.d/*.sources")):
        if path.endswith("quarrow-src.sources"):
            continue
        entries += list(deb822_entries(path))
    for path in ["/etc/apt/sources.list"] + sorted(glob.glob("/etc/apt/sources.list.d/*.list")):
        try:
            entries += list(one_line_entries(path))
        except FileNotFoundError:
            pass

    release = codename()
    out = []
    for e in entries:
        if "deb" not in e.get("types", "").split() or e.get("enabled", "yes").lower() == "no":
            continue
        if not is_debian(e):
            continue
        suites = e.get("suites", "").split()
        if release in suites and release in NEXT_RELEASE:
            suites.append(NEXT_RELEASE[release])
        stanza = ["Types: deb-src", "URIs: " + e["uris"], "Suites: " + " ".join(suites),
                  "Components: " + e.get("components", "main")]
        if "signed-by" in e:
            stanza.append("Signed-By: " + e["signed-by"])
        out.append("\n".join(stanza))
    print("\n\n".join(out))


if __name__ == "__main__":
    main()
