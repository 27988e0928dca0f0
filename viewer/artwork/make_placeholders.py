#!/usr/bin/env python3
"""Draws the viewer's placeholder images listed in placeholders.txt (PNG, and ICO for .ico names)."""
import math
import re
import struct
import sys
import zlib
from pathlib import Path

STATE_COLOURS = {
    "normal": (90, 90, 90), "hover": (75, 210, 149), "click": (46, 139, 98), "clicked": (46, 139, 98),
    "disable": (192, 192, 192), "selected": (75, 210, 149), "select": (75, 210, 149),
}
SAMPLES = 4


def expand(pattern):
    m = re.search(r"\{([^{}]*)\}", pattern)
    if not m:
        return [pattern]
    head, tail = pattern[:m.start()], pattern[m.end():]
    return [x for alt in m.group(1).split(",") for x in expand(head + alt + tail)]


def seg(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy or 1)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def in_rect(x, y, l, t, r, b):
    return l <= x <= r and t <= y <= b


def rect_outline(x, y, l, t, r, b, w):
    return in_rect(x, y, l - w / 2, t - w / 2, r + w / 2, b + w / 2) and not in_rect(
        x, y, l + w / 2, t + w / 2, r - w / 2, b - w / 2)


def lines(x, y, pts, w):
    return any(seg(x, y, *pts[i], *pts[i + 1]) <= w / 2 for i in range(len(pts) - 1))


def in_triangle(x, y, a, b, c):
    def side(p, q):
        return (x - q[0]) * (p[1] - q[1]) - (p[0] - q[0]) * (y - q[1])
    d1, d2, d3 = side(a, b), side(b, c), side(c, a)
    return not ((d1 < 0 or d2 < 0 or d3 < 0) and (d1 > 0 or d2 > 0 or d3 > 0))


def grid(x, y, n):
    cols = math.ceil(math.sqrt(n))
    rows = math.ceil(n / cols)
    if not in_rect(x, y, 0.12, 0.12, 0.88, 0.88):
        return False
    cx, cy = (x - 0.12) / 0.76 * cols, (y - 0.12) / 0.76 * rows
    fx, fy = cx - int(cx), cy - int(cy)
    return 0.1 < fx < 0.9 and 0.1 < fy < 0.9


# Each glyph answers (coverage, colour override) for a point of the unit square; None colour = state colour.
def glyph_point(glyph, x, y):
    r = math.hypot(x - 0.5, y - 0.5)
    if glyph == "min":
        return lines(x, y, [(0.2, 0.55), (0.8, 0.55)], 0.1), None
    if glyph in ("max", "box"):
        return rect_outline(x, y, 0.22, 0.22, 0.78, 0.78, 0.09), None
    if glyph == "restore":
        return (rect_outline(x, y, 0.2, 0.35, 0.65, 0.8, 0.08)
                or (rect_outline(x, y, 0.35, 0.2, 0.8, 0.65, 0.08) and not in_rect(x, y, 0.2, 0.35, 0.65, 0.8))), None
    if glyph == "close":
        return lines(x, y, [(0.22, 0.22), (0.78, 0.78)], 0.1) or lines(x, y, [(0.78, 0.22), (0.22, 0.78)], 0.1), None
    if glyph in ("error", "tip", "right"):
        colour = {"error": (224, 67, 54), "tip": (52, 132, 228), "right": (75, 210, 149)}[glyph]
        if r > 0.46:
            return False, None
        if glyph == "error":
            mark = lines(x, y, [(0.32, 0.32), (0.68, 0.68)], 0.1) or lines(x, y, [(0.68, 0.32), (0.32, 0.68)], 0.1)
        elif glyph == "tip":
            mark = lines(x, y, [(0.5, 0.24), (0.5, 0.58)], 0.11) or math.hypot(x - 0.5, y - 0.73) < 0.065
        else:
            mark = lines(x, y, [(0.27, 0.52), (0.44, 0.68), (0.74, 0.34)], 0.1)
        return True, (255, 255, 255) if mark else colour
    if glyph == "spinner":
        angle = math.degrees(math.atan2(y - 0.5, x - 0.5)) % 360
        return 0.3 <= r <= 0.44 and angle > 60, None
    if glyph == "logo":
        if not in_rect(x, y, 0.06, 0.06, 0.94, 0.94):
            return False, None
        z = lines(x, y, [(0.28, 0.28), (0.72, 0.28), (0.28, 0.72), (0.72, 0.72)], 0.1)
        return True, (255, 255, 255) if z else (46, 139, 98)
    if glyph == "lines":
        return any(lines(x, y, [(0.2, v), (0.8, v)], 0.08) for v in (0.3, 0.5, 0.7)), None
    if glyph == "ring":
        return 0.22 <= r <= 0.38 or (r <= 0.46 and abs(math.sin(4 * math.atan2(y - 0.5, x - 0.5))) < 0.3 and r > 0.3), None
    if glyph == "question":
        return (lines(x, y, [(0.32, 0.3), (0.42, 0.2), (0.6, 0.2), (0.68, 0.3), (0.68, 0.4), (0.5, 0.52), (0.5, 0.62)], 0.09)
                or math.hypot(x - 0.5, y - 0.78) < 0.06), None
    if glyph == "arrow_down":
        return in_triangle(x, y, (0.25, 0.38), (0.75, 0.38), (0.5, 0.66)), None
    if glyph == "arrow_right":
        return in_triangle(x, y, (0.38, 0.25), (0.38, 0.75), (0.66, 0.5)), None
    if glyph == "arrow_up":
        return in_triangle(x, y, (0.25, 0.62), (0.75, 0.62), (0.5, 0.34)), None
    if glyph == "check":
        return rect_outline(x, y, 0.15, 0.15, 0.85, 0.85, 0.08), None
    if glyph == "checked":
        return rect_outline(x, y, 0.15, 0.15, 0.85, 0.85, 0.08) or lines(
            x, y, [(0.3, 0.5), (0.45, 0.65), (0.72, 0.35)], 0.1), None
    if glyph in ("switch_on", "switch_off"):
        on = glyph == "switch_on"
        pill = in_rect(x, y, 0.25, 0.3, 0.75, 0.7) or math.hypot(x - 0.25, y - 0.5) < 0.2 or math.hypot(x - 0.75, y - 0.5) < 0.2
        knob = math.hypot(x - (0.75 if on else 0.25), y - 0.5) < 0.15
        return pill, (255, 255, 255) if knob else None
    if glyph == "camera":
        return in_rect(x, y, 0.15, 0.32, 0.85, 0.78) and not (0.12 < math.hypot(x - 0.5, y - 0.55) < 0.18), None
    if glyph == "monitor":
        return rect_outline(x, y, 0.15, 0.2, 0.85, 0.65, 0.08) or lines(x, y, [(0.35, 0.8), (0.65, 0.8)], 0.08), None
    if glyph == "export":
        return lines(x, y, [(0.5, 0.7), (0.5, 0.2)], 0.09) or lines(x, y, [(0.32, 0.38), (0.5, 0.2), (0.68, 0.38)], 0.09) \
            or lines(x, y, [(0.2, 0.6), (0.2, 0.82), (0.8, 0.82), (0.8, 0.6)], 0.08), None
    if glyph == "import":
        return lines(x, y, [(0.5, 0.2), (0.5, 0.7)], 0.09) or lines(x, y, [(0.32, 0.52), (0.5, 0.7), (0.68, 0.52)], 0.09) \
            or lines(x, y, [(0.2, 0.6), (0.2, 0.82), (0.8, 0.82), (0.8, 0.6)], 0.08), None
    m = re.fullmatch(r"grid(\d+)", glyph)
    if m:
        return grid(x, y, int(m.group(1))), None
    raise SystemExit(f"unknown glyph {glyph}")


