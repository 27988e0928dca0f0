#!/usr/bin/env python3
"""Checks that every resource image the viewer's sources name is compiled in, and that icons.txt holds."""
import re
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

import icons

IMAGE = re.compile(r":(/[^\s\"'()<>%]+\.(?:png|bmp|ico|svg|gif|jpg))")


def served(build):
    names = set()
    for qrc in Path(build).rglob("*.qrc"):
        if "_autogen" in qrc.parts:
            continue
        for resource in ET.parse(qrc).getroot().iter("qresource"):
            prefix = resource.get("prefix", "/").rstrip("/")
            for f in resource.iter("file"):
                names.add(f"{prefix}/{f.get('alias') or f.text}")
    return names


def named(folders):
    for folder in folders:
        for path in Path(folder).rglob("*"):
            if path.suffix in (".ui", ".cpp", ".h", ".qss") and path.is_file():
                for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
                    for m in IMAGE.finditer(line):
                        yield f"{path}:{number}", m.group(1)


def main():
    if len(sys.argv) < 4:
        raise SystemExit("usage: check_references.py <icons.txt> <build folder> <source folder>...")
    actions, files = icons.read(sys.argv[1])
    found = icons.problems(actions, files)
    have = served(sys.argv[2])
    found += [f"{where}: {name} is no resource" for where, name in named(sys.argv[3:]) if name not in have]
    print("\n".join(found) if found else f"{len(have)} resources; every image named is one")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
