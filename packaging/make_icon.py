#!/usr/bin/env python3
"""Draws the demo's icon: a dark room with coloured lights glowing on its floor and walls.

Writes icons/vellmora-demo.svg and icons/vellmora-demo-SIZE.png for each size from one
description, so the vector and the pixel icons agree. Deterministic; the output is committed.
Run from this folder: python3 make_icon.py
"""
import math
import struct
import zlib

SIZES = (48, 256)
ROOM = (0.06, 0.06, 0.88, 0.88, 0.16)  # left, top, width, height, corner radius (fractions)
ROOM_COLOUR = (22, 20, 30)
FLOOR_TOP = 0.62  # where the floor's lighter band starts
FLOOR_COLOUR = (40, 36, 48)
# Lights: centre x, centre y, radius (fractions of the icon), colour.
LIGHTS = (
    (0.30, 0.38, 0.20, (255, 70, 60)),
    (0.68, 0.32, 0.18, (70, 230, 90)),
    (0.52, 0.66, 0.22, (80, 130, 255)),
    (0.78, 0.70, 0.14, (255, 230, 60)),
)


def inside_room(x, y):
    left, top, width, height, r = ROOM
    cx = min(max(x, left + r), left + width - r)
    cy = min(max(y, top + r), top + height - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def pixel(x, y):
    """RGBA at a point given in fractions of the icon."""
    if not inside_room(x, y):
        return (0, 0, 0, 0)
    colour = list(FLOOR_COLOUR if y >= FLOOR_TOP else ROOM_COLOUR)
    for lx, ly, radius, light in LIGHTS:
        d = math.hypot(x - lx, y - ly) / radius
        if d < 1.0:
            glow = (1.0 - d) ** 2
            colour = [c + (l - c) * glow for c, l in zip(colour, light)]
    return tuple(int(round(c)) for c in colour) + (255,)


def png(size):
    rows = bytearray()
    samples = 4  # 4 x 4 supersampling for smooth edges
    for py in range(size):
        rows.append(0)
        for px in range(size):
            total = [0, 0, 0, 0]
            for sy in range(samples):
                for sx in range(samples):
                    p = pixel((px + (sx + 0.5) / samples) / size, (py + (sy + 0.5) / samples) / size)
                    total = [t + v for t, v in zip(total, p)]
            n = samples * samples
            alpha = total[3] / n
            # Colour weighted by coverage, so edges do not darken.
            rgb = [int(round(t * 255 / total[3])) if total[3] else 0 for t in total[:3]]
            rows.extend(bytes(rgb) + bytes([int(round(alpha))]))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")


def hex_colour(c):
    return "#%02x%02x%02x" % c


def svg():
    s = 256
    left, top, width, height, r = (v * s for v in ROOM)
    parts = [
        '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">' % (s, s, s, s),
        "<defs>",
        '<clipPath id="room"><rect x="%g" y="%g" width="%g" height="%g" rx="%g"/></clipPath>' % (left, top, width, height, r),
    ]
    for i, (_, _, _, light) in enumerate(LIGHTS):
        # The glow's (1 - d)^2 falloff, sampled at a few stops.
        stops = "".join(
            '<stop offset="%g" stop-color="%s" stop-opacity="%.3f"/>' % (d, hex_colour(light), (1 - d) ** 2)
            for d in (0.0, 0.25, 0.5, 0.75, 1.0)
        )
        parts.append('<radialGradient id="light%d">%s</radialGradient>' % (i, stops))
    parts.append("</defs>")
    parts.append('<g clip-path="url(#room)">')
    parts.append('<rect width="%d" height="%d" fill="%s"/>' % (s, s, hex_colour(ROOM_COLOUR)))
    parts.append('<rect y="%g" width="%d" height="%g" fill="%s"/>' % (FLOOR_TOP * s, s, s - FLOOR_TOP * s, hex_colour(FLOOR_COLOUR)))
    for i, (x, y, radius, _) in enumerate(LIGHTS):
        parts.append('<circle cx="%g" cy="%g" r="%g" fill="url(#light%d)"/>' % (x * s, y * s, radius * s, i))
    parts.append("</g>")
    parts.append("</svg>")
    return "\n".join(parts) + "\n"


if __name__ == "__main__":
    with open("icons/vellmora-demo.svg", "w") as f:
        f.write(svg())
    for size in SIZES:
        with open("icons/vellmora-demo-%d.png" % size, "wb") as f:
            f.write(png(size))
