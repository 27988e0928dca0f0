#!/usr/bin/env python3
"""Reads icons.txt: checks it, and writes the render list and the resource listing of the viewer's icons."""
import re
import sys
from pathlib import Path

ADWAITA = Path("/usr/share/icons/Adwaita/scalable")
OWN = Path(__file__).resolve().parent / "svg"

PALETTES = {
    "light": {"normal": "#46484a", "hover": "#4bd295", "click": "#2e8b62", "clicked": "#2e8b62",
              "pressed": "#2e8b62", "disable": "#c0c0c0", "selected": "#4bd295", "select": "#4bd295",
              "active": "#4bd295", "opened": "#2e8b62", "occupied": "#e8912d", "notsamenet": "#e04336",
              "grabbing": "#3484e4"},
    "dark": {"normal": "#ececec", "hover": "#4bd295", "click": "#2e8b62", "clicked": "#2e8b62",
             "pressed": "#2e8b62", "disable": "#7a7c7e", "selected": "#4bd295", "select": "#4bd295",
             "active": "#4bd295"},
}


def expand(pattern):
    m = re.search(r"\{([^{}]*)\}", pattern)
    if not m:
        return [pattern]
    head, tail = pattern[:m.start()], pattern[m.end():]
    return [x for alt in m.group(1).split(",") for x in expand(head + alt + tail)]


def state_of(name):
    # The last word of the file name, or the state word it ends with ("toolbtnHover", "wndZoomInClicked").
    last = re.split(r"[_\-]", Path(name).stem.lower())[-1]
    for state in sorted(PALETTES["light"], key=len, reverse=True):
        if last.endswith(state):
            return state
    return "normal"


def source_file(origin):
    kind, _, name = origin.partition(":")
    if kind == "adwaita":
        return ADWAITA / f"{name}-symbolic.svg"
    if kind == "own":
        return OWN / f"{name}.svg"
    raise ValueError(f"unknown origin {origin}")


def pale(colour):
    r, g, b = (int(colour[i:i + 2], 16) for i in (1, 3, 5))
    return "#%02x%02x%02x" % tuple((v + 255 * 2) // 3 for v in (r, g, b))


def read(path):
    """Returns ({action: (origin, colour)}, [(owner, size, palette, action, file)]) or raises ValueError."""
    actions, files = {}, []
    for number, raw in enumerate(Path(path).read_text(encoding="utf-8").splitlines(), 1):
        words = raw.split("#", 1)[0].split() if not raw.lstrip().startswith("=") else raw.split()
        if not words:
            continue
        where = f"{path}:{number}"
        if words[0] == "=":
            if len(words) not in (3, 4):
                raise ValueError(f"{where}: '= action origin [colour]'")
            if words[1] in actions:
                raise ValueError(f"{where}: action {words[1]} named twice")
            actions[words[1]] = (words[2], words[3] if len(words) == 4 else None)
            continue
        if len(words) < 4:
            raise ValueError(f"{where}: 'owner size action files...'")
        owner, size, action, *patterns = words
        size, _, palette = size.partition("/")
        if action not in actions:
            raise ValueError(f"{where}: unknown action {action}")
        for pattern in patterns:
            for name in expand(pattern):
                files.append((owner, int(size), palette or "light", action, name))
    return actions, files


def problems(actions, files):
    found = []
    seen = {}
    for action, (origin, _) in actions.items():
        if origin in seen:
            found.append(f"actions {seen[origin]} and {action} share the picture {origin}")
        seen[origin] = action
        if not source_file(origin.removesuffix("*2")).is_file():
            found.append(f"action {action}: {source_file(origin.removesuffix('*2'))} is missing")
    paths = {}
    for owner, _, _, _, name in files:
        key = (owner, resource_path(name))
        if key in paths:
            found.append(f"{owner}: {name} drawn twice")
        paths[key] = True
    used = {f[3] for f in files}
    found += [f"action {a} draws no file" for a in actions if a not in used]
    return found


def resource_path(name):
    return name[1:] if name.startswith("/") else f"Resources/icons/{name}"


def main():
    if len(sys.argv) != 3:
        raise SystemExit("usage: icons.py <icons.txt> <output folder>")
    try:
        actions, files = read(sys.argv[1])
    except ValueError as e:
        raise SystemExit(str(e))
    found = problems(actions, files)
    if found:
        raise SystemExit("\n".join(found))
    out = Path(sys.argv[2])
    out.mkdir(parents=True, exist_ok=True)
    lines = []
    for owner, size, palette, action, name in files:
        origin, fixed = actions[action]
        state = state_of(name)
        if fixed == "keep":
            colour = "keep"
        elif fixed:
            colour = pale(fixed) if state == "disable" else fixed
        else:
            colour = PALETTES[palette].get(state, PALETTES[palette]["normal"])
        stacked = origin.endswith("*2")
        svg = source_file(origin.removesuffix("*2"))
        path = resource_path(name)
        lines.append(f"{out / owner / path}\t{size}\t{svg}\t{colour}\t{'stack' if stacked else 'single'}")
        print(f"{owner}\t{path}")
    text = "\n".join(lines) + "\n"
    manifest = out / "render_list.txt"
    if not manifest.exists() or manifest.read_text(encoding="utf-8") != text:
        manifest.write_text(text, encoding="utf-8")


if __name__ == "__main__":
    main()
