"""Saves a picture of the X display (or of one window) as a PNG file, without any
imaging tool: the pixels are read over the X protocol and written with zlib. Used by
end-to-end tests to keep screenshots of what they drove (outside the repository), and
to read such pictures back (read_png, share) to check what they show."""

import struct
import sys
import zlib

from Xlib import X, display

from e2e_support import png_of_rows


def save_png(path, width, height, rows):
    with open(path, "wb") as f:
        f.write(png_of_rows(width, height, rows))


def read_png(path):
    """The pixels of an 8-bit RGB or RGBA PNG file (as Qt and save_png write them):
    (width, height, rows), each row a list of (r, g, b)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("%s is not a PNG file" % path)
    position, compressed = 8, b""
    while position < len(data):
        length, kind = struct.unpack(">I4s", data[position:position + 8])
        body = data[position + 8:position + 8 + length]
        position += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                raise ValueError("%s: only 8-bit RGB or RGBA PNG without interlacing is read" % path)
        elif kind == b"IDAT":
            compressed += body
    size = 3 if colour == 2 else 4
    raw = zlib.decompress(compressed)
    stride = width * size
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = line[i - size] if i >= size else 0
            up = previous[i]
            corner = previous[i - size] if i >= size else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                guess = left + up - corner
                near = min((abs(guess - left), 0, left), (abs(guess - up), 1, up), (abs(guess - corner), 2, corner))
                line[i] = (line[i] + near[2]) & 0xFF
        rows.append([tuple(line[x * size:x * size + 3]) for x in range(width)])
        previous = line
    return width, height, rows


def share(rows, area, matches):
    """The share of the pixels in `area` (x, y, width, height) for which `matches`
    ((r, g, b) -> bool) holds."""
    x, y, width, height = area
    hits = sum(1 for row in rows[y:y + height] for pixel in row[x:x + width] if matches(pixel))
    return hits / float(max(1, width * height))


def near(colour, tolerance=2):
    """A test for `share`: the pixel is `colour`, give or take `tolerance` per channel."""
    return lambda pixel: all(abs(a - b) <= tolerance for a, b in zip(pixel, colour))


def read_screen(window_id=None, area=None, display_name=None):
    """What the X server shows (of $DISPLAY unless named) of the root window, or of `area`
    (x, y, width, height) of it, or of the window's area: (width, height, rows), each row
    RGB bytes."""
    d = display.Display(display_name)
    try:
        root = d.screen().root
        if window_id is not None:
            window = d.create_resource_object("window", window_id)
            geometry = window.get_geometry()
            origin = window.translate_coords(root, 0, 0)
            area = (-origin.x, -origin.y, geometry.width, geometry.height)
        if area is None:
            geometry = root.get_geometry()
            area = (0, 0, geometry.width, geometry.height)
        x, y, width, height = area
        data = root.get_image(x, y, width, height, X.ZPixmap, 0xFFFFFFFF).data
    finally:
        d.close()
    stride = len(data) // height
    rows = []
    for row in range(height):
        line = data[row * stride: row * stride + width * 4]
        # BGRX to RGB
        rgb = bytearray(width * 3)
        rgb[0::3] = line[2::4]
        rgb[1::3] = line[1::4]
        rgb[2::3] = line[0::4]
        rows.append(bytes(rgb))
    return width, height, rows


def screen_pixels(window_id=None, area=None):
    """read_screen's picture with each row a list of (r, g, b), as read_png gives it."""
    width, height, rows = read_screen(window_id, area)
    return width, height, [[tuple(row[i:i + 3]) for i in range(0, width * 3, 3)] for row in rows]


def settled(window_id=None, area=None, timeout=3, display_name=None):
    """Waits until read_screen's picture stays the same over three reads in a row (the
    last paint has landed, an animation has ended); whether it did within `timeout`
    seconds. Something that keeps moving (a busy indicator) is taken as it stands then."""
    from e2e_support import stays_false

    reads = []

    def still():
        reads.append(read_screen(window_id, area, display_name)[2])
        del reads[:-3]
        return len(reads) == 3 and reads[0] == reads[1] == reads[2]

    return not stays_false(still, timeout)


def grab(path, window_id=None, area=None, display_name=None):
    """Saves read_screen's picture as a PNG file."""
    width, height, rows = read_screen(window_id, area, display_name)
    save_png(path, width, height, rows)


if __name__ == "__main__":
    grab(sys.argv[1], int(sys.argv[2], 0) if len(sys.argv) > 2 else None)
