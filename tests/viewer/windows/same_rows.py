#!/usr/bin/env python3
"""Two pictures of the viewer's window show the same rows: the same bands at the same heights,
the same discs (colour and place, a pixel either way for the edges that one toolkit smooths),
and text on the same lines. The font may differ; what is laid out may not.
Usage: same_rows.py LINUX.png WINDOWS.png"""
import functools
import struct
import sys
import zlib

PANEL_WIDTH = 13
MARGIN = 28  # the width of "0000": the discs' click zones
PALETTE = {
    "white": (255, 255, 255), "black": (0, 0, 0), "yellow": (255, 255, 0),
    "grey": (128, 128, 128), "navy": (0, 0, 128), "red": (255, 0, 0),
}


def read_png(path):
    """(width, height, rows of (r, g, b)) of an 8-bit RGB or RGBA PNG without interlace."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: no PNG")
    pos, chunks, header = 8, [], None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            chunks.append(body)
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError(f"{path}: PNG of a kind not read here")
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(b"".join(chunks))
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return width, height, rows


@functools.lru_cache(maxsize=None)
def nearest(rgb):
    return min(PALETTE, key=lambda n: sum((p - q) ** 2 for p, q in zip(PALETTE[n], rgb)))


def bands(rows, x):
    """The background of each pixel row, at a column no text reaches."""
    return [nearest(row[x]) for row in rows]


def discs(rows):
    """Discs in the margin: (colour, centre x, centre y) of each patch of a disc colour."""
    seen, found = set(), []
    for y, row in enumerate(rows):
        for x in range(MARGIN):
            colour = nearest(row[x])
            if colour not in ("red", "navy", "yellow") or (x, y) in seen:
                continue
            if sum((p - q) ** 2 for p, q in zip(PALETTE[colour], row[x])) > 40 ** 2:
                continue
            patch, todo = [], [(x, y)]
            seen.add((x, y))
            while todo:
                px, py = todo.pop()
                patch.append((px, py))
                for nx, ny in ((px + 1, py), (px - 1, py), (px, py + 1), (px, py - 1)):
                    if 0 <= nx < MARGIN and 0 <= ny < len(rows) and (nx, ny) not in seen:
                        if nearest(rows[ny][nx]) == colour:
                            seen.add((nx, ny))
                            todo.append((nx, ny))
            cx = sum(p[0] for p in patch) / len(patch)
            cy = sum(p[1] for p in patch) / len(patch)
            found.append((colour, cx, cy))
    return found


def text_lines(rows, width, background):
    """Pixel rows holding text right of the margin, as runs (first, last): pixels of another
    colour than their band's."""
    inked = []
    for y, row in enumerate(rows):
        inked.append(any(nearest(row[x]) != background[y] for x in range(MARGIN, width - 1)))
    runs, start = [], None
    for y, ink in enumerate(inked + [False]):
        if ink and start is None:
            start = y
        elif not ink and start is not None:
            runs.append((start, y - 1))
            start = None
    return runs


def main():
    linux, windows = sys.argv[1], sys.argv[2]
    (w1, h1, a), (w2, h2, b) = read_png(linux), read_png(windows)
    failures = []
    if (w1, h1) != (w2, h2):
        print(f"sizes differ: {w1}x{h1} and {w2}x{h2}")
        return 1
    box = w1 - PANEL_WIDTH
    ba, bb = bands(a, box - 2), bands(b, box - 2)
    if ba != bb:
        diff = [y for y, (p, q) in enumerate(zip(ba, bb)) if p != q]
        failures.append(f"bands differ at rows {diff[:10]}")
    da, db = discs(a), discs(b)
    if len(da) != len(db) or any(
            p[0] != q[0] or abs(p[1] - q[1]) > 1 or abs(p[2] - q[2]) > 1 for p, q in zip(da, db)):
        failures.append(f"discs differ:\n  {da}\n  {db}")
    ta, tb = text_lines(a, box, ba), text_lines(b, box, bb)
    if len(ta) != len(tb) or any(abs(p[0] - q[0]) > 2 or abs(p[1] - q[1]) > 2
                                 for p, q in zip(ta, tb)):
        failures.append(f"text lines differ:\n  {ta}\n  {tb}")
    for failure in failures:
        print(f"{linux} and {windows}: {failure}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
