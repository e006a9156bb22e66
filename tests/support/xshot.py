"""Saves a picture of the X display (or of one window) as a PNG file, without any
imaging tool: the pixels are read over the X protocol and written with zlib. Used by
end-to-end tests to keep screenshots of what they drove (outside the repository)."""

import struct
import sys
import zlib

from Xlib import X, display


def save_png(path, width, height, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + row for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def grab(path, window_id=None, area=None):
    """The root window, or `area` (x, y, width, height) of it, or the window's area."""
    d = display.Display()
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
    image = root.get_image(x, y, width, height, X.ZPixmap, 0xFFFFFFFF)
    data = image.data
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
    save_png(path, width, height, rows)
    d.close()


if __name__ == "__main__":
    grab(sys.argv[1], int(sys.argv[2], 0) if len(sys.argv) > 2 else None)
