#!/usr/bin/env python3
"""Writes the module's bitmaps and icon from the pixel maps below.

Each picture is 16 rows of 16 characters; '.' is white, which the tree's
renderers draw transparent (and which is the transparent part of the icon).
Run it after changing a map and commit the files it writes:

    python3 res/make_artwork.py
"""
import os
import struct

PALETTE = {
    '.': (255, 255, 255),  # transparent
    'K': (45, 45, 50),     # outline
    'k': (95, 95, 105),    # dark grey
    'E': (240, 240, 240),  # near white, drawn
    'R': (215, 65, 55),    # red
    'O': (240, 150, 40),   # orange
    'G': (70, 165, 75),    # green
    'd': (40, 115, 50),    # dark green
    'B': (50, 130, 215),   # blue
    'b': (150, 200, 245),  # light blue
    'D': (25, 80, 160),    # dark blue
    'Y': (245, 195, 70),   # folder yellow
    'L': (252, 225, 140),  # folder highlight
    'y': (190, 135, 30),   # folder edge
    'W': (160, 100, 50),   # wood
    'w': (110, 68, 32),    # dark wood
}

# Bitmap 3005: the root of a tree, four tiles.
ROOT = """
................
..RRRR....BBBB..
.RRRRRR..BBBBBB.
.RRRRRR..BBBBBB.
.RRRRRR..BBBBBB.
.RRRRRR..BBBBBB.
..RRRR....BBBB..
................
................
..GGGG....OOOO..
.GGGGGG..OOOOOO.
.GGGGGG..OOOOOO.
.GGGGGG..OOOOOO.
.GGGGGG..OOOOOO.
..GGGG....OOOO..
................
"""

# Bitmap 3002: a branch, a folder.
BRANCH = """
................
................
.yyyyy..........
.yYYYYy.........
.yYYYYYyyyyyyyy.
.yLLLLLLLLLLLLy.
.yYYYYYYYYYYYYy.
.yYYYYYYYYYYYYy.
.yYYYYYYYYYYYYy.
.yYYYYYYYYYYYYy.
.yYYYYYYYYYYYYy.
.yYYYYYYYYYYYYy.
.yYYYYYYYYYYYYy.
.yyyyyyyyyyyyyy.
................
................
"""

# Bitmap 3003: a game, a game pad.
GAME = """
................
................
................
................
..KKKKKKKKKKKK..
.KkkkkkkkkkkkkK.
KkkEkkkkkkkkRkkK
KkEEEkkkkkkBkGkK
KkkEkkkkkkkkOkkK
KkkkkkKKKKkkkkkK
KkkkkK....KkkkkK
.KkkK......KkkK.
..KK........KK..
................
................
................
"""

# Bitmap 3007: a web link, a globe.
WEB = """
................
.....DDDDDD.....
...DDBBbbBBDD...
..DBBBbBBbBBBD..
.DBBBbBBBBbBBBD.
.DbbbbbbbbbbbbD.
.DBBbBBBBBBbBBD.
.DBBbBBBBBBbBBD.
.DBBbBBBBBBbBBD.
.DBBbBBBBBBbBBD.
.DbbbbbbbbbbbbD.
.DBBBbBBBBbBBBD.
..DBBBbBBbBBBD..
...DDBBbbBBDD...
.....DDDDDD.....
................
"""

# Bitmap 3006: a zone, a pennant.
ZONE = """
................
...ww...........
...wwGGGGGGGGG..
...wwGGGGGGGGG..
...wwGGGGGGGG...
...wwGGGGGGG....
...wwGGGGGGGG...
...wwGGGGGGGGG..
...wwddddddddd..
...ww...........
...ww...........
...ww...........
...ww...........
...ww...........
.kkkkkk.........
................
"""

# Bitmap 3009: a room, a door.
ROOM = """
................
...KKKKKKKKKK...
...KWWWWWWWWK...
...KWwwwwwwWK...
...KWwWWWWwWK...
...KWwWWWWwWK...
...KWwwwwwwWK...
...KWWWWWWWWK...
...KWWWWWWOWK...
...KWwwwwwwWK...
...KWwWWWWwWK...
...KWwWWWWwWK...
...KWwwwwwwWK...
...KWWWWWWWWK...
.kkkkkkkkkkkkkk.
................
"""

# Icon 3008: the panel, a tile with a play mark.
PANEL = """
..DDDDDDDDDDDD..
.DBBBBBBBBBBBBD.
DBBBBBBBBBBBBBBD
DBBBBBEBBBBBBBBD
DBBBBBEEBBBBBBBD
DBBBBBEEEBBBBBBD
DBBBBBEEEEBBBBBD
DBBBBBEEEEEBBBBD
DBBBBBEEEEEBBBBD
DBBBBBEEEEBBBBBD
DBBBBBEEEBBBBBBD
DBBBBBEEBBBBBBBD
DBBBBBEBBBBBBBBD
DBBBBBBBBBBBBBBD
.DBBBBBBBBBBBBD.
..DDDDDDDDDDDD..
"""


def rows(picture):
    lines = picture.strip('\n').split('\n')
    assert len(lines) == 16 and all(len(line) == 16 for line in lines), picture
    return lines


def scaled(lines, factor):
    return [''.join(c * factor for c in line) for line in lines for _ in range(factor)]


def bmp24(lines):
    """A 24-bit bottom-up BMP file."""
    size = len(lines)
    stride = (size * 3 + 3) & ~3
    pixels = b''
    for line in reversed(lines):
        row = b''.join(bytes(reversed(PALETTE[c])) for c in line)
        pixels += row + b'\0' * (stride - len(row))
    header = struct.pack('<IiiHHIIiiII', 40, size, size, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    file_header = struct.pack('<2sIHHI', b'BM', 14 + len(header) + len(pixels), 0, 0, 14 + len(header))
    return file_header + header + pixels


def icon_image(lines):
    """One image of an icon file: 32-bit colour with alpha, then the mask."""
    size = len(lines)
    colour = b''
    for line in reversed(lines):
        for c in line:
            r, g, b = PALETTE[c]
            colour += bytes((b, g, r, 0 if c == '.' else 255))
    mask_stride = ((size + 31) // 32) * 4
    mask = b''
    for line in reversed(lines):
        bits = 0
        for x, c in enumerate(line):
            if c == '.':
                bits |= 1 << (mask_stride * 8 - 1 - x)
        mask += bits.to_bytes(mask_stride, 'big')
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, len(colour) + len(mask), 0, 0, 0, 0)
    return header + colour + mask


def ico(lines):
    """An icon file with the picture at 16x16 and, doubled, at 32x32."""
    images = [icon_image(lines), icon_image(scaled(lines, 2))]
    sizes = [16, 32]
    data = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in zip(sizes, images):
        data += struct.pack('<BBBBHHII', size, size, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    return data + b''.join(images)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    outputs = {
        'bitmaps/root.bmp': bmp24(rows(ROOT)),
        'bitmaps/branch.bmp': bmp24(rows(BRANCH)),
        'bitmaps/game.bmp': bmp24(rows(GAME)),
        'bitmaps/web.bmp': bmp24(rows(WEB)),
        'bitmaps/zone.bmp': bmp24(rows(ZONE)),
        'bitmaps/room.bmp': bmp24(rows(ROOM)),
        'icons/panel.ico': ico(rows(PANEL)),
    }
    for name, data in outputs.items():
        path = os.path.join(here, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    main()