def state_of(name):
    stem = Path(name).stem.lower()
    for part in reversed(re.split(r"[_\-]", stem)):
        if part in STATE_COLOURS:
            return part
    return "normal"


def draw(glyph, size, state):
    colour = STATE_COLOURS[state]
    pixels = bytearray()
    for py in range(size):
        for px in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (px + (sx + 0.5) / SAMPLES) / size
                    y = (py + (sy + 0.5) / SAMPLES) / size
                    hit, override = glyph_point(glyph, x, y)
                    if hit:
                        c = override or colour
                        acc[0] += c[0]; acc[1] += c[1]; acc[2] += c[2]; acc[3] += 1
            n = acc[3]
            pixels += bytes([acc[0] // n, acc[1] // n, acc[2] // n, 255 * n // (SAMPLES * SAMPLES)] if n else [0, 0, 0, 0])
    return pixels


def png_bytes(rgba, size):
    raw = b"".join(b"\0" + bytes(rgba[y * size * 4:(y + 1) * size * 4]) for y in range(size))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def ico_bytes(rgba, size):
    # One 32-bit BMP entry: bottom-up BGRA rows, then an all-clear AND mask (rows padded to 4 bytes).
    rows = [rgba[y * size * 4:(y + 1) * size * 4] for y in range(size - 1, -1, -1)]
    xor = b"".join(bytes(b for i in range(0, len(r), 4) for b in (r[i + 2], r[i + 1], r[i], r[i + 3])) for r in rows)
    mask = bytes(((size + 31) // 32) * 4 * size)
    dib = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0) + xor + mask
    return struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(dib), 22) + dib


def read_list(path):
    for line in Path(path).read_text(encoding="utf-8").splitlines():
        line = line.split("#", 1)[0].split()
        if line:
            owner, size, glyph, *files = line
            for pattern in files:
                for name in expand(pattern):
                    yield owner, int(size), glyph, name


def main():
    if len(sys.argv) != 3:
        raise SystemExit("usage: make_placeholders.py <list> <output folder>")
    out = Path(sys.argv[2])
    for owner, size, glyph, name in read_list(sys.argv[1]):
        # A name that starts with "/" is a path from the resource root, not under Resources/icons.
        path = name[1:] if name.startswith("/") else f"Resources/icons/{name}"
        target = out / owner / path
        target.parent.mkdir(parents=True, exist_ok=True)
        rgba = draw(glyph, size, state_of(name))
        data = ico_bytes(rgba, size) if name.endswith(".ico") else png_bytes(rgba, size)
        if not target.exists() or target.read_bytes() != data:
            target.write_bytes(data)
        print(f"{owner}\t{path}")


if __name__ == "__main__":
    main()
