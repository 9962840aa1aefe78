"""Reads and writes 8-bit RGBA pictures through ImageMagick's convert, so no imaging library is needed."""
import struct
import subprocess


class Picture:
    """Straight (not premultiplied) RGBA pixels, row by row."""

    def __init__(self, width, height, data):
        if len(data) != width * height * 4:
            raise ValueError("picture: %d bytes for %dx%d" % (len(data), width, height))
        self.width, self.height, self.data = width, height, bytearray(data)

    def pixel(self, x, y):
        i = (y * self.width + x) * 4
        return tuple(self.data[i:i + 4])

    def put(self, x, y, rgba):
        i = (y * self.width + x) * 4
        self.data[i:i + 4] = bytes(rgba)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("%s: not a PNG" % path)
    return struct.unpack(">II", head[16:24])


def read(path, convert="convert"):
    w, h = png_size(path)
    out = subprocess.run([convert, path, "-depth", "8", "rgba:-"], check=True, capture_output=True).stdout
    return Picture(w, h, out)


def write(picture, path, convert="convert", extra=()):
    """Writes the picture as a PNG; extra is inserted before the output (labels, say)."""
    cmd = [convert, "-size", "%dx%d" % (picture.width, picture.height), "-depth", "8", "rgba:-", *extra,
           "-define", "png:compression-level=9", "-strip", path]
    subprocess.run(cmd, input=bytes(picture.data), check=True)
