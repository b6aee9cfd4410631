#!/usr/bin/env python3
"""Writes the two built-in pictures of the EEG head views as XPM arrays:
the head seen from above (140 x 185, nose up, ears at the sides) and the
80 x 10 colour bar of the heat scale. Run once; the output is committed."""
import colorsys, math, sys

W, H = 140, 185
GROUND = (252, 251, 251)
INK = (196, 168, 172)          # pale pink-grey outline
LEVELS = 32                    # shades between ground and ink: 33 colours


def coverage(px, py):
    """How much of the outline covers the pixel centre (0..1)."""
    # Between the head geometries of the two views: the impedance view puts the
    # head centre at 0.45 H with radii 0.4 W and 0.35 H, the band-power heads at
    # 0.5 H with 0.375 W and 0.42 H.
    cx, cy = W / 2.0, H * 0.47
    rx, ry = W * 0.39, H * 0.37
    best = 0.0
    def stroke(d, width=1.6):
        return max(0.0, 1.0 - abs(d) / width)
    # skull: ellipse outline
    e = math.hypot((px - cx) / rx, (py - cy) / ry)
    best = max(best, stroke((e - 1.0) * min(rx, ry)))
    # nose: two lines meeting above the skull
    top = cy - ry
    tip = (cx, top - 16)
    for side in (-1, 1):
        base = (cx + side * 11, top + 2)
        d = seg_dist(px, py, base, tip)
        best = max(best, stroke(d))
    # ears: half ellipses at the sides
    for side in (-1, 1):
        ex = cx + side * (rx + 2)
        ee = math.hypot((px - ex) / 7.0, (py - cy) / 16.0)
        if (px - ex) * side >= 0:
            best = max(best, stroke((ee - 1.0) * 7.0))
    # midline between the hemispheres
    if abs(py - cy) < ry * 0.86:
        best = max(best, 0.7 * stroke(px - cx, 1.2))
    # gyri: soft curves in each hemisphere
    if e < 0.9:
        for side in (-1, 1):
            for k in range(1, 4):
                r = 0.28 * k
                gx = cx + side * rx * 0.45
                ge = math.hypot((px - gx) / (rx * 0.45), (py - cy) / (ry * 0.85))
                if (px - cx) * side > 2:
                    best = max(best, 0.45 * stroke((ge - r) * rx * 0.45, 1.1))
    return min(1.0, best)


def seg_dist(px, py, a, b):
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def shade(level):
    f = level / LEVELS
    return tuple(round(g + (i - g) * f) for g, i in zip(GROUND, INK))


CHARS = " .+@#$%&*=-;>,')!~{]^/(_:<[}|1234567890abcdefghijklmnopqrstuvwxyz"


def head():
    colours = [shade(k) for k in range(LEVELS + 1)]
    rows = []
    for y in range(H):
        row = ""
        for x in range(W):
            c = coverage(x + 0.5, y + 0.5)
            row += CHARS[round(c * LEVELS)]
        rows.append(row)
    out = ['"%d %d %d 1",' % (W, H, len(colours))]
    for k, (r, g, b) in enumerate(colours):
        out.append('"%s c #%02X%02X%02X",' % (CHARS[k], r, g, b))
    out += ['"%s",' % r for r in rows]
    return out


def bar():
    bw, bh = 80, 10
    colours = []
    for i in range(bw):
        hue = (240.0 - 3.0 * (i + 0.5)) / 360.0
        r, g, b = colorsys.hsv_to_rgb(hue, 1.0, 1.0)
        colours.append((round(r * 255), round(g * 255), round(b * 255)))
    keys = [CHARS[i // len(CHARS)] + CHARS[i % len(CHARS)] for i in range(bw)]
    out = ['"%d %d %d 2",' % (bw, bh, bw)]
    for k, (r, g, b) in zip(keys, colours):
        out.append('"%s c #%02X%02X%02X",' % (k, r, g, b))
    out += ['"%s",' % "".join(keys)] * bh
    return out


def emit(name, lines):
    lines[-1] = lines[-1].rstrip(",")
    return "static const char* const %s[] = {\n" % name + "\n".join(lines) + "\n};\n"


sys.stdout.write("// Made by tools/make_head_xpm.py; do not edit by hand.\n")
sys.stdout.write(emit("eeg_head_xpm", head()))
sys.stdout.write(emit("eeg_colour_bar_xpm", bar()))
